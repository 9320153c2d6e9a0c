#pragma once
// The size controls that the video and GIF export dialogs share: a width and a height field of
// digits and the Proportional box. A preset fits the picture into its box with the fields
// locked; a custom size is typed, the other field following the picture's aspect while
// Proportional is ticked.
#include <functional>
#include <string>

#include "studio/publish/uExportRules.h"

class QCheckBox;
class QLineEdit;
class TBitmap32;

// The largest value a size field takes, and the message shown when more is typed.
struct TSideLimit {
  int Max = 0;  // 0: none
  std::string Message;
};

class TExportSizeFields {
public:
  // picture gives the scene's picture (null while there is none); setSize receives each size
  // the controls make.
  TExportSizeFields(QLineEdit& width, QLineEdit& height, QCheckBox& proportional,
                    std::function<const TBitmap32*()> picture,
                    std::function<void(TExportSize)> setSize, TSideLimit widthLimit = {},
                    TSideLimit heightLimit = {});

  // A preset: the picture fitted into a × b, the fields locked.
  void Fit(int a, int b);
  // Custom: the fields unlocked and their size made, an empty field as 0.
  void Custom();
  // After typing into the width field, or the height field: an empty field is ignored, a value
  // beyond the limit is limited with its message; with Proportional ticked the other field
  // follows, quietly (only the field typed into is limited).
  void Typed(bool width);
  // With Proportional ticked, the height follows the width as if it had just been typed.
  void FollowWidth();
  // Puts a size into the fields as it stands, without the handlers of typing.
  void ShowQuietly(TExportSize size);

  // A field's value, -1 when it is empty.
  int Width() const;
  int Height() const;

private:
  QLineEdit& FWidth;
  QLineEdit& FHeight;
  QCheckBox& FProportional;
  std::function<const TBitmap32*()> FPicture;
  std::function<void(TExportSize)> FSetSize;
  TSideLimit FWidthLimit;
  TSideLimit FHeightLimit;
};
