#include "platform/GifImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/Geometry.h"
#include "platform/PictureIO.h"

namespace {
constexpr char LoopAppId[] = "NETSCAPE2.0";
// The block in the file holds these 11 characters without a terminator, hence the subtraction.
constexpr size_t LoopAppIdSize = sizeof LoopAppId - 1;

[[noreturn]] void GifFail(int code) {
  // GifErrorString returns null for a code it does not know, so the number is shown instead.
  const char* text = GifErrorString(code);
  throw Exception(text ? text : "GIF error " + std::to_string(code));
}

TRect FrameRect(const TGifFrame& f) {
  return {f.Left, f.Top,
          static_cast<int>(std::min<long long>(int64_t(f.Left) + f.Width, INT32_MAX)),
          static_cast<int>(std::min<long long>(int64_t(f.Top) + f.Height, INT32_MAX))};
}

// Guards each use of Pixels by row and column. The signs are tested first, as a negative size
// would turn into a huge size_t.
bool PixelsMatchSize(const TGifFrame& f) {
  return f.Width >= 0 && f.Height >= 0 && f.Pixels.size() == size_t(f.Width) * size_t(f.Height);
}

// ---- reading ----

struct TMemoryInput {
  const std::string& Bytes;
  size_t Pos = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int count) {
  auto* in = static_cast<TMemoryInput*>(gif->UserData);
  // Never hands out more than is left; at the end of the bytes it returns 0, which giflib takes as
  // a failed read.
  const size_t n = std::min(size_t(std::max(count, 0)), in->Bytes.size() - in->Pos);
  std::memcpy(buffer, in->Bytes.data() + in->Pos, n);
  in->Pos += n;
  return static_cast<int>(n);
}

TGifColorMap ToColorMap(const ColorMapObject* map) {
  TGifColorMap result;
  if (!map) return result;
  const int count = std::clamp(map->ColorCount, 0, 256);
  for (int i = 0; i < count; ++i)
    result.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return result;
}

class TGifReader {
public:
  TGifReader(const std::string& bytes, int64_t maxScreenPixels)
      : FInput{bytes}, FMaxScreenPixels(maxScreenPixels) {
    int error = 0;
    FGif = DGifOpen(&FInput, ReadMemory, &error);
    if (!FGif) GifFail(error);
  }
  ~TGifReader() { DGifCloseFile(FGif, nullptr); }
  TGifReader(const TGifReader&) = delete;
  TGifReader& operator=(const TGifReader&) = delete;

  void Read(TGifImage& image) {
    CheckPictureSize(FGif->SWidth, FGif->SHeight);
    if (int64_t(FGif->SWidth) * FGif->SHeight > FMaxScreenPixels)
      throw Exception("Picture too large");
    image.Width = FGif->SWidth;
    image.Height = FGif->SHeight;
    image.BackgroundIndex = FGif->SBackGroundColor;
    image.GlobalColorMap = ToColorMap(FGif->SColorMap);
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
      Check(DGifGetRecordType(FGif, &type));
      if (type == IMAGE_DESC_RECORD_TYPE)
        ReadFrame(image);
      else if (type == EXTENSION_RECORD_TYPE)
        ReadExtension(image);
    } while (type != TERMINATE_RECORD_TYPE);
    if (image.Frames.empty()) throw Exception("The GIF picture has no frames");
  }

  // The pixels of all frames as Read keeps them, from the frames' descriptors alone: their
  // pixel data is skipped, not decoded.
  int64_t FramePixels() {
    int64_t pixels = 0;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
      Check(DGifGetRecordType(FGif, &type));
      if (type == IMAGE_DESC_RECORD_TYPE) {
        Check(DGifGetImageDesc(FGif));
        const GifImageDesc& desc = FGif->Image;
        const TRect shown =
            IntersectRect({desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height},
                          {0, 0, FGif->SWidth, FGif->SHeight});
        if (!shown.IsEmpty()) pixels += int64_t(shown.Width()) * shown.Height();
        SkipPixelData();
      } else if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        Check(DGifGetExtension(FGif, &code, &block));
        while (block) Check(DGifGetExtensionNext(FGif, &block));
      }
    } while (type != TERMINATE_RECORD_TYPE);
    return pixels;
  }

