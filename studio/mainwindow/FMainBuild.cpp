// The main window's build, help and link commands.
#include "engine/uBVProject.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FAbout.h"
#include "studio/mainwindow/FMain.h"
#include "studio/publish/FCreateAVI.h"
#include "studio/publish/FCreateExeScr.h"
#include "studio/publish/FCreateGIF.h"
#include "studio/publish/uBuildFileRules.h"
#include "studio/uWebLinks.h"
#include "studio/widgets/LabelClick.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

void TfmStudio::ConnectBuildHandlers() {
  Ui::fmStudio& f = *FUi;
  for (QAction* a : {f.mnuBuildScr, f.btnScr})
    GuardedConnect(a, &QAction::triggered, this, [this] { btnSCRClick(); });
  for (QAction* a : {f.mnuBuildExe, f.btnExe})
    GuardedConnect(a, &QAction::triggered, this, [this] { btnExeClick(); });
  for (QAction* a : {f.mnuBuildAVI, f.btnAVI})
    GuardedConnect(a, &QAction::triggered, this, [this] { btnAVIClick(); });
  for (QAction* a : {f.mnuBuildGif, f.btnGif})
    GuardedConnect(a, &QAction::triggered, this, [this] { CreateAnimatedGIF1Click(); });
  GuardedConnect(f.Content1, &QAction::triggered, this, [this] { Content1Click(); });
  GuardedConnect(f.VisitWebpage, &QAction::triggered, this, [this] { VisitWebpageClick(); });
  GuardedConnect(f.About1, &QAction::triggered, this, [this] { About1Click(); });
  ConnectLabelClick(f.Label16, [this] { Label34Click(); });
}

bool TfmStudio::AskSaveBeforeBuild(TNoAnswer no) {
  if (!FEdited || FileExists(FProject->FileName())) return true;
  const Ui::fmRes& res = fmRes->Form();
  if (ModalSeam().MessageDlg(
          Caption(res.StrYouHaveNotSavedY) + "\r\n" + Caption(res.StrDoYouWantToSave),
          TMsgDlgType::Confirmation, mbYes | mbNo) == TModalResult::mrYes) {
    SaveProject();  // a failed save has shown its message; the build works from memory
    return true;
  }
  return no == TNoAnswer::GoesOn;
}

// The options that the dialog's Close keeps go into the project file at the next save, so they
// mark the project edited: a close of the window then offers to save them.
void TfmStudio::ShowCreateExeScr(int tag) {
  const std::string before = FProject->GetExtraInfoText();
  ShowBuildDialog<TfmCreateExeScr>(TNoAnswer::EndsCommand, tag);
  if (FProject->GetExtraInfoText() != before) MarkEdited();
}

void TfmStudio::btnSCRClick() { ShowCreateExeScr(BuildScreensaverTag); }

void TfmStudio::btnExeClick() { ShowCreateExeScr(BuildProgramTag); }

void TfmStudio::btnAVIClick() { ShowBuildDialog<TfmCreateAVI>(TNoAnswer::GoesOn); }

void TfmStudio::CreateAnimatedGIF1Click() { ShowBuildDialog<TfmCreateGIF>(TNoAnswer::GoesOn); }

void TfmStudio::Content1Click() { OpenHelp(); }

void TfmStudio::Label34Click() { OpenHelp(); }

// Opens HELPPAGE, or says why there is nothing to open.
void TfmStudio::OpenHelp() {
  const std::string value = EnvironmentText("HELPPAGE");
  const std::string document = HelpDocument(value);
  if (!document.empty()) {
    ModalSeam().OpenDocument(document);
    return;
  }
  const Ui::fmRes& res = fmRes->Form();
  const std::string text = value.empty() ? Caption(res.StrNoHelpPageIsSet)
                                         : FormatRes(Caption(res.StrTheHelpPageSIs), value);
  ModalSeam().MessageDlg(text, TMsgDlgType::Information, mbOK);
}

void TfmStudio::VisitWebpageClick() { OpenWebAddress(EnvironmentText("WEBSITE")); }

void TfmStudio::About1Click() {
  TfmAbout dialog(this);
  ModalSeam().ShowModal(dialog);
}
