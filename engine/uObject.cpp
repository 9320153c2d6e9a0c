#include "engine/uObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/uConfig.h"
#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/GifPainter.h"
#include "platform/PictureIO.h"
#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {
// A symbol's place is its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52 and '/' is 63. Stored
// captions depend on this order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Motion advances per step, not per elapsed millisecond, so changing this pause changes the speed
// of every moving object.
constexpr uint32_t kStepPauseMs = 5;

// Takes 64 bits so that an oversized product is clamped before it is narrowed.
int ClampAlpha(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 255)); }

// RandomRange of the design, over 64-bit bounds so that bounds read from a file cannot overflow.
int64_t RandomRange(int64_t a, int64_t b) {
  const auto draw = [](int64_t span) { return static_cast<int64_t>(Random(ClampToInt32(span))); };
  return a <= b ? a + draw(b - a) : b + draw(a - b);
}

int RandomSign() { return Random(2) == 0 ? -1 : 1; }

// The initial left or top of a position type, between the bounds lo and hi.
int PlacedPos(TPosition type, int current, int64_t lo, int64_t hi) {
  switch (type) {
    case poMin:
      return ClampToInt32(lo);
    case poMax:
      return ClampToInt32(hi);
    case poCenter:
      return ClampToInt32(lo + (hi - lo) / 2);
    case poRandom:
      return ClampToInt32(RandomRange(lo, hi));
    case poRandomOutside: {
      const int64_t x = RandomRange(lo, hi);
      return ClampToInt32(x < lo + (hi - lo) / 2 ? lo - x : 2 * hi - x);
    }
    default:
      return current;
  }
}

// Whether a coordinate moving in dir has left the bounds lo … hi across an edge of opt; size
// is the picture space along the same axis.
bool LeftAcross(double v, int dir, double lo, double hi, int size, TSetEdge opt, TEdge low,
                TEdge high) {
  // The coordinate must have reached the bound and also lie outside the picture: with lo = -40,
  // -41 counts, but with lo = 40, 30 does not. The direction is tested so that an object coming in
  // from outside is not taken for one that is leaving.
  return (lo >= v && v < 0 && dir == -1 && (opt & EdgeBit(low))) ||
         (hi <= v && size < v && dir == 1 && (opt & EdgeBit(high)));
}

std::string EdgeLetters(TSetEdge set) {
  std::string r;
  if (set & EdgeBit(eTop)) r += 'T';
  if (set & EdgeBit(eBottom)) r += 'B';
  if (set & EdgeBit(eLeft)) r += 'L';
  if (set & EdgeBit(eRight)) r += 'R';
  return r;
}

// Order and repeats do not matter, and other characters, lower-case letters included, are ignored.
TSetEdge EdgesOf(const std::string& letters) {
  TSetEdge set = 0;
  if (letters.find('T') != std::string::npos) set |= EdgeBit(eTop);
  if (letters.find('B') != std::string::npos) set |= EdgeBit(eBottom);
  if (letters.find('L') != std::string::npos) set |= EdgeBit(eLeft);
  if (letters.find('R') != std::string::npos) set |= EdgeBit(eRight);
  return set;
}

// Stored enum values keep only their low byte: 258 becomes 2 and -1 becomes 255. The result may
// match no enumerator, so a switch over such a value needs a default.
template <typename E>
E LowByte(int32_t v) {
  return static_cast<E>(static_cast<uint8_t>(v));
}

bool IsPngName(const std::string& fileName) {
  return UpperCase(ExtractFileExt(fileName)) == ".PNG";
}
}  // namespace

// --- caption codec ---------------------------------------------------------------------------

std::string Encode64(const std::string& text) {
  std::string r;
  // Rounded up to whole symbols: one byte needs 2, three bytes need 4.
  r.reserve((text.size() * 8 + 5) / 6);
  // The low n bits of a are those not yet written. "A" is 65: its top six bits give 16, 'Q', and
  // the remaining two bits, 01, are padded with zeros to 16, again 'Q'. No '=' padding is added.
  uint32_t a = 0;
  int n = 0;
  for (unsigned char c : text) {
    a = a * 256 + c;
    n += 8;
    while (n >= 6) {
      n -= 6;
      r += kAlphabet[a >> n];
      // Dropping the written bits keeps a below 64 between bytes, so the accumulator cannot
      // overflow on a long text.
      a &= (1u << n) - 1;
    }
  }
  if (n > 0) r += kAlphabet[a << (6 - n)];
  return r;
}

// Reverses Encode64: "QQ" gathers 12 bits, of which the first eight give 65, "A". Fewer than eight
// bits left at the end are padding and are dropped.
std::string Decode64(const std::string& symbols) {
  std::string r;
  uint32_t a = 0;
  int n = 0;
  for (char ch : symbols) {
    // The length of 64 leaves out the terminating zero of the array, so a zero character ends the
    // decoding like any other foreign symbol. What was decoded before it is kept.
    const char* p = std::char_traits<char>::find(kAlphabet, 64, ch);
    if (!p) break;
    a = a * 64 + static_cast<uint32_t>(p - kAlphabet);
    n += 6;
    if (n >= 8) {
      n -= 8;
      r += static_cast<char>((a >> n) & 0xFF);
      a &= (1u << n) - 1;
    }
  }
  return r;
}

// --- motion thread ---------------------------------------------------------------------------

TObjectThread::TObjectThread(TAnimObject* aObject) : FObject(aObject) {}

// The thread must be joined before its std::thread member is destroyed, or the program would be
// terminated.
TObjectThread::~TObjectThread() { Terminate(); }

// The thread is created on the first call and only woken on later ones. After Terminate the call
// does nothing, so an ended thread is never started again.
void TObjectThread::Resume() {
  std::lock_guard<std::mutex> lock(FLock);
  if (FTerminated) return;
  FPauseRequested = false;
  if (!FThread.joinable()) FThread = std::thread(&TObjectThread::Execute, this);
  FChanged.notify_all();
}

// Returns only when no Step is running and none will start before Resume. It must not be called
// from within Step, as the thread would then wait for itself.
void TObjectThread::Pause() {
  std::unique_lock<std::mutex> lock(FLock);
  FPauseRequested = true;
  // If Pause follows a Resume before the parked thread has woken, FParked is still true: the wait
  // ends at once, and the thread finds the new request and stays parked.
  FChanged.wait(lock, [this] { return FParked || FTerminated; });
}

