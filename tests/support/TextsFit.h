#pragma once
// Whether a window shows its texts whole: every visible label, button and check box is as large
// as its text needs and lies uncut inside the window and its own parents.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/QtText.h"

namespace texts_fit {
// The part of w that its parents leave in view, in w's coordinates.
inline QRect Unclipped(const QWidget& w) {
  QRect r = w.rect();
  for (const QWidget* p = &w; p->parentWidget() && !p->isWindow(); p = p->parentWidget())
    r &= QRect(w.mapFrom(p->parentWidget(), QPoint(0, 0)), p->parentWidget()->size());
  return r;
}

inline QSize Needed(const QWidget& w) {
  if (const auto* l = qobject_cast<const QLabel*>(&w)) {
    if (!l->wordWrap()) return l->sizeHint();
    return {0, l->heightForWidth(l->width())};
  }
  if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w))
    return w.sizeHint();
  const auto& b = static_cast<const QAbstractButton&>(w);
  QString text = b.text();
  text.remove(QLatin1Char('&'));
  return {b.fontMetrics().horizontalAdvance(text) + 8, b.fontMetrics().height()};
}

inline bool HasText(const QWidget& w) {
  if (const auto* l = qobject_cast<const QLabel*>(&w)) return !l->text().isEmpty();
  if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) return !b->text().isEmpty();
  return false;
}
}  // namespace texts_fit

// The names of the window's visible texts that are cut, with the size each has and needs.
inline std::vector<std::string> CutTexts(const QWidget& window) {
  std::vector<std::string> cut;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window) || !texts_fit::HasText(*w)) continue;
    const QSize need = texts_fit::Needed(*w);
    const bool small = w->width() < need.width() || w->height() < need.height();
    if (small || texts_fit::Unclipped(*w) != w->rect())
      cut.push_back(FromQ(w->objectName()) + " " + std::to_string(w->width()) + "x" +
                    std::to_string(w->height()) + " needs " + std::to_string(need.width()) + "x" +
                    std::to_string(need.height()));
  }
  return cut;
}
