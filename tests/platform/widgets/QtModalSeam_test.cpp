/*
 * Drives the real dialogs of TQtModalSeam without a person at the screen. The seam's calls block
 * in a modal event loop, so each test first creates a TWindowWatch, whose timer fires inside that
 * loop, finds the window, checks it and closes it. Control then returns to the test, which
 * compares the result and the record. Order matters: a watch created after the blocking call would
 * never run. The last tests need no window and check program starts and document addresses.
 */
#include "platform/widgets/QtModalSeam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "tests/support/TestFiles.h"

namespace {
// Shared by TWindowWatch and WaitFor, and long enough that it only runs out when something is
// stuck.
constexpr int DeadlineMs = 30000;

// Acts on the first visible window of type T once it shows, as a user at the screen would.
// Polls with a deadline; a required window that never shows fails the test and closes the
// modal window in its way, so that no test waits for ever.
template <typename T>
class TWindowWatch {
public:
  // The timer is a member, so the connection ends with the watch and the captured this cannot
  // outlive it. What the drive function captures by reference must live at least as long as the
  // watch.
  explicit TWindowWatch(std::function<void(T&)> drive, bool required = true) {
    FClock.start();
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this, drive, required] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
          // Stopped before drive runs, because drive may spin the event loop and a further tick
          // would act on the window again.
          FTimer.stop();
          FSeen = true;
          drive(*t);
          // One window only: drive may have closed it, and the list being walked may be out of
          // date.
          return;
        }
      // A watch that is not required keeps polling in silence until it is destroyed.
      if (required && FClock.elapsed() > DeadlineMs) {
        FTimer.stop();
        ADD_FAILURE() << "the window never showed";
        // Closing the window lets the blocked seam call return, so the test can end with the
        // failure recorded.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      }
    });
    FTimer.start();
  }
  bool Seen() const { return FSeen; }

private:
  QTimer FTimer;
  QElapsedTimer FClock;
  bool FSeen = false;
};

// Returns false at the deadline and leaves it to the caller to fail. Events are processed while
// waiting, so timers and process notices still arrive.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > DeadlineMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// QFileDialog's own accept() is protected; the dialog's is public and runs it.
void Accept(QDialog& dialog) { dialog.accept(); }

// Types a name into the dialog's name field, as a user does. Typing drops the list's selection
// only while the field has the focus, which an offscreen window gets at no set time: the
// selection is dropped first.
void TypeName(QFileDialog& dialog, const QString& name) {
  dialog.selectFile(name);
  // This child exists only in Qt's own widget dialog; a native dialog has no such field and the
  // lookup would give null.
  dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
}
QString TypedName(QFileDialog& dialog) {
  return dialog.findChild<QLineEdit*>("fileNameEdit")->text();
}

// QDir drops the trailing slash that the path of a TTempDir carries, which makes the result
// comparable with the dialog's directory.
QString Folder(const TTempDir& dir) { return QDir(ToQ(dir.Path())).absolutePath(); }
}  // namespace

TEST(QtModalSeam, MessageBoxKinds) {
  // Each row gives the request, the button to press, and the icon and result that must follow from
  // them.
  const struct {
    TMsgDlgType type;
    unsigned buttons;
    QMessageBox::StandardButton click;
    QMessageBox::Icon icon;
    TModalResult result;
  } cases[] = {
      {TMsgDlgType::Confirmation, mbYes | mbNo, QMessageBox::No, QMessageBox::Question,
       TModalResult::mrNo},
      {TMsgDlgType::Warning, mbYes | mbNo, QMessageBox::Yes, QMessageBox::Warning,
       TModalResult::mrYes},
      {TMsgDlgType::Error, mbOK, QMessageBox::Ok, QMessageBox::Critical, TModalResult::mrOk},
      {TMsgDlgType::Information, mbOK, QMessageBox::Ok, QMessageBox::Information,
       TModalResult::mrOk},
      {TMsgDlgType::Plain, mbOK, QMessageBox::Ok, QMessageBox::NoIcon, TModalResult::mrOk},
      {TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, QMessageBox::Cancel,
       QMessageBox::Question, TModalResult::mrCancel},
  };
  TQtModalSeam seam;
  for (const auto& c : cases) {
    // Copied out inside the watch, since the box may be gone once MessageDlg returns.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    TWindowWatch<QMessageBox> watch([&](QMessageBox& box) {
      icon = box.icon();
      text = box.text();
      EXPECT_EQ(box.textFormat(), Qt::PlainText);
      box.button(c.click)->click();
    });
    // The tags must show as typed and not turn the name bold, and the CR LF pair must arrive as a
    // single line break.
    EXPECT_EQ(seam.MessageDlg("File: <b>x</b>.kvx\r\nCannot open", c.type, c.buttons), c.result);
    EXPECT_EQ(icon, c.icon) << int(c.type);
    EXPECT_EQ(text, "File: <b>x</b>.kvx\nCannot open");
  }
}