void TObjectThread::Terminate() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FTerminated = true;
    FChanged.notify_all();
  }
  // Joined outside the lock, because Execute needs FLock to see FTerminated. After the first join
  // the thread is no longer joinable, so a repeated call passes through.
  if (FThread.joinable()) FThread.join();
}

void TObjectThread::Execute() {
  for (;;) {
    {
      // The lock covers only the check of the flags and is released before Step, so that the
      // control calls need not wait for it merely to set their flags.
      std::unique_lock<std::mutex> lock(FLock);
      if (FPauseRequested && !FTerminated) {
        FParked = true;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return !FPauseRequested || FTerminated; });
      }
      // Tested after the wait, so that termination also ends a parked thread without one more
      // Step.
      if (FTerminated) return;
      FParked = false;
    }
    FObject->Step();
    Sleep(kStepPauseMs);
  }
}

// --- TAnimObject -----------------------------------------------------------------------------

// The generator is seeded once for the program, not per object: objects made in the same
// millisecond must not draw the same values.
TAnimObject::TAnimObject() : FThread(std::make_unique<TObjectThread>(this)) {}

TAnimObject::~TAnimObject() { EndMotion(); }

// Every derived destructor has to call this first: the thread must not run Step on an object whose
// derived members are already gone.
void TAnimObject::EndMotion() { FThread->Terminate(); }

// The motion has to be parked before Init, which rewrites the fields that Step reads and writes.
// The thread is released only once the new state is complete.
void TAnimObject::Play() {
  Stop();
  Init();
  FThread->Resume();
  FMoveThreadRunning = true;
}

void TAnimObject::Stop() {
  // Without this check, Pause could wait for a thread that was never started.
  if (!FMoveThreadRunning) return;
  FThread->Pause();
  FMoveThreadRunning = false;
}

// The lock passes to the caller and lasts as long as the returned object. A pointer from
// FramePicture must not be used beyond it, since loading replaces both bitmaps.
std::unique_lock<std::mutex> TAnimObject::LockPicture() {
  return std::unique_lock<std::mutex>(FPictureLock);
}

const TBitmap32* TAnimObject::FramePicture() {
  if (!FBmp || FBmp->Empty()) return nullptr;
  // The choice is remembered so that PixelGetAlpha reads the column matching the bitmap handed out
  // here, even if Step changes FFlip meanwhile.
  FPictureMirrored = FFlip && FFlipBmp;
  if (!FPictureMirrored) return FBmp.get();
  // One mirrored copy of the pixels; the drawing properties of both are set together.
  const int w = FBmp->Width(), h = FBmp->Height();
  // The old content need not be kept, as every row is written below. The copy is made anew on each
  // call because the GIF painter may have changed FBmp.
  FFlipBmp->SetSizeForOverwrite(w, h);
  for (int y = 0; y < h; ++y) std::reverse_copy(FBmp->Row(y), FBmp->Row(y) + w, FFlipBmp->Row(y));
  return FFlipBmp.get();
}

// pos is the object's centre in picture units; the result is its left or top edge on the display.
// For position 100, size 40 and scale 2, a scaled object starts at (100 - 20) * 2 = 160, and one
// keeping its own size at 200 - 20 = 180.
int TAnimObject::DrawPos(double pos, int objSize, double scale) const {
  const double half = objSize / 2.0;
  return ClampToInt32(Round(FScaled ? (pos - half) * scale : pos * scale - half));
}

int TAnimObject::Left() const { return DrawPos(FLeft, FObjWidth, FWidthScale); }
int TAnimObject::Top() const { return DrawPos(FTop, FObjHeight, FHeightScale); }

// FLeft keeps the fraction, so that moves smaller than a pixel add up; FIntLeft is the whole
// display position derived from it.
void TAnimObject::SetDblLeft(double v) {
  FLeft = v;
  FIntLeft = Left();
}

void TAnimObject::SetDblTop(double v) {
  FTop = v;
  FIntTop = Top();
}

// FOpacity counts in tenths: 10 gives 255 and 4 gives 102. Values outside 0 to 10 are clamped by
// the alpha range.
int TAnimObject::OpacityAlpha() const {
  return ClampAlpha(Round(static_cast<int64_t>(FOpacity) * 2550 / 100.0));
}

// Both bitmaps get the same alpha, since FramePicture may hand out either one.
void TAnimObject::ApplyAlpha(int alpha) {
  FMasterAlpha = alpha;
  if (FBmp) FBmp->SetMasterAlpha(alpha);
  if (FFlipBmp) FFlipBmp->SetMasterAlpha(alpha);
}

void TAnimObject::ApplyFade(int64_t elapsed, int durationSec) {
  if (durationSec <= 0) return;  // a fade of no length is no fade
  // The fade ends at the object's own opacity, not at full alpha. With 500 ms of a 2 s fade and
  // FOpacity 8, percent is 20 and the alpha 51. For disappearing, the caller passes the time left,
  // and a negative time clamps to 0.
  const int64_t percent =
      Round(static_cast<double>(elapsed * 100) * (FOpacity / 10.0) / (durationSec * 1000.0));
  ApplyAlpha(ClampAlpha(Round(percent * 255 / 100.0)));
}

void TAnimObject::Init() {
  FDisplayDelay = FDisplaySec;
  FVisible = FDisplaySec == 0;
  FStartTick = static_cast<int64_t>(GetTickCount64());
  FRedisplayTimesCtr = 0;
  FRedisplayDelayCtr = 0;
  FCounter = 0;
  DX = 1;
  DY = 1;
  FFlip = false;
  FAimCtr = 0;
  FAimTime = Random(300) + 50;
  XSpeed = Random(1000);
  YSpeed = Random(1000);

  const int64_t w = FObjWidth / 2;
  const int64_t h = FObjHeight / 2;
  const TRect area =
      FMotionAreaType == maUseImage ? TRect{0, 0, FImgWidth, FImgHeight} : FMoveAreaRect.Get();
  const int64_t growW = Round(w * FWidthSize / 100.0);
  const int64_t growH = Round(h * FHeightSize / 100.0);
  const int64_t sign = FRestrictArea ? 1 : -1;  // inside the area, or reaching beyond it
  const int64_t L = area.Left + sign * w, T = area.Top + sign * h;
  const int64_t R = area.Right - sign * growW, B = area.Bottom - sign * growH;
  FBoundRect.Set({ClampToInt32(L), ClampToInt32(T), ClampToInt32(R), ClampToInt32(B)});

  const TRect b = FBoundRect.Get();
  FPosLeft = PlacedPos(FPosLeftType, FPosLeft, b.Left, b.Right);
  FPosTop = PlacedPos(FPosTopType, FPosTop, b.Top, b.Bottom);
  ResetMotion();
}

