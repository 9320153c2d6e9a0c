#pragma once
// A modal seam for tests: records everything asked and answers from queues. An empty queue
// answers mrOk to a message and cancels an input box, a file dialog or a form.
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ModalSeam.h"
#include "platform/QtText.h"

class TRecordingSeam : public TModalSeam {
public:
  struct TInputAsked {
    std::string Caption, Prompt, Default;
  };
  struct TFileAsked {
    bool Save = false;
    TFileDialog Dialog;  // as the dialog was asked, before the answer
  };
  // A driver acts on the shown form as a user would (fills controls, clicks its buttons).
  using TModalDriver = std::function<void(QDialog&)>;

  TRecordingSeam() { SetModalSeam(this); }
  ~TRecordingSeam() override { SetModalSeam(nullptr); }

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override {
    Messages.push_back(text);
    Types.push_back(type);
    Buttons.push_back(buttons);
    return Next(Answers, TModalResult::mrOk);
  }
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultValue) override {
    Inputs.push_back({caption, prompt, defaultValue});
    return Next(InputAnswers, defaultValue);
  }
  // The answer is the chosen file; an empty one cancels. The default extension applies as in
  // the real dialog.
  bool OpenFileDialog(TFileDialog& dialog) override { return FileDialog(dialog, false); }
  bool SaveFileDialog(TFileDialog& dialog) override { return FileDialog(dialog, true); }
  // The form is shown (its show handler runs), then driven; still open, it is rejected.
  TModalResult ShowModal(QDialog& dialog) override {
    ModalForms.push_back(FromQ(dialog.objectName()));
    dialog.setResult(0);
    dialog.show();
    if (TModalDriver driver = Next(ModalDrivers, TModalDriver())) driver(dialog);
    if (dialog.isVisible()) dialog.reject();
    return ModalResultOf(dialog.result());
  }
  // The window is shown (its show handler runs), then driven; still open, it is closed as by
  // the user.
  void ShowFullPreview(QDialog& window, bool stretch, bool proportional) override {
    FullPreviews.push_back({stretch, proportional});
    window.show();
    if (TModalDriver driver = Next(FullPreviewDrivers, TModalDriver())) driver(window);
    if (window.isVisible()) window.close();
  }
  bool OpenDocument(const std::string& target) override {
    Documents.push_back(target);
    return DocumentsOpen;
  }
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    Programs.push_back(program);
    ProgramArgs.push_back(args);
  }

  std::vector<std::string> Messages;
  std::vector<TMsgDlgType> Types;
  std::vector<unsigned> Buttons;
  std::deque<TModalResult> Answers;
  std::vector<TInputAsked> Inputs;
  std::deque<std::string> InputAnswers;
  std::vector<TFileAsked> FileDialogs;
  std::deque<std::string> FileAnswers;
  std::vector<std::string> ModalForms;  // object names
  std::deque<TModalDriver> ModalDrivers;
  std::vector<std::pair<bool, bool>> FullPreviews;  // (Stretch, Proportional)
  std::deque<TModalDriver> FullPreviewDrivers;
  std::vector<std::string> Documents;
  bool DocumentsOpen = true;  // false: as without a handler for documents on the desktop
  std::vector<std::string> Programs;
  std::vector<std::vector<std::string>> ProgramArgs;

private:
  template <typename T>
  static T Next(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T r = std::move(queue.front());
    queue.pop_front();
    return r;
  }
  bool FileDialog(TFileDialog& dialog, bool save) {
    FileDialogs.push_back({save, dialog});
    const std::string answer = Next(FileAnswers, std::string());
    if (answer.empty()) return false;
    dialog.FileName = WithDefaultExt(answer, dialog.DefaultExt);
    return true;
  }
};
