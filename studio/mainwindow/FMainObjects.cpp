// The main window's Objects tab: the list of the project's objects with their thumbnails, and
// the commands that add, edit, delete and reorder them through the object property dialog.
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <utility>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/GifImage.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FObjectProps.h"
#include "studio/dialogs/uObjectPicture.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uObjectsTab.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {
constexpr int kRowHeight = 32;
constexpr int kThumbSize = 22;

// Paints each row through the window's painting of an object row.
class TObjectRowDelegate : public QStyledItemDelegate {
public:
  using TPaintRow = std::function<void(QPainter&, int Item, const QRect&, bool Selected)>;
  TObjectRowDelegate(QObject* parent, TPaintRow paintRow)
      : QStyledItemDelegate(parent), FPaintRow(std::move(paintRow)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    TApplication::Instance().Guard([&] {
      FPaintRow(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    });
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }

private:
  TPaintRow FPaintRow;
};

TObjectWords ObjectWords() {
  TObjectWords w;
  if (!fmRes) return w;
  const Ui::fmRes& r = fmRes->Form();
  w.Min = Caption(r.StrMin);
  w.Max = Caption(r.StrMax);
  w.Center = Caption(r.StrCenter);
  w.Random = Caption(r.StrRandom);
  w.OffScr = Caption(r.StrOffScr);
  w.Motions = {Caption(r.StrStill),   Caption(r.StrAimless), Caption(r.StrBounce),
               Caption(r.StrHBounce), Caption(r.StrVBounce), Caption(r.StrHorz),
               Caption(r.StrVert),    Caption(r.StrEllipse), std::string(),
               Caption(r.StrRandom)};
  return w;
}

// Thumbnails drawn here: a caption's letter, and the mark of a picture that cannot be shown.
TBitmap32 GlyphThumbnail(const QString& glyph, QColor color) {
  TBitmap32 thumb(kThumbSize, kThumbSize);
  thumb.Clear(0xFFFFFFFFu);
  QImage view = thumb.ImageView();
  QPainter p(&view);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, kThumbSize, kThumbSize), Qt::AlignCenter, glyph);
  return thumb;
}

// The tab's commands, drawn small, so that all six fit the panel's width in any language; their
// hints name them.
enum class TObjectCommand { AddImage, AddText, Edit, Delete, Up, Down };

QIcon CommandIcon(TObjectCommand command) {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor dark(0x404040);
  switch (command) {
    case TObjectCommand::AddImage:
      p.setPen(dark);
      p.setBrush(QColor(0xBFE0FF));
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x3C9A3C));
      p.drawPolygon(QPolygonF({{2, 13}, {6, 7}, {9, 11}, {11, 9}, {14, 13}}));
      p.setBrush(QColor(0xF0C020));
      p.drawEllipse(QPointF(11, 6), 1.8, 1.8);
      break;
    case TObjectCommand::AddText: {
      QFont font(QStringLiteral("Tahoma"));
      font.setPixelSize(15);
      font.setBold(true);
      p.setFont(font);
      p.setPen(dark);
      p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("T"));
      break;
    }
    case TObjectCommand::Edit:
      p.setPen(QPen(QColor(0xE0A030), 3.5, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(5, 11), QPointF(13, 3));
      p.setPen(Qt::NoPen);
      p.setBrush(dark);
      p.drawPolygon(QPolygonF({{2, 14}, {3.5, 9.5}, {6.5, 12.5}}));
      break;
    case TObjectCommand::Delete:
      p.setPen(QPen(QColor(0xD03030), 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case TObjectCommand::Up:
    case TObjectCommand::Down: {
      const bool up = command == TObjectCommand::Up;
      p.setPen(Qt::NoPen);
      p.setBrush(dark);
      p.drawPolygon(up ? QPolygonF({{3, 11}, {13, 11}, {8, 5}})
                       : QPolygonF({{3, 5}, {13, 5}, {8, 11}}));
      break;
    }
  }
  return QIcon(pixmap);
}

TBitmap32 PictureThumbnail(const std::string& fileName) {
  if (FileExists(fileName)) {
    try {
      TBitmap32 thumb(kThumbSize, kThumbSize);
      ObjectThumbnail(fileName, thumb);
      return thumb;
    } catch (const std::exception&) {
    }
  }
  return GlyphThumbnail(QStringLiteral("?"), Qt::red);
}
}  // namespace