void TAnimObject::ResetMotion() {
  FOffScreen = false;
  XBounceDir = RandomSign();
  YBounceDir = RandomSign();
  FHDir = RandomSign();
  FVDir = RandomSign();
  switch (FInitialDir) {
    case dLeft:
      XBounceDir = -1;
      break;
    case dRight:
      XBounceDir = 1;
      break;
    case dTop:
      YBounceDir = -1;
      break;
    case dBottom:
      YBounceDir = 1;
      break;
    case dTopLeft:
      XBounceDir = -1;
      YBounceDir = -1;
      break;
    case dTopRight:
      XBounceDir = 1;
      YBounceDir = -1;
      break;
    case dBottomLeft:
      XBounceDir = -1;
      YBounceDir = 1;
      break;
    case dBottomRight:
      XBounceDir = 1;
      YBounceDir = 1;
      break;
    default:
      break;
  }
  FAimDirX = XBounceDir;
  FAimDirY = YBounceDir;
  FHDir = XBounceDir;
  FVDir = YBounceDir;

  // A picture space of no size gives no scale rather than an infinite one.
  const TRect d = FDisplayRect.Get();
  FWidthScale = FImgWidth > 0 ? static_cast<double>(d.Right) / FImgWidth : 0.0;
  FHeightScale = FImgHeight > 0 ? static_cast<double>(d.Bottom) / FImgHeight : 0.0;

  SetDblLeft(FPosLeft);
  SetDblTop(FPosTop);
  XBounceCtr = FPosLeft;
  FAimX = FPosLeft;
  YBounceCtr = FPosTop;
  FAimY = FPosTop;
  FSpeed = ClampToInt32(static_cast<int64_t>(FMotionSpeed) * 10);
}

void TAnimObject::Step() {
  const int64_t now = static_cast<int64_t>(GetTickCount64());
  const int64_t s = static_cast<int64_t>(FDisplayDelay) * 1000;
  bool visible = FVisible;

  if (!visible && FStartTick != -1 && FUseTimer && now - FStartTick >= s) visible = true;

  if (visible && FStartTick != -1) {
    const int64_t t = now - FStartTick;
    if (FDisplayDurationType == ddSec) {
      const int64_t e = (static_cast<int64_t>(FDisplayDelay) + FDisplayDurationSec) * 1000;
      if (t >= e) visible = false;
      if (FDisappearEffect == eFade && t >= e - static_cast<int64_t>(FDisappearEffectDur) * 1000)
        ApplyFade(e - t, FDisappearEffectDur);
    }
    if (FAppearEffect == eFade && t <= s + static_cast<int64_t>(FAppearEffectDur) * 1000)
      ApplyFade(t - s, FAppearEffectDur);
    if (FDisplayDurationType == ddOffscreen && FOffScreen) visible = false;

    // Published after this step's alpha, so that an appearing object never shows the alpha
    // of its previous cycle, and before a new cycle restores the alpha.
    FVisible = visible;
    if (!visible) {
      if (FRedisplay) {
        if (FResetPos) ResetMotion();
        FDisplayDelay = FRedisplayDelay;
        FStartTick = now;
        FOffScreen = false;
        ApplyAlpha(OpacityAlpha());
      } else {
        FStartTick = -1;
      }
    }
  }
  if (!visible) return;

  UpdateBounce();
  const int p = Left();
  const TRect b = FBoundRect.Get();
  const int64_t L = b.Left, T = b.Top, R = b.Right, B = b.Bottom;
  const double cx = static_cast<double>(L + (R - L) / 2);
  const double cy = static_cast<double>(T + (B - T) / 2);
  const double X = XBounceCtr, Y = YBounceCtr;
  switch (FMotion) {
    case mAimless:
      SetDblLeft(FAimX);
      SetDblTop(FAimY);
      break;
    case mBounce:
      SetDblLeft(X);
      SetDblTop(Y);
      break;
    case mHBounce:
      SetDblLeft(X);
      break;
    case mVBounce:
      SetDblTop(Y);
      break;
    case mHMove: {
      // Always travels along FHDir: the bounce leg against it is mirrored, so the object comes
      // back in at the opposite edge.
      const bool mirrored = (FHDir < 0) == (XBounceDir > 0);
      SetDblLeft(mirrored ? static_cast<double>(L + R) - X : X);
      break;
    }
    case mVMove: {
      const bool mirrored = (FVDir < 0) == (YBounceDir > 0);
      SetDblTop(mirrored ? static_cast<double>(T + B) - Y : Y);
      break;
    }
    case mEllipse: {
      const double a = -static_cast<double>(FCounter) * std::numbers::pi / 180 * FSpeed / 1000;
      SetDblLeft(std::sin(a) * static_cast<double>((R - L) / 2 - FObjWidth / 2) + cx);
      SetDblTop(std::cos(a) * static_cast<double>((B - T) / 2 - FObjHeight / 2) + cy);
      break;
    }
    case mRandom:
      SetDblLeft(static_cast<double>(static_cast<int64_t>(Random(9) - 4) * FSpeed) / 1000 + FLeft);
      SetDblTop(static_cast<double>(static_cast<int64_t>(Random(9) - 4) * FSpeed) / 1000 + FTop);
      break;
    default:
      break;  // mStill, mDiagonal and values from no pattern stay where they are
  }

  // Mirrored while travelling against the way the picture faces; unchanged while not moving.
  const int n = Left();
  const bool against = FObjFacing == fcRight ? p > n : p < n;
  FFlip = FDirFlip && (against || (p == n && FFlip));
}

