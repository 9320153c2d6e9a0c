#pragma once
// The plain value types of a scene and the constant tables. The three packed records are
// written byte for byte into project files: their layouts are a file format.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TWaveParamRec {
  int32_t FAmp = 0;
  int32_t FFreq = 0;
  int32_t FSpeed = 0;
  int32_t FDirection = 0;
  uint8_t FHorizontal = 0;
  uint8_t FVertical = 0;
  uint8_t FPerspective = 0;
  uint8_t FPad1 = 0;
  int32_t FRemainder = 0;
  int32_t FDistortion = 0;
  uint8_t FEnabled = 0;
  uint8_t FMirror = 0;
  uint8_t FPad2[2] = {0, 0};
};

struct TWeatherParamRec {
  int32_t WeatherType = 0;  // 0 none, 1 snow, 2 rain
  int32_t Param1 = 0;
  int32_t Param2 = 0;
  int32_t Param3 = 0;
  int32_t Param4 = 0;
  int32_t Param5 = 0;
};

struct TSoundRec {
  uint8_t SoundFile[256] = {};  // length byte, then up to 255 characters
  int32_t SoundOption = 0;
  int32_t MinDelay = 0;
  int32_t MaxDelay = 0;
};
#pragma pack(pop)

static_assert(sizeof(TWaveParamRec) == 32);
static_assert(offsetof(TWaveParamRec, FDirection) == 12);
static_assert(offsetof(TWaveParamRec, FHorizontal) == 16);
static_assert(offsetof(TWaveParamRec, FPerspective) == 18);
static_assert(offsetof(TWaveParamRec, FRemainder) == 20);
static_assert(offsetof(TWaveParamRec, FDistortion) == 24);
static_assert(offsetof(TWaveParamRec, FEnabled) == 28);
static_assert(offsetof(TWaveParamRec, FMirror) == 29);
static_assert(sizeof(TWeatherParamRec) == 24);
static_assert(offsetof(TWeatherParamRec, Param5) == 20);
static_assert(sizeof(TSoundRec) == 268);
static_assert(offsetof(TSoundRec, SoundOption) == 256);
static_assert(offsetof(TSoundRec, MinDelay) == 260);
static_assert(offsetof(TSoundRec, MaxDelay) == 264);

using TArrSound = std::array<TSoundRec, 8>;
static_assert(sizeof(TArrSound) == 2144);

// The reader's defaults of a wave layer.
TWaveParamRec DefaultWaveParamRec();

// The sound slot's name as text, and the name stored into the slot (cut to 255 bytes; the
// bytes after the name are left as they were, as the file format allows).
std::string SoundFileName(const TSoundRec& rec);
void SetSoundFileName(TSoundRec& rec, const std::string& name);

class TWaveParam {
public:
  TWaveParamRec FWaveParamRec;

  int32_t Amp() const { return FWaveParamRec.FAmp; }
  void SetAmp(int32_t v) { FWaveParamRec.FAmp = v; }
  int32_t Freq() const { return FWaveParamRec.FFreq; }
  void SetFreq(int32_t v) { FWaveParamRec.FFreq = v; }
  int32_t Speed() const { return FWaveParamRec.FSpeed; }
  void SetSpeed(int32_t v) { FWaveParamRec.FSpeed = v; }
  int32_t Direction() const { return FWaveParamRec.FDirection; }
  void SetDirection(int32_t v) { FWaveParamRec.FDirection = v; }
  bool Horizontal() const { return FWaveParamRec.FHorizontal != 0; }
  void SetHorizontal(bool v) { FWaveParamRec.FHorizontal = v; }
  bool Vertical() const { return FWaveParamRec.FVertical != 0; }
  void SetVertical(bool v) { FWaveParamRec.FVertical = v; }
  bool Perspective() const { return FWaveParamRec.FPerspective != 0; }
  void SetPerspective(bool v) { FWaveParamRec.FPerspective = v; }
  int32_t Remainder() const { return FWaveParamRec.FRemainder; }
  void SetRemainder(int32_t v) { FWaveParamRec.FRemainder = v; }
  int32_t Distortion() const { return FWaveParamRec.FDistortion; }
  void SetDistortion(int32_t v) { FWaveParamRec.FDistortion = v; }
  bool Enabled() const { return FWaveParamRec.FEnabled != 0; }
  void SetEnabled(bool v) { FWaveParamRec.FEnabled = v; }
  bool Mirror() const { return FWaveParamRec.FMirror != 0; }
  void SetMirror(bool v) { FWaveParamRec.FMirror = v; }
  const TWaveParamRec& WaveParamRec() const { return FWaveParamRec; }
  void SetWaveParamRec(const TWaveParamRec& r) { FWaveParamRec = r; }
};

class TWeatherParam {
public:
  TWeatherParamRec FWeatherParamRec;

  int32_t WeatherType() const { return FWeatherParamRec.WeatherType; }
  void SetWeatherType(int32_t v) { FWeatherParamRec.WeatherType = v; }
  int32_t Param1() const { return FWeatherParamRec.Param1; }
  void SetParam1(int32_t v) { FWeatherParamRec.Param1 = v; }
  int32_t Param2() const { return FWeatherParamRec.Param2; }
  void SetParam2(int32_t v) { FWeatherParamRec.Param2 = v; }
  int32_t Param3() const { return FWeatherParamRec.Param3; }
  void SetParam3(int32_t v) { FWeatherParamRec.Param3 = v; }
  int32_t Param4() const { return FWeatherParamRec.Param4; }
  void SetParam4(int32_t v) { FWeatherParamRec.Param4 = v; }
  int32_t Param5() const { return FWeatherParamRec.Param5; }
  void SetParam5(int32_t v) { FWeatherParamRec.Param5 = v; }
  const TWeatherParamRec& WeatherParamRec() const { return FWeatherParamRec; }
  void SetWeatherParamRec(const TWeatherParamRec& r) { FWeatherParamRec = r; }
};

// Eight layers, owned by whoever holds the array (the project, the file reader).
using TArrWaveParam = std::array<TWaveParam*, 8>;

using TDynIntArray = std::vector<int32_t>;

// Windows 24-bit colours (red in the low byte) with which the mask painter draws.
inline constexpr std::array<uint32_t, 8> MaskColors = {0xFF0000, 0xFF00FF, 0x0000FF, 0x00FFFF,
                                                       0x00FF00, 0xFFFF00, 0,        0};
// The same colours as 32-bit mask pixels (blue in the low byte, top byte 0).
inline constexpr std::array<uint32_t, 8> MaskPixelValues = {
    0x000000FF, 0x00FF00FF, 0x00FF0000, 0x00FFFF00, 0x0000FF00, 0x0000FFFF, 0, 0};

inline constexpr std::array<int32_t, 21> SpeedTable = {
    10, 20, 30, 45, 50, 60, 70, 75, 80, 90, 100, 120, 140, 160, 180, 200, 220, 240, 360, 480, 500};
// SpeedTable entry for an index read from a file, clamped into the table.
int32_t SpeedTableAt(int64_t index);
