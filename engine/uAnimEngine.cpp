#include "engine/uAnimEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/uBVProject.h"
#include "engine/uClock.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
#include "engine/uRain.h"
#include "engine/uSnow.h"
#include "engine/uWorkerPool.h"
#include "platform/Exception.h"
#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {

// Size and pixels of src into dst (the class library's Assign).
void AssignBitmap(TBitmap32& dst, const TBitmap32& src) {
  dst.SetSize(src.Width(), src.Height());
  std::copy(src.Bits(), src.Bits() + size_t(src.Width()) * size_t(src.Height()), dst.Bits());
}

}  // namespace

TAnimEngine::TAnimEngine()
    : FImgMirror(std::make_unique<TBitmap32>()),
      FResult(std::make_unique<TBitmap32>()),
      FAdvResult(std::make_unique<TBitmap32>()),
      FClock(std::make_unique<TClock>()) {
  // Computed in extended precision so that every entry is the double nearest to the cosine.
  for (size_t i = 0; i < FArrCos.size(); ++i)
    FArrCos[i] = double(std::cos((long double)i * std::numbers::pi_v<long double> / 180));
}

TAnimEngine::~TAnimEngine() = default;

void TAnimEngine::SetProject(TProject& project) {
  FProject = &project;
  FInitialised = false;
  TakeProjectData();
  FMasterSpeed = project.MasterSpeed();
}

void TAnimEngine::TakeProjectData() {
  FImage = &FProject->Image();
  FMask = &FProject->Mask();
  FWaveParams = FProject->WaveParams();
  FObjects = &FProject->Objects();
}

bool TAnimEngine::Initialised() const {
  if (!FInitialised) return false;
  const TBitmap32& picture = FProject->Image();
  return FProject->DataId() == FInitDataId && &picture == FImage && &FProject->Mask() == FMask &&
         picture.Bits() == FInitPixels && picture.Width() == FWidth && picture.Height() == FHeight;
}

void TAnimEngine::InitRender() {
  RequireProject();
  // Taken again: a load since SetProject may have made the project's data anew.
  FInitialised = false;
  TakeProjectData();
  FTick = GetTickCount();
  FWidth = FImage->Width();
  FHeight = FImage->Height();
  // The picture from the start, so that the first frame shows it outside the water too.
  AssignBitmap(*FResult, *FImage);

  FClock->SetColor(0xFFFFFF);
  FClock->SetTransparency(180);
  const int clockSize = int(ClampToInt32(Round(FWidth / 8.0)));
  if (FShowClock) FClock->Init(clockSize, clockSize);
  if (FProject->Weather().WeatherType() > 0 || FObjects->Count() > 0 || FShowClock)
    FAdvResult->SetSize(FWidth, FHeight);

  FCounter.fill(0);
  FDegCounter = 0;

  FMirror = std::any_of(FWaveParams.begin(), FWaveParams.end(),
                        [](const TWaveParam* p) { return p->Mirror(); });
  if (FMirror) AssignBitmap(*FImgMirror, *FImage);

  const size_t h = size_t(FHeight);
  FImgBuff.assign(h, nullptr);
  FMirrorBuff.assign(FMirror ? h : 0, nullptr);
  for (size_t y = 0; y < h; ++y) {
    FImgBuff[y] = FImage->Row(int(y));
    if (FMirror) FMirrorBuff[y] = FImgMirror->Row(int(y));
  }
  if (FMirror) BuildReflection();
  RefreshMask();
  RefreshDistortion();
  FInitDataId = FProject->DataId();
  FInitPixels = FImage->Bits();
  FInitialised = true;

  try {
    // Picture coordinates are the frame's own pixels when the scene holds no usable size.
    const int imgW = FProject->OrgWidth() > 0 ? FProject->OrgWidth() : FWidth;
    const int imgH = FProject->OrgHeight() > 0 ? FProject->OrgHeight() : FHeight;
    for (int i = 0; i < FObjects->Count(); ++i) {
      TAnimObject& obj = *(*FObjects)[i];
      obj.SetDisplayRect({0, 0, FWidth, FHeight});
      obj.SetImgWidth(imgW);
      obj.SetImgHeight(imgH);
      obj.Play();
    }
    SetWeatherActive(FWeatherEnable);
    RenderNext();
  } catch (...) {
    // A picture that cannot be read fails its object's start: nothing started before it
    // goes on moving for a render that never began.
    FInitialised = false;
    RenderStop();
    throw;
  }
  AssignBitmap(*FResult, *FImage);
}

