#pragma once
// Message boxes, input boxes, file dialogs, modal forms, opening documents and starting
// programs go through one replaceable seam, so that the engine never talks to widgets and
// tests can answer and record what was asked.
#include <string>
#include <vector>

class QDialog;

enum class TMsgDlgType { Information, Warning, Error, Confirmation, Plain };
enum TMsgDlgButton : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// What a form keeps of one of its file dialogs between uses.
struct TFileDialog {
  std::string Title;       // empty: the dialog's own title
  std::string Filter;      // "Description|*.a;*.b|Description|*.c"
  std::string DefaultExt;  // "kvx", ".scr" or "*.gif": given to a name chosen without one
  std::string InitialDir;
  std::string FileName;         // proposed before, the chosen file after a confirmed dialog
  bool PicturePreview = false;  // shows the picture under the cursor beside the list
};

class TModalSeam {
public:
  virtual ~TModalSeam() = default;
  virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) = 0;
  // The answer, or defaultValue when cancelled.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& defaultValue) = 0;
  // True with dialog.FileName set to the chosen file; false when cancelled. Neither asks
  // before an existing file is named.
  virtual bool OpenFileDialog(TFileDialog& dialog) = 0;
  virtual bool SaveFileDialog(TFileDialog& dialog) = 0;
  // Shows a form modally; the result is its code (ModalResultOf).
  virtual TModalResult ShowModal(QDialog& dialog) = 0;
  // Shows the full-screen preview window modally and returns when it has closed. The window
  // knows its size mode; Stretch and Proportional name it for the record.
  virtual void ShowFullPreview(QDialog& window, bool stretch, bool proportional) = 0;
  // Opens a file or web address with the desktop's handler; false when nothing could take it
  // (no handler installed, or a target that is neither a file nor a web address).
  virtual bool OpenDocument(const std::string& target) = 0;
  // Starts a program with its arguments as they stand, never through a shell; the result is
  // not examined.
  virtual void StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
};

// A seam that shows nothing: file dialogs, input boxes and forms are cancelled, no document or
// program opens; what a message box answers is the subclass's choice.
class TQuietSeam : public TModalSeam {
public:
  std::string InputBox(const std::string&, const std::string&, const std::string& value) override {
    return value;
  }
  bool OpenFileDialog(TFileDialog&) override { return false; }
  bool SaveFileDialog(TFileDialog&) override { return false; }
  TModalResult ShowModal(QDialog&) override { return TModalResult::mrCancel; }
  void ShowFullPreview(QDialog&, bool, bool) override {}
  bool OpenDocument(const std::string&) override { return false; }
  void StartProgram(const std::string&, const std::vector<std::string>&) override {}
};

// The seam in force: the program's (set at start-up) or, before that, one that writes
// messages to standard error, answers the first button offered and cancels everything else.
TModalSeam& ModalSeam();
void SetModalSeam(TModalSeam* seam);  // nullptr restores the fallback

inline void ShowMessage(const std::string& text) {
  ModalSeam().MessageDlg(text, TMsgDlgType::Plain, mbOK);
}

// A form's result code as a modal result: reject() and closing the window (code 0) give mrCancel,
// accept() gives mrOk, done() with a TModalResult gives that result, any other code mrNone.
TModalResult ModalResultOf(int code);

// The dialog's filter as Qt name filters: "d|*.a;*.b" becomes "d (*.a *.b)", one entry per
// pair; "*.*" matches every file, as it does on Windows. A description without patterns is
// dropped.
std::vector<std::string> NameFilters(const std::string& filter);

// fileName with "." and the default extension when its file name has no extension.
std::string WithDefaultExt(const std::string& fileName, const std::string& defaultExt);