private:
  void Check(int result) {
    if (result == GIF_ERROR) GifFail(FGif->Error);
  }

  void ReadFrame(TGifImage& image) {
    Check(DGifGetImageDesc(FGif));
    const GifImageDesc& desc = FGif->Image;
    const int width = desc.Width;
    const int height = desc.Height;
    if (width > 0 && height > 0) CheckPictureSize(width, height);

    // Only the part within the picture is kept. In a picture 100 wide, a frame at Left 90 with
    // width 20 is stored with Width 10. A frame wholly outside is kept with no pixels, so its
    // control and its place in the sequence survive.
    const TRect shown = IntersectRect({desc.Left, desc.Top, desc.Left + width, desc.Top + height},
                                      {0, 0, image.Width, image.Height});
    TGifFrame frame;
    frame.Left = shown.Left;
    frame.Top = shown.Top;
    if (!shown.IsEmpty()) {
      frame.Width = static_cast<int>(shown.Width());
      frame.Height = static_cast<int>(shown.Height());
    }
    frame.ColorMap = ToColorMap(desc.ColorMap);
    frame.Control = FPendingControl;
    // Cleared so that a later frame without a control of its own does not inherit this one.
    FPendingControl.reset();
    frame.Pixels.resize(size_t(frame.Width) * size_t(frame.Height));

    if (width == 0 || height == 0) {
      SkipPixelData();
    } else {
      std::vector<GifPixelType> line(static_cast<size_t>(width));
      for (int row : RowOrder(height, desc.Interlace)) {
        // Lines outside the kept part are decoded too, since the compressed data can only be read
        // in sequence and the next record starts after it.
        Check(DGifGetLine(FGif, line.data(), width));
        const int y = desc.Top + row - frame.Top;
        if (y < 0 || y >= frame.Height) continue;
        // Skips the columns cut off at the left and copies only the kept width, as the decoded
        // line has the file's full width.
        std::copy_n(line.begin() + (frame.Left - desc.Left), frame.Width,
                    frame.Pixels.begin() + ptrdiff_t(y) * frame.Width);
      }
    }
    image.Frames.push_back(std::move(frame));
  }

  // The file's rows in the order they are stored: interlaced pictures hold every 8th row from
  // 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
  static std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
      for (int y = 0; y < height; ++y) rows.push_back(y);
      return rows;
    }
    // Ten interlaced rows are stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The passes
    // together give each row once.
    constexpr int start[] = {0, 4, 2, 1};
    constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    return rows;
  }

  // A frame without pixels still carries its (empty) code blocks.
  void SkipPixelData() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    Check(DGifGetCode(FGif, &codeSize, &block));
    while (block) Check(DGifGetCodeNext(FGif, &block));
  }

  void ReadExtension(TGifImage& image) {
    int code = 0;
    GifByteType* block = nullptr;
    std::vector<std::string> blocks;
    Check(DGifGetExtension(FGif, &code, &block));
    while (block) {
      // giflib returns a block with its length in the first byte and the data after it. The bytes
      // are copied because the next call reuses the buffer.
      blocks.emplace_back(reinterpret_cast<const char*>(block + 1), block[0]);
      Check(DGifGetExtensionNext(FGif, &block));
    }
    if (code == GRAPHICS_EXT_FUNC_CODE && !blocks.empty() && blocks[0].size() >= 4) {
      const auto* b = reinterpret_cast<const uint8_t*>(blocks[0].data());
      // Bits 2 to 4 hold the disposal and bit 0 the transparency flag: 0x09 gives disposal 2 with
      // a transparent index. The delay is stored low byte first, so 0x2C, 0x01 is 300 hundredths
      // of a second. Disposal values above dmPrevious are read as dmNone.
      const int disposal = (b[0] >> 2) & 7;
      FPendingControl = TGifControl{disposal <= dmPrevious ? TGifDisposal(disposal) : dmNone,
                                    b[1] | (b[2] << 8), (b[0] & 1) != 0, b[3]};
    } else if (code == APPLICATION_EXT_FUNC_CODE && blocks.size() >= 2 &&
               blocks[0] == std::string(LoopAppId, LoopAppIdSize) && blocks[1].size() >= 3 &&
               blocks[1][0] == 1) {
      // The byte 1 marks the loop sub-block; the count follows it, low byte first.
      const auto* b = reinterpret_cast<const uint8_t*>(blocks[1].data());
      image.LoopCount = b[1] | (b[2] << 8);
    }
  }

  TMemoryInput FInput;
  int64_t FMaxScreenPixels;
  GifFileType* FGif = nullptr;
  std::optional<TGifControl> FPendingControl;  // applies to the next frame
};

