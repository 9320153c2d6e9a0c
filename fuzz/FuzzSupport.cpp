#include "fuzz/FuzzSupport.h"

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/FMain.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"

TModalResult TFuzzSeam::MessageDlg(const std::string&, TMsgDlgType, unsigned buttons) {
  ++Messages;
  return (buttons & mbYes) ? TModalResult::mrYes : TModalResult::mrOk;
}

// Shown for one pass of the event loop, so that its set-up and first frame run (each frame
// waits for the frame rate).
void TFuzzSeam::ShowFullPreview(QDialog& window, bool, bool) {
  window.show();
  QApplication::processEvents();
  if (window.isVisible()) window.close();
}

namespace {
std::string gHome;
QApplication* gApplication = nullptr;

void RemoveHome() {
  std::error_code ec;
  std::filesystem::remove_all(gHome, ec);
}

// A process-wide value of /proc/self/status in bytes, or -1.
int64_t StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  while (status >> name) {
    int64_t kb = 0;
    if (name == key && status >> kb) return kb * 1024;
  }
  return -1;
}

bool ResetPeak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return refs.good();
}

void HangStop(int) {
  static const char text[] = "fuzz: an input ran longer than its processor-time limit\n";
  [[maybe_unused]] const ssize_t n = write(2, text, sizeof text - 1);
  std::abort();
}

// The processor time of the thread that runs the inputs: the worker pool's threads add theirs
// while it waits for them, and a busy machine does not make it grow.
timer_t gTimer;

void SetProcessorTimer(int seconds) {
  static const bool made = [] {
    sigevent e{};
    e.sigev_notify = SIGEV_SIGNAL;
    e.sigev_signo = SIGPROF;
    return timer_create(CLOCK_THREAD_CPUTIME_ID, &e, &gTimer) == 0;
  }();
  if (!made) return;
  itimerspec t{};
  t.it_value.tv_sec = seconds;
  timer_settime(gTimer, 0, &t, nullptr);
}
}  // namespace

void SetUpFuzzHome() {
  if (!gHome.empty()) return;
  std::string pattern = std::filesystem::temp_directory_path().string() + "/vantaplay-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  gHome = pattern + "/";
  std::atexit(RemoveHome);
  std::filesystem::create_directory(gHome + "run");
  std::filesystem::permissions(gHome + "run", std::filesystem::perms::owner_all);
  setenv("HOME", gHome.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (gHome + "run").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // A small screen: the full-screen preview renders at its size, and the renderer is not what
  // these targets are after.
  const std::string screen = gHome + "screen.json";
  WriteFileBytes(screen, R"({"screens":[{"name":"Screen","x":0,"y":0,"width":320,"height":240,)"
                         R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).c_str(), 1);
  // No sound device is opened; the dummy driver keeps it so if a scene asks.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CreateStudioFolders(GetStudioFolder());
  FuzzApplication();
  CreateGlobalMVConfig();
  TApplication::Instance().SetTitle("Corvalis Studio");
  SetModalSeam(&FuzzSeam());
  fmRes = new TfmRes();
  std::signal(SIGPROF, HangStop);
}

QApplication& FuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  // Lives until TearDownFuzzHome: the targets keep widgets between inputs.
  if (!gApplication) gApplication = new QApplication(argc, argv);
  return *gApplication;
}

TFuzzSeam& FuzzSeam() {
  static TFuzzSeam seam;
  return seam;
}

const std::string& FuzzHome() { return gHome; }

TfmStudio& FuzzStudio() {
  if (!fmStudio) {
    SetUpFuzzHome();
    fmStudio = new TfmStudio();
    fmWorksheet = new TfmWorksheet();
    fmStudio->show();
    QApplication::processEvents();
  }
  return *fmStudio;
}

void TearDownFuzzHome() {
  delete fmStudio;  // the docked work area with it
  fmStudio = nullptr;
  fmWorksheet = nullptr;
  delete fmRes;
  fmRes = nullptr;
  FreeGlobalMVConfig();
  SetModalSeam(nullptr);
  delete gApplication;
  gApplication = nullptr;
}

void FuzzFail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

void WriteInput(const std::string& fileName, const uint8_t* data, size_t size) {
  WriteFileBytes(fileName, std::string(reinterpret_cast<const char*>(data), size));
}

int64_t CostAllowance(size_t inputSize, int64_t framePixels) {
  return InputCostFactor * int64_t(inputSize) + 4 * framePixels + FixedCostRoom;
}

TInputRun::TInputRun() {
  FBase = ResetPeak() ? StatusBytes("VmRSS:") : -1;
  SetProcessorTimer(HangSeconds);
}

TInputRun::~TInputRun() { SetProcessorTimer(0); }

void TInputRun::Finish(size_t inputSize, int64_t framePixels) {
  // What the handlers left for deletion goes, as when they return to the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetProcessorTimer(0);
  if (FBase < 0) return;  // no resettable peak here: the cost goes unchecked
  const int64_t cost = StatusBytes("VmHWM:") - FBase;
  const int64_t allowance = CostAllowance(inputSize, framePixels);
  if (std::getenv("VANTAPLAY_FUZZ_COST"))
    std::fprintf(stderr, "cost %lld KB, allowance %lld KB\n", static_cast<long long>(cost >> 10),
                 static_cast<long long>(allowance >> 10));
  if (cost <= allowance) return;
  std::fprintf(stderr,
               "fuzz: an input of %zu bytes (frames of %lld pixels) cost %lld MB, more than its "
               "allowance of %lld MB\n",
               inputSize, static_cast<long long>(framePixels), static_cast<long long>(cost >> 20),
               static_cast<long long>(allowance >> 20));
  std::abort();
}
