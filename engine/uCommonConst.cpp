/*
 * Gives a new wave layer its starting values, turns a sound slot's length-prefixed name into text
 * and back, and looks up speeds.
 */
#include "engine/uCommonConst.h"

#include <algorithm>
#include <cstring>

TWaveParamRec DefaultWaveParamRec() {
  TWaveParamRec r;
  r.FAmp = 6;
  r.FFreq = 17;
  r.FSpeed = 15;
  r.FDirection = 1;
  r.FHorizontal = 0;
  r.FVertical = 1;
  r.FPerspective = 1;
  r.FRemainder = 360;
  r.FDistortion = 0;
  return r;
}

std::string SoundFileName(const TSoundRec& rec) {
  return std::string(reinterpret_cast<const char*>(rec.SoundFile + 1), rec.SoundFile[0]);
}

void SetSoundFileName(TSoundRec& rec, const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), 255);
  rec.SoundFile[0] = static_cast<uint8_t>(n);
  std::memcpy(rec.SoundFile + 1, name.data(), n);
}

int32_t SpeedTableAt(int64_t index) {
  // Index -3 gives 10 and index 99 gives 500, the first and last entries.
  return SpeedTable[static_cast<size_t>(std::clamp<int64_t>(index, 0, SpeedTable.size() - 1))];
}
