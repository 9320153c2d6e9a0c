#include "studio/FResourceString.h"

#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "ui_fmRes.h"

TfmRes* fmRes = nullptr;

TfmRes::TfmRes(QWidget* parent) : QWidget(parent), FUi(std::make_unique<Ui::fmRes>()) {
  FUi->setupUi(this);
  TranslateForm(*this);
}

TfmRes::~TfmRes() = default;

std::string Caption(const QLabel* label) { return FromQ(label->text()); }

std::string FormatRes(const std::string& fmt, const std::string& arg) {
  const size_t at = fmt.find("%s");
  if (at == std::string::npos) return fmt;
  return fmt.substr(0, at) + arg + fmt.substr(at + 2);
}