// Advances the bounce and aimless paths by one step, whichever motion is in use, and records in
// FOffScreen when the current one leaves the picture.
void TAnimObject::UpdateBounce() {
  const TRect b = FBoundRect.Get();
  const double L = b.Left, T = b.Top, R = b.Right, B = b.Bottom;
  const double speed = FSpeed / 1000.0;
  const TSetEdge opt = FOffScreenOpt;
  const TMotion m = FMotion;

  // A random part of the speed is taken each step. At a speed of 0.1, a draw of 500 moves the
  // object by 0.5 units.
  XBounceCtr = XBounceCtr + Random(1000) * (speed * XBounceDir) / 100;
  YBounceCtr = YBounceCtr + Random(1000) * (speed * YBounceDir) / 100;
  const double X = XBounceCtr, Y = YBounceCtr;

  const auto horzOff = [&](double x, int dir) {
    return LeftAcross(x, dir, L, R, FImgWidth, opt, eLeft, eRight);
  };
  const auto vertOff = [&](double y, int dir) {
    return LeftAcross(y, dir, T, B, FImgHeight, opt, eTop, eBottom);
  };
  // Tested before the directions are reversed below: the test needs the direction in which the
  // edge was reached.
  if (m == mHBounce || m == mHMove || m == mBounce) FOffScreen = horzOff(X, XBounceDir);
  if ((m == mVBounce || m == mVMove || m == mBounce) && !FOffScreen)
    FOffScreen = vertOff(Y, YBounceDir);

  // A direction is set, not toggled, so an object still beyond a bound on the next step keeps
  // heading back. If the bounds cross because the object is larger than its area, the later tests
  // for R and B win.
  if (L >= X) XBounceDir = 1;
  if (T >= Y) YBounceDir = 1;
  if (R <= X) XBounceDir = -1;
  if (B <= Y) YBounceDir = -1;

  // XSpeed and YSpeed limit the random draw for the current leg, which gives each leg its own
  // slope and pace.
  FAimX = FAimX + Random(XSpeed) * (speed * FAimDirX) / 100;
  FAimY = FAimY + Random(YSpeed) * (speed * FAimDirY) / 100;
  FAimCtr = FAimCtr + 1;
  const double ax = FAimX, ay = FAimY;
  // Reaching a bound ends the leg at once, whatever its remaining length.
  if (L >= ax || R <= ax || T >= ay || B <= ay) FAimCtr = static_cast<int>(FAimTime);

  if (FAimCtr >= FAimTime) {
    // Aimless motion is checked for leaving only at the end of a leg, before new directions are
    // chosen.
    if (m == mAimless) FOffScreen = vertOff(ay, FAimDirY) || horzOff(ax, FAimDirX);
    // The horizontal direction is redrawn in about one leg of ten, while the vertical one is drawn
    // each time and may be 0, which gives a level leg.
    if (Random(10) == 0) FAimDirX = RandomSign();
    FAimDirY = Random(3) - 1;
    // The bounds override the draw, so a leg that ended at an edge leads back inside.
    if (L >= ax) FAimDirX = 1;
    if (R <= ax) FAimDirX = -1;
    if (T >= ay) FAimDirY = 1;
    if (B <= ay) FAimDirY = -1;
    FAimTime = Random(300) + 50;
    // The minimum of 200 keeps the object drifting sideways even when its vertical direction or
    // speed is 0.
    XSpeed = Random(800) + 200;
    YSpeed = Random(1000);
    FAimCtr = 0;
  }
  // Added as unsigned, because signed overflow is undefined. After 2147483647 the counter wraps to
  // the lowest negative value.
  FCounter = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(FCounter)) + 1u);
}

// --- objects text ----------------------------------------------------------------------------

std::string TAnimObject::SectionName() const { return "Obj" + IntToStr(FIdx); }

std::string TAnimObject::SectionText() const { return FDataStr.Text() + "\r\n"; }

// Clears FDataStr, so derived versions must call this before writing their own keys. They return
// the finished section; this one returns nothing.
std::string TAnimObject::GetData() {
  FDataStr.Clear();
  const std::string sec = SectionName();
  const TRect area = FMoveAreaRect.Get();
  // The current display position is for readers of the text only: SetData restores the place from
  // PosLeft and PosTop.
  FDataStr.WriteInteger(sec, "Left", Left());
  FDataStr.WriteInteger(sec, "Top", Top());
  FDataStr.WriteInteger(sec, "Width", FWidth);
  FDataStr.WriteInteger(sec, "Height", FHeight);
  FDataStr.WriteBool(sec, "Scaled", FScaled);
  FDataStr.WriteInteger(sec, "MoveAreaRectleft", area.Left);
  FDataStr.WriteInteger(sec, "MoveAreaRecttop", area.Top);
  FDataStr.WriteInteger(sec, "MoveAreaRectright", area.Right);
  FDataStr.WriteInteger(sec, "MoveAreaRectbottom", area.Bottom);
  FDataStr.WriteInteger(sec, "WidthSize", FWidthSize);
  FDataStr.WriteInteger(sec, "HeightSize", FHeightSize);
  FDataStr.WriteInteger(sec, "Speed", FSpeed);
  FDataStr.WriteInteger(sec, "InitialPos", FInitialPos);
  FDataStr.WriteInteger(sec, "InitialDir", FInitialDir);
  FDataStr.WriteInteger(sec, "PosLeftType", FPosLeftType);
  FDataStr.WriteInteger(sec, "PosTopType", FPosTopType);
  FDataStr.WriteInteger(sec, "PosLeft", FPosLeft);
  FDataStr.WriteInteger(sec, "PosTop", FPosTop);
  FDataStr.WriteInteger(sec, "ObjFacing", FObjFacing);
  FDataStr.WriteInteger(sec, "Opacity", FOpacity);
  FDataStr.WriteInteger(sec, "DisplaySec", FDisplaySec);
  FDataStr.WriteInteger(sec, "DisplayDurationType", FDisplayDurationType);
  FDataStr.WriteInteger(sec, "DisplayDurationSec", FDisplayDurationSec);
  // The key's spelling must match the one in SetData, or stored values would be lost.
  FDataStr.WriteInteger(sec, "DIsplayDurationCycle", FDIsplayDurationCycle);
  FDataStr.WriteInteger(sec, "Motion", FMotion);
  FDataStr.WriteInteger(sec, "MotionSpeed", FMotionSpeed);
  FDataStr.WriteInteger(sec, "MotionAreaType", FMotionAreaType);
  FDataStr.WriteBool(sec, "DirFlip", FDirFlip);
  FDataStr.WriteBool(sec, "Redisplay", FRedisplay);
  FDataStr.WriteInteger(sec, "RedisplayDelay", FRedisplayDelay);
  FDataStr.WriteInteger(sec, "RedisplayTimes", FRedisplayTimes);
  FDataStr.WriteBool(sec, "ResetPos", FResetPos);
  FDataStr.WriteBool(sec, "RestrictArea", FRestrictArea);
  FDataStr.WriteString(sec, "OffScreenOpt", EdgeLetters(FOffScreenOpt));
  FDataStr.WriteInteger(sec, "AppearEffect", FAppearEffect);
  FDataStr.WriteInteger(sec, "AppearEffectDur", FAppearEffectDur);
  FDataStr.WriteInteger(sec, "DisappearEffect", FDisappearEffect);
  FDataStr.WriteInteger(sec, "DisappearEffectDur", FDisappearEffectDur);
  return {};
}

