#include "platform/TermSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/Application.h"
#include "platform/Exception.h"

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};  // the handler's only way out: writing a byte is async-signal-safe

void Notify(int) {
  const int saved = errno;
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);  // a full pipe has enough
  errno = saved;
}
}  // namespace

TTermSignals::TTermSignals(std::function<void()> onSignal) : FOnSignal(std::move(onSignal)) {
  if (gPipe[0] >= 0) throw Exception("The termination signals are already caught");
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw Exception(std::string("Cannot catch the termination signals: ") + std::strerror(errno));
  FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
  struct sigaction sa {};
  sa.sa_handler = Notify;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &FOld[i]);
}

TTermSignals::~TTermSignals() {
  // No handler may write into the pipe once it is closed: its number may name another file.
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &FOld[i], nullptr);
  FNotifier.reset();
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void TTermSignals::Drain() {
  char buf[16];
  while (::read(gPipe[0], buf, sizeof buf) > 0) {
  }
  TApplication::Instance().Guard([this] { FOnSignal(); });
}
