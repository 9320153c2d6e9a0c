#pragma once
// Animated objects over the water picture (still pictures, animated GIFs, captions), their
// motion threads, the owning list in which a scene keeps them and the objects text through
// which the list is saved and rebuilt.
//
// Threads: an object's motion thread writes its position, visibility, facing and alpha while
// the GUI thread draws it. Every such scalar is a relaxed atomic (TShared), so no read is torn;
// the renderer may see values of two neighbouring steps. Pictures are replaced only on the GUI
// thread while the motion is parked; the GIF painter swaps its frames into Bmp under the
// object's picture lock, which the renderer holds while it draws (LockPicture).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/GifImage.h"
#include "platform/IniFile.h"

// A scalar shared between the motion or painter thread and the GUI thread.
template <typename T>
class TShared {
public:
  TShared(T v = T{}) : FValue(v) {}
  TShared(const TShared&) = delete;
  TShared& operator=(const TShared& other) { return *this = static_cast<T>(other); }
  operator T() const { return FValue.load(std::memory_order_relaxed); }
  TShared& operator=(T v) {
    FValue.store(v, std::memory_order_relaxed);
    return *this;
  }

private:
  std::atomic<T> FValue;
};

// A rectangle whose four sides are each read untorn.
class TSharedRect {
public:
  TRect Get() const { return {FLeft, FTop, FRight, FBottom}; }
  void Set(const TRect& r) {
    FLeft = r.Left;
    FTop = r.Top;
    FRight = r.Right;
    FBottom = r.Bottom;
  }

private:
  TShared<int> FLeft, FTop, FRight, FBottom;
};

// Ordinals are what the objects text stores; a value read from a file may lie outside the
// names (the low 8 bits of any integer), and every user treats such a value as "none".
enum TMotion : uint8_t {
  mStill,
  mAimless,
  mBounce,
  mHBounce,
  mVBounce,
  mHMove,
  mVMove,
  mEllipse,
  mDiagonal,
  mRandom
};
enum TFacing : uint8_t { fcLeft, fcRight };
enum TDisplayDurationType : uint8_t { ddForever, ddSec, ddOffscreen };
enum TMotionAreaType : uint8_t { maUseImage, maCustom };
enum TInitialPos : uint8_t {
  ipCustom,
  ipRandom,
  ipRandomOutside,
  ipcenter,
  ipleft,
  iptop,
  ipright,
  ipbottom,
  iptopleft,
  iptopright,
  ipbottomleft,
  ipbottomright
};
enum TDirection : uint8_t {
  dRandom,
  dLeft,
  dRight,
  dTop,
  dBottom,
  dTopLeft,
  dTopRight,
  dBottomLeft,
  dBottomRight
};
enum TPosition : uint8_t { poCustom, poMin, poMax, poCenter, poRandom, poRandomOutside };
enum TTransparentType : uint8_t { ttGif, ttAuto, ttManual };
enum TEdge : uint8_t { eTop, eBottom, eLeft, eRight };
enum TEffect : uint8_t { eNone, eFade };

// A set of TEdge: bit 0 eTop, bit 1 eBottom, bit 2 eLeft, bit 3 eRight.
using TSetEdge = uint8_t;
constexpr TSetEdge EdgeBit(TEdge e) { return static_cast<TSetEdge>(1u << e); }
constexpr TSetEdge AllEdges = 0x0F;

// The caption codec: 8 bits per character into symbols of the base64 alphabet, no padding.
std::string Encode64(const std::string& text);
// Stops at the first character outside the alphabet; left-over bits are dropped.
std::string Decode64(const std::string& symbols);

class TAnimObject;

