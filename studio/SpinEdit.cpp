#include "studio/SpinEdit.h"

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(false);
  setGroupSeparatorShown(false);
}

void TSpinEdit::SetValue(int value) {
  if (value >= minimum() && value <= maximum()) QSpinBox::setValue(value);
}

QValidator::State TSpinEdit::validate(QString& text, int& pos) const {
  const QValidator::State state = QSpinBox::validate(text, pos);
  if (state != QValidator::Invalid) return state;
  // QSpinBox refuses the keystroke that leaves the range; keep it as unfinished text so that
  // the correction restores the previous value.
  bool isNumber = false;
  text.toLongLong(&isNumber);
  return isNumber ? QValidator::Intermediate : QValidator::Invalid;
}
