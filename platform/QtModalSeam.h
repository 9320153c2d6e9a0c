#pragma once
// The programs' modal seam: Qt message boxes and the desktop's handler for documents.
#include "platform/ModalSeam.h"

class TQtModalSeam : public TModalSeam {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
  void OpenDocument(const std::string& target) override;
};