// The decoded pictures of all objects share one budget of pixels (32-bit ones, 1 GB in all),
// so that no scene can make its objects take more memory than that. A claim holds its pixels
// until it is released or goes; a claim past the budget raises "Picture too large" and holds
// nothing. A claim for a picture that replaces another counts the old one's pixels (credit)
// as free, since they go when the new picture is put in place.
inline constexpr int64_t ObjectPicturePixelBudget = int64_t(1) << 28;
class TPictureClaim {
public:
  TPictureClaim() = default;
  explicit TPictureClaim(int64_t pixels, int64_t credit = 0);
  ~TPictureClaim() { Release(); }
  TPictureClaim(TPictureClaim&& other) noexcept : FPixels(std::exchange(other.FPixels, 0)) {}
  TPictureClaim& operator=(TPictureClaim&& other) noexcept;
  TPictureClaim(const TPictureClaim&) = delete;
  TPictureClaim& operator=(const TPictureClaim&) = delete;

  int64_t Pixels() const { return FPixels; }
  // Holds pixels instead (raising as the constructor does, and then holding what it held).
  void Resize(int64_t pixels, int64_t credit = 0);
  void Release();

private:
  int64_t FPixels = 0;
};
// The pixels that all claims hold now.
int64_t ObjectPicturePixelsInUse();

// The motion thread of one object: one step, then 5 ms, until paused or ended. Created
// parked; the system thread starts with the first Resume. Pausing is cooperative: Pause
// returns once the thread waits between two steps.
class TObjectThread {
public:
  explicit TObjectThread(TAnimObject* aObject);
  ~TObjectThread();  // ends the thread and waits for it
  TObjectThread(const TObjectThread&) = delete;
  TObjectThread& operator=(const TObjectThread&) = delete;

  void Resume();
  void Pause();
  void Terminate();  // asks the thread to end and waits for it; idempotent

private:
  void Execute();

  TAnimObject* FObject;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FPauseRequested = true;
  bool FParked = true;
  bool FTerminated = false;
  std::thread FThread;
};

