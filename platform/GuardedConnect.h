#pragma once
// The one way handlers are connected: each runs inside TApplication::Guard, so that an
// exception shows its message as the class library's default handler did and never crosses
// Qt's event loop or the code that emitted the signal. Event overrides call the guard
// themselves.
#include <QObject>
#include <concepts>
#include <utility>

#include "platform/Application.h"

template <typename Handler>
class TGuardedHandler {
public:
  explicit TGuardedHandler(Handler handler) : FHandler(std::move(handler)) {}
  // Callable with as many of the signal's leading arguments as the handler takes, so that
  // Qt drops the rest as it does for a plain handler.
  template <typename... Args>
  requires std::invocable<Handler&, Args...>
  void operator()(Args&&... args) {
    TApplication::Instance().Guard([&] { FHandler(std::forward<Args>(args)...); });
  }

private:
  Handler FHandler;
};

// context ends the connection when it is destroyed, as with QObject::connect.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, const QObject* context,
                                       Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(sender, signal, context, TGuardedHandler<Handler>(std::move(handler)),
                          type);
}
