// Skins as the windows show them, offscreen: every text on a form's own background stays
// readable under every skin, and a skin picked from the Skins menu restyles the main window and
// a dialog that were open before the pick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <cmath>
#include <map>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/QtText.h"
#include "platform/widgets/Skin.h"
#include "studio/dialogs/FAbout.h"
#include "studio/dialogs/FNewProject.h"
#include "studio/mainwindow/FMain.h"
#include "studio/publish/FCreateExeScr.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/StudioWindowTest.h"
#include "ui_fmAbout.h"
#include "ui_fmCreateExeScr.h"
#include "ui_fmNewProject.h"
#include "ui_fmStudio.h"

namespace {
double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The colour most pixels of the area have.
QRgb Background(const QImage& shot, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y) & 0xFFFFFF];
  return std::max_element(counts.begin(), counts.end(),
                          [](auto& a, auto& b) { return a.second < b.second; })
      ->first;
}

// The contrast ratio (1 to 21) between the area's background and the pixel that stands out
// most from it: the core of the text's strokes.
double Contrast(const QImage& shot, const QRect& area) {
  const double background = Luminance(Background(shot, area));
  double darkest = background, lightest = background;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const double l = Luminance(shot.pixel(x, y));
      darkest = std::min(darkest, l);
      lightest = std::max(lightest, l);
    }
  const double text = lightest - background > background - darkest ? lightest : darkest;
  return (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05);
}

// Where w lies in the shot of its window.
QRect InWindow(const QWidget& w, const QRect& r) {
  return QRect(w.mapTo(w.window(), r.topLeft()), r.size());
}

// A dock's title: the strip above its contents, left of its button.
QRect TitleOf(const QDockWidget& dock) {
  const int width = dock.fontMetrics().horizontalAdvance(dock.windowTitle()) + 8;
  return InWindow(dock, QRect(0, 0, width, dock.widget()->y()));
}

constexpr double Readable = 4.5;  // the usual least contrast of body text

class Skins : public TStudioWindowTest<> {
protected:
  std::string MakeProject() { return MakePlainProject(FHome.File("Lake.kvx"), 64, 48); }
  void Pick(const QString& skin) {
    for (QAction* a : FWindow->lstSkin().actions())
      if (a->text() == skin) a->trigger();
    ASSERT_EQ(CurrentSkinName(), FromQ(skin));
    QApplication::processEvents();
  }
  static void ExpectReadable(const QImage& shot, const std::map<std::string, QRect>& texts) {
    for (const auto& [name, area] : texts)
      EXPECT_GE(Contrast(shot, area), Readable) << name << " under " << CurrentSkinName();
  }
  static std::map<std::string, QRect> Labels(std::initializer_list<QLabel*> labels) {
    std::map<std::string, QRect> areas;
    for (QLabel* l : labels) areas[FromQ(l->objectName())] = InWindow(*l, l->rect());
    return areas;
  }
  void ExpectNewProjectReadable(TfmNewProject& d) {
    const Ui::fmNewProject& f = d.Form();
    ExpectReadable(d.grab().toImage(), Labels({f.Label4, f.Label3, f.Label1, f.Label2, f.Label5}));
  }
};

TEST_F(Skins, TheWelcomePageAndThePanelTitlesAreReadableUnderEverySkin) {
  for (const std::string& skin : SkinNames()) {
    MVConfig().SetSkin(skin);  // the skin the window starts with
    TfmStudio& w = OpenActive();
    ASSERT_EQ(CurrentSkinName(), skin);
    ExpectReadable(w.grab().toImage(), Labels({F().Label5, F().Label31, F().Label7, F().Label4,
                                               F().Label14, F().Label22, F().Label16}));
    OpenActive(MakeProject());
    ASSERT_TRUE(F().pnlLeft->isVisible());
    ExpectReadable(FWindow->grab().toImage(), {{"Water Mask", TitleOf(*F().dpWaterMask)},
                                               {"Effects", TitleOf(*F().dpEffects)},
                                               {"Navigator", TitleOf(*F().dpNavigator)}});
    TfmNewProject dialog(FWindow.get());
    dialog.show();
    QApplication::processEvents();
    ExpectNewProjectReadable(dialog);
  }
}

TEST_F(Skins, TheAboutBoxAndTheBuildDialogAreReadableUnderEverySkin) {
  for (const std::string& skin : SkinNames()) {
    SetSkin(skin);
    TfmAbout about;
    ExpectReadable(about.grab().toImage(), Labels({about.Form().Label6}));
    TfmCreateExeScr build;
    const auto& f = build.Form();
    ExpectReadable(build.grab().toImage(), Labels({f.lblCaption, f.Label1, f.Label2, f.Label3}));
  }
}

TEST_F(Skins, APickRestylesTheWindowsAlreadyOpen) {
  TfmStudio& w = OpenActive(MakeProject());
  TfmNewProject before(&w);
  before.show();
  QApplication::processEvents();
  for (const std::string& skin : SkinNames()) {
    SCOPED_TRACE(skin);
    Pick(ToQ(skin));
    ExpectReadable(w.grab().toImage(), {{"Water Mask", TitleOf(*F().dpWaterMask)},
                                        {"Effects", TitleOf(*F().dpEffects)},
                                        {"Navigator", TitleOf(*F().dpNavigator)}});
    ExpectNewProjectReadable(before);
    // The main window's panels and the dialog's buttons take the new skin's colours, as a
    // dialog made after the pick has them.
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(Background(shot, InWindow(*F().StatusBar, F().StatusBar->rect())),
              QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF);
    TfmNewProject after(&w);
    after.show();
    QApplication::processEvents();
    for (const char* name : {"Button2", "btnLoadImage", "txtDesc"}) {
      const QWidget* old = before.findChild<QWidget*>(name);
      const QWidget* fresh = after.findChild<QWidget*>(name);
      EXPECT_EQ(Background(before.grab().toImage(), InWindow(*old, old->rect())),
                Background(after.grab().toImage(), InWindow(*fresh, fresh->rect())))
          << name;
    }
  }
}
}  // namespace
