#pragma once
// The message-text form: a hidden form whose labels hold the studio's message texts, so that
// the language file translates them with the form. Code reads a text at the moment it shows it,
// as the label's caption in 8-bit text (the labels come from "ui_fmRes.h"):
//
//   FormatRes(Caption(fmRes->Form().StrFileSAlreadyExis), fileName)
//
// Texts with "%s" are filled by FormatRes, never by printf, so a translated text with a stray
// format sequence shows as it stands.
#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class fmRes;
}
class QLabel;

class TfmRes : public QWidget {
  Q_OBJECT
public:
  explicit TfmRes(QWidget* parent = nullptr);  // translated by the current language
  ~TfmRes() override;

  Ui::fmRes& Form() const { return *FUi; }  // the labels, named as the texts' keys

private:
  std::unique_ptr<Ui::fmRes> FUi;
};

// The form every studio form reads its texts from; made by the program at start-up, before any
// message can be shown, and freed at exit.
extern TfmRes* fmRes;

// A label's caption as 8-bit text.
std::string Caption(const QLabel* label);

// Fmt with Arg in place of its first "%s"; nothing else in Fmt or Arg is interpreted.
std::string FormatRes(const std::string& fmt, const std::string& arg);
