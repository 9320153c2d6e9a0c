#include "player/VantaplayScr.h"

#include <QApplication>
#include <QWindow>
#include <cstdlib>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uGraphicUtil.h"
#include "platform/AnsiText.h"
#include "platform/Application.h"
#include "platform/Bitmap32.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/InstanceLock.h"
#include "platform/TempFolder.h"
#include "platform/TermSignals.h"
#include "platform/X11Preview.h"
#include "platform/widgets/QtModalSeam.h"
#include "player/FConfig.h"
#include "player/FVantaplayScr.h"
#include "player/uExtractedScene.h"
#include "player/uExtractor.h"

namespace {
const char* const kPlainPlayerName = "VantaplayScr.exe";

bool IsPlainPlayer(const std::string& runningFile) {
  return ExtractFileName(runningFile) == kPlainPlayerName;
}

bool IsSwitch(const std::string& cmdSwitch, char letter) {
  const std::string l(1, letter);
  return cmdSwitch == "/" + l || cmdSwitch == "-" + l || cmdSwitch == l;
}
}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& runningFile,
                              bool arg1IsExistingFile) {
  TCommandLine cmd;
  if (!args.empty() && !(arg1IsExistingFile && IsPlainPlayer(runningFile)))
    cmd.CmdSwitch = UpperCase(args[0].substr(0, 2));
  if (args.size() > 1) cmd.CmdValue = UpperCase(args[1]);
  return cmd;
}

TPlayerMode SelectMode(const TCommandLine& cmd, const std::string& runningFile) {
  if (IsSwitch(cmd.CmdSwitch, 'A')) return TPlayerMode::Password;
  if (IsSwitch(cmd.CmdSwitch, 'P')) return TPlayerMode::Preview;
  if (IsSwitch(cmd.CmdSwitch, 'S') || UpperCase(ExtractFileExt(runningFile)) == ".EXE")
    return TPlayerMode::Run;
  if (cmd.CmdSwitch.empty() || IsSwitch(cmd.CmdSwitch, 'C')) return TPlayerMode::Settings;
  return TPlayerMode::None;
}

bool IsWindowMode(const std::vector<std::string>& args, const std::string& runningFile) {
  const std::string arg1 = args.empty() ? std::string() : args[0];
  return UpperCase(ExtractFileExt(arg1)) != ".SCR" &&
         UpperCase(ExtractFileExt(runningFile)) == ".EXE";
}

std::string SceneFile(const std::vector<std::string>& args, const std::string& runningFile) {
  if (!IsPlainPlayer(runningFile)) return runningFile;
  return args.empty() ? std::string() : args[0];
}

