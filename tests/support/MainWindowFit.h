#pragma once
// The main window on the screen the test program set up: maximised with a project, every
// control of the left panel and of each Effects tab lies in view, uncut by its parents and not
// under a scroll bar, and the window lies on the screen.
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "engine/uBVProject.h"
#include "platform/QtText.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TextsFit.h"

class MainWindowFit : public TStudioWindowTest<> {
protected:
  std::string MakeProject() { return MakePlainProject(FHome.File("Lake.kvx"), 640, 480); }

  static bool IsControl(const QWidget& w) {
    if (qobject_cast<const QScrollBar*>(&w)) return false;
    return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QAbstractSlider*>(&w) ||
           qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QAbstractItemView*>(&w) || qobject_cast<const QLineEdit*>(&w);
  }

  // The controls of the page that are cut or lie under a scroll bar of theirs.
  static std::vector<std::string> Hidden(QWidget& page) {
    std::vector<std::string> hidden;
    for (QWidget* w : page.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(page.window()) || !IsControl(*w)) continue;
      bool covered = false;
      for (QScrollBar* bar : page.findChildren<QScrollBar*>())
        if (bar->isVisible() && bar != w && !w->isAncestorOf(bar) &&
            QRect(bar->mapTo(page.window(), QPoint(0, 0)), bar->size())
                .intersects(QRect(w->mapTo(page.window(), QPoint(0, 0)), w->size())))
          covered = true;
      if (covered || texts_fit::Unclipped(*w) != w->rect())
        hidden.push_back(FromQ(w->objectName()));
    }
    return hidden;
  }

  void ExpectEveryControlInView() {
    TfmStudio& w = Open(MakeProject());
    QApplication::processEvents();
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.frameGeometry())) << screen.width() << "x" << screen.height();
    QTabBar& tabs = *F().pnlEffects->tabBar();
    for (int i = 0; i < F().pnlEffects->count(); ++i) {
      EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(i))) << i;
      F().pnlEffects->setCurrentIndex(i);
      QApplication::processEvents();
      EXPECT_EQ(Hidden(*F().pnlEffects->widget(i)), std::vector<std::string>{})
          << FromQ(F().pnlEffects->tabText(i));
    }
    for (QWidget* dock :
         {static_cast<QWidget*>(F().dpWaterMask), static_cast<QWidget*>(F().dpNavigator)})
      EXPECT_EQ(Hidden(*dock), std::vector<std::string>{}) << FromQ(dock->objectName());
  }
};
