// The studio program: makes its folders and settings, then shows the main window with the work
// area docked and the message-text form behind it, until the main window closes.
#include <QApplication>
#include <QPointer>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "platform/QtModalSeam.h"
#include "studio/FMain.h"
#include "studio/FResourceString.h"
#include "studio/FScrSvr.h"
#include "studio/FWorkSheet.h"
#include "studio/uStudioFolders.h"

// The program's version record (see uVersionInfo.h): file version 2.0.0.89.
asm(".pushsection .note.corvalis.version, \"a\", @note\n"
    ".balign 4\n"
    ".long 9, 8, 1\n"  // owner size, description size, type
    ".asciz \"Corvalis\"\n"
    ".balign 4\n"
    ".long 0x00020000, 0x00000059\n"
    ".popsection\n");

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CreateStudioFolders(GetStudioFolder());
  CreateGlobalMVConfig();
  TApplication::Instance().SetTitle("Corvalis Studio");
  TQtModalSeam seam;
  SetModalSeam(&seam);
  int result = 0;
  TApplication::Instance().Guard([&] {
    auto studio = std::make_unique<TfmStudio>(argc > 1 ? argv[1] : "");
    fmStudio = studio.get();
    auto worksheet = std::make_unique<TfmWorksheet>();
    fmWorksheet = worksheet.get();
    auto res = std::make_unique<TfmRes>();
    fmRes = res.get();
    fmStudio->show();
    result = app.exec();
    // Frame counts for the benchmark: the live preview's, then the full-screen preview's.
    if (const char* statsFile = std::getenv("VANTAPLAY_FRAME_COUNT_FILE"))
      WriteFileBytes(statsFile, std::to_string(fmStudio->LiveFramesRendered()) + " " +
                                    std::to_string(FullPreviewFrames()) + "\n");
    fmStudio = nullptr;
    fmWorksheet = nullptr;
    fmRes = nullptr;
  });
  SetModalSeam(nullptr);
  FreeGlobalMVConfig();
  return result;
}
