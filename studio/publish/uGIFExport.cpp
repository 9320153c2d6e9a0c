#include "studio/publish/uGIFExport.h"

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
  rain->MasterLength = ProportionalSide(weather.Param4(), target.Height(), pictureHeight);
  rain->MasterSpeed = s * 20;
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
  control.Delay = delayMs / 10;
  if (last) {
    control.Transparent = true;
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
