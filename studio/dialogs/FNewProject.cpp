/*
 * Collects title, description, file name and picture for a new or an open project, and copies them
 * into the TProject only after OK. ShowNewProject and ShowProjectProperties build the dialog on
 * the stack, fill its public fields and show it; FormShow moves the fields into the controls, and
 * Button1Click checks the input and moves it back. Pictures come by button or by drop and are held
 * in FPreview, whose size is the measure for a replacement when Tag is 1.
 */
#include "studio/dialogs/FNewProject.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/PictureIO.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/uNewProjectRules.h"
#include "ui_fmNewProject.h"
#include "ui_fmRes.h"

namespace {

// Warn and Fail return void so that a handler can show the message and leave in one return
// statement.
void Warn(const QLabel* text) { ModalSeam().MessageDlg(Caption(text), TMsgDlgType::Warning, mbOK); }
void Fail(const QLabel* text) { ModalSeam().MessageDlg(Caption(text), TMsgDlgType::Error, mbOK); }

TfmNewProject* fmNewProject = nullptr;  // the dialog being shown

// Keeps the dialog in fmNewProject while it is shown.
TModalResult ShowDialog(TfmNewProject& dialog) {
  // The dialog lives on the caller's stack, so the pointer is cleared as soon as the show ends.
  fmNewProject = &dialog;
  const TModalResult r = ModalSeam().ShowModal(dialog);
  fmNewProject = nullptr;
  return r;
}

}  // namespace

TfmNewProject::TfmNewProject(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::fmNewProject>()) {
  FUi->setupUi(this);
  SetOwnBackground(*this, 0xF8F8F8);
  FUi->Label5->setForegroundRole(QPalette::Text);  // on the picture panel, not the form
  OpenDlg.Filter = "All (*.jpg; *.bmp)|*.jpg;*.jpeg;*.bmp|All Files|*.*";
  OpenDlg.PicturePreview = true;
  SaveDlg.Filter = "Corvalis Studio Files (*.kvx)|*.kvx|All Files|*.*";
  // Also the extension Button1Click adds to a typed name.
  SaveDlg.DefaultExt = "kvx";
  FUi->pnlImage->installEventFilter(this);
  FUi->txtFileName->installEventFilter(this);
  GuardedConnect(FUi->btnLoadImage, &QToolButton::clicked, this, [this] { btnLoadImageClick(); });
  GuardedConnect(FUi->btnLoad, &QToolButton::clicked, this, [this] { btnLoadClick(); });
  GuardedConnect(FUi->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  GuardedConnect(FUi->Button2, &QPushButton::clicked, this, [this] { reject(); });
  GuardedConnect(FUi->txtDesc, &QPlainTextEdit::textChanged, this, [this] { txtDescChange(); });
  TranslateForm(*this);
}

TfmNewProject::~TfmNewProject() = default;

void TfmNewProject::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

bool TfmNewProject::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FUi->pnlImage && event->type() == QEvent::DragEnter) {
    auto* e = static_cast<QDragEnterEvent*>(event);
    // A drag without URLs is not accepted, so no drop follows it; either way the panel itself does
    // not see the event.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    return true;
  }
  if (watched == FUi->pnlImage && event->type() == QEvent::Drop) {
    auto* e = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = e->mimeData()->urls();
    e->acceptProposedAction();
    TApplication::Instance().Guard([&] { DropFiles(urls); });
    return true;
  }
  // Refreshed on each move so the tip shows the whole path even when the box cuts it off; the
  // event then goes on to the box.
  if (watched == FUi->txtFileName && event->type() == QEvent::MouseMove)
    FUi->txtFileName->setToolTip(FUi->txtFileName->text());
  return QDialog::eventFilter(watched, event);
}

