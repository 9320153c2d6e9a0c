// Builds the sample scenes from the photos in resources/samples: each picture fitted into
// 1024 x 768, a mask painted over its water, waves and, where they suit, reflection, snow,
// rain, a caption and a sound of our own making. The player's copies name their sound by its
// full path; the studio's copies, installed beside the studio, name it bare, so that it is
// found in the data folder's "Sounds/" once the studio has copied it there.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/uBVProject.h"
#include "engine/uGraphicUtil.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "platform/Rounding.h"

namespace {
struct TPointF {
  double X, Y;  // fractions of the picture's width and height
};

// Samples() fills this aggregate by position, so adding or moving a field means changing each row
// there in step. Water lists the corners of a polygon in order; the last corner joins back to the
// first.
struct TSample {
  const char* FileName;
  const char* Picture;
  const char* Title;
  const char* Description;
  std::vector<TPointF> Water;
  int Amp, Freq, Speed;
  bool Mirror;
  TWeatherParamRec Weather;
  const char* Caption;  // nullptr: none
  bool Surf;            // a looping surf sound
};

const std::vector<TSample>& Samples() {
  // Built on the first call and kept until exit, so references to its elements stay valid while
  // main loops over them.
  static const std::vector<TSample> samples = {
      {"Beautiful Lake.kvx",
       "evening-glow-800x600.jpg",
       "Beautiful Lake",
       "Rowing boats at sunset on a calm lake.",
       {{0, 0.384},
        {0.76, 0.384},
        {0.74, 0.40},
        {0.90, 0.41},
        {0.88, 0.46},
        {0.70, 0.47},
        {0.58, 0.49},
        {0.44, 0.505},
        {0.30, 0.515},
        {0.16, 0.52},
        {0, 0.56}},
       5,
       17,
       15,
       false,
       {0, 0, 0, 0, 0, 0},
       nullptr,
       true},
      {"Snowy Alps.kvx",
       "altai-1024x576.jpg",
       "Snowy Alps",
       "Mountains mirrored in a lake, under falling snow.",
       {{0, 0.68}, {1, 0.68}, {1, 1}, {0, 1}},
       4,
       20,
       12,
       false,
       {1, 400, 10, 6, 0, 8},
       nullptr,
       false},
      {"Silent Night.kvx",
       "summer-1am-800x640.jpg",
       "Silent Night",
       "A still lake at night, with snow.",
       {{0, 0.672}, {1, 0.672}, {1, 1}, {0, 1}},
       3,
       25,
       8,
       false,
       {1, 250, 6, 5, 0, 7},
       "Silent Night",
       false},
      {"Northen Lights.kvx",
       "summer-1am-800x640.jpg",
       "Northen Lights",
       "The glow of the northern sky over a quiet lake.",
       {{0, 0.672}, {1, 0.672}, {1, 1}, {0, 1}},
       4,
       17,
       12,
       true,
       {0, 0, 0, 0, 0, 0},
       nullptr,
       false},
      {"Waterfall.kvx",
       "by-the-water-800x600.jpg",
       "Waterfall",
       "A wooden jetty by the water, in the rain.",
       {{0, 0.262}, {1, 0.255}, {1, 0.36}, {0.5, 0.43}, {0, 0.515}},
       6,
       17,
       15,
       false,
       {2, 300, 12, 70, 12, 6},
       nullptr,
       false},
  };
  return samples;
}

// Even-odd test: a ray runs from the point towards larger x, and each edge it crosses flips the
// result. j trails i by one and starts at the last corner, which closes the polygon. An empty
// polygon contains nothing, as the loop body never runs.
bool Inside(const std::vector<TPointF>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const TPointF& a = poly[i];
    const TPointF& b = poly[j];
    // The first condition holds only if the edge's ends lie on different sides of y, so horizontal
    // edges drop out before the division by b.Y - a.Y. For the square-cornered water from 0.68 to
    // 1, the point (0.5, 0.8) crosses only the right edge, at x = 1, and is inside.
    if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
  }
  return in;
}

// Expects a mask already sized and cleared, as it sets only the pixels inside the polygon. Pixel
// centres are tested, hence the 0.5: in a mask 576 high, a top edge at 0.68 leaves out row 391
// (0.6797) and takes in row 392 (0.6814).
void PaintWater(TBitmap32& mask, const std::vector<TPointF>& water) {
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x)
      if (Inside(water, (x + 0.5) / mask.Width(), (y + 0.5) / mask.Height()))
        mask.SetPixel(x, y, LayerToMaskColor(1));
}

