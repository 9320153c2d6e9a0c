#include "studio/SessionEnd.h"

#include <QApplication>
#include <vector>

#include "studio/publish/FCreateAVI.h"
#include "studio/publish/FCreateGIF.h"

namespace {
class TEndingSeam : public TQuietSeam {
public:
  TModalResult MessageDlg(const std::string&, TMsgDlgType, unsigned buttons) override {
    if (buttons & mbNo) return TModalResult::mrNo;
    return (buttons & mbCancel) ? TModalResult::mrCancel : TModalResult::mrOk;
  }
};
}  // namespace

TModalSeam& EndingSeam() {
  static TEndingSeam seam;
  return seam;
}

// The dialogs are found first: cancelling frees their progress windows.
void CancelRunningExports() {
  std::vector<TfmCreateAVI*> videos;
  std::vector<TfmCreateGIF*> gifs;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* video = qobject_cast<TfmCreateAVI*>(window)) videos.push_back(video);
    if (auto* gif = qobject_cast<TfmCreateGIF*>(window)) gifs.push_back(gif);
  }
  for (TfmCreateAVI* video : videos) {
    video->CancelExport();
    if (video->isVisible()) video->reject();
  }
  for (TfmCreateGIF* gif : gifs) {
    gif->CancelBuild();
    if (gif->isVisible()) gif->reject();
  }
}
