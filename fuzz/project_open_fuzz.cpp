// Fuzz target: a project file opened in the studio.
//
// The input is the bytes of a ".kvx" file. It is dropped on the main window (offscreen), which
// loads it and shows it: the work area, the objects list with its thumbnails, the Water,
// Weather and Sound tabs; the window is then drawn, the live preview runs a few frames, the
// full-screen preview plays a copy, the file goes into the recent list (whose welcome cell reads
// its header and thumbnail), and the project is closed. The data folder's "images/" holds the
// pictures of fuzz/pictures/, so that object texts can name a small JPEG, PNG or GIF, a JPEG
// and a GIF that announce 16384 x 8192 and a name that is missing.
//
// A failed load must show one box and keep the window; nothing may crash, trip a sanitizer,
// run past the processor-time limit or cost more than the input's allowance (FuzzSupport.h).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QUrl>
#include <cstdint>
#include <filesystem>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "fuzz/FuzzSupport.h"
#include "platform/QtText.h"
#include "studio/mainwindow/FMain.h"
#include "ui_fmStudio.h"

namespace {
void CopyObjectPictures() {
  const std::filesystem::path from = std::filesystem::path(VANTAPLAY_SOURCE_DIR) / "fuzz/pictures";
  for (const auto& entry : std::filesystem::directory_iterator(from))
    std::filesystem::copy_file(entry.path(),
                               GetCommonFolder() + "images/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}

const std::string& ProjectFile() {
  static const std::string file = [] {
    TfmStudio& studio = FuzzStudio();
    (void)studio;
    CopyObjectPictures();
    return FuzzHome() + "input.kvx";
  }();
  return file;
}

void RunEvents(int passes) {
  for (int i = 0; i < passes; ++i) QApplication::processEvents();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ProjectFile();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& file = ProjectFile();
  TfmStudio& studio = FuzzStudio();
  TInputRun run;
  WriteInput(file, data, size);
  const uint64_t before = studio.Project().DataId();
  const int messages = FuzzSeam().Messages;
  studio.WMDropFiles({QUrl::fromLocalFile(ToQ(file))});
  int64_t framePixels = 0;
  if (studio.Project().DataId() != before) {
    const TBitmap32& picture = studio.Project().Image();
    framePixels = FramesPerPicture * int64_t(picture.Width()) * picture.Height();
    studio.grab();
    studio.Form().tbAuto->trigger();
    RunEvents(3);
    studio.StopPreview();
    studio.Form().btnFullPreview->trigger();
    // The objects' pictures have a budget of their own: a decoded picture and its copy.
    framePixels += 2 * ObjectPicturePixelsInUse();
    studio.Close1Click();
  } else if (FuzzSeam().Messages != messages + 1) {
    FuzzFail("a failed load did not show one box");
  }
  studio.AddToRecent(file);
  studio.grab(studio.Form().sgRecent->geometry());
  run.Finish(size, framePixels);
  return 0;
}