TEST(QtModalSeam, InputBoxGivesTheAnswerOrTheDefault) {
  TQtModalSeam seam;
  {
    TWindowWatch<QInputDialog> watch([](QInputDialog& box) {
      EXPECT_EQ(box.windowTitle(), "Water Setting");
      EXPECT_EQ(box.labelText(), "Name :");
      EXPECT_EQ(box.textValue(), "");
      box.setTextValue("Calm Lake");
      box.accept();
    });
    EXPECT_EQ(seam.InputBox("Water Setting", "Name :", ""), "Calm Lake");
  }
  TWindowWatch<QInputDialog> watch([](QInputDialog& box) {
    box.setTextValue("typed, then cancelled");
    // Cancel drops the typed text, so the default has to come back.
    box.reject();
  });
  EXPECT_EQ(seam.InputBox("Water Setting", "Name :", "Default"), "Default");
}

TEST(QtModalSeam, OpenDialogFromItsRecord) {
  TTempDir dir;
  WriteFileBytes(dir.File("a.jpeg"), "x");
  TFileDialog open;
  open.Title = "Add Image";
  // Descriptions and patterns alternate, separated by bars, with semicolons between patterns. Qt
  // wants each pair as "description (patterns)" with spaces, and *.* becomes * so that names
  // without a dot match too.
  open.Filter = "All (*.jpg; *.bmp)|*.jpg;*.jpeg;*.bmp|All Files|*.*";
  open.InitialDir = dir.Path();
  TQtModalSeam seam;
  TWindowWatch<QFileDialog> watch([&](QFileDialog& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "Add Image");
    EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dlg.directory().absolutePath(), Folder(dir));
    EXPECT_EQ(dlg.nameFilters(),
              QStringList({"All (*.jpg; *.bmp) (*.jpg *.jpeg *.bmp)", "All Files (*)"}));
    // Qt reads the patterns from the converted filter, not from the description.
    auto* model = dlg.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nameFilters(), QStringList({"*.jpg", "*.jpeg", "*.bmp"}));
    // The record did not ask for a preview, so the dialog must not contain one.
    EXPECT_EQ(dlg.findChild<QLabel*>("PicturePreview"), nullptr);
    TypeName(dlg, "a.jpeg");
    Accept(dlg);
  });
  ASSERT_TRUE(seam.OpenFileDialog(open));
  EXPECT_EQ(open.FileName, dir.File("a.jpeg"));

  // The chosen name is proposed next time. A name that does not exist comes back for the
  // caller to report; Cancel keeps the name.
  TWindowWatch<QFileDialog> missing([&](QFileDialog& dlg) {
    EXPECT_EQ(TypedName(dlg), "a.jpeg");
    TypeName(dlg, "gone.jpg");
    Accept(dlg);
  });
  ASSERT_TRUE(seam.OpenFileDialog(open));
  EXPECT_EQ(open.FileName, dir.File("gone.jpg"));
  TWindowWatch<QFileDialog> cancel([](QFileDialog& dlg) { dlg.reject(); });
  EXPECT_FALSE(seam.OpenFileDialog(open));
  EXPECT_EQ(open.FileName, dir.File("gone.jpg"));
}

