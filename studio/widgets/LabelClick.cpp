/*
 * Runs a handler, guarded, when the left button is released inside a label. The event filter is a
 * child of the label and holds the handler, so both live as long as the label.
 */
#include "studio/widgets/LabelClick.h"

#include <QMouseEvent>

#include "platform/Application.h"

namespace {
class TLabelClickFilter : public QObject {
public:
  TLabelClickFilter(QLabel* label, std::function<void()> handler)
      : QObject(label), FHandler(std::move(handler)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* e = static_cast<QMouseEvent*>(event);
    auto* label = static_cast<QLabel*>(watched);
    // Qt sends the release to the label that took the press even when the pointer has left it, so
    // this test drops a press dragged off the label.
    if (e->button() != Qt::LeftButton || !label->rect().contains(e->position().toPoint()))
      return false;
    TApplication::Instance().Guard(FHandler);
    return true;
  }

private:
  std::function<void()> FHandler;
};
}  // namespace

void ConnectLabelClick(QLabel* label, std::function<void()> handler) {
  label->installEventFilter(new TLabelClickFilter(label, std::move(handler)));
}
