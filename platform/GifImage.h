#pragma once
// GIF pictures on giflib: the file's model (logical screen, colour maps, frames with their
// graphic control extensions, loop count), read and written whole, and the compositor that
// turns frame i into a picture of the logical screen with every disposal method.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/ColorReduction.h"
#include "platform/PictureIO.h"

struct TGifColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const TGifColor&, const TGifColor&) = default;
};

// At most 256 entries; written padded to the next power of two.
using TGifColorMap = std::vector<TGifColor>;

// The disposal codes of the file; codes 4 to 7 (undefined) are read as dmNone.
enum TGifDisposal { dmNone = 0, dmLeave = 1, dmBackground = 2, dmPrevious = 3 };

// The graphic control extension (label 0xF9) of a frame.
struct TGifControl {
  TGifDisposal Disposal = dmNone;
  int Delay = 0;  // hundredths of a second, 0 .. 65535
  bool Transparent = false;
  int TransparentIndex = 0;
};

struct TGifFrame {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TGifColorMap ColorMap;        // the local map; empty: the frame uses the global map
  std::vector<uint8_t> Pixels;  // Width × Height colour indices, row after row from the top
  std::optional<TGifControl> Control;

  // The colour index at (x, y) of the frame, 0 outside it.
  int Index(int x, int y) const;
};

class TGifImage {
public:
  // Replaces the whole picture with the file's, or raises an Exception ("Cannot load GIF
  // picture ...") and keeps the picture as it was. A logical screen beyond the largest picture
  // or of more than maxScreenPixels, and a frame beyond the largest picture, are refused before
  // anything of their size is allocated; frames are clipped to the logical screen (a frame
  // entirely outside keeps its position with size 0) and interlaced frames are stored in
  // row order. Extensions other than graphic control and the looping extension are dropped.
  // Frames whose pixels (as clipped) come to more than maxFramePixels in all are refused
  // before any is decoded.
  void LoadFromFile(const std::string& fileName, int64_t maxScreenPixels = MaxPicturePixels,
                    int64_t maxFramePixels = NoFramePixelLimit);
  static constexpr int64_t NoFramePixelLimit = INT64_MAX;
  // Writes GIF89a: the global map, the looping extension before the first frame, then each
  // frame's graphic control extension and its pixels, not interlaced. Raises an Exception
  // ("Cannot save GIF picture ...") for a frame outside the screen, a pixel count that does
  // not match the frame's size or a frame without any colour map, and the file's errors as
  // TFileStream raises them. Errors name shownName when it is given (the target of a part
  // file), else fileName.
  void SaveToFile(const std::string& fileName, const std::string& shownName = {}) const;

  // Appends bmp as a frame at (0, 0) with a local map of at most 256 colours, reduced by
  // DitherMode, and widens the logical screen to hold it; returns the frame's index. Raises an
  // Exception for an empty bitmap.
  int Add(const TBitmap32& bmp);
  // Rewrites the frames so that each shows as before with fewer pixels: every frame becomes
  // the rectangle where the composed picture changes (an unchanged picture a single
  // transparent pixel), pixels that stay the same inside it turn transparent, each local map
  // holds only the colours used, sorted, and maps equal to the global one are dropped (equal
  // maps become the global one when there is none). Disposals become dmNone, delays stay. A
  // picture where a pixel turns from painted to transparent, or a frame that would need more
  // than 256 colours, is left as it was.
  void Optimize();

  const TGifColorMap& ColorMapOf(const TGifFrame& frame) const {
    return frame.ColorMap.empty() ? GlobalColorMap : frame.ColorMap;
  }

  int Width = 0;  // the logical screen
  int Height = 0;
  int BackgroundIndex = 0;
  TGifColorMap GlobalColorMap;
  std::vector<TGifFrame> Frames;
  std::optional<int> LoopCount;  // the looping extension's count, 0 = for ever; none: no extension
  int AnimationSpeed = 100;      // percent: the painter shows each frame for delay × 100 / speed
  TDitherMode DitherMode = dmNearest;  // how Add maps pixels onto a frame's reduced colours
};

// Composes frames as a viewer shows them, on a canvas of the logical screen that starts
// transparent: a frame's pixels are opaque (0xFFRRGGBB) except its transparent index and
// indices outside its colour map, which leave the canvas; before the next frame, dmBackground
// clears the frame's rectangle to transparent (0), dmPrevious restores the canvas from before
// the frame, dmNone and dmLeave keep it. Frames are clipped to the canvas; a frame whose pixel
// count does not match its size draws nothing. The image must outlive the compositor and not
// change while it is used.
class TGifCompositor {
public:
  explicit TGifCompositor(const TGifImage& image);
  // Frame index (0 .. count − 1) as shown; moving forward composes only the frames between,
  // moving back starts over. Raises an Exception for an index out of range.
  const TBitmap32& Render(int index);

private:
  void Restart();
  void Dispose(const TGifFrame& frame);
  void DrawFrame(const TGifFrame& frame);

  const TGifImage& FImage;
  TBitmap32 FCanvas;
  TBitmap32 FSaved;  // the canvas before a dmPrevious frame
  int FCurrent = -1;
};

// Puts a composed frame onto target at (0, 0), clipped, as a draw onto the target's canvas
// does: painted pixels take the frame's colour with alpha 0, transparent ones leave target's
// pixel. So a target filled with a colour key keeps the key wherever the frame shows nothing.
void DrawGifCanvas(const TBitmap32& composed, TBitmap32& target);
// Composes frame index of image and draws it onto target as DrawGifCanvas does.
void DrawGifFrame(const TGifImage& image, int index, TBitmap32& target);
