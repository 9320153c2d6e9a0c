#include "engine/uAnimEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/uBVProject.h"
#include "engine/uClock.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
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
  FImage = &project.Image();
  FMask = &project.Mask();
  FWaveParams = project.WaveParams();
  FMasterSpeed = project.MasterSpeed();
  FObjects = &project.Objects();
}

void TAnimEngine::InitRender() {
  RequireProject();
  FTick = GetTickCount();
  FWidth = FImage->Width();
  FHeight = FImage->Height();
  FResult->SetSize(FWidth, FHeight);

  FClock->SetColor(0xFFFFFF);
  FClock->SetTransparency(180);
  const int clockSize = int(ClampToInt32(Round(FWidth / 8.0)));
  if (FShowClock) FClock->Init(clockSize, clockSize);
  if (FProject->Weather().WeatherType() > 0 || FObjects->Count() > 0 || FShowClock) FAdvResult->SetSize(FWidth, FHeight);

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
  RenderNext();
  AssignBitmap(*FResult, *FImage);
}

void TAnimEngine::RequireProject() const {
  if (!FProject) throw Exception("No project is bound to the renderer");
}

void TAnimEngine::CheckBuffers() const {
  if (!FImage || FImage->Width() != FWidth || FImage->Height() != FHeight ||
      FMaskBuff2.size() != size_t(FWidth) * size_t(FHeight) + 1)
    throw Exception("The renderer is not initialised for the current picture");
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
  }
}

void TAnimEngine::RefreshImage() {
  CheckBuffers();
  AssignBitmap(*FResult, *FImage);
  if (!FMirror) return;
  // Fresh picture first, so that a layer no longer mirrored keeps no old reflection.
  std::copy(FImage->Bits(), FImage->Bits() + size_t(FWidth) * size_t(FHeight),
            FImgMirror->Bits());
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
    l.MaxRand = FRandBuff[i].empty() ? 0 : *std::max_element(FRandBuff[i].begin(), FRandBuff[i].end());
  }
  return f;
}

void TAnimEngine::RenderNext() {
  CheckBuffers();
  const uint32_t now = GetTickCount();
  const uint32_t elapsed = now - FTick;
  FTick = now;

  FDeg = 0;
  FWaveRenderer.Render(MakeFrame());

  FDeg = std::abs(int32_t(FDegCounter) % 360);
  FDegCounter += uint32_t(ClampToInt32(Round(FMasterSpeed / 100.0)));

  const double speedScale = FMasterSpeed / 100.0;
  for (size_t i = 0; i < WaveLayerCount; ++i) {
    const TWaveParam& p = *FWaveParams[i];
    const int64_t step = FUseTimer ? Round(double(int64_t(p.Speed()) * elapsed) / 50 * speedScale)
                                   : Round(p.Speed() * speedScale);
    const uint32_t s = uint32_t(ClampToInt32(step));
    const int d = p.Direction();
    if (d == 0 || d == 4 || d == 5) FCounter[i] -= s;
    else FCounter[i] += s;
  }
}
