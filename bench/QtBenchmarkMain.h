#pragma once
// The main function of a benchmark that needs a Qt application (fonts, widgets): offscreen
// unless the environment names another platform.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

template <class TApp>
int RunQtBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApp app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