void TfmNewProject::FormShow() {
  if (Tag == 0) {
    const TNonameProposal name = ProposeNoname(GetCommonFolder() + "Files/");
    FUi->txtFileName->setText(ToQ(name.FileName));
    FUi->txtTitle->setText(ToQ(name.Title));
    if (!ImageFile.empty()) ShowImageFile(ImageFile);
  } else {
    FUi->txtFileName->setText(ToQ(FileName));
    FUi->txtTitle->setText(ToQ(Title));
    FUi->txtDesc->setPlainText(ToQ(Description));
    // The file of an open project cannot be renamed here. Read-only text looks normal, so it is
    // painted in the disabled colour; click focus still lets the user select and copy it while Tab
    // passes it by.
    FUi->txtFileName->setReadOnly(true);
    QPalette grey = FUi->txtFileName->palette();
    grey.setColor(QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    FUi->txtFileName->setPalette(grey);
    FUi->txtFileName->setFocusPolicy(Qt::ClickFocus);
    FUi->btnLoadImage->setEnabled(true);
    FUi->cbCatalog->setChecked(AddToCatalog);
    FUi->btnLoad->setEnabled(false);
  }
}

void TfmNewProject::ShowImageFile(const std::string& fileName) {
  // Loaded before Label5 is hidden, so a failed load leaves the label as it was.
  LoadPictureFromFile(fileName, FPreview);
  FUi->Label5->hide();
  ShowPreview(true);
}

void TfmNewProject::ShowImage(const TBitmap32& bmp) {
  FPreview.Assign(bmp);
  FUi->Label5->hide();
  ShowPreview(false);
}

void TfmNewProject::ShowPreview(bool afterLoad) {
  const TPreviewRect r = FitPreview(FPreview.Width(), FPreview.Height(), afterLoad);
  // The copy detaches the pixels from FPreview, which the next load overwrites. FPreview itself
  // stays unscaled, because SameSizeAsPreview compares with it; only the geometry of the view is
  // fitted.
  FUi->imgImage->setPixmap(QPixmap::fromImage(FPreview.OpaqueImageView().copy()));
  FUi->imgImage->setGeometry(r.Left, r.Top, r.Width, r.Height);
}

bool TfmNewProject::SameSizeAsPreview(const std::string& fileName) const {
  // Decodes the whole file to learn its size, and a decoding error passes to the caller. With an
  // 800 by 600 preview, 800 by 601 is refused. In Tag 1 the preview starts as the project's
  // picture and takes only equal sizes, so it stands for the project's size throughout.
  TBitmap32 picture;
  LoadPictureFromFile(fileName, picture);
  return picture.Width() == FPreview.Width() && picture.Height() == FPreview.Height();
}

void TfmNewProject::btnLoadImageClick() {
  if (!ModalSeam().OpenFileDialog(OpenDlg)) return;
  const std::string name = OpenDlg.FileName;
  if (!IsLoadablePicture(name, false)) return Fail(fmRes->Form().StrUnsupportedImageFo);
  if (Tag == 1) {
    // ImageFile and ImageChanged are set after the picture has been shown, so a refused or
    // unreadable file leaves the earlier choice in force.
    if (!SameSizeAsPreview(name)) return Fail(fmRes->Form().StrNewImageSizeMust);
    ShowImageFile(name);
    ImageFile = name;
    ImageChanged = true;
  } else {
    ImageFile = name;
    ShowImageFile(name);
  }
}

void TfmNewProject::DropFiles(const QList<QUrl>& urls) {
  if (urls.size() >= 2) return ShowMessage(Caption(fmRes->Form().StrYouCanDropOnlyOn));
  if (urls.isEmpty()) return;
  // A web address has no local path and ends as an unsupported picture.
  const std::string name = urls.front().isLocalFile() ? FromQ(urls.front().toLocalFile()) : "";
  if (name.empty() || !IsLoadablePicture(name, true))
    return Fail(fmRes->Form().StrUnsupportedImageFo);
  try {
    if (Tag == 1) {
      if (!SameSizeAsPreview(name)) return Fail(fmRes->Form().StrTheNewImageSizeM);
      ShowImageFile(name);
      ImageFile = name;
      ImageChanged = true;
    } else {
      ShowImageFile(name);
      ImageFile = name;
    }
  } catch (const Exception&) {
    ShowMessage(Caption(fmRes->Form().StrUnsupportedImageFi));
  }
}

void TfmNewProject::btnLoadClick() {
  SaveDlg.FileName = FromQ(FUi->txtFileName->text());
  if (ModalSeam().SaveFileDialog(SaveDlg)) FUi->txtFileName->setText(ToQ(SaveDlg.FileName));
}

void TfmNewProject::txtDescChange() {
  // setPlainText below raises textChanged again; the nested call returns here once three lines are
  // left.
  if (FUi->txtDesc->blockCount() <= 3) return;
  FUi->txtDesc->setPlainText(ToQ(FirstThreeLines(FromQ(FUi->txtDesc->toPlainText()))));
  // setPlainText puts the cursor at the start, which would send further typing to the first line.
  FUi->txtDesc->moveCursor(QTextCursor::End);
}

void TfmNewProject::FocusFileName() { FUi->txtFileName->setFocus(); }

// The picture OK hands on must still decode, and in Tag 1 still fit the project.
bool TfmNewProject::PictureDecodes() const {
  // Without a replacement there is no file to decode, and the project keeps the picture it has.
  if (Tag == 1 && !ImageChanged) return true;
  try {
    if (Tag == 1 && !SameSizeAsPreview(ImageFile)) {
      Fail(fmRes->Form().StrNewImageSizeMust);
      return false;
    }
    if (Tag == 0) {
      // Decoded only to see whether it throws; the pixels are dropped.
      TBitmap32 picture;
      LoadPictureFromFile(ImageFile, picture);
    }
  } catch (const Exception& e) {
    ModalSeam().MessageDlg(e.what(), TMsgDlgType::Error, mbOK);
    return false;
  }
  return true;
}

// A failed check shows its message and leaves the dialog open with the user's input.
void TfmNewProject::Button1Click() {
  const auto& res = fmRes->Form();
  std::string name = FromQ(FUi->txtFileName->text());
  const std::string folder = ExtractFilePath(name);
  if (!DirectoryExists(folder)) {
    ModalSeam().MessageDlg(FormatRes(Caption(res.StrDirectorySDoes), folder) + "\r\n" +
                               Caption(res.StrPleaseCreateAFold),
                           TMsgDlgType::Warning, mbOK);
    return FocusFileName();
  }
  if (Tag == 0 && !IsValidFileName(name)) {
    Warn(res.StrFileNameIsEmptyO);
    return FocusFileName();
  }
  // A typed name gets the extension that browsing gives, or Save would write a file that
  // Open does not offer.
  if (Tag == 0) {
    name = WithDefaultExt(name, SaveDlg.DefaultExt);
    FUi->txtFileName->setText(ToQ(name));
  }
  if (Tag == 0 && (ImageFile.empty() || !FileExists(ImageFile)))
    return Warn(res.StrYouHaveToSelectA);
  // Runs after the extension was added: for a typed park it is park.kvx that is looked up, the
  // name that will be saved. No and Cancel both return to the name box.
  if (Tag == 0 && FileExists(name) &&
      ModalSeam().MessageDlg(FormatRes(Caption(res.StrFileSAlreadyExis), name) + "\r\n" +
                                 Caption(res.StrDoYouWantToOverw),
                             TMsgDlgType::Confirmation,
                             mbYes | mbNo | mbCancel) != TModalResult::mrYes)
    return FocusFileName();
  if (!PictureDecodes()) return;
  // The public fields take the input only now, with every check passed.
  Title = FromQ(FUi->txtTitle->text());
  Description = FromQ(FUi->txtDesc->toPlainText());
  FileName = name;
  AddToCatalog = FUi->cbCatalog->isChecked();
  accept();
}

bool ShowNewProject(QWidget* Owner, TProject& Project, const std::string& ImageFile) {
  TfmNewProject dialog(Owner);
  dialog.Tag = 0;
  dialog.setWindowTitle("New Project");
  dialog.ImageFile = ImageFile;
  // Until here the project is untouched, so a cancel leaves it as it was.
  if (ShowDialog(dialog) != TModalResult::mrOk) return false;
  Project.SetTitle(dialog.Title);
  Project.SetDescription(dialog.Description);
  Project.InsertImageFromFile(dialog.ImageFile, true);
  Project.SetFileName(dialog.FileName);
  Project.SetSoundFileName(dialog.SoundFileName);
  Project.SetAddedToCatalog(dialog.AddToCatalog);
  Project.Objects().Clear();
  Project.Weather().SetWeatherType(0);
  Project.ClearSound();
  Project.ExtraInfo() = TExtraInfo();
  return true;
}

bool ShowProjectProperties(TProject& Project) {
  TfmNewProject dialog;
  dialog.Tag = 1;
  dialog.setWindowTitle(ToQ(Caption(fmRes->Form().StrProperties)));
  dialog.FileName = Project.FileName();
  dialog.Title = Project.Title();
  dialog.Description = Project.Description();
  dialog.AddToCatalog = Project.AddedToCatalog();
  dialog.SoundFileName = Project.SoundFileName();
  // Gives FPreview the project's size before the first SameSizeAsPreview needs it.
  dialog.ShowImage(Project.Image());
  dialog.ImageChanged = false;
  if (ShowDialog(dialog) != TModalResult::mrOk) return false;
  Project.SetTitle(dialog.Title);
  Project.SetDescription(dialog.Description);
  Project.SetAddedToCatalog(dialog.AddToCatalog);
  Project.SetSoundFileName(dialog.SoundFileName);
  // The picture is inserted only when a new one was chosen. The file name is not copied back, as
  // its box is read-only in this mode.
  if (dialog.ImageChanged) Project.InsertImageFromFile(dialog.ImageFile, false);
  return true;
}
