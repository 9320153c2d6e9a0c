#pragma once
// The signals by which a session or a screensaver host asks a program to end (SIGTERM, SIGINT,
// SIGHUP), turned into a call on the event loop of the thread that catches them, so that the
// program can still close its windows and remove its files.
#include <QObject>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

class TTermSignals : public QObject {
  Q_OBJECT
public:
  // Catches the signals from now on; OnSignal runs from the event loop once one or more have
  // arrived (one that arrives while no loop runs waits for the next). One catcher at a time.
  // Raises an Exception when the signals cannot be caught.
  explicit TTermSignals(std::function<void()> onSignal);
  // Puts back the handling that the signals had before.
  ~TTermSignals() override;
  TTermSignals(const TTermSignals&) = delete;
  TTermSignals& operator=(const TTermSignals&) = delete;

private:
  void Drain();

  std::function<void()> FOnSignal;
  std::unique_ptr<QSocketNotifier> FNotifier;
  struct sigaction FOld[3] = {};
};