// The object's index must already be set, since it selects the section to read. The settings
// affect placement and motion only at the next Init.
void TAnimObject::SetData(const std::string& st) {
  FDataStr.SetText(st);
  const std::string sec = SectionName();
  // A missing key takes the given default. For the size, area and initial direction that is the
  // present value; for the other settings it is a fixed one.
  const auto readInt = [&](const char* key, int def) {
    return FDataStr.ReadInteger(sec, key, def);
  };
  const auto readBool = [&](const char* key, bool def) { return FDataStr.ReadBool(sec, key, def); };
  const TRect area = FMoveAreaRect.Get();

  FWidth = readInt("Width", FWidth);
  FHeight = readInt("Height", FHeight);
  readBool("Scaled", true);  // read and ignored: every stored object is scaled
  FScaled = true;
  FMoveAreaRect.Set({readInt("MoveAreaRectleft", area.Left), readInt("MoveAreaRecttop", area.Top),
                     readInt("MoveAreaRectright", area.Right),
                     readInt("MoveAreaRectbottom", area.Bottom)});
  FWidthSize = readInt("WidthSize", 100);
  FHeightSize = readInt("HeightSize", 100);
  FSpeed = readInt("Speed", 10);
  FInitialDir = LowByte<TDirection>(readInt("InitialDir", FInitialDir));
  FPosLeftType = LowByte<TPosition>(readInt("PosLeftType", poCustom));
  FPosTopType = LowByte<TPosition>(readInt("PosTopType", poCustom));
  FPosLeft = readInt("PosLeft", 100);
  FPosTop = readInt("PosTop", 100);
  FObjFacing = LowByte<TFacing>(readInt("ObjFacing", fcRight));
  FOpacity = readInt("Opacity", 10);
  FDisplaySec = readInt("DisplaySec", 0);
  FDisplayDurationType = LowByte<TDisplayDurationType>(readInt("DisplayDurationType", ddForever));
  FDisplayDurationSec = readInt("DisplayDurationSec", 60);
  FDIsplayDurationCycle = readInt("DIsplayDurationCycle", 10);
  FMotion = LowByte<TMotion>(readInt("Motion", mStill));
  FMotionSpeed = readInt("MotionSpeed", 10);
  FMotionAreaType = LowByte<TMotionAreaType>(readInt("MotionAreaType", maUseImage));
  FDirFlip = readBool("DirFlip", false);
  FRedisplay = readBool("Redisplay", true);
  FRedisplayDelay = readInt("RedisplayDelay", 30);
  FRedisplayTimes = readInt("RedisplayTimes", 0);
  FResetPos = readBool("ResetPos", true);
  FRestrictArea = readBool("RestrictArea", true);
  FOffScreenOpt = EdgesOf(FDataStr.ReadString(sec, "OffScreenOpt", "TBLR"));
  FAppearEffect = LowByte<TEffect>(readInt("AppearEffect", eNone));
  FAppearEffectDur = readInt("AppearEffectDur", 2);
  FDisappearEffect = LowByte<TEffect>(readInt("DisappearEffect", eNone));
  FDisappearEffectDur = readInt("DisappearEffectDur", 2);
}

std::string TAnimImgObject::FindPictureFile(const std::string& fileName) {
  if (FileExists(fileName)) return fileName;
  // A name from a file is used only as a plain file name inside the data folder.
  const std::string name = ExtractFileName(fileName);
  if (!IsPlainFileName(name)) return fileName;
  return GetCommonFolder() + "images/" + name;
}

std::pair<int, int> TAnimObject::DrawnSize(int w, int h) const {
  const TRect frame = FDisplayRect.Get();
  if (!FScaled || FImgWidth <= 0 || FImgHeight <= 0 || frame.Right <= 0 || frame.Bottom <= 0)
    return {w, h};
  const auto drawn = [](int size, int frameSize, int imgSize, int percent) {
    const double d = double(size) * frameSize / imgSize * std::max(percent, 0) / 100;
    return static_cast<int>(std::clamp<double>(std::ceil(d), 1, size));
  };
  return {drawn(w, frame.Right, FImgWidth, FWidthSize),
          drawn(h, frame.Bottom, FImgHeight, FHeightSize)};
}

namespace {
std::atomic<int64_t> gPicturePixels{0};
}  // namespace

TPictureClaim::TPictureClaim(int64_t pixels, int64_t credit) {
  const int64_t held = gPicturePixels.fetch_add(pixels) + pixels;
  if (held - credit > ObjectPicturePixelBudget) {
    gPicturePixels.fetch_sub(pixels);
    throw Exception("Picture too large: the object pictures would take more than " +
                    IntToStr(ObjectPicturePixelBudget * 4 >> 20) + " MB");
  }
  FPixels = pixels;
}

TPictureClaim& TPictureClaim::operator=(TPictureClaim&& other) noexcept {
  if (this != &other) {
    Release();
    FPixels = std::exchange(other.FPixels, 0);
  }
  return *this;
}

void TPictureClaim::Resize(int64_t pixels, int64_t credit) {
  if (pixels > FPixels) {
    TPictureClaim more(pixels - FPixels, credit);  // raises past the budget, the old claim kept
    FPixels += std::exchange(more.FPixels, 0);
  } else {
    gPicturePixels.fetch_sub(FPixels - pixels);
    FPixels = pixels;
  }
}

void TPictureClaim::Release() { gPicturePixels.fetch_sub(std::exchange(FPixels, 0)); }

int64_t ObjectPicturePixelsInUse() { return gPicturePixels.load(); }

// --- TTextObject -----------------------------------------------------------------------------

TTextObject::~TTextObject() { EndMotion(); }

void TTextObject::ApplyAlpha(int alpha) {
  FCurrOpacity = alpha;
  TAnimObject::ApplyAlpha(alpha);
}

void TTextObject::Init() {
  // Restores full alpha, in case the previous run ended in the middle of a fade.
  ApplyAlpha(255);
  FOpacity = 10;  // a caption always fades towards full opacity
  TAnimObject::Init();
}

int TTextObject::ApplyFontTo(TBitmap32& frame) const {
  const int H = frame.Height();
  frame.Font.Name = FFont;
  frame.Font.Size =
      ClampToInt32(std::clamp<int64_t>(Round(double(FFontSize) * H / 768), 1, std::max(H, 1)));
  return frame.TextHeight("") + ClampToInt32(Round(2.0 * H / 768));
}

