/*
 * Pins down the byte layout of the records that are stored as raw memory, and the values of the
 * shared tables and defaults. Records are turned into strings of their bytes and back, so a moved
 * field, a changed size or altered padding shows up as a byte difference.
 */
#include "engine/uCommonConst.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Takes the whole object, padding included, so comparing two results is stricter than comparing
// fields.
template <typename T>
std::string Bytes(const T& rec) {
  return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
}
// The string must hold at least sizeof(T) bytes; the tests assert the size before they call this.
template <typename T>
T FromBytes(const std::string& bytes) {
  T rec;
  std::memcpy(&rec, bytes.data(), sizeof rec);
  return rec;
}
}  // namespace

TEST(Records, WaveRecordLayoutIsLittleEndianAndExact) {
  TWaveParamRec r;
  r.FAmp = 0x01020304;
  r.FFreq = 20;
  r.FSpeed = 15;
  r.FDirection = 5;
  r.FHorizontal = 1;
  r.FVertical = 0;
  r.FPerspective = 1;
  r.FRemainder = 180;
  r.FDistortion = 50;
  r.FEnabled = 1;
  r.FMirror = 1;
  const std::string b = Bytes(r);
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(b.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(b[12], 5);
  EXPECT_EQ(b.substr(16, 4), std::string("\x01\x00\x01\x00", 4));
  // 180 is 0xB4, stored with the low byte first.
  EXPECT_EQ(b.substr(20, 4), std::string("\xb4\x00\x00\x00", 4));
  EXPECT_EQ(b.substr(28, 4), std::string("\x01\x01\x00\x00", 4));
  EXPECT_EQ(Bytes(FromBytes<TWaveParamRec>(b)), b);  // FEnabled survives too
}

TEST(Records, WeatherAndSoundRecordsRoundTrip) {
  TWeatherParamRec w{2, 1000, 10, 45, 20, 9};
  const std::string wb = Bytes(w);
  ASSERT_EQ(wb.size(), 24u);
  EXPECT_EQ(wb.substr(20, 4), std::string("\x09\x00\x00\x00", 4));
  EXPECT_EQ(Bytes(FromBytes<TWeatherParamRec>(wb)), wb);

  TSoundRec s;
  std::memset(s.SoundFile, 'z', sizeof s.SoundFile);  // leftovers of an older name
  SetSoundFileName(s, "rain.wav");
  s.SoundOption = 1;
  s.MinDelay = 3;
  s.MaxDelay = 9;
  const std::string sb = Bytes(s);
  ASSERT_EQ(sb.size(), 268u);
  // The name is a length byte and its characters: 8, then rain.wav. The field takes 1 + 255 = 256
  // bytes, so the three integers start at 256 and the record ends at 268.
  EXPECT_EQ(sb.substr(0, 9), "\x08rain.wav");
  EXPECT_EQ(sb.substr(256, 12), std::string("\x01\0\0\0\x03\0\0\0\x09\0\0\0", 12));
  const auto back = FromBytes<TSoundRec>(sb);
  EXPECT_EQ(SoundFileName(back), "rain.wav");
  EXPECT_EQ(Bytes(back), sb);

  TSoundRec unused = s;
  unused.SoundFile[0] = 0;
  EXPECT_EQ(SoundFileName(unused), "");
  // One length byte can count to 255 at most, so the other 45 characters are cut off.
  SetSoundFileName(s, std::string(300, 'a'));
  EXPECT_EQ(SoundFileName(s), std::string(255, 'a'));
}

TEST(Records, TablesAndDefaults) {
  EXPECT_EQ(SpeedTable[0], 10);
  EXPECT_EQ(SpeedTable[10], 100);
  EXPECT_EQ(SpeedTable[20], 500);
  EXPECT_EQ(SpeedTableAt(-4), 10);
  EXPECT_EQ(SpeedTableAt(99), 500);
  EXPECT_EQ(MaskColors[0], 0xFF0000u);
  EXPECT_EQ(MaskPixelValues[2], 0x00FF0000u);
  const TWaveParamRec d = DefaultWaveParamRec();
  EXPECT_EQ(d.FAmp, 6);
  EXPECT_EQ(d.FFreq, 17);
  EXPECT_EQ(d.FSpeed, 15);
  EXPECT_EQ(d.FDirection, 1);
  EXPECT_EQ(d.FRemainder, 360);
  EXPECT_TRUE(d.FVertical && d.FPerspective && !d.FHorizontal && !d.FMirror && !d.FEnabled);
  // A newly made layer is not the default record: its remainder is 0, where DefaultWaveParamRec
  // gives 360.
  TWaveParam fresh;
  EXPECT_EQ(fresh.Remainder(), 0);
  EXPECT_EQ(TWeatherParam().WeatherType(), 0);
}
