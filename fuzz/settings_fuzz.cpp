// Fuzz target: the studio's settings file "MVStudio.ini" and the catalog "Brivanta.ini".
//
// The input is the bytes of both files. Every setting is read and the skin named there is
// applied, as the studio does at start-up; the skin is written back twice (the second write
// must leave the file as the first left it); a project is added to the catalog, which must
// then hold it. Nothing may crash, trip a sanitizer, run past the processor-time limit or cost
// more than the input's allowance (FuzzSupport.h).
#include <cstdint>

#include "engine/uConfig.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/widgets/Skin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUpFuzzHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpFuzzHome();
  const std::string settingsFile = GetPerUserFolder() + "MVStudio.ini";
  const std::string catalogFile = GetCommonFolder() + "Brivanta.ini";
  TInputRun run;
  WriteInput(settingsFile, data, size);
  TMVConfig settings;
  settings.Codec();
  settings.AVIWidth();
  settings.AVIHeight();
  settings.AVIAutoView();
  settings.AVISizeIdx();
  settings.AVISpeed();
  settings.AVIFps();
  settings.AVIWeather();
  settings.AVILength();
  settings.AVIProportional();
  SetSkin(settings.Skin());
  SetSkin(DefaultSkin);
  settings.SetSkin(settings.Skin());
  const std::string once = ReadFileBytes(settingsFile);
  settings.SetSkin(settings.Skin());
  if (ReadFileBytes(settingsFile) != once) FuzzFail("writing the skin it holds changed the file");

  WriteInput(catalogFile, data, size);
  const std::string project = FuzzHome() + "catalogued.kvx";
  {
    TConfig catalog;
    catalog.AddToCatalog(project);
    catalog.Save();
  }
  if (!TConfig().IniFile().ValueExists("CATALOG", project)) FuzzFail("the catalog lost its entry");
  run.Finish(size, 0);
  return 0;
}