// Shrinks to fit both limits with the proportions kept, and never enlarges. At 2048 x 1024 the
// scale is min(1, 0.5, 0.75) = 0.5, giving 1024 x 512; an 800 x 600 picture is left as it is.
void FitPicture(TBitmap32& picture) {
  const double scale = std::min({1.0, 1024.0 / picture.Width(), 768.0 / picture.Height()});
  if (scale >= 1.0) return;
  TBitmap32 fitted(static_cast<int>(Round(picture.Width() * scale)),
                   static_cast<int>(Round(picture.Height() * scale)));
  SmoothResizeBitmap(picture, fitted);
  picture = fitted;
}

// Both helpers append the value's bytes in the machine's own order; WAV fields are little-endian,
// so the output relies on a little-endian host.
void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// Four seconds of surf: noise through a low-pass filter, swelling and ebbing, ending where
// it starts so that it loops without a click.
void WriteSurfWave(const std::string& fileName) {
  const int rate = 22050, n = rate * 4;
  std::string data;
  uint32_t seed = 12345;
  double low = 0;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<int>(seed >> 16) - 32768) / 32768.0;
    // Each step moves low 8% of the way to the new noise value, which damps the high frequencies.
    // As noise stays within -1 to 1, so does low.
    low += 0.08 * (noise - low);
    // Rises from 0.35 at the start to 1 at sample 44100, halfway, and sinks back towards 0.35.
    const double swell = 0.35 + 0.65 * std::pow(std::sin(M_PI * i / n), 2.0);
    // The product stays within ±22000 and so fits 16 bits. The cast goes through int16_t because
    // converting a negative double straight to an unsigned type is undefined.
    Put16(data, static_cast<uint16_t>(static_cast<int16_t>(low * swell * 22000)));
  }
  std::string wav = "RIFF";
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
  // the data chunk's header, then the samples. Here that is 36 + 176400 = 176436.
  Put32(wav, static_cast<uint32_t>(36 + data.size()));
  wav += "WAVEfmt ";
  // The 16-byte format body: PCM, one channel, sample rate, bytes per second, bytes per sample
  // frame, bits per sample. Changing the sample width or channel count means changing the last
  // four together.
  Put32(wav, 16);
  Put16(wav, 1);
  Put16(wav, 1);
  Put32(wav, rate);
  Put32(wav, rate * 2);
  Put16(wav, 2);
  Put16(wav, 16);
  wav += "data";
  Put32(wav, static_cast<uint32_t>(data.size()));
  WriteFileBytes(fileName, wav + data);
}

// Folder names are joined to file names as they stand, so each must end in "/". One project is
// saved twice, and only its sound name differs between the two.
void BuildSample(const TSample& s, const std::string& pictures, const std::string& out,
                 const std::string& studioOut) {
  TProject p;
  p.InsertImageFromFile(pictures + s.Picture, true);
  // Must come before the mask and the original size are set, as both take the fitted dimensions.
  FitPicture(p.Image());
  p.Mask().SetSize(p.Image().Width(), p.Image().Height());
  p.Mask().Clear(0);
  p.SetOrgWidth(p.Image().Width());
  p.SetOrgHeight(p.Image().Height());
  PaintWater(p.Mask(), s.Water);
  for (int i = 0; i < 8; ++i) {
    TWaveParam& w = p.GetWaveParam(i);
    w.SetWaveParamRec(DefaultWaveParamRec());
    w.SetAmp(s.Amp);
    w.SetFreq(s.Freq);
    w.SetSpeed(s.Speed);
    // All eight layers share amplitude, frequency and speed; only the first may mirror.
    w.SetMirror(i == 0 && s.Mirror);
  }
  p.Weather().SetWeatherParamRec(s.Weather);
  p.SetTitle(s.Title);
  p.SetDescription(s.Description);
  if (s.Caption) {
    auto caption = std::make_unique<TTextObject>();
    caption->SetText({s.Caption});
    caption->SetFont("DejaVu Serif");
    caption->SetFontSize(28);
    caption->SetColor(0xFFFFFF);
    caption->SetOpacity(8);
    caption->SetScaled(true);
    p.Objects().Add(std::move(caption));
  }
  if (s.Surf) {
    const std::string wave = out + "surf.wav";
    WriteSurfWave(wave);
    WriteSurfWave(studioOut + "surf.wav");
    SetSoundFileName(p.SoundEffect()[0], wave);
    p.SoundEffect()[0].SoundOption = 0;
  }
  // This save must precede the change of sound name below, or the player's copy would lose its
  // full path.
  p.SaveToFile(out + s.FileName);
  if (s.Surf) {
    p.SoundEffect()[0] = TSoundRec{};  // no trace of the longer name behind the new one
    SetSoundFileName(p.SoundEffect()[0], "surf.wav");
  }
  p.SaveToFile(studioOut + s.FileName);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: make_samples <picture folder/> <player output folder/> "
                 "<studio output folder/>\n");
    return 2;
  }
  try {
    // The first exception ends the run, and samples saved before it stay on disk.
    for (const TSample& s : Samples()) BuildSample(s, argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_samples: %s\n", e.what());
    return 1;
  }
  return 0;
}
