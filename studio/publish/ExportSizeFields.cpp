/*
 * Turns what the user does with two size fields and a Proportional box into sizes, handed to the
 * owner through a callback. A preset computes the size from the picture and locks the controls;
 * custom and typed sizes are read from the fields. Text the code itself writes goes in with
 * signals blocked, so it does not come back as typing.
 */
#include "studio/publish/ExportSizeFields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/Bitmap32.h"
#include "platform/ModalSeam.h"
#include "platform/QtText.h"

namespace {
int FieldValue(const QLineEdit& edit) { return SizeFieldValue(FromQ(edit.text())); }

// With signals live, writing the following field would run its own typing handler, which would in
// turn recompute the field being typed into.
void SetQuietly(QLineEdit& edit, int value) {
  const QSignalBlocker quiet(&edit);
  edit.setText(QString::number(value));
}
}  // namespace

// The controls are held by reference and must outlive this object. The validators belong to their
// edits.
TExportSizeFields::TExportSizeFields(QLineEdit& width, QLineEdit& height, QCheckBox& proportional,
                                     std::function<const TBitmap32*()> picture,
                                     std::function<void(TExportSize)> setSize,
                                     TSideLimit widthLimit, TSideLimit heightLimit)
    : FWidth(width),
      FHeight(height),
      FProportional(proportional),
      FPicture(std::move(picture)),
      FSetSize(std::move(setSize)),
      FWidthLimit(std::move(widthLimit)),
      FHeightLimit(std::move(heightLimit)) {
  // Digits only, typed or pasted.
  for (QLineEdit* edit : {&FWidth, &FHeight})
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), edit));
}

int TExportSizeFields::Width() const { return FieldValue(FWidth); }

int TExportSizeFields::Height() const { return FieldValue(FHeight); }

// Needs a picture to fit. The fields keep their text, so Custom can return to the size typed
// earlier.
void TExportSizeFields::Fit(int a, int b) {
  const TBitmap32& picture = *FPicture();
  FSetSize(FitExportSize(picture.Width(), picture.Height(), a, b));
  FWidth.setEnabled(false);
  FHeight.setEnabled(false);
  FProportional.setEnabled(false);
}

void TExportSizeFields::Custom() {
  FWidth.setEnabled(true);
  FHeight.setEnabled(true);
  FProportional.setEnabled(true);
  FSetSize({std::max(Width(), 0), std::max(Height(), 0)});
}

void TExportSizeFields::Typed(bool width) {
  QLineEdit& typed = width ? FWidth : FHeight;
  QLineEdit& other = width ? FHeight : FWidth;
  const TSideLimit& limit = width ? FWidthLimit : FHeightLimit;
  int value = FieldValue(typed);
  const TBitmap32* picture = FPicture();
  // An empty field reads as -1 and leaves the last size standing while the user retypes.
  if (value < 0 || !picture) return;
  // With a Max of 500, typing 800 shows the message, and both the field and the size become 500.
  if (limit.Max > 0 && value > limit.Max) {
    ShowMessage(limit.Message);
    value = limit.Max;
    SetQuietly(typed, value);
  }
  const bool proportional = FProportional.isChecked();
  const TExportSize size = TypedExportSize(value, std::max(FieldValue(other), 0), width,
                                           proportional, picture->Width(), picture->Height());
  FSetSize(size);
  if (proportional) SetQuietly(other, width ? size.Height : size.Width);
}

void TExportSizeFields::FollowWidth() {
  if (FProportional.isChecked()) Typed(true);
}

// FSetSize is not called here; the size takes effect with a later Fit, Custom or Typed.
void TExportSizeFields::ShowQuietly(TExportSize size) {
  SetQuietly(FWidth, size.Width);
  SetQuietly(FHeight, size.Height);
}
