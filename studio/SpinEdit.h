#pragma once

#include <QSpinBox>

// A spin edit that, unlike QSpinBox, ignores a value outside its range instead of clamping it:
// a value set from code is dropped (no change signal), and typed text that leaves the range goes
// back to the previous value when editing ends. Typed text commits when editing ends, so a
// number on its way to an out-of-range one never becomes the value.
class TSpinEdit : public QSpinBox {
  Q_OBJECT
public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // The one way to set the value from code: out of range leaves it as it was.
  void SetValue(int value);
  // Hidden so no caller reaches the clamping setter by mistake.
  void setValue(int) = delete;

protected:
  QValidator::State validate(QString& text, int& pos) const override;
};
