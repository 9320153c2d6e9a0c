/*
 * Checks that a handler attached through GuardedConnect can throw without harming its caller: the
 * exception ends up as an error message recorded by the seam, and control returns to Qt. One test
 * does this from timers inside a running event loop, the other from a signal emitted directly by a
 * setter.
 */
#include "platform/GuardedConnect.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/Exception.h"
#include "platform/QtText.h"
#include "tests/support/RecordingSeam.h"

TEST(GuardedConnect, ExceptionIsShownAndStaysInsideTheEventLoop) {
  TRecordingSeam seam;
  QObject owner;
  QTimer failing;
  failing.setSingleShot(true);
  QTimer later;
  later.setSingleShot(true);
  QEventLoop loop;
  bool laterRan = false;
  GuardedConnect(&failing, &QTimer::timeout, &owner, [&] {
    // Armed before the throw, so its timeout is still pending when the exception is raised and
    // arrives only if the loop survives.
    later.start(0);
    throw Exception("Disk full");
  });
  GuardedConnect(&later, &QTimer::timeout, &owner, [&] {
    laterRan = true;
    loop.quit();
  });
  QTimer deadline;  // a fault must fail the test, not hang it
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(30000);
  failing.start(0);
  loop.exec();

  EXPECT_TRUE(laterRan);  // the loop went on after the exception
  EXPECT_EQ(seam.Messages, std::vector<std::string>{"Disk full"});
  EXPECT_EQ(seam.Types, std::vector{TMsgDlgType::Error});
  EXPECT_EQ(seam.Buttons, std::vector<unsigned>{mbOK});
}

TEST(GuardedConnect, HandlersTakeLeadingArgumentsAndEmittersGoOn) {
  TRecordingSeam seam;
  QObject sender;
  QString named;
  int bare = 0;
  GuardedConnect(&sender, &QObject::objectNameChanged, &sender,
                 [&](const QString& name) { named = name; });
  GuardedConnect(&sender, &QObject::objectNameChanged, &sender, [&] { ++bare; });
  GuardedConnect(&sender, &QObject::objectNameChanged, &sender,
                 [](const QString& name) { throw std::runtime_error("Bad name " + FromQ(name)); });
  sender.setObjectName("Lake");
  // Runs only if the first throw did not escape setObjectName. The name must differ, because Qt
  // emits objectNameChanged only on a change.
  sender.setObjectName("Sea");
  EXPECT_EQ(named, "Sea");
  EXPECT_EQ(bare, 2);
  EXPECT_EQ(seam.Messages, (std::vector<std::string>{"Bad name Lake", "Bad name Sea"}));
}
