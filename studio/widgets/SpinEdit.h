#pragma once

#include <QSpinBox>

// A spin edit that, unlike QSpinBox, ignores a value outside its range instead of clamping it:
// a value set from code is dropped (no change signal), and typed text that leaves the range goes
// back to the value from before the typing when the edit ends.
//
// Typed text applies as it is typed, so every command acts on the number shown. An edit ends
// with Enter, the focus leaving, a click elsewhere or a key that the text does not take (a
// command's shortcut, which then sees the restored value). Undo and Redo belong to the text only
// while there is typing to undo or redo; otherwise they go on to the window's commands.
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
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  // Text that is no number in range gives back the value from before the typing.
  void Settle();
  // Settles the text and forgets its typing, so that Undo and Redo go to the window.
  void EndEdit();
  // Whether the text takes a key that could be a shortcut (the event says what the line
  // editor would do).
  bool TakesKey(QKeyEvent& key);

  int FValueBeforeEdit = 0;
};
