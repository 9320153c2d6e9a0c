#pragma once
// The About box: the program's title and version, links to the web site and its support form
// (only http and https addresses open), and the company line, all as plain text; the links and
// the company line show only when the environment names them.
#include <QDialog>
#include <memory>
#include <string>

#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmAbout;
}

class TfmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfmAbout(QWidget* parent = nullptr);
  ~TfmAbout() override;

  Ui::fmAbout& Form() const { return *FUi; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormShow();
  void Label9Click();
  void Label17Click();

  std::unique_ptr<Ui::fmAbout> FUi;
  TFirstShow FFirstShow;
};

// The version of the running program file, "major.minor" (see uVersionInfo.h).
std::string GetVersionText();
