// The main window's project commands: New, Open, Save, Save As, Close and Properties, the save
// question, the recent-files list, the welcome panel's sample and recent grids and files
// dropped on the window.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUrl>
#include <functional>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uFileIO.h"
#include "engine/uGraphicUtil.h"
#include "platform/AnsiText.h"
#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/ModalSeam.h"
#include "platform/PictureIO.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FNewProject.h"
#include "studio/dialogs/uNewProjectRules.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uRecentList.h"
#include "studio/mainwindow/uSampleCopy.h"
#include "studio/mainwindow/uWelcomeCells.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {

void ShowError(const QLabel* text) {
  ModalSeam().MessageDlg(Caption(text), TMsgDlgType::Error, mbOK);
}

// What a grid cell keeps beside its text: the file's thumbnail, read when the cell was filled.
constexpr int CellTextRole = Qt::UserRole;
constexpr int CellThumbRole = Qt::UserRole + 1;

// Runs a handler when a mouse button is released over the watched widget; the event goes on.
class TReleaseFilter : public QObject {
public:
  TReleaseFilter(QObject* watched, std::function<void(QPoint)> handler)
      : QObject(watched), FHandler(std::move(handler)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      TApplication::Instance().Guard([&] { FHandler(at); });
    }
    return false;
  }

private:
  std::function<void(QPoint)> FHandler;
};

// Paints every cell of a grid through the window's painting of a welcome cell.
class TWelcomeCellDelegate : public QStyledItemDelegate {
public:
  using TPaintCell = std::function<void(QPainter&, int ACol, int ARow, const QRect&)>;
  TWelcomeCellDelegate(QTableWidget& grid, TPaintCell paintCell)
      : QStyledItemDelegate(&grid), FPaintCell(std::move(paintCell)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TApplication::Instance().Guard(
        [&] { FPaintCell(*painter, index.column(), index.row(), option.rect); });
  }

private:
  TPaintCell FPaintCell;
};

// The file's thumbnail at 80 x 60, or a null image when its header cannot be read.
QImage ReadThumbnail(const std::string& path) {
  if (!FileExists(path)) return {};
  try {
    TFileLoader loader;
    loader.LoadHeader(path);
    TBitmap32 thumbnail, cell(ThumbnailWidth, ThumbnailHeight);
    loader.GetThumbnail(thumbnail);
    if (thumbnail.Width() <= 0 || thumbnail.Height() <= 0) return {};
    ResampleBitmap(thumbnail, cell);
    return cell.OpaqueImageView().copy();
  } catch (const std::exception&) {
    return {};
  }
}

// Saves the project to its file. The playlist belongs to another program: when only its entry
// fails, the project is saved and the failure comes back as a warning's text.
std::string SaveWithPlaylist(TProject& project) {
  try {
    project.Save();
  } catch (const TCatalogError& e) {
    return e.Message();
  }
  return {};
}