// ---- writing ----

int WriteMemory(GifFileType* gif, const GifByteType* buffer, int count) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(buffer), size_t(count));
  return count;
}

struct TMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using TMapPtr = std::unique_ptr<ColorMapObject, TMapDeleter>;

// giflib wants a power of two from 2 to 256 entries; the rest is padded with black.
TMapPtr MakeColorMap(const TGifColorMap& map) {
  // No map is a valid result: giflib then writes none, and a frame without its own relies on the
  // global one.
  if (map.empty()) return nullptr;
  if (map.size() > 256) throw Exception("A GIF colour map holds at most 256 colours");
  // Five colours make a map of 8, and a single colour makes one of 2.
  int count = 2;
  while (size_t(count) < map.size()) count *= 2;
  std::vector<GifColorType> colors(size_t(count), GifColorType{0, 0, 0});
  for (size_t i = 0; i < map.size(); ++i) colors[i] = {map[i].Red, map[i].Green, map[i].Blue};
  TMapPtr result(GifMakeMapObject(count, colors.data()));
  if (!result) throw Exception("Out of memory");
  return result;
}

class TGifWriter {
public:
  TGifWriter() {
    int error = 0;
    FGif = EGifOpen(&FBytes, WriteMemory, &error);
    if (!FGif) GifFail(error);
    // Selects the 89a format, which the control and loop extensions belong to.
    EGifSetGifVersion(FGif, true);
  }
  ~TGifWriter() {
    if (FGif) EGifCloseFile(FGif, nullptr);
  }
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;

  std::string Write(const TGifImage& image) {
    CheckPictureSize(image.Width, image.Height);
    TMapPtr global = MakeColorMap(image.GlobalColorMap);
    Check(EGifPutScreenDesc(FGif, image.Width, image.Height, 8,
                            std::clamp(image.BackgroundIndex, 0, 255), global.get()));
    for (size_t i = 0; i < image.Frames.size(); ++i) {
      if (i == 0 && image.LoopCount) WriteLoopCount(*image.LoopCount);
      WriteFrame(image, image.Frames[i]);
    }
    int error = 0;
    GifFileType* gif = std::exchange(FGif, nullptr);
    if (EGifCloseFile(gif, &error) == GIF_ERROR) GifFail(error);
    return std::move(FBytes);
  }

private:
  void Check(int result) {
    if (result == GIF_ERROR) GifFail(FGif->Error);
  }

