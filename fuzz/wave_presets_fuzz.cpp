// Fuzz target: the wave presets "WaveSetting.ini".
//
// The input is the bytes of the presets file. The presets are listed and the first are loaded,
// the main window builds its Select and Delete menus from them and loads the first presets
// through their items, then one preset is saved and read back, which must give the values saved.
// Nothing may crash, trip a sanitizer, run past the processor-time limit or cost more than the
// input's allowance (FuzzSupport.h).
#include <QAction>
#include <QMenu>
#include <cstdint>
#include <cstring>

#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "engine/uWaveSettingManager.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Exception.h"
#include "studio/mainwindow/FMain.h"
#include "ui_fmStudio.h"

namespace {

// The nine values a preset keeps.
bool SameWaves(const TWaveParamRec& a, const TWaveParamRec& b) {
  return a.FAmp == b.FAmp && a.FFreq == b.FFreq && a.FSpeed == b.FSpeed &&
         a.FDirection == b.FDirection && a.FHorizontal == b.FHorizontal &&
         a.FVertical == b.FVertical && a.FPerspective == b.FPerspective &&
         a.FRemainder == b.FRemainder && a.FDistortion == b.FDistortion;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStudio();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TfmStudio& studio = FuzzStudio();
  TInputRun run;
  WriteInput(GetStudioFolder() + "WaveSetting.ini", data, size);
  TWaveSettingManager presets;
  // Each read of the direct ini reads the file anew, as the studio's menu items do one at a
  // time: the first presets stand for all.
  const std::vector<std::string> names = presets.GetSettings();
  for (size_t i = 0; i < names.size() && i < 8; ++i) {
    const std::string& name = names[i];
    if (!presets.SettingExists(name)) FuzzFail("a listed preset does not exist");
    TWaveParam param;
    try {
      presets.LoadSetting(name, param);
    } catch (const Exception&) {
    }
  }
  studio.BuildWaveSettingMenus();
  QMenu& select = *studio.Form().Select1;
  const QList<QAction*> items = select.actions();
  for (int i = 0; i < items.size() && i < 8; ++i) items[i]->trigger();
  select.clear();
  studio.Form().Delete1->clear();

  TWaveParam saved;
  saved.FWaveParamRec = TWaveParamRec{11, 22, 33, -1, 1, 0, 1, 0, 444, 5, 1, 0, {0, 0}};
  try {
    presets.SaveSetting("Fuzz", saved);
  } catch (const Exception&) {
    FuzzFail("a preset could not be saved");
  }
  TWaveParam read;
  try {
    presets.LoadSetting("fuzz", read);
  } catch (const Exception&) {
    FuzzFail("a saved preset could not be loaded");
  }
  if (!SameWaves(read.FWaveParamRec, saved.FWaveParamRec))
    FuzzFail("a saved preset reads back other values");
  run.Finish(size, 0);
  return 0;
}