void TAnimEngine::RequireProject() const {
  if (!FProject) throw Exception("No project is bound to the renderer");
}

void TAnimEngine::CheckBuffers() const {
  if (!Initialised()) throw Exception("The renderer is not initialised for the current picture");
}

// Taken anew by every reader: a mask resized since must not be read through stale pointers.
void TAnimEngine::TakeMaskRows() {
  FMaskWidth = FMask->Width();
  FMaskHeight = std::min(FMask->Height(), FHeight);
  FMaskBuff.assign(size_t(FHeight), nullptr);
  for (int y = 0; y < FMaskHeight; ++y) FMaskBuff[size_t(y)] = FMask->Row(y);
}

int TAnimEngine::MaskLayer(int x, int y) const {
  // A mask smaller than the picture counts as no water outside its own area.
  if (x >= FMaskWidth || y >= FMaskHeight) return 0;
  return MaskColorToLayer(FMaskBuff[size_t(y)][x]);
}

void TAnimEngine::RefreshMask() {
  RequireProject();
  TakeMaskRows();

  const size_t w = size_t(FWidth);
  FMaskBuff2.assign(w * size_t(FHeight) + 1, -1);
  FSMaskY.fill(50000);
  FEMaskY.fill(0);
  for (int y = 0; y < FHeight; ++y) {
    for (int x = 0; x < FWidth; ++x) {
      const int L = MaskLayer(x, y);
      if (L <= 0) continue;
      FSMaskY[size_t(L - 1)] = std::min(FSMaskY[size_t(L - 1)], y);
      FEMaskY[size_t(L - 1)] = std::max(FEMaskY[size_t(L - 1)], y);
      FMaskBuff2[size_t(y) * w + size_t(x)] = int16_t(L - 1);
    }
  }
  SummariseRows(FMaskBuff2.data(), FWidth, FHeight, FRowLayer, FRowRunStart);
}

void TAnimEngine::RefreshDistortion() {
  RequireProject();
  for (size_t i = 0; i < WaveLayerCount; ++i) {
    const int distortion = std::max(FWaveParams[i]->Distortion(), 0);
    std::vector<int32_t>& row = FRandBuff[i];
    row.assign(size_t(FWidth), 0);
    if (distortion > 0)
      for (int32_t& r : row) r = Random(distortion);
    FMaxRand[i] = row.empty() ? 0 : *std::max_element(row.begin(), row.end());
  }
}

void TAnimEngine::RefreshImage() {
  CheckBuffers();
  AssignBitmap(*FResult, *FImage);
  if (!FMirror) return;
  // Fresh picture first, so that a layer no longer mirrored keeps no old reflection.
  AssignBitmap(*FImgMirror, *FImage);
  BuildReflection();
}

void TAnimEngine::BuildReflection() {
  if (!FMirror || FMirrorBuff.size() != size_t(FHeight)) return;
  TakeMaskRows();

  for (int y = 0; y < FHeight; ++y) FImgBuff[size_t(y)] = FImage->Row(y);
  std::array<int, 9> first;
  first.fill(-1);
  for (int y = 0; y < FHeight; ++y) {
    for (int x = 0; x < FWidth; ++x) {
      const int L = MaskLayer(x, y);
      if (L == 0 || !FWaveParams[size_t(L - 1)]->Mirror()) continue;
      if (first[size_t(L)] == -1) first[size_t(L)] = y;
      const int m = 2 * first[size_t(L)] - y - 1;
      if (m >= 0) FMirrorBuff[size_t(y)][x] = FImage->Row(m)[x];
    }
  }
  for (int y = 0; y < FHeight; ++y) FImgBuff[size_t(y)] = FMirrorBuff[size_t(y)];
}

TWaveFrame TAnimEngine::MakeFrame() const {
  TWaveFrame f;
  f.W = FWidth;
  f.H = FHeight;
  f.LayerMap = FMaskBuff2.data();
  f.Sample = FImgBuff.data();
  f.Result = FResult->Bits();
  f.CosTable = FArrCos.data();
  f.RowLayer = FRowLayer.data();
  f.RowRunStart = FRowRunStart.data();
  for (size_t i = 0; i < WaveLayerCount; ++i) {
    const TWaveParam& p = *FWaveParams[i];
    TWaveLayer& l = f.Layers[i];
    l.Amp = p.Amp();
    l.Freq = p.Freq();
    l.Direction = p.Direction();
    l.Horizontal = p.Horizontal();
    l.Vertical = p.Vertical();
    l.Perspective = p.Perspective();
    l.Remainder = p.Remainder() != 0 ? p.Remainder() : 360;
    l.Counter = int32_t(FCounter[i]);
    l.SMaskY = FSMaskY[i];
    l.EMaskY = FEMaskY[i];
    l.Rand = FRandBuff[i].data();
    l.MaxRand = FMaxRand[i];
  }
  return f;
}

