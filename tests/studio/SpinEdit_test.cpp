/*
 * Checks which values a TSpinEdit accepts, from code and from the keyboard, and how often
 * valueChanged is emitted for them, starting from 30 in the range 1 to 100.
 */
#include "studio/SpinEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
struct SpinEditTest : ::testing::Test {
  TSpinEdit spin;
  QSignalSpy changes{&spin, &QSpinBox::valueChanged};
  SpinEditTest() {
    spin.setRange(1, 100);
    spin.SetValue(30);
    // SetValue(30) has already emitted a change; clearing the spy lets the tests count from zero.
    changes.clear();
    spin.show();
    spin.setFocus();
  }
  void TypeAndFinish(const char* text) {
    // With the old text selected, typing replaces it instead of adding digits to 30.
    spin.selectAll();
    QTest::keyClicks(&spin, text);
    QTest::keyClick(&spin, Qt::Key_Return);
  }
};
}  // namespace

TEST_F(SpinEditTest, ValueFromCodeOutsideTheRangeIsDropped) {
  for (int value : {0, 101, -5}) spin.SetValue(value);
  EXPECT_EQ(spin.value(), 30);
  EXPECT_EQ(changes.count(), 0);
  spin.SetValue(100);  // the bound itself is in range
  EXPECT_EQ(spin.value(), 100);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(SpinEditTest, TypedTextOutsideTheRangeGoesBackToThePreviousValue) {
  TypeAndFinish("150");
  EXPECT_EQ(spin.value(), 30);
  EXPECT_EQ(spin.text(), "30");
  EXPECT_EQ(changes.count(), 0);  // neither 1 nor 15 became the value on the way
}

TEST_F(SpinEditTest, TypedTextInsideTheRangeCommitsOnceAndStepsAreImmediate) {
  TypeAndFinish("75");
  EXPECT_EQ(spin.value(), 75);
  EXPECT_EQ(changes.count(), 1);
  // A step needs no Return: 75 becomes 76 with a second signal.
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.value(), 76);
  EXPECT_EQ(changes.count(), 2);
}

TEST(SpinEdit, NoDigitGrouping) {
  TSpinEdit spin;
  spin.setRange(0, 32000);
  spin.SetValue(12345);
  EXPECT_EQ(spin.text(), "12345");
}
