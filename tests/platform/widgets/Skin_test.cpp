#include "platform/widgets/Skin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {
QColor WindowColour() { return QApplication::palette().color(QPalette::Window); }
}  // namespace

// First, while no skin has been set in this process.
TEST(Skin, AthenIsTheDefaultAndCurrentAtStart) {
  EXPECT_EQ(std::string(DefaultSkin), "Athen");
  EXPECT_EQ(CurrentSkinName(), "Athen");
  const std::vector<std::string> names = SkinNames();
  EXPECT_GE(names.size(), 3u);
  EXPECT_NE(std::find(names.begin(), names.end(), "Athen"), names.end());
}

TEST(Skin, APickRestylesTheApplication) {
  QWidget existing;
  QWidget ownColour;  // a colour the form gives itself
  QPalette own = ownColour.palette();
  own.setColor(QPalette::Window, QColor(0xF8, 0xF8, 0xF8));
  ownColour.setPalette(own);

  std::vector<QRgb> windows;
  for (const std::string& name : SkinNames()) {
    SetSkin(name);
    QCoreApplication::sendPostedEvents();  // widgets learn of the new palette by posted events
    EXPECT_EQ(CurrentSkinName(), name);
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    EXPECT_EQ(existing.palette().color(QPalette::Window), WindowColour()) << name;
    EXPECT_EQ(ownColour.palette().color(QPalette::Window), QColor(0xF8, 0xF8, 0xF8)) << name;
    windows.push_back(WindowColour().rgb());
  }
  std::sort(windows.begin(), windows.end());
  EXPECT_EQ(std::unique(windows.begin(), windows.end()), windows.end());  // every pick differs

  SetSkin("Athen");
  EXPECT_GT(WindowColour().lightness(), 128);  // a light skin
  EXPECT_LT(QApplication::palette().color(QPalette::WindowText).lightness(), 128);
}

TEST(Skin, UnknownNamesGiveAthenAndCaseDoesNotMatter) {
  SetSkin("Athen");
  const QPalette athen = QApplication::palette();
  SetSkin("dusk");
  EXPECT_EQ(CurrentSkinName(), "Dusk");
  EXPECT_NE(QApplication::palette().color(QPalette::Window), athen.color(QPalette::Window));
  for (const char* unknown : {"Athen Blue", "", "No such skin"}) {
    SetSkin("Dusk");
    SetSkin(unknown);
    EXPECT_EQ(CurrentSkinName(), "Athen") << unknown;
    EXPECT_EQ(QApplication::palette(), athen) << unknown;
  }
}