std::string PositionTypeText(TPosition Kind, int Value) {
  return PositionTypeText(ObjectWords(), Kind, Value);
}

void TfmStudio::ConnectObjectHandlers() {
  Ui::fmStudio& f = *FUi;
  // The rows are painted by the window; every row is as high as the thumbnail's frame.
  QListWidget& list = *f.lstObjects;
  list.setItemDelegate(new TObjectRowDelegate(
      this, [this](QPainter& canvas, int item, const QRect& rect, bool selected) {
        lstObjectsDrawItem(canvas, item, rect, selected);
      }));
  list.setUniformItemSizes(true);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  list.setFont(font);
  const std::pair<QAction*, TObjectCommand> commands[] = {
      {f.TBXItem13, TObjectCommand::AddImage}, {f.btnTextObject, TObjectCommand::AddText},
      {f.btnObjEdit, TObjectCommand::Edit},    {f.TBXItem15, TObjectCommand::Delete},
      {f.TBXItem17, TObjectCommand::Up},       {f.TBXItem16, TObjectCommand::Down}};
  for (const auto& [action, command] : commands) action->setIcon(CommandIcon(command));
  OpenPicDlg.Filter =
      "All (*.bmp;*.jpg;*.jpeg;*.png;*.gif)|*.bmp;*.jpg;*.jpeg;*.png;*.gif|Bitmaps (*.bmp)|*.bmp|"
      "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Portable Network Graphics (*.png)|*.png|"
      "GIF Image (*.gif)|*.gif";
  GuardedConnect(f.TBXItem13, &QAction::triggered, this, [this] { TBXItem13Click(); });
  GuardedConnect(f.btnTextObject, &QAction::triggered, this, [this] { btnTextObjectClick(); });
  GuardedConnect(f.btnObjEdit, &QAction::triggered, this, [this] { btnObjEditClick(); });
  GuardedConnect(f.TBXItem15, &QAction::triggered, this, [this] { TBXItem15Click(); });
  GuardedConnect(f.TBXItem17, &QAction::triggered, this, [this] { TBXItem17Click(); });
  GuardedConnect(f.TBXItem16, &QAction::triggered, this, [this] { TBXItem16Click(); });
  GuardedConnect(&list, &QListWidget::itemDoubleClicked, this, [this] { lstObjectsDblClick(); });
}

// --- commands ----------------------------------------------------------------------------------

void TfmStudio::TBXItem13Click() {
  StopActivePreview();
  if (!CanAddObject(FProject->Objects().Count())) return;
  if (OpenPicDlg.InitialDir.empty()) OpenPicDlg.InitialDir = GetCommonFolder() + "images";
  if (!ModalSeam().OpenFileDialog(OpenPicDlg)) return;
  const std::string file = OpenPicDlg.FileName;
  OpenPicDlg.InitialDir = ExtractFilePath(file);
  std::unique_ptr<TAnimImgObject> obj;
  if (UpperCase(ExtractFileExt(file)) == ".GIF") {
    TGifImage probe;  // an unreadable GIF raises here, before anything is added
    probe.LoadFromFile(file, MaxGifScreenPixels);
    obj = std::make_unique<TGifObject>();
  } else {
    obj = std::make_unique<TImgObject>();
  }
  obj->SetFilename(file);
  AddObject(std::move(obj));
}

void TfmStudio::btnTextObjectClick() {
  StopActivePreview();
  if (!CanAddObject(FProject->Objects().Count())) return;
  AddObject(std::make_unique<TTextObject>());
}

