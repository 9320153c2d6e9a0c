#pragma once
// The object property dialog: sets every property of one animated object. A picture object is
// previewed on the whole scene, alone among the project's objects, and every change is applied
// to it at once; the mouse on the preview places it and draws its movement area. A caption is
// edited without preview and changed only by OK. The caller sets AnimObj, calls SetProject,
// shows the dialog through the modal seam and frees it.
//
// The preview is a flat loop: tmrPreview (single shot, 500 ms after the last change) starts
// it anew from InitRender, and a 10 ms frame timer renders one frame a shot. Every way of
// closing stops it before the dialog's renderer is freed.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "platform/Geometry.h"
#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmObjectProps;
}
class TAnimEngine;
class TAnimObject;
class TProject;

class TfmObjectProps : public QDialog {
  Q_OBJECT
public:
  explicit TfmObjectProps(QWidget* parent = nullptr);
  ~TfmObjectProps() override;

  Ui::fmObjectProps& Form() const { return *FUi; }
  QTimer& tmrControlStatus() { return FtmrControlStatus; }
  QTimer& tmrPreview() { return FtmrPreview; }
  QTimer& tmrMoveSpeed() { return FtmrMoveSpeed; }
  QTimer& tmrAnimSpeed() { return FtmrAnimSpeed; }

  TAnimObject* AnimObj = nullptr;  // the object edited; not owned
  void SetProject(TProject& project);

  void LoadObject();
  void SaveObject();
  void UpdatePreview();
  void UpdatePreview2();
  // Stops the frame timer and the motion of a running preview.
  void PreviewStop();
  // One frame of the running preview, as each shot of the frame timer renders it.
  void PreviewFrame();
  bool PreviewRunning() const { return FtmrFrame.isActive(); }
  int PreviewFrames() const { return FPreviewFrames; }
  // The last mouse position over the preview, in picture coordinates.
  TPoint MousePos() const { return {posx, posy}; }

  // Every way of closing ends here, so the preview stops on every path.
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void ConnectHandlers();
  void UpdatePreviewEvent();
  void Preview();
  void tmrPreviewTimer();
  void txtFilenameChange();
  void tmrControlStatusTimer();
  void cbPosTypeChange();
  void tbMoveSpeedChange();
  void tbAnimSpeedChange();
  void imgPreviewMouseDown(int X, int Y);
  void imgPreviewMouseMove(int X, int Y);
  void imgPreviewMouseUp();
  void imgTransparentMouseDown(int X, int Y);
  void txtTextColorSelect(int index);
  void Button1Click();
  void Button2Click();
  bool TextObject() const;
  bool GifObject() const;
  TPoint PicturePoint(int X, int Y) const;
  void ShowPictureViews(const std::string& fileName);
  void LoadTextControls();
  void SaveTextControls();
  void SetTextColor(int color);
  int TextColor() const;

  std::unique_ptr<Ui::fmObjectProps> FUi;
  QTimer FtmrControlStatus, FtmrPreview, FtmrMoveSpeed, FtmrAnimSpeed;
  QTimer FtmrFrame;  // one preview frame a shot while the preview runs
  bool loading = true;
  std::unique_ptr<TAnimEngine> FWaveEngine;
  TProject* Fproject = nullptr;
  int posx = 0, posy = 0;
  bool mousedown = false;
  TPoint FAreaStart;                // where an area drag began, in preview coordinates
  bool FPictureErrorShown = false;  // an unreadable picture is reported once
  TFirstShow FFirstShow;
  bool FClosed = false;
  int FPreviewFrames = 0;
  int FTextColor = 0;  // the colour shown before "Custom…" was chosen
};