  void WriteLoopCount(int loops) {
    const int n = std::clamp(loops, 0, 0xFFFF);
    GifByteType sub[3] = {1, GifByteType(n & 0xFF), GifByteType(n >> 8)};
    Check(EGifPutExtensionLeader(FGif, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(FGif, LoopAppIdSize, LoopAppId));
    Check(EGifPutExtensionBlock(FGif, sizeof sub, sub));
    Check(EGifPutExtensionTrailer(FGif));
  }

  void WriteFrame(const TGifImage& image, const TGifFrame& frame) {
    const TRect rect = FrameRect(frame);
    if (!PixelsMatchSize(frame) || frame.Width == 0 || frame.Height == 0 ||
        !(IntersectRect(rect, {0, 0, image.Width, image.Height}) == rect))
      throw Exception("A GIF frame does not fit the picture");
    if (image.ColorMapOf(frame).empty()) throw Exception("A GIF frame has no colour map");
    if (frame.Control) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = frame.Control->Disposal;
      gcb.UserInputFlag = false;
      gcb.DelayTime = std::clamp(frame.Control->Delay, 0, 0xFFFF);
      gcb.TransparentColor = frame.Control->Transparent
                                 ? std::clamp(frame.Control->TransparentIndex, 0, 255)
                                 : NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      Check(EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext));
    }
    TMapPtr local = MakeColorMap(frame.ColorMap);
    // giflib keeps a copy of the last frame's local map and, for a frame without one, forgets
    // it without freeing it.
    if (!local && FGif->Image.ColorMap) {
      GifFreeMapObject(FGif->Image.ColorMap);
      FGif->Image.ColorMap = nullptr;
    }
    Check(EGifPutImageDesc(FGif, frame.Left, frame.Top, frame.Width, frame.Height, false,
                           local.get()));
    // EGifPutLine masks the indices to the map's size, so the row is copied first.
    std::vector<GifPixelType> row(size_t(frame.Width));
    for (int y = 0; y < frame.Height; ++y) {
      std::copy_n(frame.Pixels.begin() + ptrdiff_t(y) * frame.Width, frame.Width, row.begin());
      Check(EGifPutLine(FGif, row.data(), frame.Width));
    }
  }

  std::string FBytes;
  GifFileType* FGif = nullptr;
};

// ---- adding and optimising ----

TGifColor ToGifColor(TColor32 c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }

// The frame that turns before into now on a canvas, or nothing when it cannot: a pixel that
// turns transparent, or more than 256 colours.
std::optional<TGifFrame> ChangeFrame(const TBitmap32& before, const TBitmap32& now,
                                     const std::optional<TGifControl>& control) {
  TRect changed{now.Width(), now.Height(), 0, 0};
  for (int y = 0; y < now.Height(); ++y)
    for (int x = 0; x < now.Width(); ++x) {
      if (now.Pixel(x, y) == before.Pixel(x, y)) continue;
      if (!(now.Pixel(x, y) >> 24)) return std::nullopt;
      changed = {std::min(changed.Left, x), std::min(changed.Top, y),
                 std::max(changed.Right, x + 1), std::max(changed.Bottom, y + 1)};
    }
  TGifFrame frame;
  frame.Control = control;
  if (frame.Control) frame.Control->Disposal = dmNone;
  if (changed.IsEmpty()) {
    frame.Width = frame.Height = 1;
    frame.Pixels = {0};
    frame.ColorMap = {TGifColor{}};
    frame.Control = TGifControl{dmNone, control ? control->Delay : 0, true, 0};
    return frame;
  }
  frame.Left = changed.Left;
  frame.Top = changed.Top;
  frame.Width = static_cast<int>(changed.Width());
  frame.Height = static_cast<int>(changed.Height());
  std::vector<TColor32> colors;
  bool keeps = false;  // some pixel of the rectangle stays as it was
  for (int y = changed.Top; y < changed.Bottom; ++y)
    for (int x = changed.Left; x < changed.Right; ++x) {
      if (now.Pixel(x, y) == before.Pixel(x, y))
        keeps = true;
      else
        colors.push_back(now.Pixel(x, y));
    }
  std::sort(colors.begin(), colors.end());
  colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
  if (colors.size() + (keeps ? 1 : 0) > 256) return std::nullopt;
  const int transparent = static_cast<int>(colors.size());
  for (int y = changed.Top; y < changed.Bottom; ++y)
    for (int x = changed.Left; x < changed.Right; ++x) {
      const TColor32 c = now.Pixel(x, y);
      frame.Pixels.push_back(
          c == before.Pixel(x, y)
              ? uint8_t(transparent)
              : uint8_t(std::lower_bound(colors.begin(), colors.end(), c) - colors.begin()));
    }
  for (TColor32 c : colors) frame.ColorMap.push_back(ToGifColor(c));
  if (keeps) {
    frame.ColorMap.push_back({});
    frame.Control = TGifControl{dmNone, control ? control->Delay : 0, true, transparent};
  } else if (frame.Control) {
    frame.Control->Transparent = false;
    frame.Control->TransparentIndex = 0;
  }
  return frame;
}