std::string TTextObject::GetData() {
  TAnimObject::GetData();
  const std::string sec = SectionName();
  FDataStr.WriteString(sec, "ObjType", "TXT");
  FDataStr.WriteString(sec, "Text", Encode64(JoinLines(FText)));
  FDataStr.WriteInteger(sec, "TextColor", FColor);
  FDataStr.WriteInteger(sec, "FontSize", FFontSize);
  FDataStr.WriteInteger(sec, "Position", FPosition);
  FDataStr.WriteExactString(sec, "Font", SingleLine(FFont));
  return SectionText();
}

void TTextObject::SetData(const std::string& st) {
  FDataStr.SetText(st);
  const std::string sec = SectionName();
  FText = SplitLines(Decode64(FDataStr.ReadString(sec, "Text", "")));
  FColor = FDataStr.ReadInteger(sec, "TextColor", 0xFFFFFF);
  FFontSize = FDataStr.ReadInteger(sec, "FontSize", 20);
  FPosition = FDataStr.ReadInteger(sec, "Position", 0);
  FFont = FDataStr.ReadExactString(sec, "Font", "Arial");
  TAnimObject::SetData(st);
}

// --- picture objects -------------------------------------------------------------------------

void TAnimImgObject::ReadFileKeys() {
  const std::string sec = SectionName();
  FFilename = FDataStr.ReadExactString(sec, "Filename", FFilename);
}

void TAnimImgObject::WriteFileKeys(const char* objType) {
  const std::string sec = SectionName();
  FDataStr.WriteString(sec, "ObjType", objType);
  // A picture of the data folder's "images/" is stored by its bare name.
  const bool inImages = ExtractFilePath(FFilename) == GetCommonFolder() + "images/";
  const std::string stored = inImages ? ExtractFileName(FFilename) : FFilename;
  FDataStr.WriteExactString(sec, "Filename", SingleLine(stored));
}

void TAnimImgObject::WriteTransparencyKeys() {
  const std::string sec = SectionName();
  FDataStr.WriteBool(sec, "Transparent", FTransparent);
  FDataStr.WriteInteger(sec, "TransparentType", FTransparentType);
  FDataStr.WriteInteger(sec, "TransparentColor", FTransparentColor);
}

void TAnimImgObject::ReadTransparencyKeys(TTransparentType defaultType) {
  const std::string sec = SectionName();
  // An object without a stored setting is transparent; how it finds its transparency then depends
  // on defaultType.
  FTransparent = FDataStr.ReadBool(sec, "Transparent", true);
  FTransparentType =
      LowByte<TTransparentType>(FDataStr.ReadInteger(sec, "TransparentType", defaultType));
  FTransparentColor = FDataStr.ReadInteger(sec, "TransparentColor", FTransparentColor);
}

// The bitmaps start empty, so FramePicture returns null until a picture is loaded.
TImgObject::TImgObject() {
  FBmp = std::make_unique<TBitmap32>();
  FFlipBmp = std::make_unique<TBitmap32>();
}

TImgObject::~TImgObject() { EndMotion(); }

void TImgObject::Init() {
  const std::string file = PictureFile();
  if (!FileExists(file)) return;  // no picture, no motion: the object draws nothing
  LoadImage(file);
  ApplyAlpha(OpacityAlpha());
  FBmp->StretchFilter = TStretchFilter::sfDraft;
  FFlipBmp->StretchFilter = TStretchFilter::sfDraft;
  TAnimObject::Init();
}

namespace {
int64_t PixelsOf(const TBitmap32& b) { return int64_t(b.Width()) * b.Height(); }

// A picture and its own alpha (width x height values) stretched to w x h, as the renderer's
// draft filter shrinks them: each pixel the mean of the area it covers.
void ShrinkPicture(TBitmap32& picture, std::vector<uint8_t>& alpha, int w, int h) {
  TBitmap32 shrunk(w, h);
  shrunk.StretchCopy(picture, TStretchFilter::sfDraft);
  if (!alpha.empty()) {
    TBitmap32 grey(picture.Width(), picture.Height());
    for (int y = 0; y < grey.Height(); ++y)
      for (int x = 0; x < grey.Width(); ++x) {
        const uint32_t a = alpha[size_t(y) * size_t(grey.Width()) + size_t(x)];
        grey.SetPixel(x, y, 0xFF000000u | a << 16 | a << 8 | a);
      }
    TBitmap32 shrunkGrey(w, h);
    shrunkGrey.StretchCopy(grey, TStretchFilter::sfDraft);
    alpha.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        alpha[size_t(y) * size_t(w) + size_t(x)] = uint8_t(shrunkGrey.Pixel(x, y) & 0xFF);
  }
  picture = std::move(shrunk);
}
}  // namespace

void TImgObject::LoadImage(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  // Built aside and put in place whole, so that a picture that fails to load (the error
  // goes to the caller) leaves the object as it was.
  auto bmp = std::make_unique<TBitmap32>();
  TPictureAlpha alpha;
  LoadPictureFromFile(fileName, *bmp, alpha);
  TPictureClaim claim(PixelsOf(*bmp), FPictureClaim.Pixels());
  const bool png = IsPngName(fileName);
  const int width = bmp->Width(), height = bmp->Height();
  // The key is taken from the bottom-left pixel, or from the chosen colour (its low 24 bits;
  // loaded pixels are opaque, and so is the key).
  const TColor32 key =
      FTransparentType == ttManual
          ? Color32FromRGB(static_cast<uint32_t>(FTransparentColor) & 0xFFFFFF, 255)
          : bmp->Pixel(0, height - 1);
  // A picture beyond the frame is kept at the size it is drawn at: the frame shows the same.
  const auto [w, h] = DrawnSize(width, height);
  if ((width > FDisplayRect.Get().Right || height > FDisplayRect.Get().Bottom) &&
      (w < width || h < height))
    ShrinkPicture(*bmp, alpha.Values, w, h);
  // Only an object that turns to face its way needs room for the mirrored copy.
  claim.Resize(PixelsOf(*bmp) * (FDirFlip ? 2 : 1), FPictureClaim.Pixels());
  // Without an alpha channel the picture's own alpha is never used: it is drawn a run at a time.
  const auto setUp = [&](TBitmap32& b) {
    b.DrawMode = TDrawMode::dmCustom;
    b.OnPixelCombine = [this](TColor32 F, TColor32& B, TColor32 M) { PixelCombine(F, B, M); };
    b.OnRowCombine = [this](const TColor32* F, TColor32* B, int n, TColor32 M) {
      RowCombine(F, B, n, M);
    };
    if (png && alpha.HasAlpha)
      b.OnPixelGetAlpha = [this](int X, int Y, int a) { return PixelGetAlpha(X, Y, a); };
  };
  setUp(*bmp);
  // The mirrored copy is made when the object first shows mirrored (FramePicture).
  auto flip = std::make_unique<TBitmap32>();
  setUp(*flip);

  const std::lock_guard<std::mutex> lock(FPictureLock);
  FPngImg = png;
  FPngHasAlpha = png && alpha.HasAlpha;
  FPngAlpha = png ? std::move(alpha.Values) : std::vector<uint8_t>{};
  FAlphaWidth = bmp->Width();
  FAlphaHeight = bmp->Height();
  FBackgroundColor = key;
  // Motion and placement go by the picture's own size, whatever size it is kept at.
  FObjWidth = width;
  FObjHeight = height;
  FBmp = std::move(bmp);
  FFlipBmp = std::move(flip);
  FPictureClaim = std::move(claim);
}

