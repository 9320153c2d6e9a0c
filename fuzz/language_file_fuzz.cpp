// Fuzz target: a language file in the data folder.
//
// The input is the bytes of a "*.lng" file. The language manager scans the data folder and
// selects it, as the studio does at start-up; then the message-text form is made (and so
// translated) and the main window is translated by it, and every form's entries are listed.
// Nothing may crash, trip a sanitizer, run past the processor-time limit or cost more than the
// input's allowance (FuzzSupport.h).
#include <QApplication>
#include <cstdint>

#include "engine/uConfig.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FileNames.h"
#include "platform/LanguageFile.h"
#include "platform/widgets/LanguageController.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/FMain.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStudio();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TfmStudio& studio = FuzzStudio();
  const std::string folder = GetCommonFolder();
  const std::string file = folder + "fuzz.lng";
  TInputRun run;
  WriteInput(file, data, size);
  TLanguageManager& languages = LangManager();
  languages.ScanForLangFiles(folder);
  if (languages.LanguageCount() > 1) {
    languages.SetLanguageID(languages.LanguageIDs(1));
    const TLanguageFile* language = languages.Current();
    if (!language) FuzzFail("the language on offer could not be selected");
    for (const char* form : {"fmRes", "fmStudio", "Language", "fmWorksheet"})
      language->Entries(form);
    TfmRes res;
    TranslateForm(studio);
  }
  DeleteFile(file);
  languages.ScanForLangFiles(folder);
  run.Finish(size, 0);
  return 0;
}