// A recent item's caption: the path, its "&" shown as it stands.
QString MenuText(const std::string& path) {
  return ToQ(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Paths travel through the widgets as their bytes, so that a name that is not UTF-8 still
// names its file.
QVariant PathData(const std::string& path) { return QByteArray::fromStdString(path); }
std::string PathOf(const QVariant& data) { return data.toByteArray().toStdString(); }

// A dropped file's name as the file system knows it: the address keeps the bytes of a name
// that is not UTF-8 percent-encoded, which QUrl::toLocalFile would replace.
std::string DroppedFileName(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}
}  // namespace

void TfmStudio::ConnectProjectHandlers() {
  Ui::fmStudio& f = *FUi;
  for (QAction* a : {f.New1, f.btnNew})
    GuardedConnect(a, &QAction::triggered, this, [this] { New1Click(); });
  for (QAction* a : {f.Open1, f.btnOpen})
    GuardedConnect(a, &QAction::triggered, this, [this] { Open1Click(); });
  for (QAction* a : {f.Save1, f.btnSave})
    GuardedConnect(a, &QAction::triggered, this, [this] { Save1Click(); });
  GuardedConnect(f.SaveAs1, &QAction::triggered, this, [this] { SaveAsClick(); });
  GuardedConnect(f.Close1, &QAction::triggered, this, [this] { Close1Click(); });
  GuardedConnect(f.Properties1, &QAction::triggered, this, [this] { Properties1Click(); });
  new TReleaseFilter(f.Label14, [this](QPoint) { FUi->btnNew->trigger(); });
  new TReleaseFilter(f.Label22, [this](QPoint) { FUi->btnOpen->trigger(); });
  for (QTableWidget* grid : {f.sgSamples, f.sgRecent}) {
    grid->setItemDelegate(new TWelcomeCellDelegate(
        *grid, [this, grid](QPainter& canvas, int col, int row, const QRect& rect) {
          sgSamplesDrawCell(*grid, col, row, rect, canvas);
        }));
    new TReleaseFilter(grid->viewport(),
                       [this, grid](QPoint at) { sgSamplesMouseUp(*grid, at.x(), at.y()); });
  }
  setAcceptDrops(true);
}

// --- the save question -------------------------------------------------------------------------

bool TfmStudio::AskSaveChanges() {
  if (!FEdited) return true;
  const Ui::fmRes& res = fmRes->Form();
  const QLabel* first =
      FileExists(FProject->FileName()) ? res.StrYouHaveMadeSomeC : res.StrYouHaveNotSavedY;
  const std::string text = Caption(first) + "\r\n" + Caption(res.StrDoYouWantToSave);
  if (ModalSeam().MessageDlg(text, TMsgDlgType::Confirmation, mbYes | mbNo) != TModalResult::mrYes)
    return true;
  // With no project on screen (btnSave off) there is nothing to save, and nothing failed.
  return !FUi->btnSave->isEnabled() || SaveProject();
}

// --- loading ---------------------------------------------------------------------------------

bool TfmStudio::OpenProjectFile(const std::string& FileName) {
  TProject loaded;
  if (!loaded.LoadFromFile(FileName)) {
    const std::string damaged =
        loaded.LoadDamaged() ? Caption(fmRes->Form().StrTheProjectFileIsDam) : std::string();
    ModalSeam().MessageDlg("File: " + FileName + "\r\n" + damaged + loaded.LoadError(),
                           TMsgDlgType::Error, mbOK);
    return false;
  }
  // The old content goes with the scratch project once nothing refers to it any more.
  FProject->Swap(loaded);
  FUi->pnlLeft->show();
  ShowProject();
  FEdited = false;
  return true;
}

void TfmStudio::NewProjectFrom(const std::string& ImageFile) {
  if (!ShowNewProject(this, *FProject, ImageFile)) return;
  FUi->pnlLeft->show();
  ShowProject();
  FEdited = false;
}

// --- File menu -----------------------------------------------------------------------------------

void TfmStudio::New1Click() {
  if (!AskSaveChanges()) return;
  StopPreview();
  NewProjectFrom({});
}

void TfmStudio::Open1Click() {
  if (!AskSaveChanges()) return;
  StopPreview();
  if (!ModalSeam().OpenFileDialog(OpenDlg)) return;
  const std::string name = OpenDlg.FileName;
  if (!IsProjectFileName(name)) return ShowError(fmRes->Form().StrPleaseChooseMarivel);
  if (!FileExists(name)) return ShowError(fmRes->Form().StrFileDoesNotExist);
  if (OpenProjectFile(name)) AddToRecent(name);
}

void TfmStudio::Save1Click() { SaveProject(); }

bool TfmStudio::SaveProject() {
  std::string playlistFailure;
  try {
    StopActivePreview();
    if (FProject->FileChangedOnDisk() && !ConfirmOverwriteChangedFile()) return false;
    playlistFailure = SaveWithPlaylist(*FProject);
  } catch (const std::exception& e) {
    TApplication::Instance().HandleException(e);
    return false;
  }
  AddToRecent(FProject->FileName());
  FEdited = false;
  if (!playlistFailure.empty()) ModalSeam().MessageDlg(playlistFailure, TMsgDlgType::Warning, mbOK);
  return true;
}

// Another program (a second studio, say) wrote the project's file since it was read or saved
// here: No leaves that file, and the edits stay unsaved.
bool TfmStudio::ConfirmOverwriteChangedFile() {
  const Ui::fmRes& res = fmRes->Form();
  const std::string text = FormatRes(Caption(res.StrFileSChangedSince), FProject->FileName()) +
                           "\r\n" + Caption(res.StrDoYouWantToOverw);
  return ModalSeam().MessageDlg(text, TMsgDlgType::Confirmation, mbYes | mbNo) ==
         TModalResult::mrYes;
}

void TfmStudio::SaveAsClick() { SaveAs1Click(); }

// Writes a copy: the project keeps its own file name, which goes to the top of the recent list.
void TfmStudio::SaveAs1Click() {
  StopActivePreview();
  SaveDlg.Filter = Caption(fmRes->Form().StrMarivelProjectFiles) + " (*.kvx)|*.kvx";
  if (!ModalSeam().SaveFileDialog(SaveDlg)) return;
  const std::string name = SaveDlg.FileName;
  if (!IsProjectFileName(name)) return;
  FProject->SaveToFile(name);
  AddToRecent(FProject->FileName());
  FEdited = false;
}

// The project stays in memory until the next load; the question has been asked, so nothing
// of it is offered for saving again.
void TfmStudio::Close1Click() {
  if (!AskSaveChanges()) return;
  StopPreview();
  TfmWorksheet& ws = *fmWorksheet;
  ws.UndoRedo().Clear();
  EnableProjectItems(false);
  FUi->pnlLeft->hide();
  ws.CloseProject();
  ws.Refresh();
  UpdateUndoRedoItems();
  FUi->pnlWelcome->show();
  FEdited = false;
}

void TfmStudio::Properties1Click() {
  StopPreview();
  const bool edited = FEdited;
  const bool changed = ShowProjectProperties(*FProject);
  ShowProject();
  FWaveGenerator->SetProject(*FProject);
  fmWorksheet->setWindowTitle(ToQ(FProject->Title()));
  // Showing the project again writes its own values back into it, as a load does: only the
  // dialog's OK is a change.
  FEdited = edited;
  if (changed) MarkEdited();
}

// --- recent files ----------------------------------------------------------------------------

// An unwritable list never stops the command that adds to it.
void TfmStudio::AddToRecent(const std::string& FileName) {
  const std::string listFile = RecentListFile();
  try {
    WriteRecentList(listFile, WithRecentFile(ReadRecentList(listFile), FileName));
  } catch (const std::exception&) {
  }
  RefreshRecentList();
}

void TfmStudio::RefreshRecentList() {
  const std::vector<std::string> list = ReadRecentList(RecentListFile());
  QMenu& menu = *FUi->fOpenRecent;
  menu.menuAction()->setEnabled(!list.empty());
  // The clicked item may be running its handler: it goes once that has returned.
  for (QAction* a : menu.actions()) {
    menu.removeAction(a);
    a->deleteLater();
  }
  for (size_t i = 0; i < list.size(); ++i) {
    if (int(i) < FUi->sgRecent->columnCount()) SetCellText(*FUi->sgRecent, int(i), list[i]);
    QAction* a = menu.addAction(MenuText(list[i]));
    a->setData(PathData(list[i]));
    GuardedConnect(a, &QAction::triggered, this, [this, a] { RecentClick(a); });
  }
}

void TfmStudio::RecentClick(const QAction* Sender) {
  const std::string name = PathOf(Sender->data());
  if (!FileExists(name)) return ShowError(fmRes->Form().StrFileDoesNotExist);
  if (!AskSaveChanges()) return;
  StopPreview();
  if (OpenProjectFile(name)) AddToRecent(name);
}

// --- the studio folder -----------------------------------------------------------------------

void TfmStudio::ReportStudioFolderProblem() {
  const std::optional<TStudioFolderProblem> problem = StudioFolderProblem(GetStudioFolder());
  FStudioFolderReported = problem.has_value();
  if (!problem) return;
  const Ui::fmRes& res = fmRes->Form();
  const QLabel* text = problem->Unreadable ? res.StrCannotReadFolderS : res.StrCannotWriteFolderS;
  ModalSeam().MessageDlg(FormatRes(Caption(text), problem->Folder) + "\r\n" + problem->Reason,
                         TMsgDlgType::Warning, mbOK);
}

// --- the welcome grids -----------------------------------------------------------------------

void TfmStudio::FillWelcomeGrids() {
  CopyMissingSamples(SampleFolder(), GetCommonFolder());
  const std::array<std::string, 5> samples = SampleCellTexts(GetCommonFolder());
  for (size_t i = 0; i < samples.size(); ++i) SetCellText(*FUi->sgSamples, int(i), samples[i]);
  RefreshRecentList();
}

void TfmStudio::SetCellText(QTableWidget& Grid, int ACol, const std::string& Text) {
  auto* item = new QTableWidgetItem();
  item->setFlags(Qt::ItemIsEnabled);
  item->setData(CellTextRole, PathData(Text));
  item->setData(CellThumbRole, ReadThumbnail(SplitCellText(Text).Path));
  Grid.setItem(0, ACol, item);
}

void TfmStudio::sgSamplesDrawCell(const QTableWidget& Grid, int ACol, int ARow, const QRect& Rect,
                                  QPainter& Canvas) const {
  Canvas.fillRect(Rect, Qt::white);
  const QTableWidgetItem* item = Grid.item(ARow, ACol);
  if (!item) return;
  const TCellText cell = SplitCellText(PathOf(item->data(CellTextRole)));
  if (!FileExists(cell.Path)) return;
  const QColor grey{QRgb(WelcomeGrey)};
  const int left = Rect.left(), top = Rect.top();
  Canvas.save();
  Canvas.setPen(grey);
  Canvas.setBrush(Qt::white);
  Canvas.drawRect(left + WelcomeFrameLeft, top + WelcomeFrameTop,
                  WelcomeFrameRight - WelcomeFrameLeft - 1,
                  WelcomeFrameBottom - WelcomeFrameTop - 1);
  const QImage thumbnail = item->data(CellThumbRole).value<QImage>();
  if (!thumbnail.isNull())
    Canvas.drawImage(left + WelcomeThumbLeft, top + WelcomeThumbTop, thumbnail);
  const QFontMetrics metrics(Grid.font());
  const auto width = [&](const std::string& s) { return metrics.horizontalAdvance(ToQ(s)); };
  const QString label = ToQ(
      !cell.Caption.empty() ? cell.Caption
                            : FitTextToWidth(width, ExtractFileName(cell.Path), WelcomeLabelWidth));
  Canvas.setFont(Grid.font());
  const int x = WelcomeLabelLeft(left, Grid.columnWidth(ACol), metrics.horizontalAdvance(label));
  Canvas.drawText(x, top + WelcomeLabelTop + metrics.ascent(), label);
  Canvas.restore();
}

void TfmStudio::sgSamplesMouseUp(const QTableWidget& Grid, int X, int Y) {
  const int column = Grid.columnAt(X);
  if (column < 0 || Grid.rowAt(Y) < 0) return;
  const QTableWidgetItem* item = Grid.item(0, column);
  if (!item) return;
  const std::string path = SplitCellText(PathOf(item->data(CellTextRole))).Path;
  if (FileExists(path)) OpenAndPreview(path);
}

// The grids show only while no project is on screen, and Close has asked its question, so
// nothing is left to save or to stop.
void TfmStudio::OpenAndPreview(const std::string& FileName) {
  if (OpenProjectFile(FileName)) FUi->btnFullPreview->trigger();
}

// --- files dropped on the window ---------------------------------------------------------------

void TfmStudio::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfmStudio::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  TApplication::Instance().Guard([&] { WMDropFiles(urls); });
}

// One local file: a picture starts a new project from it, a project file opens. Either asks
// the save question first. A picture that cannot be read says why, once, and opens nothing:
// the new-project dialog would only fail on it again at OK.
void TfmStudio::WMDropFiles(const QList<QUrl>& Urls) {
  if (Urls.isEmpty()) return;
  if (Urls.size() > 1) return ShowMessage(Caption(fmRes->Form().StrYouCanDropOnlyOn));
  const QUrl& url = Urls.front();
  const std::string name = DroppedFileName(url);
  const bool picture = IsLoadablePicture(name, true);
  if (name.empty() || (!picture && !IsProjectFileName(name)))
    return ShowError(fmRes->Form().StrPleaseDropAJPEGO);
  if (picture) {
    TBitmap32 readable;
    LoadPictureFromFile(name, readable);
  }
  if (!AskSaveChanges()) return;
  StopPreview();
  if (picture)
    NewProjectFrom(name);
  else
    OpenProjectFile(name);
}
