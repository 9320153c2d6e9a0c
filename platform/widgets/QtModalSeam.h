#pragma once
// The programs' modal seam on Qt Widgets: message and input boxes, Qt's own file dialogs (the
// same on every desktop, so that the picture preview can sit beside the list), modal forms,
// the desktop's handler for documents and detached programs.
#include <QUrl>

#include "platform/ModalSeam.h"

class TQtModalSeam : public TModalSeam {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultValue) override;
  bool OpenFileDialog(TFileDialog& dialog) override;
  bool SaveFileDialog(TFileDialog& dialog) override;
  TModalResult ShowModal(QDialog& dialog) override;
  void ShowFullPreview(QDialog& window, bool stretch, bool proportional) override;
  bool OpenDocument(const std::string& target) override;
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
};

// What OpenDocument hands to the desktop: an existing file as a file URL, an http, https or
// file URL as it stands; anything else gives an empty URL and opens nothing.
QUrl DocumentUrl(const std::string& target);