namespace {
// F over B with weight m (0 … 255); B takes m as its alpha.
inline TColor32 CombineOver(TColor32 F, TColor32 B, uint32_t m) {
  // For f = 200, b = 100 and m = 51 the result is (10200 + 20400) / 255 = 120. A weight of 255
  // gives f, and 0 gives b.
  const auto channel = [&](int shift) {
    const uint32_t f = (F >> shift) & 0xFF, b = (B >> shift) & 0xFF;
    return ((f * m + b * (255 - m)) / 255) << shift;
  };
  return (m << 24) | channel(16) | channel(8) | channel(0);
}

// CombineOver on n pixels with weight M's low byte; with a key, pixels of the key stay out.
// Written as a select so that the loop vectorises.
void CombineRun(const TColor32* F, TColor32* B, int n, TColor32 M, bool keyed, TColor32 key) {
  const uint32_t m = M & 0xFF;
  if (!keyed) {
    for (int i = 0; i < n; ++i) B[i] = CombineOver(F[i], B[i], m);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const TColor32 f = F[i], b = B[i];
    // All 32 bits are compared, so a pixel with the key's colour but another alpha is drawn.
    B[i] = f == key ? b : CombineOver(f, b, m);
  }
}
}  // namespace

// A PNG set to ttGif relies on its own alpha, so no colour is keyed out of it, even if it has no
// alpha channel.
bool TImgObject::KeyInUse() const {
  const bool ownTransparency = FPngImg && FTransparentType == ttGif;
  return FTransparent && !ownTransparency;
}

// A run of one, so that both ways of drawing follow the same rules.
void TImgObject::PixelCombine(TColor32 F, TColor32& B, TColor32 M) const {
  CombineRun(&F, &B, 1, M, KeyInUse(), FBackgroundColor);
}

void TImgObject::RowCombine(const TColor32* F, TColor32* B, int n, TColor32 M) const {
  CombineRun(F, B, n, M, KeyInUse(), FBackgroundColor);
}

int TImgObject::PixelGetAlpha(int X, int Y, int alpha) const {
  // Without its own alpha in use, the picture is drawn at its master alpha, so that opacity
  // and fades apply to it as to any other picture.
  if (!(FTransparent && FTransparentType == ttGif && FPngHasAlpha)) return alpha;
  const int w = FAlphaWidth, h = FAlphaHeight;
  if (FPictureMirrored) X = w - 1 - X;  // the mirrored copy is drawn: read the mirrored column
  if (X < 0 || Y < 0 || X >= w || Y >= h) return 0;
  const size_t i = static_cast<size_t>(X) + static_cast<size_t>(Y) * static_cast<size_t>(w);
  if (i >= FPngAlpha.size()) return 0;
  return FPngAlpha[i] * alpha / 255;
}

std::string TImgObject::GetData() {
  TAnimObject::GetData();
  WriteFileKeys("IMG");
  WriteTransparencyKeys();
  return SectionText();
}

void TImgObject::SetData(const std::string& st) {
  FDataStr.SetText(st);
  ReadFileKeys();
  // The default depends on the file name, so ReadFileKeys has to run first.
  ReadTransparencyKeys(IsPngName(FFilename) ? ttGif : ttAuto);
  TAnimObject::SetData(st);
}

// color has red in its low byte: red 255 with green 128 is 33023. The first of equal entries is
// returned, and -1 if there is none.
int IndexOfColor(const TGifColorMap& colorMap, int color) {
  for (size_t i = 0; i < colorMap.size(); ++i) {
    const TGifColor& e = colorMap[i];
    if ((e.Red | e.Green << 8 | e.Blue << 16) == color) return static_cast<int>(i);
  }
  return -1;
}

namespace {
// The yellow with alpha 0 that a GIF object's bitmaps start from: painted frames leave the
// alpha byte 0, so a yellow of the picture is never drawn either.
constexpr TColor32 kGifKey = 0x00FFFF00;

// A composed frame's pixel as a Windows colour value.
int WindowsColor(TColor32 c) {
  // Swaps red and blue and drops the alpha: 0x112233 becomes 0x332211.
  return static_cast<int>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}
}  // namespace

TGifObject::TGifObject() : FGif(std::make_unique<TGifImage>()) {
  FBmp = std::make_unique<TBitmap32>();
  FFlipBmp = std::make_unique<TBitmap32>();
}

TGifObject::~TGifObject() {
  // The painter draws into FBmp from FGif under FPictureLock, so it has to end before those
  // members are destroyed.
  StopThread();
  EndMotion();
}

void TGifObject::StopThread() {
  if (!FThreadRunning) return;
  // Must not be called with FPictureLock held: the painter may need that lock to finish the frame
  // it is drawing.
  FGifPainter.reset();  // returns once the painter has ended
  FThreadRunning = false;
}

void TGifObject::Stop() {
  StopThread();
  TAnimObject::Stop();
}

void TGifObject::Init() {
  const std::string file = PictureFile();
  if (!FileExists(file)) return;
  LoadImage(file);
  ApplyAlpha(OpacityAlpha());
  TAnimObject::Init();
  if (FGif->Frames.empty()) return;
  const std::lock_guard<std::mutex> lock(FPictureLock);
  DrawGifFrame(*FGif, 0, *FBmp);
}

