/*
 * Collects one water cycle as frames of a picture in memory and writes it to disk only at the end.
 * The constructor sets the renderer up and renders the first frame; the caller repeats WriteNext
 * until it returns false and then calls Finish once. Each frame is scaled into FFrame, gets its
 * snow or rain drawn over it and is then added to FGif. CreateSnow and CreateRain take the same
 * speed position as the water, so that the overlay's frame count matches the cycle.
 */
#include "studio/publish/uGIFExport.h"

#include "engine/uAnimEngine.h"
#include "engine/uCommonConst.h"
#include "platform/PartFile.h"
#include "platform/Rounding.h"
#include "studio/publish/uExportRules.h"

std::unique_ptr<TSnow> CreateSnow(TBitmap32& target, const TWeatherParam& weather, int s,
                                  bool seamless) {
  if (weather.WeatherType() != 1) return nullptr;
  auto snow = std::make_unique<TSnow>();
  snow->SetBitmap(&target);
  snow->SeamlessMode = seamless;
  snow->UseTimer = false;
  snow->SetSnowCount(weather.Param1() / 2);
  snow->Opacity = weather.Param5();
  snow->FrameCount = GifCycleFrames(s);
  snow->SetSpeed(weather.Param2());
  snow->MasterSpeed = s * 20;
  snow->SetSnowSize(weather.Param3());
  snow->Init();
  return snow;
}

std::unique_ptr<TRain> CreateRain(TBitmap32& target, const TWeatherParam& weather, int s,
                                  bool seamless, int pictureHeight) {
  if (weather.WeatherType() != 2) return nullptr;
  auto rain = std::make_unique<TRain>();
  rain->SetBitmap(&target);
  rain->SeamlessMode = seamless;
  rain->UseTimer = false;
  rain->SetRainCount(weather.Param1());
  rain->Opacity = weather.Param5();
  rain->FrameCount = GifCycleFrames(s);
  // The streaks scale with the picture: length 40 in a picture 600 high gives 16 in a GIF 240
  // high.
  rain->MasterLength = ProportionalSide(weather.Param4(), target.Height(), pictureHeight);
  rain->MasterSpeed = s * 20;
  // Seamless rain leaves out the project's angle and speed; otherwise a Param3 of 30 gives
  // direction 150.
  if (seamless) {
    rain->Direction = 0;
  } else {
    rain->Direction = 180 - weather.Param3();
    rain->SetSpeed(weather.Param2());
  }
  rain->Init();
  return rain;
}

TGifWeather::TGifWeather(TBitmap32& target, const TWeatherParam& weather, int s, bool seamless,
                         int pictureHeight)
    : FSnow(CreateSnow(target, weather, s, seamless)),
      FRain(CreateRain(target, weather, s, seamless, pictureHeight)) {}

void TGifWeather::Draw() {
  if (FSnow) FSnow->RenderSnow();
  if (FRain) FRain->RenderRain();
}

int BottomLeftPixel(const TGifFrame& frame) { return frame.Index(0, frame.Height - 1); }

int AddFrame(TGifImage& gif, const TBitmap32& bmp, int delayMs, bool last) {
  const int i = gif.Add(bmp);
  if (i == 0) gif.LoopCount = 0;
  TGifFrame& frame = gif.Frames[size_t(i)];
  TGifControl control;
  // GIF delays count hundredths of a second and the division rounds down: 33 ms becomes 3,
  // anything under 10 ms becomes 0.
  control.Delay = delayMs / 10;
  if (last) {
    control.Transparent = true;
    // The index is read from the stored frame, as bmp itself holds colours and no indices.
    control.TransparentIndex = BottomLeftPixel(frame);
  }
  frame.Control = control;
  return i;
}

void SaveGifOver(const TGifImage& gif, const std::string& target) {
  TPartFile part(target);
  gif.SaveToFile(part.Name(), target);
  part.RenameOver(false);
}

std::unique_ptr<TGifWeather> CreateGifWeather(TBitmap32& target, const TGIFExportOptions& options,
                                              int pictureHeight) {
  if (!options.Weather) return nullptr;
  return std::make_unique<TGifWeather>(target, *options.Weather, options.SpeedPosition,
                                       options.Seamless, pictureHeight);
}

void DrawGifFrame(TAnimEngine& engine, TBitmap32& target, TGifWeather* weather) {
  TBitmap32& source = engine.RenderResult();
  target.Draw(target.BoundsRect(), source.BoundsRect(), source);
  if (weather) weather->Draw();
}

TGIFExport::TGIFExport(TAnimEngine& engine, const std::string& target,
                       const TGIFExportOptions& options)
    : FEngine(engine),
      FTarget(target),
      FDelayMs(options.DelayMs),
      FFrame(options.Width, options.Height) {
  // The overlay draws the weather at the GIF's size; left on, the renderer's own would be scaled
  // into the frames as well.
  FEngine.SetWeatherActive(false);
  FEngine.SetObjectEnabled(options.Objects);
  // Set before the restart: the cycle's frame count must not depend on the preview's speed.
  FEngine.SetMasterSpeed(options.SpeedPosition * 100);
  FEngine.InitRender();
  FEngine.RenderNext();
  FGif.DitherMode = options.Dither;
  // After the first frame, as the overlay's flakes or drops draw from the generator the
  // renderer shares.
  FWeather = CreateGifWeather(FFrame, options, FEngine.Image()->Height());
  // Last, so that a start that fails leaves the filter as it was.
  FEngine.Result().StretchFilter = TStretchFilter::sfDraft;
}

TGIFExport::~TGIFExport() { FEngine.Result().StretchFilter = TStretchFilter::sfNearest; }

bool TGIFExport::WriteNext() {
  DrawGifFrame(FEngine, FFrame, FWeather.get());
  const int before = FEngine.Deg();
  FEngine.RenderNext();
  const int after = FEngine.Deg();
  AddFrame(FGif, FFrame, FDelayMs, false);
  // Deg climbs through the cycle and falls when it wraps: 355 followed by 0 gives false. The frame
  // just rendered is then still only in the renderer, and Finish adds it.
  return after >= before;
}

void TGIFExport::Finish() {
  DrawGifFrame(FEngine, FFrame, FWeather.get());
  AddFrame(FGif, FFrame, FDelayMs, true);
  // Runs once the last frame is in, so that the reduction covers the whole picture before it is
  // saved.
  FGif.Optimize();
  SaveGifOver(FGif, FTarget);
}