std::optional<std::vector<TGifFrame>> ChangeFrames(const TGifImage& image) {
  TGifCompositor compositor(image);
  TBitmap32 before;
  before.SetSize(image.Width, image.Height);
  before.Clear(0);
  std::vector<TGifFrame> result;
  for (size_t i = 0; i < image.Frames.size(); ++i) {
    const TBitmap32& now = compositor.Render(static_cast<int>(i));
    std::optional<TGifFrame> frame = ChangeFrame(before, now, image.Frames[i].Control);
    if (!frame) return std::nullopt;
    result.push_back(std::move(*frame));
    before = now;
  }
  return result;
}

void ShareColorMaps(TGifImage& image) {
  const bool allEqual = std::all_of(image.Frames.begin(), image.Frames.end(), [&](const auto& f) {
    return f.ColorMap == image.Frames.front().ColorMap;
  });
  if (image.GlobalColorMap.empty() && allEqual)
    image.GlobalColorMap = image.Frames.front().ColorMap;
  for (TGifFrame& frame : image.Frames)
    if (frame.ColorMap == image.GlobalColorMap) frame.ColorMap.clear();
}
}  // namespace

int TGifFrame::Index(int x, int y) const {
  // Positions outside the frame give 0, which is also a valid colour index, so callers that must
  // tell them apart check the bounds themselves.
  if (x < 0 || y < 0 || x >= Width || y >= Height || !PixelsMatchSize(*this)) return 0;
  return Pixels[size_t(y) * size_t(Width) + size_t(x)];
}

void TGifImage::LoadFromFile(const std::string& fileName, int64_t maxScreenPixels,
                             int64_t maxFramePixels) {
  try {
    const std::string bytes = ReadFileBytes(fileName);
    if (maxFramePixels != NoFramePixelLimit &&
        TGifReader(bytes, maxScreenPixels).FramePixels() > maxFramePixels)
      throw Exception("Picture too large");
    TGifImage loaded;
    loaded.AnimationSpeed = AnimationSpeed;
    TGifReader(bytes, maxScreenPixels).Read(loaded);
    *this = std::move(loaded);
  } catch (const Exception& e) {
    throw Exception("Cannot load GIF picture \"" + fileName + "\": " + e.Message());
  } catch (const std::bad_alloc&) {
    throw Exception("Cannot load GIF picture \"" + fileName + "\": Out of memory");
  }
}

void TGifImage::SaveToFile(const std::string& fileName, const std::string& shownName) const {
  const std::string& name = shownName.empty() ? fileName : shownName;
  std::string bytes;
  try {
    bytes = TGifWriter().Write(*this);
  } catch (const Exception& e) {
    throw Exception("Cannot save GIF picture \"" + name + "\": " + e.Message());
  }
  // The file's own errors name it and the system's reason.
  WriteFileBytes(fileName, bytes, name);
}