// The new object belongs to the project while the dialog shows it; anything but OK, an
// exception included, frees it again, after the dialog has stopped its preview.
void TfmStudio::AddObject(std::unique_ptr<TAnimObject> Obj) {
  auto dialog = std::make_unique<TfmObjectProps>(this);
  const TBitmap32& picture = FProject->Image();
  Obj->SetBoundRect({0, 0, picture.Width(), picture.Height()});
  Obj->SetData("");
  dialog->AnimObj = Obj.get();
  dialog->SetProject(*FProject);
  FProject->Objects().Add(std::move(Obj));
  bool ok = false;
  try {
    ok = ModalSeam().ShowModal(*dialog) == TModalResult::mrOk;
  } catch (...) {
    dialog.reset();
    DeleteLastObject();
    throw;
  }
  dialog.reset();
  if (ok) {
    RefreshObjectList();
    MarkEdited();
  } else {
    DeleteLastObject();
  }
  FUi->lstObjects->setFocus();
}

void TfmStudio::DeleteLastObject() {
  TAnimObjects& objects = FProject->Objects();
  if (objects.Count() > 0) objects.Delete(objects.Count() - 1);
}

// A picture's changes apply while the dialog previews them, so anything but OK puts back the
// settings the object had when the dialog opened. Either way the row shows them afresh.
void TfmStudio::btnObjEditClick() {
  StopActivePreview();
  const int row = SelectedObjectRow();
  if (row < 0) return;
  TAnimObject& obj = *FProject->Objects()[row];
  const TObjectSnapshot before = TakeSnapshot(obj);
  auto dialog = std::make_unique<TfmObjectProps>(this);
  dialog->AnimObj = &obj;
  dialog->SetProject(*FProject);
  TModalResult result = TModalResult::mrCancel;
  try {
    result = ModalSeam().ShowModal(*dialog);
  } catch (...) {
    dialog.reset();
    RestoreSnapshot(obj, before);
    throw;
  }
  dialog.reset();
  QListWidget& list = *FUi->lstObjects;
  if (result == TModalResult::mrOk) {
    RefreshObjectList();
    MarkEdited();
  } else {
    RestoreSnapshot(obj, before);
    if (QListWidgetItem* item = list.item(row)) list.viewport()->update(list.visualItemRect(item));
  }
  list.setFocus();
}

void TfmStudio::lstObjectsDblClick() { FUi->btnObjEdit->trigger(); }

void TfmStudio::TBXItem15Click() {
  StopActivePreview();
  const int row = SelectedObjectRow();
  QListWidget& list = *FUi->lstObjects;
  if (row >= 0) {
    const int count = list.count();
    FProject->Objects().Delete(row);
    imgObjects.erase(imgObjects.begin() + row);
    delete list.takeItem(row);
    list.clearSelection();
    list.setCurrentRow(-1);
    const int next = SelectionAfterDelete(row, count);
    if (next >= 0) list.setCurrentRow(next);
    MarkEdited();
    UpdateObjectItems();
  }
  list.setFocus();
}

void TfmStudio::TBXItem17Click() { MoveObject(-1); }

void TfmStudio::TBXItem16Click() { MoveObject(1); }

// Objects, rows and thumbnails move together; the live preview goes on.
void TfmStudio::MoveObject(int Direction) {
  QListWidget& list = *FUi->lstObjects;
  const int row = SelectedObjectRow();
  const int target = MoveTarget(row, list.count(), Direction);
  if (target < 0) return;
  FProject->Objects().Swap(row, target);
  std::swap(imgObjects[size_t(row)], imgObjects[size_t(target)]);
  QListWidgetItem* item = list.takeItem(row);
  list.insertItem(target, item);
  list.setCurrentRow(target);
  MarkEdited();
}

int TfmStudio::SelectedObjectRow() const {
  const QList<QListWidgetItem*> items = FUi->lstObjects->selectedItems();
  return items.isEmpty() ? -1 : FUi->lstObjects->row(items.front());
}