namespace {
constexpr int PreviewVisibleTimeoutMs = 10000;
constexpr int PreviewPollMs = 20;

// Set when the process is asked to end (SIGTERM, SIGINT, SIGHUP). Every event loop is then over,
// a message box's too, and none runs again: a form inside the screensaver host's window is not
// top-level, so only this ends the program when that form closes or a box is open.
bool gEndRequested = false;

void RequestEnd() {
  gEndRequested = true;
  QCoreApplication::exit(0);
}

// Runs the message loop until the form closes or the end is requested; either way the form has
// then gone through its close path, and freeing it removes the extracted files.
void RunUntilClosed(QWidget& form) {
  if (!gEndRequested) QApplication::exec();
  form.close();
}

// The player's per-user folder: its settings and data live apart from the studio's.
std::string GetUserFolder() {
  const int v = GetWinVersion();
  return (v == 8 || v == 9) ? GetMyDocumentsFolder() + "/Tessaly/" : ProgramFolder();
}

// Lets the message queue run between the tests, so that a request to end is heard.
bool WaitPreviewVisible(TForeignWindow& window) {
  for (int waited = 0; waited < PreviewVisibleTimeoutMs && !gEndRequested;
       waited += PreviewPollMs) {
    if (window.WaitVisible(PreviewPollMs)) return true;
    TApplication::Instance().ProcessMessages();
  }
  return false;
}

// Draws the scene's still picture, squeezed to the window, into another program's window.
void RunPreview(const std::string& cmdValue, const std::string& runningFile) {
  TForeignWindow window(ParseWindowId(cmdValue));
  if (!WaitPreviewVisible(window)) return;
  const std::string folder = SceneTempFolder(runningFile);
  const std::string header = folder + "BVHeader.dat", projectFile = folder + "BVPrj.bvq";
  ExtractFiles(runningFile, {header, projectFile});
  {
    TProject project;
    project.LoadFromFile(projectFile);
    if (!project.Image().Empty() && window.Width() > 0 && window.Height() > 0) {
      TBitmap32 squeezed(window.Width(), window.Height());
      ResampleBitmap(project.Image(), squeezed);
      window.Draw(squeezed);
    }
  }
  // Removing the folder removes the two extracted files with it.
  if (!RemoveFolder(folder)) throw Exception("Unable to remove directory " + folder);
}

// The window that the system's screensaver host names for the player, or 0.
unsigned long HostWindow() {
  const char* env = std::getenv("XSCREENSAVER_WINDOW");
  if (!env || !*env) return 0;
  try {
    return ParseWindowId(env);
  } catch (const Exception&) {
    return 0;
  }
}

void RunPlayingWindow(const std::vector<std::string>& args, const std::string& runningFile) {
  TApplication::Instance().SetTitle("Marivel Screensaver");
  const unsigned long host = HostWindow();
  auto form = std::make_unique<TfmVantaplayScr>(args, runningFile, host);
  if (host != 0) {
    TForeignWindow foreign(host);
    form->winId();
    form->windowHandle()->setParent(QWindow::fromWinId(host));
    form->setGeometry(0, 0, foreign.Width(), foreign.Height());
    // Not top-level: its closing does not end the application by itself.
    QObject::connect(form->windowHandle(), &QWindow::visibleChanged, [](bool visible) {
      if (!visible) QCoreApplication::exit(0);
    });
  }
  TApplication::Instance().Guard([&] { form->FormShow(); });
  if (!gEndRequested) form->show();
  RunUntilClosed(*form);
  // Frame statistics for the benchmark and whole-program tests.
  if (const char* statsFile = std::getenv("VANTAPLAY_FRAME_COUNT_FILE"))
    WriteFileBytes(statsFile, std::to_string(form->FramesRendered()) + "\n");
}

void RunSettings(const std::string& runningFile) {
  auto form = std::make_unique<TfmCOnfig>(runningFile);
  form->show();
  TApplication::Instance().Guard([&] { form->FormShow(); });
  RunUntilClosed(*form);
}
}  // namespace

int RunVantaplayScr(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string runningFile = ProgramFile();
  const TCommandLine cmd =
      ParseCommandLine(args, runningFile, !args.empty() && FileExists(args[0]));
  const TPlayerMode mode = SelectMode(cmd, runningFile);
  if (mode == TPlayerMode::Password) return 0;  // no screensaver password here

  TInstanceLock instance;
  try {
    if (!instance.Acquire(PrivateTempFolder() + "BVVantaplayScreenSaverSemaphore")) return 0;
  } catch (const Exception&) {
    // Without a private folder there is no lock: go on without one.
  }

  QApplication app(argc, argv);
  TQtModalSeam seam;
  SetModalSeam(&seam);
  SetPerUserFolderRoutine(&GetUserFolder);
  CreateGlobalMVConfig();
  try {
    const TTermSignals ending(&RequestEnd);
    switch (mode) {
      case TPlayerMode::Preview:
        RunPreview(cmd.CmdValue, runningFile);
        break;
      case TPlayerMode::Run:
        RunPlayingWindow(args, runningFile);
        break;
      case TPlayerMode::Settings:
        RunSettings(runningFile);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    TApplication::Instance().HandleException(e);
  }
  FreeGlobalMVConfig();
  SetModalSeam(nullptr);
  return 0;
}