int TGifImage::Add(const TBitmap32& bmp) {
  if (bmp.Width() <= 0 || bmp.Height() <= 0)
    throw Exception("Cannot add an empty picture to a GIF");
  TReducedPicture reduced = ReduceColors(bmp, DitherMode);
  TGifFrame frame;
  frame.Width = bmp.Width();
  frame.Height = bmp.Height();
  frame.Pixels = std::move(reduced.Pixels);
  for (TColor32 c : reduced.Palette) frame.ColorMap.push_back(ToGifColor(c));
  Width = std::max(Width, frame.Width);
  Height = std::max(Height, frame.Height);
  Frames.push_back(std::move(frame));
  return static_cast<int>(Frames.size() - 1);
}

void TGifImage::Optimize() {
  if (Frames.empty() || Width <= 0 || Height <= 0) return;
  std::optional<std::vector<TGifFrame>> frames = ChangeFrames(*this);
  if (!frames) return;
  Frames = std::move(*frames);
  ShareColorMaps(*this);
}

// ---- composing ----

TGifCompositor::TGifCompositor(const TGifImage& image) : FImage(image) {}

const TBitmap32& TGifCompositor::Render(int index) {
  if (index < 0 || size_t(index) >= FImage.Frames.size())
    throw Exception("GIF frame index out of range");
  if (FCurrent < 0 || index < FCurrent) Restart();
  while (FCurrent < index) {
    if (FCurrent >= 0) Dispose(FImage.Frames[size_t(FCurrent)]);
    const TGifFrame& next = FImage.Frames[size_t(++FCurrent)];
    if (next.Control && next.Control->Disposal == dmPrevious) FSaved = FCanvas;
    DrawFrame(next);
  }
  return FCanvas;
}

void TGifCompositor::Restart() {
  FCanvas.SetSize(FImage.Width, FImage.Height);
  FCanvas.Clear(0);
  FCurrent = -1;
}

void TGifCompositor::Dispose(const TGifFrame& frame) {
  if (!frame.Control) return;
  if (frame.Control->Disposal == dmBackground) {
    const TRect r = FrameRect(frame);
    // The area becomes transparent again; the picture's BackgroundIndex is not used.
    FCanvas.FillRect(r.Left, r.Top, r.Right, r.Bottom, 0);
  } else if (frame.Control->Disposal == dmPrevious) {
    FCanvas = FSaved;
  }
}

void TGifCompositor::DrawFrame(const TGifFrame& frame) {
  if (!PixelsMatchSize(frame)) return;
  const TGifColorMap& map = FImage.ColorMapOf(frame);
  const int transparent =
      frame.Control && frame.Control->Transparent ? frame.Control->TransparentIndex : -1;
  const TRect r = IntersectRect(FrameRect(frame), FCanvas.BoundsRect());
  for (int y = r.Top; y < r.Bottom; ++y) {
    const uint8_t* src = frame.Pixels.data() + size_t(y - frame.Top) * size_t(frame.Width);
    TColor32* dst = FCanvas.Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      const int index = src[x - frame.Left];
      if (index == transparent || size_t(index) >= map.size()) continue;
      const TGifColor c = map[size_t(index)];
      dst[x] = 0xFF000000u | TColor32(c.Red) << 16 | TColor32(c.Green) << 8 | c.Blue;
    }
  }
}

// Copies from the top-left corner over the area both bitmaps share. Covered pixels are written
// with a top byte of 0.
void DrawGifCanvas(const TBitmap32& composed, TBitmap32& target) {
  const int w = std::min(composed.Width(), target.Width());
  const int h = std::min(composed.Height(), target.Height());
  for (int y = 0; y < h; ++y) {
    const TColor32* src = composed.Row(y);
    TColor32* dst = target.Row(y);
    for (int x = 0; x < w; ++x)
      if (src[x] >> 24) dst[x] = src[x] & 0x00FFFFFFu;
  }
}

// Each call composes from frame 0 again, so the work grows with the index; playing in sequence is
// cheaper with one TGifCompositor kept. The temporary lives until the whole statement ends, so its
// canvas is still valid while it is copied.
void DrawGifFrame(const TGifImage& image, int index, TBitmap32& target) {
  DrawGifCanvas(TGifCompositor(image).Render(index), target);
}