// A name with a folder opens the dialog in that folder with only the name in the field; the
// dialog's own handling cut the name by the length of the folder it showed, which for a folder
// it could not enter gave a broken name ("io/Files/My Lake.kvx").
TEST(QtModalSeam, TheDialogOpensInTheFoldersOfTheNameWithOnlyTheNameTyped) {
  TTempDir dir;
  const QString files = Folder(dir) + "/Corvalis Studio/Files";
  QDir().mkpath(files);
  QDir().mkpath(Folder(dir) + "/elsewhere");
  WriteFileBytes(dir.File("Corvalis Studio/Files/My Lake.kvx"), "x");
  WriteFileBytes(dir.File("elsewhere/Other.kvx"), "x");
  // Name goes into the record; Folder and Typed are what the dialog must then show. The bare
  // Other.kvx exists only in elsewhere, yet it has to open in the initial folder, because a name
  // without a folder says nothing about where it lies.
  const struct {
    std::string Name;
    QString Folder;
    QString Typed;
  } cases[] = {
      {dir.File("Corvalis Studio/Files/My Lake.kvx"), files, "My Lake.kvx"},
      {dir.File("elsewhere/Other.kvx"), Folder(dir) + "/elsewhere", "Other.kvx"},
      {"Other.kvx", files, "Other.kvx"},
      // A folder that has gone: the initial folder, with the name.
      {dir.File("gone/My Lake.kvx"), files, "My Lake.kvx"},
  };
  TQtModalSeam seam;
  for (const auto& c : cases) {
    TFileDialog open;
    open.Filter = "Corvalis Studio Files (*.kvx)|*.kvx|All Files (*.*)|*.*";
    open.InitialDir = FromQ(files);
    open.FileName = c.Name;
    TWindowWatch<QFileDialog> watch([&](QFileDialog& dlg) {
      EXPECT_EQ(FromQ(dlg.directory().absolutePath()), FromQ(c.Folder)) << c.Name;
      EXPECT_EQ(FromQ(TypedName(dlg)), FromQ(c.Typed)) << c.Name;
      Accept(dlg);
    });
    ASSERT_TRUE(seam.OpenFileDialog(open));
    // The returned path is put together from the folder shown and the name typed, so for the
    // vanished folder it lies in the initial one.
    EXPECT_EQ(open.FileName, FromQ(c.Folder + "/" + c.Typed));
  }
}

TEST(QtModalSeam, SaveDialogAddsTheExtensionAndAsksNothing) {
  TTempDir dir;
  WriteFileBytes(dir.File("Lake.kvx"), "old");
  TFileDialog save;
  save.Filter = "Corvalis Studio Files (*.kvx)|*.kvx";
  // Given without its dot: the typed "Copy" must come back as Copy.kvx.
  save.DefaultExt = "kvx";
  save.InitialDir = dir.Path();
  TQtModalSeam seam;
  {
    TWindowWatch<QFileDialog> watch([&](QFileDialog& dlg) {
      // The record has no title here, so the dialog's own default has to appear.
      EXPECT_EQ(dlg.windowTitle(), "Save As");
      EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
      EXPECT_EQ(dlg.nameFilters(), QStringList("Corvalis Studio Files (*.kvx) (*.kvx)"));
      TypeName(dlg, "Copy");
      Accept(dlg);
    });
    ASSERT_TRUE(seam.SaveFileDialog(save));
    EXPECT_EQ(save.FileName, dir.File("Copy.kvx"));
  }
  // An existing file, proposed by the record: no overwrite question.
  save.FileName = dir.File("Lake.kvx");
  // Not required, as no question is expected. If one came up it would be rejected, so the test
  // would go on and fail at the Seen check instead of hanging.
  TWindowWatch<QMessageBox> question([](QMessageBox& box) { box.reject(); }, false);
  TWindowWatch<QFileDialog> watch([&](QFileDialog& dlg) {
    EXPECT_EQ(dlg.directory().absolutePath(), Folder(dir));
    EXPECT_EQ(TypedName(dlg), "Lake.kvx");
    Accept(dlg);
  });
  ASSERT_TRUE(seam.SaveFileDialog(save));
  EXPECT_EQ(save.FileName, dir.File("Lake.kvx"));
  EXPECT_FALSE(question.Seen());
}

