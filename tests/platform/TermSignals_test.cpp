#include "platform/TermSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>

#include "platform/Exception.h"

namespace {
// Runs the event loop until Done holds or a generous deadline passes.
template <typename F>
bool RunEventsUntil(F done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

using THandler = void (*)(int);

THandler Disposition(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}
}  // namespace

TEST(TermSignals, EachSignalRunsTheHandlerFromTheEventLoop) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int calls = 0;
    const TTermSignals catcher([&] { ++calls; });
    raise(sig);  // before any loop runs: it waits for the loop
    EXPECT_EQ(calls, 0) << "ran inside the signal handler: " << sig;
    EXPECT_TRUE(RunEventsUntil([&] { return calls > 0; })) << sig;
  }
}

TEST(TermSignals, PutsBackTheEarlierHandlingAndCatchesOnceAtATime) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &old);
  {
    const TTermSignals catcher([] {});
    EXPECT_NE(Disposition(SIGHUP), SIG_IGN);
    EXPECT_THROW(TTermSignals([] {}), Exception);
  }
  EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
  EXPECT_EQ(Disposition(SIGTERM), SIG_DFL);
  sigaction(SIGHUP, &old, nullptr);
  const TTermSignals again([] {});  // a catcher can follow one that is gone
}
