// The studio program: makes its folders and settings, then shows the main window with the work
// area docked and the message-text form behind it, until the main window closes or the session
// asks the studio to end.
#include <QApplication>
#include <QPointer>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "platform/TermSignals.h"
#include "platform/widgets/QtModalSeam.h"
#include "studio/FResourceString.h"
#include "studio/SessionEnd.h"
#include "studio/mainwindow/FMain.h"
#include "studio/preview/FScrSvr.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"

// The program's version record (see uVersionInfo.h): file version 2.0.0.89.
asm(".pushsection .note.corvalis.version, \"a\", @note\n"
    ".balign 4\n"
    ".long 9, 8, 1\n"  // owner size, description size, type
    ".asciz \"Corvalis\"\n"
    ".balign 4\n"
    ".long 0x00020000, 0x00000059\n"
    ".popsection\n");

namespace {
bool gEndRequested = false;

// SIGTERM, SIGINT or SIGHUP: from now on no box shows and every question gets No, so unsaved
// edits are not saved; a running export stops and takes its part file with it; every event
// loop ends, a dialog's or a message box's too, and none runs again. The main window then
// closes through its own close handler.
void RequestEnd() {
  gEndRequested = true;
  SetModalSeam(&EndingSeam());
  CancelRunningExports();
  QCoreApplication::exit(0);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CreateStudioFolders(GetStudioFolder());
  CreateGlobalMVConfig();
  TApplication::Instance().SetTitle("Corvalis Studio");
  TQtModalSeam seam;
  SetModalSeam(&seam);
  std::unique_ptr<TTermSignals> ending;  // without it the studio still runs
  TApplication::Instance().Guard([&] { ending = std::make_unique<TTermSignals>(&RequestEnd); });
  int result = 0;
  TApplication::Instance().Guard([&] {
    auto studio = std::make_unique<TfmStudio>(argc > 1 ? argv[1] : "");
    fmStudio = studio.get();
    auto worksheet = std::make_unique<TfmWorksheet>();
    fmWorksheet = worksheet.get();
    auto res = std::make_unique<TfmRes>();
    fmRes = res.get();
    fmStudio->show();
    // A signal heard while the windows were made has ended the loops before this one.
    result = gEndRequested ? 0 : app.exec();
    if (gEndRequested && fmStudio->isVisible()) fmStudio->close();
    // Frame counts for the benchmark: the live preview's, then the full-screen preview's.
    if (const char* statsFile = std::getenv("VANTAPLAY_FRAME_COUNT_FILE"))
      WriteFileBytes(statsFile, std::to_string(fmStudio->LiveFramesRendered()) + " " +
                                    std::to_string(FullPreviewFrames()) + "\n");
    fmStudio = nullptr;
    fmWorksheet = nullptr;
    fmRes = nullptr;
  });
  ending.reset();
  SetModalSeam(nullptr);
  FreeGlobalMVConfig();
  return result;
}