// Declares the field F<Name> and its property: Name() reads it, Set<Name>() writes it.
#define ANIM_PROPERTY(Type, Name, Initial) \
public:                                    \
  Type Name() const { return F##Name; }    \
  void Set##Name(Type v) { F##Name = v; }  \
                                           \
protected:                                 \
  TShared<Type> F##Name { Initial }

class TAnimObject {
public:
  TAnimObject();
  virtual ~TAnimObject();
  TAnimObject(const TAnimObject&) = delete;
  TAnimObject& operator=(const TAnimObject&) = delete;

  virtual void Init();
  virtual void Stop();
  // The object's section of the objects text; the base writes the base keys into FDataStr
  // and returns an empty text, the concrete classes return the whole section.
  virtual std::string GetData();
  // Loads st and reads the keys of this object's section; the concrete classes read their
  // own keys first, then the base keys.
  virtual void SetData(const std::string& st);

  void Play();
  void Reset() {}
  void Step();
  void UpdateBounce();
  void ResetMotion();

  // Drawing position in frame pixels, computed from the reference point.
  int Left() const;
  int Top() const;
  void SetDblLeft(double v);
  void SetDblTop(double v);
  double DblLeftValue() const { return FLeft; }
  double DblTopValue() const { return FTop; }

  // Pictures: none for a caption. A GIF's painter changes Bmp's pixels only while it holds
  // this lock, so the renderer holds it while it copies or draws the pictures.
  std::unique_lock<std::mutex> LockPicture();
  TBitmap32* Bmp() const { return FBmp.get(); }
  TBitmap32* FlipBmp() const { return FFlipBmp.get(); }
  // The picture to draw this frame, with the picture lock held: Bmp, or when Flip is set and
  // there is a FlipBmp, FlipBmp remade from Bmp and mirrored; null without a picture. Flip is
  // read once here, so that every part of a frame, drawn band by band, faces the same way.
  const TBitmap32* FramePicture();
  // The alpha last set by Init or a fade: the pictures' master alpha, a caption's CurrOpacity.
  int MasterAlpha() const { return FMasterAlpha; }

  int ObjIndex() const { return FIdx; }
  void SetObjIndex(int v) { FIdx = v; }
  double WidthScale() const { return FWidthScale; }
  double HeightScale() const { return FHeightScale; }
  TRect MoveAreaRect() const { return FMoveAreaRect.Get(); }
  void SetMoveAreaRect(const TRect& r) { FMoveAreaRect.Set(r); }
  TRect BoundRect() const { return FBoundRect.Get(); }
  void SetBoundRect(const TRect& r) { FBoundRect.Set(r); }
  TRect DisplayRect() const { return FDisplayRect.Get(); }
  void SetDisplayRect(const TRect& r) { FDisplayRect.Set(r); }
  bool OffScreen() const { return FOffScreen; }
  int64_t StartTick() const { return FStartTick; }  // -1 once the object has ended
  bool MoveThreadRunning() const { return FMoveThreadRunning; }

  // Reference point (picture coordinates) and motion state.
protected:
  TShared<double> FLeft, FTop;
  TShared<int32_t> FCounter;

public:
  TShared<double> XBounceCtr;
  TShared<int> XBounceDir;
  TShared<double> YBounceCtr;
  TShared<int> YBounceDir;
  TShared<int> XSpeed{500};
  TShared<int> YSpeed{1000};

  ANIM_PROPERTY(int, Width, 0);
  ANIM_PROPERTY(int, Height, 0);
  ANIM_PROPERTY(int, ImgWidth, 0);
  ANIM_PROPERTY(int, ImgHeight, 0);

protected:
  TShared<double> FWidthScale, FHeightScale;
  std::unique_ptr<TObjectThread> FThread;

  ANIM_PROPERTY(bool, Scaled, false);
  ANIM_PROPERTY(int, Speed, 100);

protected:
  TSharedRect FMoveAreaRect, FBoundRect, FDisplayRect;

  ANIM_PROPERTY(TMotion, Motion, mStill);

public:
  TShared<int> DX, DY;

  ANIM_PROPERTY(int, ObjWidth, 0);
  ANIM_PROPERTY(int, ObjHeight, 0);

protected:
  std::unique_ptr<TBitmap32> FFlipBmp;
  std::unique_ptr<TBitmap32> FBmp;

  ANIM_PROPERTY(int, PosTop, 0);
  ANIM_PROPERTY(int, PosLeft, 0);
  ANIM_PROPERTY(TFacing, ObjFacing, fcLeft);
  ANIM_PROPERTY(int, DisplaySec, 0);
  ANIM_PROPERTY(TDisplayDurationType, DisplayDurationType, ddForever);
  ANIM_PROPERTY(int, DisplayDurationSec, 0);
  ANIM_PROPERTY(int, DIsplayDurationCycle, 0);
  ANIM_PROPERTY(int, MotionSpeed, 0);
  ANIM_PROPERTY(TMotionAreaType, MotionAreaType, maUseImage);
  ANIM_PROPERTY(int, Opacity, 0);
  ANIM_PROPERTY(TInitialPos, InitialPos, ipCustom);
  ANIM_PROPERTY(TDirection, InitialDir, dRandom);
  ANIM_PROPERTY(bool, DirFlip, false);

protected:
  int FIdx = 0;

  ANIM_PROPERTY(TPosition, PosTopType, poCustom);
  ANIM_PROPERTY(TPosition, PosLeftType, poCustom);
  ANIM_PROPERTY(bool, Flip, false);
  ANIM_PROPERTY(bool, Visible, false);

protected:
  bool FMoveThreadRunning = false;
  TShared<double> FAimX, FAimY;
  TShared<int> FAimDirX, FAimDirY;
  TShared<int> FAimCtr, FAimTime;

  ANIM_PROPERTY(bool, Redisplay, false);
  ANIM_PROPERTY(bool, ResetPos, false);
  ANIM_PROPERTY(bool, Enabled, true);

protected:
  TShared<int64_t> FStartTick;

  ANIM_PROPERTY(bool, RestrictArea, false);

protected:
  TShared<int> FHDir, FVDir;

  ANIM_PROPERTY(int, HeightSize, 0);
  ANIM_PROPERTY(int, WidthSize, 0);
  ANIM_PROPERTY(int, FPS, 0);
  ANIM_PROPERTY(bool, UseTimer, true);
  ANIM_PROPERTY(int, RedisplayTimes, 0);
  ANIM_PROPERTY(int, RedisplayDelay, 0);

protected:
  TShared<int> FRedisplayTimesCtr, FRedisplayDelayCtr;

  ANIM_PROPERTY(TSetEdge, OffScreenOpt, 0);

protected:
  TShared<bool> FOffScreen;
  TShared<int> FDisplayDelay;

  ANIM_PROPERTY(TEffect, AppearEffect, eNone);
  ANIM_PROPERTY(int, AppearEffectDur, 0);
  ANIM_PROPERTY(TEffect, DisappearEffect, eNone);
  ANIM_PROPERTY(int, DisappearEffectDur, 0);
  ANIM_PROPERTY(int, IntLeft, 0);
  ANIM_PROPERTY(int, IntTop, 0);

public:
  TMemIniFile FDataStr;

protected:
  // Sets the alpha the object shows: a caption's CurrOpacity, else its pictures' master alpha.
  virtual void ApplyAlpha(int alpha);
  // The alpha of Opacity alone, 0 … 255.
  int OpacityAlpha() const;
  // Ends the motion thread; every concrete destructor calls it before it frees anything a
  // step touches.
  void EndMotion();
  std::string SectionName() const;
  // FDataStr's section with the empty line that ends it.
  std::string SectionText() const;

  // The size at which a picture of w x h pixels is drawn on the frame, never above w x h:
  // its own size while the frame is not known.
  std::pair<int, int> DrawnSize(int w, int h) const;

  std::mutex FPictureLock;
  TPictureClaim FPictureClaim;  // what Bmp and FlipBmp take of the budget
  TShared<int> FMasterAlpha{255};
  bool FPictureMirrored = false;  // FramePicture's last choice, under the picture lock

private:
  void ApplyFade(int64_t elapsed, int durationSec);
  int DrawPos(double pos, int objSize, double scale) const;
};

class TTextObject : public TAnimObject {
public:
  TTextObject() = default;
  ~TTextObject() override;

  void Init() override;
  std::string GetData() override;
  void SetData(const std::string& st) override;

  // The caption, one string per line (GUI thread only).
  const std::vector<std::string>& Text() const { return FText; }
  void SetText(std::vector<std::string> lines) { FText = std::move(lines); }
  const std::string& Font() const { return FFont; }
  void SetFont(const std::string& v) { FFont = v; }
  // Gives frame the caption's font, its size scaled from a 768-pixel-high frame to frame's
  // height (1 … that height, in points), and returns the distance from one line's top to the
  // next: the font's line height at that size plus a gap scaled likewise, so lines never overlap.
  int ApplyFontTo(TBitmap32& frame) const;

  ANIM_PROPERTY(int, TextColor, 0);
  ANIM_PROPERTY(int, Position, 0);
  ANIM_PROPERTY(int, CurrOpacity, 0);
  ANIM_PROPERTY(int, FontSize, 0);
  ANIM_PROPERTY(int, Color, 0);

protected:
  void ApplyAlpha(int alpha) override;

private:
  std::vector<std::string> FText;
  std::string FFont;
};

class TAnimImgObject : public TAnimObject {
public:
  // The picture file as stored: kept while the file is missing, so that a save writes it back.
  const std::string& Filename() const { return FFilename; }
  void SetFilename(const std::string& v) { FFilename = v; }
  // The file to show: Filename, or when that is missing the data folder's "images/" file of
  // its name.
  std::string PictureFile() const { return FindPictureFile(FFilename); }
  // The file a picture of that name shows: the data folder's "images/" one when it is missing.
  static std::string FindPictureFile(const std::string& fileName);

  ANIM_PROPERTY(TColor32, BackgroundColor, 0);
  ANIM_PROPERTY(bool, Transparent, false);
  ANIM_PROPERTY(TTransparentType, TransparentType, ttGif);
  ANIM_PROPERTY(int, TransparentColor, 0);

protected:
  TAnimImgObject() = default;
  // "ObjType" and "Filename".
  void ReadFileKeys();
  void WriteFileKeys(const char* objType);
  // "Transparent", "TransparentType" and "TransparentColor".
  void ReadTransparencyKeys(TTransparentType defaultType);
  void WriteTransparencyKeys();

  std::string FFilename;
};

class TImgObject : public TAnimImgObject {
public:
  TImgObject();
  ~TImgObject() override;

  void Init() override;
  std::string GetData() override;
  void SetData(const std::string& st) override;
  void LoadImage(const std::string& fileName);
  bool Png() const { return FPngImg; }
  bool PngHasAlpha() const { return FPngHasAlpha; }

  // Drawing callbacks: F the picture's pixel, B the frame's pixel, M the alpha to use; X and
  // Y the column and row of the source pixel drawn, alpha the source's master alpha.
  // RowCombine is PixelCombine over n pixels.
  void PixelCombine(TColor32 F, TColor32& B, TColor32 M) const;
  void RowCombine(const TColor32* F, TColor32* B, int n, TColor32 M) const;
  int PixelGetAlpha(int X, int Y, int alpha) const;

private:
  // Whether pixels of the key colour are left out.
  bool KeyInUse() const;

  TShared<bool> FPngImg;
  TShared<bool> FPngHasAlpha;
  // Bmp's size (FAlphaWidth x FAlphaHeight), which a picture scaled on load makes smaller.
  std::vector<uint8_t> FPngAlpha;
  TShared<int> FAlphaWidth, FAlphaHeight;
};

class TGifPainter;

// The largest logical screen a GIF object reads; a larger one is an unreadable picture. The
// object is drawn scaled into the frame, so a screen beyond the display shows nothing more,
// while the object and its painter keep several 32-bit bitmaps of the screen's size. Every
// screen up to 4096 x 4096 (4K ones among them) loads; the bitmaps stay within 64 MB each.
inline constexpr int64_t MaxGifScreenPixels = int64_t(4096) * 4096;

class TGifObject : public TAnimImgObject {
public:
  TGifObject();
  ~TGifObject() override;

  void Init() override;
  void Stop() override;
  std::string GetData() override;
  void SetData(const std::string& st) override;
  void LoadImage(const std::string& fileName);
  void StopThread();
  void PixelCombine(TColor32 F, TColor32& B, TColor32 M) const;
  void RowCombine(const TColor32* F, TColor32* B, int n, TColor32 M) const;

  ANIM_PROPERTY(int, AnimSpeed, 0);
  ANIM_PROPERTY(bool, RefreshFrame, false);

private:
  std::unique_ptr<TGifImage> FGif;
  std::unique_ptr<TGifPainter> FGifPainter;  // paints the frames into Bmp while it lives
  bool FThreadRunning = false;
};

// The index of the first colour map entry equal to a Windows colour value (red in the low
// byte), or -1.
int IndexOfColor(const TGifColorMap& colorMap, int color);

// Owns its objects; list order is drawing order and every object's ObjIndex is its position.
class TAnimObjects {
public:
  TAnimObjects() = default;
  ~TAnimObjects();
  TAnimObjects(const TAnimObjects&) = delete;
  TAnimObjects& operator=(const TAnimObjects&) = delete;

  int Count() const { return static_cast<int>(Objects.size()); }
  TAnimObject* operator[](int idx) const { return Objects[static_cast<size_t>(idx)].get(); }
  void Add(std::unique_ptr<TAnimObject> obj);
  void Delete(int idx);  // idx must be a valid position
  void Swap(int srcIdx, int destIdx);
  void Clear();

  std::string SaveAsData() const;
  void CreateObjectsFromData(const std::string& st);

  std::vector<std::unique_ptr<TAnimObject>> Objects;
};
