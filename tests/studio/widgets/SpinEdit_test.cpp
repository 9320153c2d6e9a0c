#include "studio/widgets/SpinEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <vector>

namespace {
// The spin edit in an active window beside a text field that takes the focus, a button that
// does not (as a toolbar's), and the window's Save, Undo and Redo shortcuts. Each command
// records the value and text it saw.
struct SpinEditTest : ::testing::Test {
  QWidget window;
  TSpinEdit* spin = new TSpinEdit(&window);
  QLineEdit* other = new QLineEdit(&window);
  QToolButton* button = new QToolButton(&window);
  QAction save{&window}, undo{&window}, redo{&window};
  std::vector<std::pair<int, QString>> saved;
  int undone = 0, redone = 0;
  QSignalSpy changes{spin, &QSpinBox::valueChanged};

  SpinEditTest() {
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(spin);
    layout->addWidget(other);
    layout->addWidget(button);
    button->setFocusPolicy(Qt::NoFocus);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    undo.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    window.addActions({&save, &undo, &redo});
    const auto record = [this] { saved.emplace_back(spin->value(), spin->text()); };
    QObject::connect(&save, &QAction::triggered, record);
    QObject::connect(button, &QToolButton::clicked, record);
    QObject::connect(&undo, &QAction::triggered, [this] { ++undone; });
    QObject::connect(&redo, &QAction::triggered, [this] { ++redone; });
    spin->setRange(1, 100);
    spin->SetValue(30);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    changes.clear();
  }
  void Type(const char* text) {
    spin->selectAll();
    QTest::keyClicks(spin, text);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
  }
  std::vector<int> Changes() const {
    std::vector<int> values;
    for (const QList<QVariant>& c : changes) values.push_back(c.at(0).toInt());
    return values;
  }
};
}  // namespace

TEST_F(SpinEditTest, ValueFromCodeOutsideTheRangeIsDropped) {
  for (int value : {0, 101, -5}) spin->SetValue(value);
  EXPECT_EQ(spin->value(), 30);
  EXPECT_EQ(changes.count(), 0);
  spin->SetValue(100);  // the bound itself is in range
  EXPECT_EQ(spin->value(), 100);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(SpinEditTest, TypedTextAppliesAsItIsTypedAndCommandsSeeIt) {
  Type("75");
  EXPECT_EQ(Changes(), (std::vector<int>{7, 75}));
  Key(Qt::Key_S);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(saved, (std::vector<std::pair<int, QString>>{{75, "75"}, {75, "75"}}));
  EXPECT_EQ(spin->text(), "75");
  QTest::keyClick(spin, Qt::Key_Up);  // steps apply at once too
  EXPECT_EQ(spin->value(), 76);
}

// Whichever way the edit ends, "150" in 1 to 100 gives back the 30 from before the typing,
// and a command that ends it sees 30 (the 1 and 15 on the way came and went).
TEST_F(SpinEditTest, TypedTextOutsideTheRangeGoesBackToThePreviousValue) {
  const struct {
    const char* Name;
    std::function<void()> End;
    size_t Commands;
  } ends[] = {
      {"Enter", [this] { Key(Qt::Key_Return, Qt::NoModifier); }, 0},
      {"the focus moves", [this] { other->setFocus(Qt::MouseFocusReason); }, 0},
      {"a command's key", [this] { Key(Qt::Key_S); }, 1},
      {"a click that keeps the focus", [this] { QTest::mouseClick(button, Qt::LeftButton); }, 1},
  };
  for (const auto& end : ends) {
    spin->setFocus();
    spin->SetValue(30);
    changes.clear();
    saved.clear();
    Type("150");
    ASSERT_EQ(spin->text(), "150") << end.Name;
    end.End();
    EXPECT_EQ(spin->value(), 30) << end.Name;
    EXPECT_EQ(spin->text(), "30") << end.Name;
    EXPECT_EQ(Changes(), (std::vector<int>{1, 15, 30})) << end.Name;
    EXPECT_EQ(saved.size(), end.Commands) << end.Name;
    for (const auto& [value, text] : saved) {
      EXPECT_EQ(value, 30) << end.Name;
      EXPECT_EQ(text, "30") << end.Name;
    }
  }
  // The value to go back to is the last one that an edit left.
  Type("45");
  other->setFocus();
  spin->setFocus();
  Type("150");
  Key(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(spin->value(), 45);
}

TEST_F(SpinEditTest, UndoAndRedoTakeTheTypingWhileThereIsAnyAndGoToTheWindowOtherwise) {
  Key(Qt::Key_Z);  // nothing typed
  QTest::keyClick(spin, Qt::Key_Up);
  Key(Qt::Key_Z);  // a step is no typing
  EXPECT_EQ(undone, 2);
  Type("7");
  Key(Qt::Key_Z);
  EXPECT_EQ(spin->text(), "31");
  EXPECT_EQ(spin->value(), 31);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(spin->value(), 7);
  EXPECT_EQ(undone, 2);
  EXPECT_EQ(redone, 0);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // nothing left to redo
  EXPECT_EQ(redone, 1);
  Key(Qt::Key_Return, Qt::NoModifier);  // the edit is over: its typing is no longer undone
  Key(Qt::Key_Z);
  EXPECT_EQ(undone, 3);
  EXPECT_EQ(spin->value(), 7);
  Type("9");
  other->setFocus(Qt::TabFocusReason);
  spin->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Z);
  EXPECT_EQ(undone, 4);
  EXPECT_EQ(spin->value(), 9);
}

TEST(SpinEdit, NoDigitGrouping) {
  TSpinEdit spin;
  spin.setRange(0, 32000);
  spin.SetValue(12345);
  EXPECT_EQ(spin.text(), "12345");
}
