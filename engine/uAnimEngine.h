#pragma once
// The scene renderer: turns a project into a sequence of frames. Every pixel that the mask
// gives to a wave layer is displaced, frame by frame, by a cosine wave whose phase advances
// with time, optionally with a per-column random distortion, a perspective ramp and a
// reflection of the scenery above the water line. The wave frame is then composed with the
// animated objects and captions, the snow or rain and the clock.
//
// Threads: composition runs on the caller's thread while the objects' motion and painter
// threads write what it reads; it reads them through their untorn accessors and draws their
// pictures under the objects' picture locks. The composed frame is drawn in horizontal bands,
// side by side on the wave renderer's number of threads: everything that moves (objects,
// captions' fades, weather, random draws) is read or stepped once per frame on the caller
// before the bands draw, so that the pixels are the same for every thread and band count.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/uCommonConst.h"
#include "engine/uWaveKernel.h"
#include "platform/Bitmap32.h"

class TAnimObjects;
class TClock;
class TProject;
class TRain;
class TSnow;
class TTextObject;
struct TLocalTime;

class TAnimEngine {
public:
  TAnimEngine();
  ~TAnimEngine();
  TAnimEngine(const TAnimEngine&) = delete;
  TAnimEngine& operator=(const TAnimEngine&) = delete;

  // Binds a project by reference; nothing is copied.
  void SetProject(TProject& project);
  // Builds every buffer for the bound project and renders a first frame, taking the project's
  // picture, mask, layers and objects anew. When it fails, no object is left moving.
  void InitRender();
  // Whether the renderer is initialised for the bound project's picture as it is now: after an
  // InitRender that succeeded, while the project holds the same picture and mask (neither made
  // anew by a load nor replaced since) and the picture keeps its size. RenderNext, RefreshMask
  // and RefreshImage need it; a studio refreshes its preview only then.
  bool Initialised() const;
  void RenderNext();
  // Rebuilds the layer map and the bands from the current mask pixels.
  void RefreshMask();
  // Draws each layer's random row offsets anew from its current Distortion.
  void RefreshDistortion();
  // Resets the frame and the reflections from the current picture.
  void RefreshImage();
  void BuildReflection();

  // The composed frame when weather is on, the scene has objects or the clock is shown (decided
  // at each call), else the wave frame.
  TBitmap32& RenderResult();
  bool WeatherActive() const { return FWeatherEnable; }
  // Frees any overlay; when switched on, makes the one of the project's weather type over the
  // composed frame, sized to the wave frame first.
  void SetWeatherActive(bool v);
  // Lays out the existing overlay anew with the project's current count.
  void RefreshWeather();
  // Stops every object's motion (and a GIF's painting).
  void RenderStop();

  // Composition steps, each over the whole of AdvResult; RenderNext draws them band by band.
  void DrawObjects();
  void DrawText(TTextObject& obj, int alpha);
  void DrawClock();

  TBitmap32& Result() { return *FResult; }
  TBitmap32& AdvResult() { return *FAdvResult; }
  TBitmap32* Image() const { return FImage; }
  const TArrWaveParam& WaveParams() const { return FWaveParams; }
  TClock& Clock() { return *FClock; }
  int Deg() const { return FDeg; }
  void SetDeg(int v) { FDeg = v; }
  bool UseTimer() const { return FUseTimer; }
  void SetUseTimer(bool v) { FUseTimer = v; }
  bool ObjectEnabled() const { return FObjectEnabled; }
  void SetObjectEnabled(bool v) { FObjectEnabled = v; }
  bool SeamlessMode() const { return FSeamlessMode; }
  void SetSeamlessMode(bool v) { FSeamlessMode = v; }
  bool ShowClock() const { return FShowClock; }
  void SetShowClock(bool v) { FShowClock = v; }
  int MasterSpeed() const { return FMasterSpeed; }
  // Also hands the speed to the overlay while weather is on.
  void SetMasterSpeed(int v);
  // The weather overlays; null when absent.
  TSnow* Snow() const { return FSnow.get(); }
  TRain* Rain() const { return FRain.get(); }

