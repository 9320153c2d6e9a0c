/*
 * Shows message boxes and opens documents through Qt, translating the program's own dialog types,
 * button flags and results to Qt's and back.
 */
#include "platform/QtModalSeam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

TModalResult TQtModalSeam::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
  QMessageBox box;
  box.setText(QString::fromUtf8(text.c_str()));
  box.setWindowTitle(QApplication::applicationName());
  switch (type) {
    case TMsgDlgType::Information: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::Error: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  QMessageBox::StandardButtons qb;
  if (buttons & mbOK) qb |= QMessageBox::Ok;
  if (buttons & mbCancel) qb |= QMessageBox::Cancel;
  if (buttons & mbYes) qb |= QMessageBox::Yes;
  if (buttons & mbNo) qb |= QMessageBox::No;
  // With none of the four flags set, qb is empty and the box falls back to a single OK button.
  box.setStandardButtons(qb ? qb : QMessageBox::Ok);
  switch (box.exec()) {
    case QMessageBox::Ok: return TModalResult::mrOk;
    case QMessageBox::Yes: return TModalResult::mrYes;
    case QMessageBox::No: return TModalResult::mrNo;
    case QMessageBox::Cancel: return TModalResult::mrCancel;
    default: return TModalResult::mrNone;
  }
}

void TQtModalSeam::OpenDocument(const std::string& target) {
  const QString t = QString::fromUtf8(target.c_str());
  // An existing file goes out under its absolute path, so a relative name is resolved here, and a
  // "#" in it stays part of the name. Anything else must parse as a URL; StrictMode yields an
  // invalid one rather than repairing it.
  const QUrl url = QFileInfo::exists(t) ? QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath())
                                        : QUrl(t, QUrl::StrictMode);
  QDesktopServices::openUrl(url);
}
