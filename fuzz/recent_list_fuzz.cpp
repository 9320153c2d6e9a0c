// Fuzz target: the studio's recent-files list "recent.ini".
//
// The input is the bytes of the list. The main window fills its Open Recent menu and the
// welcome page's recent cells from it (each cell reads the header and thumbnail of the file it
// names), then a project is added to it as an open adds it, and the list is read back: the new
// name comes first, once, and the list holds at most five names. Nothing may crash, trip a
// sanitizer, run past the processor-time limit or cost more than the input's allowance
// (FuzzSupport.h).
#include <algorithm>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uRecentList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStudio();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TfmStudio& studio = FuzzStudio();
  const std::string file = RecentListFile();
  TInputRun run;
  WriteInput(file, data, size);
  studio.RefreshRecentList();
  const std::string added = FuzzHome() + "added.kvx";
  studio.AddToRecent(added);
  const std::vector<std::string> list = ReadRecentList(file);
  if (list.empty() || list.front() != added) FuzzFail("the added project is not first in the list");
  if (std::count(list.begin(), list.end(), added) != 1)
    FuzzFail("the added project is listed twice");
  if (list.size() > MaxRecentFiles) FuzzFail("the list holds more than five names");
  run.Finish(size, 0);
  return 0;
}