void TGifObject::LoadImage(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  // A picture that cannot be read, or frames that cannot be prepared, leave the object as far
  // as it got.
  try {
    StopThread();
    // The frames and, at the logical screen's size, Bmp with the painter's background, canvas
    // and frame (and the mirrored copy for an object that turns) come out of the budget.
    const int64_t own = FPictureClaim.Pixels();
    const int64_t room = ObjectPicturePixelBudget - ObjectPicturePixelsInUse() + own;
    FGif->LoadFromFile(fileName, MaxGifScreenPixels, room);
    TGifImage& gif = *FGif;
    int64_t framePixels = 0;
    for (const TGifFrame& frame : gif.Frames) framePixels += int64_t(frame.Pixels.size());
    TPictureClaim claim(framePixels + int64_t(gif.Width) * gif.Height * (FDirFlip ? 5 : 4), own);
    const TBitmap32 first =
        gif.Frames.empty() ? TBitmap32() : TBitmap32(TGifCompositor(gif).Render(0));
    for (TGifFrame& frame : gif.Frames) {
      if (!frame.Control) continue;
      TGifControl& control = *frame.Control;
      // The file's own transparency is kept, never switched on for a frame that has none:
      // its stored index would hide a colour of the picture.
      control.Transparent = FTransparent && (control.Transparent || FTransparentType != ttGif);
      if (FTransparentType != ttGif) {
        const int color = FTransparentType == ttAuto
                              ? WindowsColor(first.PixelS(0, frame.Height - 1))
                              : static_cast<int>(FTransparentColor);
        const int index = IndexOfColor(gif.GlobalColorMap, color);
        if (index < 0)
          control.Transparent = false;
        else
          control.TransparentIndex = index;
      }
      if (FRefreshFrame) control.Disposal = dmBackground;
    }
    const int64_t speed = FAnimSpeed;
    gif.AnimationSpeed = ClampToInt32(speed <= 10 ? speed * 10 : 100 + (speed - 10) * 50);

    const auto makeBitmap = [&](int width, int height) {
      auto b = std::make_unique<TBitmap32>(width, height);
      b->DrawMode = TDrawMode::dmCustom;
      b->OnPixelCombine = [this](TColor32 F, TColor32& B, TColor32 M) { PixelCombine(F, B, M); };
      b->OnRowCombine = [this](const TColor32* F, TColor32* B, int n, TColor32 M) {
        RowCombine(F, B, n, M);
      };
      b->Clear(kGifKey);
      return b;
    };
    {
      const std::lock_guard<std::mutex> lock(FPictureLock);
      FBmp = makeBitmap(gif.Width, gif.Height);
      FFlipBmp = makeBitmap(0, 0);  // made when the object first shows mirrored
      FBackgroundColor = kGifKey;
      FPictureClaim = std::move(claim);
    }
    if (gif.Frames.size() > 1)
      FGifPainter = std::make_unique<TGifPainter>(gif, *FBmp, FPictureLock);
    FThreadRunning = true;
    FObjWidth = gif.Width;
    FObjHeight = gif.Height;
  } catch (const Exception&) {
  }
}

void TGifObject::PixelCombine(TColor32 F, TColor32& B, TColor32 M) const {
  // The key applies even when FTransparent is off, because unpainted areas must stay clear. That
  // setting acts through the frame controls in LoadImage.
  CombineRun(&F, &B, 1, M, true, FBackgroundColor);
}

void TGifObject::RowCombine(const TColor32* F, TColor32* B, int n, TColor32 M) const {
  CombineRun(F, B, n, M, true, FBackgroundColor);
}

std::string TGifObject::GetData() {
  TAnimObject::GetData();
  const std::string sec = SectionName();
  WriteFileKeys("GIF");
  FDataStr.WriteInteger(sec, "AnimSpeed", FAnimSpeed);
  WriteTransparencyKeys();
  FDataStr.WriteBool(sec, "RefreshFrame", FRefreshFrame);
  return SectionText();
}

void TGifObject::SetData(const std::string& st) {
  FDataStr.SetText(st);
  const std::string sec = SectionName();
  // These reads need FDataStr filled above; the base version then reads the common keys.
  ReadFileKeys();
  FAnimSpeed = FDataStr.ReadInteger(sec, "AnimSpeed", 10);
  ReadTransparencyKeys(ttGif);
  FRefreshFrame = FDataStr.ReadBool(sec, "RefreshFrame", false);
  TAnimObject::SetData(st);
}

// --- TAnimObjects ----------------------------------------------------------------------------

TAnimObjects::~TAnimObjects() { Clear(); }

void TAnimObjects::Add(std::unique_ptr<TAnimObject> obj) {
  // Count() before the insertion is the position the object is about to take.
  obj->SetObjIndex(Count());
  Objects.push_back(std::move(obj));
}

// idx must be valid. The objects behind it move up and are renumbered, since their section names
// come from the index.
void TAnimObjects::Delete(int idx) {
  Objects.erase(Objects.begin() + idx);
  for (int i = idx; i < Count(); ++i) Objects[static_cast<size_t>(i)]->SetObjIndex(i);
}

void TAnimObjects::Swap(int srcIdx, int destIdx) {
  std::swap(Objects[static_cast<size_t>(srcIdx)], Objects[static_cast<size_t>(destIdx)]);
  Objects[static_cast<size_t>(srcIdx)]->SetObjIndex(srcIdx);
  Objects[static_cast<size_t>(destIdx)]->SetObjIndex(destIdx);
}

void TAnimObjects::Clear() {
  // vector::clear promises no order of destruction, so each object is destroyed here by hand. Each
  // one waits for its threads to end.
  for (auto& obj : Objects) obj.reset();  // first to last
  Objects.clear();
}

std::string TAnimObjects::SaveAsData() const {
  std::string r;
  // Objects are saved in list order, so their sections are numbered from Obj0 without gaps.
  for (const auto& obj : Objects) r += "\r\n" + obj->GetData();
  return r;
}

void TAnimObjects::CreateObjectsFromData(const std::string& st) {
  Clear();
  TIniDocument ini;
  ini.SetText(st);
  constexpr int kMaxObjects = 101;
  for (int i = 0; i < kMaxObjects; ++i) {
    const std::string section = "Obj" + IntToStr(i);
    std::string type;
    ini.ReadValue(section, "ObjType", type);
    std::unique_ptr<TAnimObject> obj;
    if (type == "GIF")
      obj = std::make_unique<TGifObject>();
    else if (type == "IMG")
      obj = std::make_unique<TImgObject>();
    else if (type == "TXT")
      obj = std::make_unique<TTextObject>();
    else
      continue;
    // Read from the section in which the type was found; Add then numbers the object by its
    // position, so that sections with gaps keep their settings. Each object gets its section
    // alone, which it reads as it would the whole text: the text is read once, not per object.
    obj->SetObjIndex(i);
    obj->SetData(ini.SectionText(section));
    Add(std::move(obj));
  }
}