  // Which kernel renders the water and on how many threads (tests and benchmarks), and the
  // pace its callers keep (exports render back to back); the composed frame uses as many.
  TWaveRenderer& WaveRenderer() { return FWaveRenderer; }
  // Bands the composed frame is drawn in (tests and benchmarks); 0, the default, takes bands
  // of a height that suits the processor's caches. Bands beyond the frame's rows are empty.
  int ComposeBands() const { return FComposeBands; }
  void SetComposeBands(int count) { FComposeBands = count < 0 ? 0 : count; }

  // The current phase of layer i in degrees.
  int32_t Counter(int i) const { return int32_t(FCounter[size_t(i)]); }

private:
  // The project's picture, mask, layers and objects, by reference.
  void TakeProjectData();
  void TakeMaskRows();
  int MaskLayer(int x, int y) const;
  TWaveFrame MakeFrame() const;
  void RequireProject() const;
  void CheckBuffers() const;
  bool Composed() const;
  // The composed frame at the wave frame's size.
  void SizeAdvResult();
  // waveRows: a frame set up by RenderByRows, whose rows each band renders before it composes.
  void Compose(uint32_t elapsed, const TWaveFrame* waveRows);

  // What a frame's objects and captions draw, read once before the bands draw: a picture
  // stretched from Src into Dst at its master alpha of the moment, or a line of a caption. The
  // pictures' locks are held until every band is drawn.
  struct TOverlay {
    const TBitmap32* Picture = nullptr;
    TRect Dst, Src;
    int Alpha = 255;
    TBitmap32::TTextMask Text;
  };
  struct TOverlayPlan {
    std::vector<TOverlay> Draws;
    std::vector<std::unique_lock<std::mutex>> Locks;
  };
  TOverlayPlan PlanObjects();
  void PlanCaption(TTextObject& obj, std::vector<TOverlay>& draws);
  void DrawOverlays(const std::vector<TOverlay>& draws, const TRect& clip);
  // Hands the frame's values to the overlay of the current type and moves it one step; returns
  // whether an overlay is to be drawn.
  bool StepWeather(uint32_t elapsed);
  void DrawBands(const std::vector<TOverlay>& draws, bool weather, const TWaveFrame* waveRows);
  void DrawClockAt(const TLocalTime& now);

  int FHeight = 0, FWidth = 0;
  std::array<uint32_t, 9> FCounter{};  // wraps as the design's 32-bit Integer
  TBitmap32* FImage = nullptr;
  std::unique_ptr<TBitmap32> FImgMirror;
  TBitmap32* FMask = nullptr;
  std::unique_ptr<TBitmap32> FResult;
  std::unique_ptr<TBitmap32> FAdvResult;
  int FMasterSpeed = 0;
  std::vector<const TColor32*> FMaskBuff;
  std::vector<int16_t> FMaskBuff2;  // H rows of W, one spare entry at the end for the kernel
  std::vector<const TColor32*> FImgBuff;
  std::vector<TColor32*> FMirrorBuff;
  std::array<std::vector<int32_t>, 9> FRandBuff;
  std::array<int32_t, 9> FMaxRand{};  // the largest entry of each FRandBuff row
  TArrWaveParam FWaveParams{};
  std::array<int32_t, 9> FSMaskY{}, FEMaskY{};
  TProject* FProject = nullptr;
  std::unique_ptr<TSnow> FSnow;
  std::unique_ptr<TRain> FRain;
  bool FWeatherEnable = false;
  int FDeg = 0;
  bool FMirror = false;
  TAnimObjects* FObjects = nullptr;
  uint32_t FTick = 0;
  bool FUseTimer = true;
  bool FSeamlessMode = false;
  bool FObjectEnabled = true;
  std::array<double, 361> FArrCos{};
  uint32_t FDegCounter = 0;
  std::unique_ptr<TClock> FClock;
  bool FShowClock = false;
  int FComposeBands = 0;

  // What the last InitRender that succeeded was made for; see Initialised.
  bool FInitialised = false;
  uint64_t FInitDataId = 0;
  const TColor32* FInitPixels = nullptr;

  int FMaskWidth = 0, FMaskHeight = 0;  // the mask's size when its rows were taken
  std::vector<int16_t> FRowLayer;       // row summaries of the layer map for the fast kernel
  std::vector<int32_t> FRowRunStart;
  TWaveRenderer FWaveRenderer;
};
