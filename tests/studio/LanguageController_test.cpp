// The language controller lives in the widget library, which the studio's tests link.
#include "platform/widgets/LanguageController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
// Makes a child of the form under a given object name, which is what TranslateForm looks up. The
// form owns the child as its parent, so the test deletes nothing.
template <typename T>
T* Named(QWidget& form, const char* name, const QString& text = "designed") {
  T* object = new T(&form);
  object->setObjectName(name);
  // Label, button and action have setText and start as "designed". Group box, dock and menu have
  // no setText, so the branch is dropped at compile time and their titles start empty.
  if constexpr (requires { object->setText(text); }) object->setText(text);
  return object;
}
}  // namespace

TEST(LanguageController, AppliesCaptionsAndHintsByObjectName) {
  TTempDir dir;
  // Keys differ in case from the object names (FMTEST, label1) and still have to match. Missing
  // names no child and must be passed over without harm.
  WriteFileBytes(dir.File("x.lng"),
                 "[Language]\r\nID=3\r\n"
                 "[fmTest]\r\n"
                 "FMTEST.Caption=Fenster\r\n"
                 "label1.caption=Beschriftung\r\n"
                 "Label1.Hint=Hinweis\r\n"
                 "Label1.Width=999\r\n"
                 "btnOK.Caption=&Gut\r\n"
                 "btnOK.Hint=Schließt\r\n"
                 "GroupBox1.Caption=Gruppe\r\n"
                 "dockNav.Caption=Navigator DE\r\n"
                 "mnuFile.Caption=&Datei\r\n"
                 "actOpen.Caption=Öffnen\r\n"
                 "actOpen.Hint=Öffnet\r\n"
                 "Missing.Caption=nowhere\r\n"
                 "[fmOther]\r\n"
                 "Label2.Caption=other form\r\n");
  TLanguageManager manager;
  manager.ScanForLangFiles(dir.Path());

  QWidget form;
  form.setObjectName("fmTest");
  form.setWindowTitle("designed");
  QLabel* label1 = Named<QLabel>(form, "Label1");
  QLabel* label2 = Named<QLabel>(form, "Label2");
  QPushButton* ok = Named<QPushButton>(form, "btnOK");
  QGroupBox* group = Named<QGroupBox>(form, "GroupBox1");
  QDockWidget* dock = Named<QDockWidget>(form, "dockNav");
  QMenu* menu = Named<QMenu>(form, "mnuFile");
  QAction* action = Named<QAction>(form, "actOpen");

  TranslateForm(form, manager);  // the built-in language changes nothing
  EXPECT_EQ(label1->text(), "designed");
  EXPECT_EQ(form.windowTitle(), "designed");

  // Matches ID=3 in the file; until this call the scanned texts stay unused.
  manager.SetLanguageID(3);
  TranslateForm(form, manager);
  EXPECT_EQ(form.windowTitle(), "Fenster");
  EXPECT_EQ(label1->text(), "Beschriftung");
  EXPECT_EQ(label1->toolTip(), "Hinweis");
  // Width is neither a caption nor a hint, so its line must have no effect.
  EXPECT_NE(label1->width(), 999);
  // Label2 is on this form, but its caption stands under [fmOther], so the section has to be
  // respected.
  EXPECT_EQ(label2->text(), "designed");
  EXPECT_EQ(ok->text(), "&Gut");
  EXPECT_EQ(ok->toolTip(), QString::fromUtf16(u"Schlie\u00dft"));
  // Group box, dock and menu take their caption as a title instead of a text.
  EXPECT_EQ(group->title(), "Gruppe");
  EXPECT_EQ(dock->windowTitle(), "Navigator DE");
  EXPECT_EQ(menu->title(), "&Datei");
  EXPECT_EQ(action->text(), QString::fromUtf16(u"\u00d6ffnen"));
  EXPECT_EQ(action->toolTip(), QString::fromUtf16(u"\u00d6ffnet"));
}