void TfmStudio::UpdateObjectItems() {
  const bool room = CanAddObject(FProject->Objects().Count());
  FUi->TBXItem13->setEnabled(room);
  FUi->btnTextObject->setEnabled(room);
}

// --- the list ----------------------------------------------------------------------------------

// Every row has a thumbnail: a picture that is missing or cannot be read gets a mark and its
// file name, so the rows after it keep theirs. Objects naming one picture share its thumbnail,
// so that the picture is decoded once however many objects name it.
void TfmStudio::RefreshObjectList() {
  QListWidget& list = *FUi->lstObjects;
  list.clear();
  imgObjects.clear();
  std::map<std::string, size_t> made;  // picture file -> its first row
  const TAnimObjects& objects = FProject->Objects();
  for (int i = 0; i < objects.Count(); ++i) {
    std::string caption;
    if (const auto* pic = dynamic_cast<const TAnimImgObject*>(objects[i])) {
      caption = ExtractFileName(pic->Filename());
      const auto [at, first] = made.try_emplace(pic->PictureFile(), imgObjects.size());
      imgObjects.push_back(first ? PictureThumbnail(at->first) : imgObjects[at->second]);
    } else {
      imgObjects.push_back(GlyphThumbnail(QStringLiteral("T"), Qt::black));
    }
    list.addItem(ToQ(caption));
  }
  UpdateObjectItems();
}

void TfmStudio::lstObjectsDrawItem(QPainter& Canvas, int Item, const QRect& Rect, bool Selected) {
  const TAnimObjects& objects = FProject->Objects();
  if (Item < 0 || Item >= objects.Count()) return;
  Canvas.fillRect(Rect, QColor(0xFFFFFF));
  if (Selected) Canvas.fillRect(Rect, QColor(0xE8E8E8));
  Canvas.setPen(QColor(0xD0D0D0));
  Canvas.setBrush(Qt::NoBrush);
  Canvas.drawRect(Rect.left() + 1, Rect.top() + 1, 29, 29);
  if (size_t(Item) < imgObjects.size())
    Canvas.drawImage(Rect.left() + 2, Rect.top() + 2, imgObjects[size_t(Item)].OpaqueImageView());
  const TAnimObject& obj = *objects[Item];
  QFont font = Canvas.font();
  font.setPointSize(9);
  Canvas.setFont(font);
  Canvas.setPen(Qt::black);
  const int x = Rect.left() + 34;
  if (const auto* text = dynamic_cast<const TTextObject*>(&obj)) {
    const std::vector<std::string> lines = CaptionRowLines(text->Text());
    for (size_t i = 0; i < lines.size(); ++i)
      DrawItemText(Canvas, x, Rect.top() + (i == 0 ? 1 : 18), lines[i]);
    return;
  }
  DrawItemText(Canvas, x, Rect.top() + 1, FromQ(FUi->lstObjects->item(Item)->text()));
  font.setPointSize(7);
  Canvas.setFont(font);
  Canvas.setPen(QColor(0x909090));
  DrawItemText(Canvas, x, Rect.top() + 18, PositionLine(ObjectWords(), obj));
}

// The text is drawn in flat colour on white and ANDed on, so the row's background shows
// wherever the text leaves white. The composition goes back to normal afterwards, because in
// Qt it governs fills too.
void TfmStudio::DrawItemText(QPainter& Canvas, int X, int Y, const std::string& Text) {
  QFont font = Canvas.font();
  font.setStyleStrategy(QFont::NoAntialias);
  const QString text = ToQ(Text);
  const QFontMetrics metrics(font);
  const QSize size(std::max(metrics.horizontalAdvance(text), 1), std::max(metrics.height(), 1));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Canvas.pen().color());
    p.drawText(0, metrics.ascent(), text);
  }
  const QPainter::CompositionMode mode = Canvas.compositionMode();
  Canvas.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  Canvas.drawImage(X, Y, image);
  Canvas.setCompositionMode(mode);
}