TEST(QtModalSeam, PicturePreviewShowsTheFileUnderTheCursor) {
  TTempDir dir;
  QImage wide(400, 200, QImage::Format_RGB32);
  wide.fill(Qt::darkCyan);
  ASSERT_TRUE(wide.save(ToQ(dir.File("wide.png"))));
  // Has the name of a picture but not the content, so it passes the filter and fails only on
  // loading.
  WriteFileBytes(dir.File("notes.png"), "not a picture");
  TFileDialog pic;
  pic.Filter = "Pictures|*.png";
  pic.InitialDir = dir.Path();
  pic.PicturePreview = true;
  TQtModalSeam seam;
  // broken starts as a non-empty size, so the check at the end can pass only if the watch really
  // replaced it.
  QSize shown, broken(1, 1);
  TWindowWatch<QFileDialog> watch([&](QFileDialog& dlg) {
    auto* preview = dlg.findChild<QLabel*>("PicturePreview");
    ASSERT_NE(preview, nullptr);
    // Emitting the signal stands for moving the cursor in the list, without depending on when the
    // list is filled.
    Q_EMIT dlg.currentChanged(ToQ(dir.File("wide.png")));
    shown = preview->pixmap().size();
    Q_EMIT dlg.currentChanged(ToQ(dir.File("notes.png")));
    broken = preview->pixmap().size();
    dlg.reject();
  });
  EXPECT_FALSE(seam.OpenFileDialog(pic));
  // 400 x 200 scaled by 0.4 gives 160 x 80, so the picture is made smaller and keeps its
  // proportions.
  EXPECT_EQ(shown, QSize(160, 80));
  EXPECT_TRUE(broken.isEmpty());
}

TEST(QtModalSeam, ShowModalRunsTheFormUntilItCloses) {
  // Three ways out of a form: an accepting button gives mrOk, done passes its own code through,
  // and closing the window counts as Cancel.
  const struct {
    std::function<void(QDialog&)> act;
    TModalResult result;
  } cases[] = {
      {[](QDialog& d) { d.findChild<QPushButton*>()->click(); }, TModalResult::mrOk},
      {[](QDialog& d) { d.done(int(TModalResult::mrYes)); }, TModalResult::mrYes},
      {[](QDialog& d) { d.close(); }, TModalResult::mrCancel},
  };
  TQtModalSeam seam;
  for (const auto& c : cases) {
    // Declared before the watch and owned by the test, so the form and its children outlive the
    // modal run and can be read afterwards.
    QDialog form;
    auto* edit = new QLineEdit(&form);
    auto* ok = new QPushButton("OK", &form);
    (new QVBoxLayout(&form))->addWidget(edit);
    form.layout()->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    TWindowWatch<QDialog> watch([&](QDialog& d) {
      // The seam must show this very form, so that what is typed lands in the caller's object.
      EXPECT_EQ(&d, &form);
      edit->setText("typed");
      c.act(d);
    });
    EXPECT_EQ(seam.ShowModal(form), c.result);
    EXPECT_EQ(edit->text(), "typed");
  }
}

TEST(QtModalSeam, ProgramsGetTheirArgumentsWithoutAShell) {
  if (!HaveCommand("touch")) GTEST_SKIP() << "touch missing";
  TTempDir dir;
  // A shell would split this name at the blank and the semicolon and expand the backquotes and
  // $HOME. Passed as one argument, it must become one file with exactly this name.
  const std::string odd = dir.File("a b;`true`$HOME'q'.txt");
  TQtModalSeam().StartProgram("touch", {odd});
  // The file is polled for, since StartProgram may return before the program has done its work.
  EXPECT_TRUE(WaitFor([&] { return FileExists(odd); }));
  // A file named just "a" would show that the name had been split at the blank.
  EXPECT_FALSE(FileExists(dir.File("a")));
}

TEST(QtModalSeam, DocumentsAreFilesAndWebAddressesOnly) {
  TTempDir dir;
  WriteFileBytes(dir.File("help #1.html"), "<p>");
  // The # must stay part of the file name. Read as a web address, the text would end there and the
  // rest would become a fragment.
  EXPECT_EQ(DocumentUrl(dir.File("help #1.html")),
            QUrl::fromLocalFile(ToQ(dir.File("help #1.html"))));
  // Only http, https and file addresses open, whatever the case of the scheme. Other schemes, a
  // relative path to no existing file and the empty text all give an empty URL.
  const struct {
    const char* target;
    bool opens;
  } cases[] = {{"https://example.org/help?a=1", true},
               {"HTTP://example.org/", true},
               {"file:///usr/share/doc/", true},
               {"ftp://example.org/", false},
               {"javascript:alert(1)", false},
               {"missing/relative.html", false},
               {"", false}};
  for (const auto& c : cases) {
    const QUrl url = DocumentUrl(c.target);
    EXPECT_EQ(!url.isEmpty(), c.opens) << c.target;
    if (c.opens) {
      EXPECT_EQ(url, QUrl(c.target)) << c.target;
    }
  }
}
