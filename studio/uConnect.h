#pragma once
// Signal connections of the studio's forms: every handler runs inside the application's guard,
// so that no exception crosses Qt's event loop.
#include <QObject>
#include <utility>

#include "platform/Application.h"

template <class TSender, class TSignal, class THandler>
QMetaObject::Connection ConnectGuarded(TSender* sender, TSignal signal, QObject* context,
                                       THandler handler) {
  return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&... args) {
    TApplication::Instance().Guard([&] { handler(args...); });
  });
}
