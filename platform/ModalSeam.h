#pragma once
// Message boxes and opening documents go through one replaceable seam, so that the engine
// never talks to widgets and tests can answer and record what was asked.
#include <string>

enum class TMsgDlgType { Information, Warning, Error, Confirmation };
enum TMsgDlgButton : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

class TModalSeam {
public:
  virtual ~TModalSeam() = default;
  virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) = 0;
  // Opens a file or web address with the desktop's handler; the result is not examined.
  virtual void OpenDocument(const std::string& target) = 0;
};

// The seam in force: the program's (set at start-up) or, before that, one that writes
// messages to standard error and answers the first button offered.
TModalSeam& ModalSeam();
void SetModalSeam(TModalSeam* seam);  // nullptr restores the fallback

inline void ShowMessage(const std::string& text, TMsgDlgType type = TMsgDlgType::Information) {
  ModalSeam().MessageDlg(text, type, mbOK);
}
