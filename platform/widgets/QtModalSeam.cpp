/*
 * Puts the programs' modal questions on screen as Qt dialogs and returns the answers as strings,
 * flags and result codes. Opening and saving share RunFileDialog, which first works out the start
 * folder and name and writes to the caller's TFileDialog only once a file is accepted. A document
 * target passes through DocumentUrl before the desktop sees it, and programs are started without
 * waiting for them to end.
 */
#include "platform/widgets/QtModalSeam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>

#include "platform/GuardedConnect.h"
#include "platform/QtText.h"

namespace {
constexpr int PreviewSide = 160;

// 8-bit text at the widget's edge; messages join their lines with CR LF.
QString UiText(const std::string& text) {
  return ToQ(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Information:
      return QMessageBox::Information;
    case TMsgDlgType::Warning:
      return QMessageBox::Warning;
    case TMsgDlgType::Error:
      return QMessageBox::Critical;
    case TMsgDlgType::Confirmation:
      return QMessageBox::Question;
    case TMsgDlgType::Plain:
      break;
  }
  return QMessageBox::NoIcon;
}

// The size is asked for before decoding, so that a large picture is read at its reduced size: 640
// x 480 becomes 160 x 120, while 100 x 50 stays as it is. An unreadable picture gives a null
// pixmap, which blanks the label.
QPixmap PreviewOf(const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (!size.isValid()) return {};
  if (size.width() > PreviewSide || size.height() > PreviewSide)
    reader.setScaledSize(size.scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio));
  return QPixmap::fromImage(reader.read());
}

void AddPicturePreview(QFileDialog& dlg) {
  auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
  if (!grid) return;
  auto* preview = new QLabel(&dlg);
  preview->setObjectName(QStringLiteral("PicturePreview"));
  preview->setFixedSize(PreviewSide, PreviewSide);
  preview->setAlignment(Qt::AlignCenter);
  // columnCount() is one past the last column, so the label gets a new column and covers nothing.
  grid->addWidget(preview, 1, grid->columnCount());
  GuardedConnect(&dlg, &QFileDialog::currentChanged, preview,
                 [preview](const QString& path) { preview->setPixmap(PreviewOf(path)); });
}

// Where the dialog opens and the name it proposes: a name with a folder opens in that folder
// (relative to the initial one) when it is there, and only the bare name goes into the field.
// Given a whole path, the dialog itself cuts the folder it shows off the front of the name by
// length, which breaks the name whenever that folder is not the name's.
struct TDialogStart {
  QString Folder, Name;
};
// With the initial folder /home/pics, "sub/a.bmp" opens /home/pics/sub if that exists, else
// /home/pics, and proposes a.bmp either way. A bare "a.bmp" has the path ".", which cleanPath
// folds back into the initial folder.
TDialogStart DialogStart(const TFileDialog& d) {
  const QString initial = ToQ(d.InitialDir);
  if (d.FileName.empty()) return {initial, {}};
  const QFileInfo file(ToQ(d.FileName));
  const QString folder = QDir::cleanPath(QDir(initial).absoluteFilePath(file.path()));
  return {QFileInfo(folder).isDir() ? folder : initial, file.fileName()};
}

bool RunFileDialog(TFileDialog& d, QFileDialog::AcceptMode mode) {
  const char* title = mode == QFileDialog::AcceptSave ? "Save As" : "Open";
  const TDialogStart start = DialogStart(d);
  QFileDialog dlg(QApplication::activeWindow(), d.Title.empty() ? ToQ(title) : UiText(d.Title),
                  start.Folder);
  // Must come before AddPicturePreview, which needs the grid layout of Qt's own dialog.
  // DontConfirmOverwrite means that an existing file is accepted here without a question.
  dlg.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                 QFileDialog::HideNameFilterDetails);
  dlg.setAcceptMode(mode);
  // A name that does not exist is returned too: the callers check it and say why.
  dlg.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const std::string& f : NameFilters(d.Filter)) filters << ToQ(f);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!start.Name.isEmpty()) dlg.selectFile(start.Name);
  if (d.PicturePreview) AddPicturePreview(dlg);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  d.FileName = WithDefaultExt(FromQ(dlg.selectedFiles().first()), d.DefaultExt);
  return true;
}
}  // namespace

TModalResult TQtModalSeam::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
  QMessageBox box;
  box.setTextFormat(Qt::PlainText);  // names in messages come from outside
  box.setText(UiText(text));
  box.setWindowTitle(QApplication::applicationName());
  box.setIcon(IconOf(type));
  QMessageBox::StandardButtons qb;
  if (buttons & mbOK) qb |= QMessageBox::Ok;
  if (buttons & mbCancel) qb |= QMessageBox::Cancel;
  if (buttons & mbYes) qb |= QMessageBox::Yes;
  if (buttons & mbNo) qb |= QMessageBox::No;
  // A request without a known button bit still gets OK, so that the box can be answered.
  box.setStandardButtons(qb ? qb : QMessageBox::Ok);
  switch (box.exec()) {
    case QMessageBox::Ok:
      return TModalResult::mrOk;
    case QMessageBox::Yes:
      return TModalResult::mrYes;
    case QMessageBox::No:
      return TModalResult::mrNo;
    case QMessageBox::Cancel:
      return TModalResult::mrCancel;
    // Reached when exec() ends without one of these buttons, for instance when the application's
    // event loops are told to exit.
    default:
      return TModalResult::mrNone;
  }
}

std::string TQtModalSeam::InputBox(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultValue) {
  QInputDialog box(QApplication::activeWindow());
  box.setInputMode(QInputDialog::TextInput);
  box.setWindowTitle(UiText(caption));
  box.setLabelText(UiText(prompt));
  box.setTextValue(UiText(defaultValue));
  // Cancelling returns the default itself, so the caller can't tell it from accepting the proposed
  // text unchanged.
  return box.exec() == QDialog::Accepted ? FromQ(box.textValue()) : defaultValue;
}

bool TQtModalSeam::OpenFileDialog(TFileDialog& dialog) {
  return RunFileDialog(dialog, QFileDialog::AcceptOpen);
}

bool TQtModalSeam::SaveFileDialog(TFileDialog& dialog) {
  return RunFileDialog(dialog, QFileDialog::AcceptSave);
}

TModalResult TQtModalSeam::ShowModal(QDialog& dialog) { return ModalResultOf(dialog.exec()); }

void TQtModalSeam::ShowFullPreview(QDialog& window, bool, bool) { window.exec(); }

// True means that the desktop took the request, not that the document is on screen.
bool TQtModalSeam::OpenDocument(const std::string& target) {
  const QUrl url = DocumentUrl(target);
  return !url.isEmpty() && QDesktopServices::openUrl(url);
}

void TQtModalSeam::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  QStringList list;
  // Each argument stays a separate list entry, so blanks in it need no quoting.
  for (const std::string& a : args) list << ToQ(a);
  QProcess::startDetached(ToQ(program), list);
}

QUrl DocumentUrl(const std::string& target) {
  const QString t = ToQ(target);
  // Files are tested first because a name may hold URL characters: for an existing "notes#1.txt"
  // fromLocalFile encodes the #, where parsing the name as a URL would split it off as a fragment.
  if (!t.isEmpty() && QFileInfo::exists(t))
    return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
  const QUrl url(t, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == "http" || scheme == "https" || scheme == "file")) return url;
  return {};
}
