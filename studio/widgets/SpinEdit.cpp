#include "studio/widgets/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setGroupSeparatorShown(false);
  FValueBeforeEdit = value();
  // A value that comes while the text holds no typing (from code, a step, the end of an edit)
  // is the one that out-of-range typing goes back to.
  connect(this, &QSpinBox::valueChanged, this, [this](int v) {
    if (!lineEdit()->isUndoAvailable()) FValueBeforeEdit = v;
  });
}

void TSpinEdit::SetValue(int value) {
  // The same value would rewrite the text under the user's typing ("07" as "7").
  if (value >= minimum() && value <= maximum() && value != this->value()) QSpinBox::setValue(value);
}

QValidator::State TSpinEdit::validate(QString& text, int& pos) const {
  const QValidator::State state = QSpinBox::validate(text, pos);
  if (state != QValidator::Invalid) return state;
  // QSpinBox refuses the keystroke that leaves the range; keep it as unfinished text so that
  // the edit's end restores the previous value.
  bool isNumber = false;
  text.toLongLong(&isNumber);
  return isNumber ? QValidator::Intermediate : QValidator::Invalid;
}

void TSpinEdit::Settle() {
  QString text = this->text();
  int pos = 0;
  if (validate(text, pos) != QValidator::Acceptable) QSpinBox::setValue(FValueBeforeEdit);
}

void TSpinEdit::EndEdit() {
  Settle();
  FValueBeforeEdit = value();
  QLineEdit& edit = *lineEdit();
  if (!edit.isUndoAvailable() && !edit.isRedoAvailable()) return;
  // Setting the text clears the editor's history; the text itself stays.
  const QSignalBlocker quiet(edit);
  edit.setText(edit.text());
}

bool TSpinEdit::TakesKey(QKeyEvent& key) {
  QLineEdit& edit = *lineEdit();
  if ((key.matches(QKeySequence::Undo) && !edit.isUndoAvailable()) ||
      (key.matches(QKeySequence::Redo) && !edit.isRedoAvailable()))
    return false;
  QSpinBox::event(&key);
  return key.isAccepted();
}

bool TSpinEdit::event(QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return QSpinBox::event(event);
  if (TakesKey(static_cast<QKeyEvent&>(*event))) return true;
  // A command's key: the command sees the number shown.
  event->ignore();
  Settle();
  return false;
}

// A click elsewhere may start a command without taking the focus (a toolbar button): the
// command sees the number shown.
bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    if (target != this && !isAncestorOf(target)) Settle();
  }
  return QSpinBox::eventFilter(watched, event);
}

// Enter ends the edit. QSpinBox would announce the value once more although the typing has
// applied it already; the key goes on to the form (its default button).
void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
    return QSpinBox::keyPressEvent(event);
  EndEdit();
  selectAll();
  event->ignore();
  Q_EMIT editingFinished();
}

void TSpinEdit::focusInEvent(QFocusEvent* event) {
  qApp->installEventFilter(this);
  QSpinBox::focusInEvent(event);
}

// A popup (a menu, the editor's own menu) hands the focus back when it closes: the edit goes
// on, and only the text shown is made good for the command the popup may start.
void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  if (event->reason() == Qt::PopupFocusReason) {
    Settle();
  } else {
    qApp->removeEventFilter(this);
    EndEdit();
  }
  QSpinBox::focusOutEvent(event);
}
