#pragma once
// A recording seam whose forms really run modally (exec), each driven from inside its modal
// loop once it is the active modal widget; a form still open after its driver is rejected.
#include <QApplication>
#include <QTimer>

#include "platform/QtText.h"
#include "tests/support/EventWait.h"
#include "tests/support/RecordingSeam.h"

class TModalDrivingSeam : public TRecordingSeam {
public:
  TModalResult ShowModal(QDialog& dialog) override {
    ModalForms.push_back(FromQ(dialog.objectName()));
    TModalDriver driver;
    if (!ModalDrivers.empty()) {
      driver = std::move(ModalDrivers.front());
      ModalDrivers.pop_front();
    }
    QTimer::singleShot(0, &dialog, [&dialog, driver] {
      const bool modal = WaitUntil([&] { return QApplication::activeModalWidget() == &dialog; });
      if (modal && driver) driver(dialog);
      if (dialog.isVisible()) dialog.reject();
    });
    return ModalResultOf(dialog.exec());
  }
};
