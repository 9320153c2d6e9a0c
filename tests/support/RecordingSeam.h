/*
 * Stands in for modal dialogs while an instance is alive: construction installs it and destruction
 * sets the seam to null. Calls append to public lists that a test inspects, with Messages and
 * Types matching index by index.
 */
#pragma once
// A modal seam for tests: records every message and document and answers from a queue.
#include <deque>
#include <string>
#include <vector>

#include "platform/ModalSeam.h"

class TRecordingSeam : public TModalSeam {
public:
  TRecordingSeam() { SetModalSeam(this); }
  ~TRecordingSeam() override { SetModalSeam(nullptr); }
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned) override {
    Messages.push_back(text);
    Types.push_back(type);
    // Replies are used up in order; once none are left, mrOk is returned.
    if (Answers.empty()) return TModalResult::mrOk;
    const TModalResult r = Answers.front();
    Answers.pop_front();
    return r;
  }
  void OpenDocument(const std::string& target) override { Documents.push_back(target); }

  std::vector<std::string> Messages;
  std::vector<TMsgDlgType> Types;
  std::vector<std::string> Documents;
  std::deque<TModalResult> Answers;
};