void TAnimEngine::RenderNext() {
  CheckBuffers();
  FWaveRenderer.BeginFrame();
  const uint32_t now = GetTickCount();
  const uint32_t elapsed = now - FTick;
  FTick = now;

  FDeg = 0;
  // A composed frame renders the water band by band as it composes, while the band's rows
  // are still in the caches.
  const TWaveFrame frame = MakeFrame();
  bool byRows = false;
  if (Composed())
    byRows = FWaveRenderer.RenderByRows(frame);
  else
    FWaveRenderer.Render(frame);

  FDeg = std::abs(int32_t(FDegCounter) % 360);
  FDegCounter += uint32_t(ClampToInt32(Round(FMasterSpeed / 100.0)));

  const double speedScale = FMasterSpeed / 100.0;
  for (size_t i = 0; i < WaveLayerCount; ++i) {
    const TWaveParam& p = *FWaveParams[i];
    const int64_t step = FUseTimer ? Round(double(int64_t(p.Speed()) * elapsed) / 50 * speedScale)
                                   : Round(p.Speed() * speedScale);
    const uint32_t s = uint32_t(ClampToInt32(step));
    const int d = p.Direction();
    if (d == 0 || d == 4 || d == 5)
      FCounter[i] -= s;
    else
      FCounter[i] += s;
  }
  Compose(elapsed, byRows ? &frame : nullptr);
  FWaveRenderer.EndFrame();
}

// --- composition ---------------------------------------------------------------------------

bool TAnimEngine::Composed() const {
  return FWeatherEnable || FShowClock || (FObjects && FObjects->Count() > 0);
}

TBitmap32& TAnimEngine::RenderResult() { return Composed() ? *FAdvResult : *FResult; }

void TAnimEngine::SizeAdvResult() { FAdvResult->SetSize(FResult->Width(), FResult->Height()); }

void TAnimEngine::SetWeatherActive(bool v) {
  FWeatherEnable = v;
  FSnow.reset();
  FRain.reset();
  if (!v || !FProject) return;
  // The overlay scatters its particles over the bitmap's size, so that comes first.
  SizeAdvResult();
  const TWeatherParamRec& w = FProject->Weather().WeatherParamRec();
  if (w.WeatherType == 1) {
    FSnow = std::make_unique<TSnow>();
    FSnow->SetBitmap(FAdvResult.get());
    FSnow->SetSnowCount(w.Param1);
    FSnow->Init();
  } else if (w.WeatherType == 2) {
    FRain = std::make_unique<TRain>();
    FRain->SetBitmap(FAdvResult.get());
    FRain->SetRainCount(w.Param1);
    FRain->Init();
  }
}

void TAnimEngine::RefreshWeather() {
  if (!FProject) return;
  const int32_t count = FProject->Weather().WeatherParamRec().Param1;
  if (FSnow) {
    FSnow->SetSnowCount(count);
    FSnow->Init();
  } else if (FRain) {
    FRain->SetRainCount(count);
    FRain->Init();
  }
}

void TAnimEngine::SetMasterSpeed(int v) {
  FMasterSpeed = v;
  if (!FWeatherEnable || !FProject) return;
  const int32_t type = FProject->Weather().WeatherType();
  if (type == 1 && FSnow) FSnow->MasterSpeed = v;
  if (type == 2 && FRain) FRain->MasterSpeed = v;
}

void TAnimEngine::RenderStop() {
  if (!FObjects) return;
  for (int i = 0; i < FObjects->Count(); ++i) (*FObjects)[i]->Stop();
}

void TAnimEngine::Compose(uint32_t elapsed, const TWaveFrame* waveRows) {
  if (!Composed()) return;
  // Sized here too: objects or the clock may have come since InitRender sized it.
  SizeAdvResult();
  const TOverlayPlan plan = PlanObjects();
  const bool weather = FWeatherEnable && StepWeather(elapsed);
  DrawBands(plan.Draws, weather, waveRows);
}

namespace {

// Rows per band: a band of the frame and of the wave frame it is copied from stay in the
// processor's nearest caches while the overlays draw into it.
int AutoBandRows(int width) {
  constexpr int64_t kBandBytes = 256 * 1024;
  return int(std::max<int64_t>(1, kBandBytes / (int64_t(std::max(width, 1)) * 4)));
}

}  // namespace

