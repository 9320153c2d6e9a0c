#pragma once
// The new-project and properties dialog. Tag 0 starts a project from a picture; Tag 1 edits the
// title and description of an open project and may replace its picture by one of the same size.
// ShowNewProject and ShowProjectProperties each make, show and free one dialog.
#include <QDialog>
#include <memory>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/ModalSeam.h"
#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmNewProject;
}
class QUrl;
class TProject;

class TfmNewProject : public QDialog {
  Q_OBJECT
public:
  explicit TfmNewProject(QWidget* parent = nullptr);
  ~TfmNewProject() override;

  Ui::fmNewProject& Form() const { return *FUi; }
  int Tag = 0;
  TFileDialog OpenDlg, SaveDlg;

  std::string Title;
  std::string Description;
  std::string ImageFile;  // in: the picture to start with (Tag 0); out: the picture chosen
  std::string FileName;
  std::string SoundFileName;  // carried through unchanged
  bool AddToCatalog = false;
  bool ImageChanged = false;  // Tag 1: a new picture of the same size was chosen

  void ShowImage(const TBitmap32& bmp);

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormShow();
  void ShowImageFile(const std::string& fileName);
  void ShowPreview(bool afterLoad);
  void btnLoadImageClick();
  void DropFiles(const QList<QUrl>& urls);
  bool SameSizeAsPreview(const std::string& fileName) const;
  void btnLoadClick();
  void txtDescChange();
  void Button1Click();
  bool PictureDecodes() const;
  void FocusFileName();

  std::unique_ptr<Ui::fmNewProject> FUi;
  TBitmap32 FPreview;  // the picture in the preview, at its own size
  TFirstShow FFirstShow;
};

// On OK fills Project from the dialog and resets its objects, weather, sounds and build options.
bool ShowNewProject(QWidget* Owner, TProject& Project, const std::string& ImageFile);
// True when OK copied the dialog into Project.
bool ShowProjectProperties(TProject& Project);
