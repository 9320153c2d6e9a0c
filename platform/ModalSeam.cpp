/*
 * Hands out the seam that was set last, or a console one that prints the text and answers by
 * itself.
 */
#include "platform/ModalSeam.h"

#include <atomic>
#include <cstdio>

namespace {
class TConsoleSeam : public TModalSeam {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType, unsigned buttons) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (buttons & mbOK) return TModalResult::mrOk;
    if (buttons & mbYes) return TModalResult::mrYes;
    // Reached when neither OK nor Yes is offered, so mbNo alone also gives mrCancel.
    return TModalResult::mrCancel;
  }
  void OpenDocument(const std::string&) override {}
};

TConsoleSeam gConsole;
std::atomic<TModalSeam*> gSeam{nullptr};
}  // namespace

TModalSeam& ModalSeam() {
  TModalSeam* s = gSeam.load(std::memory_order_acquire);
  return s ? *s : gConsole;
}

// Release pairs with the acquire in ModalSeam, so another thread sees the seam fully built.
void SetModalSeam(TModalSeam* seam) { gSeam.store(seam, std::memory_order_release); }