// Each band renders its rows of water when the frame is rendered by rows, copies its rows of
// the wave frame and draws every overlay clipped to them. The clock lies over everything and
// reads the frame under it, so it is drawn by whichever band finishes the last of its rows;
// those bands are handed out first so that it overlaps the others.
void TAnimEngine::DrawBands(const std::vector<TOverlay>& draws, bool weather,
                            const TWaveFrame* waveRows) {
  const int W = FAdvResult->Width(), H = FAdvResult->Height();
  const int rows = AutoBandRows(W);
  const int bands = FComposeBands > 0 ? FComposeBands : (H + rows - 1) / rows;
  const auto bandRect = [&](int i) {
    return TRect{0, int(int64_t(H) * i / bands), W, int(int64_t(H) * (i + 1) / bands)};
  };
  const TLocalTime now = FShowClock ? Now() : TLocalTime{};
  const TPoint clockPos = FClock->GetPosition(FWidth, FHeight);
  const TRect clockRows{0, clockPos.Y, W, ClampToInt32(int64_t(clockPos.Y) + FClock->Height())};
  const auto underClock = [&](int i) {
    const TRect band = bandRect(i);
    return FShowClock && !band.IsEmpty() && !IntersectRect(band, clockRows).IsEmpty();
  };
  std::vector<int> order;  // job -> band
  for (int i = 0; i < bands; ++i)
    if (underClock(i)) order.push_back(i);
  const int clockBands = int(order.size());
  for (int i = 0; i < bands; ++i)
    if (!underClock(i)) order.push_back(i);
  std::atomic<int> clockBandsLeft{clockBands};
  const TColor32* from = FResult->Bits();
  TColor32* to = FAdvResult->Bits();
  FWaveRenderer.Pool().Run(bands, [&](int job) {
    const TRect band = bandRect(order[size_t(job)]);
    if (band.IsEmpty()) return;
    if (waveRows) FWaveRenderer.RenderRows(*waveRows, band.Top, band.Bottom);
    const size_t first = size_t(band.Top) * size_t(W), end = size_t(band.Bottom) * size_t(W);
    std::memcpy(to + first, from + first, (end - first) * sizeof(TColor32));
    DrawOverlays(draws, band);
    if (weather) {
      if (FSnow)
        FSnow->DrawClipped(band);
      else if (FRain)
        FRain->DrawClipped(band);
    }
    // The last band under the clock sees every other one's rows finished.
    if (job < clockBands && clockBandsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
      DrawClockAt(now);
  });
  // A clock wholly outside the frame shows nothing, but is drawn as ever.
  if (FShowClock && clockBands == 0) DrawClockAt(now);
}

bool TAnimEngine::StepWeather(uint32_t elapsed) {
  const TWeatherParamRec& w = FProject->Weather().WeatherParamRec();
  // A gap too long for an Integer is a pause like any other above one second.
  const int32_t renderTime = int32_t(std::min<uint32_t>(elapsed, uint32_t(INT32_MAX)));
  // The values snow and rain both take.
  const auto takeCommon = [&](auto& overlay) {
    overlay.RenderTime = renderTime;
    overlay.MasterSpeed = FMasterSpeed;
    overlay.SetSpeed(w.Param2);
    overlay.Opacity = w.Param5;
    overlay.UseTimer = FUseTimer;
  };
  if (w.WeatherType == 1 && FSnow) {
    takeCommon(*FSnow);
    FSnow->SetSnowSize(std::min(w.Param3, 8));
    FSnow->SeamlessMode = FSeamlessMode;
    FSnow->Step();
    return true;
  }
  if (w.WeatherType == 2 && FRain) {
    takeCommon(*FRain);
    FRain->MasterLength = w.Param4;
    FRain->Direction = ClampToInt32(180 - int64_t(w.Param3));
    FRain->Step();
    return true;
  }
  return false;
}

void TAnimEngine::DrawObjects() {
  const TOverlayPlan plan = PlanObjects();
  DrawOverlays(plan.Draws, FAdvResult->BoundsRect());
}

TAnimEngine::TOverlayPlan TAnimEngine::PlanObjects() {
  TOverlayPlan plan;
  if (!FObjectEnabled || !FObjects) return plan;
  for (int i = 0; i < FObjects->Count(); ++i) {
    TAnimObject& obj = *(*FObjects)[i];
    if (!obj.Enabled() || !obj.Visible()) continue;
    if (auto* text = dynamic_cast<TTextObject*>(&obj)) {
      PlanCaption(*text, plan.Draws);
      continue;
    }
    if (!dynamic_cast<TAnimImgObject*>(&obj)) continue;
    const int left = obj.Left(), top = obj.Top();
    // The painter of a GIF changes Bmp only under this lock; nothing replaces it meanwhile.
    auto lock = obj.LockPicture();
    const TBitmap32* src = obj.FramePicture();
    if (!src) continue;
    const int w = obj.ObjWidth(), h = obj.ObjHeight();
    int right = ClampToInt32(int64_t(left) + w), bottom = ClampToInt32(int64_t(top) + h);
    if (obj.Scaled()) {
      right = ClampToInt32(Round(left + w * obj.WidthScale() * obj.WidthSize() / 100));
      bottom = ClampToInt32(Round(top + h * obj.HeightScale() * obj.HeightSize() / 100));
    }
    // The picture may be kept smaller than its own size (scaled down to the frame on load).
    plan.Draws.push_back(
        {src, {left, top, right, bottom}, src->BoundsRect(), src->MasterAlpha(), {}});
    plan.Locks.push_back(std::move(lock));
  }
  return plan;
}

void TAnimEngine::DrawOverlays(const std::vector<TOverlay>& draws, const TRect& clip) {
  TBitmap32& frame = *FAdvResult;
  for (const TOverlay& o : draws) {
    if (o.Picture)
      frame.DrawClipped(clip, o.Dst, o.Src, *o.Picture, o.Alpha);
    else
      frame.DrawTextMask(clip, o.Text);
  }
}

namespace {

enum class TAlign { Start, Centre, End };

// Horizontal and vertical alignment of a caption by its Position; another value is placed as 0.
std::pair<TAlign, TAlign> CaptionAlignment(int position) {
  using enum TAlign;
  switch (position) {
    case 1:
      return {Centre, End};
    case 2:
      return {Centre, Centre};
    case 3:
      return {Start, Centre};
    case 4:
      return {End, Centre};
    case 5:
      return {Start, Start};
    case 6:
      return {End, Start};
    case 7:
      return {Start, End};
    case 8:
      return {End, End};
    default:
      return {Centre, Start};
  }
}

// Where a block of the given size starts in a span, with the margin at either edge.
int64_t AlignedStart(TAlign align, int64_t span, int64_t size, int64_t margin) {
  switch (align) {
    case TAlign::Start:
      return margin;
    case TAlign::Centre:
      return (span - size) / 2;
    case TAlign::End:
      return span - size - margin;
  }
  return margin;
}

}  // namespace

void TAnimEngine::DrawText(TTextObject& obj, int /*alpha*/) {
  std::vector<TOverlay> lines;
  PlanCaption(obj, lines);
  DrawOverlays(lines, FAdvResult->BoundsRect());
}

void TAnimEngine::PlanCaption(TTextObject& obj, std::vector<TOverlay>& draws) {
  TBitmap32& frame = *FAdvResult;
  const int W = frame.Width(), H = frame.Height();
  if (W == 0 || H == 0) return;
  constexpr int kMargin = 15;
  const int64_t pitch = obj.ApplyFontTo(frame);

  const std::vector<std::string>& lines = obj.Text();
  const auto [horz, vert] = CaptionAlignment(obj.Position());
  const int64_t y0 = AlignedStart(vert, H, int64_t(lines.size()) * pitch, kMargin);
  // The fade keeps CurrOpacity within 0 … 255; a value from elsewhere is held to it.
  const int alpha = std::clamp(obj.CurrOpacity(), 0, 255);
  const TColor32 color = Color32FromRGB(uint32_t(obj.Color()) & 0xFFFFFF, alpha);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t y = y0 + int64_t(i) * pitch;
    if (y >= H) break;  // later lines lie lower still
    const int64_t x = AlignedStart(horz, W, frame.TextWidth(lines[i]), kMargin);
    const TBitmap32::TTextMask mask =
        frame.MakeTextMask(ClampToInt32(x), ClampToInt32(y), lines[i], color);
    draws.push_back({nullptr, {}, {}, 255, mask});
  }
}

void TAnimEngine::DrawClock() { DrawClockAt(Now()); }

void TAnimEngine::DrawClockAt(const TLocalTime& now) {
  const TPoint pos = FClock->GetPosition(FWidth, FHeight);
  FClock->GetBackground(*FAdvResult, pos.X, pos.Y);
  FAdvResult->Draw(pos.X, pos.Y, FClock->result(now));
}
