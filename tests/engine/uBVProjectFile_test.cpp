// ctest-labels: asan
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"

namespace {
std::string Bytes(const TWaveParamRec& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// A scene with every kind of content: picture, painted mask, eight distinct layers, snow,
// three sound slots, a still picture, a GIF, a caption and both build options.
void FillScene(TProject& p, const TTempDir& dir) {
  TBitmap32& img = p.Image();
  img.SetSize(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      img.SetPixel(x, y, 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | 90);
  p.Mask().SetSize(64, 48);
  for (int y = 30; y < 48; ++y)
    for (int x = 0; x < 64; ++x) p.Mask().SetPixel(x, y, LayerToMaskColor(1 + (x / 11) % 6));
  for (int i = 0; i < 8; ++i) {
    TWaveParam& w = p.GetWaveParam(i);
    w.SetWaveParamRec(DefaultWaveParamRec());
    w.SetAmp(3 + i);
    w.SetFreq(10 + i);
    w.SetDirection(i % 6);
    w.SetRemainder(180 + 20 * i);
    w.SetDistortion(i);
    w.SetMirror(i % 2 == 1);
    w.SetEnabled(i == 3);
  }
  p.Weather().SetWeatherParamRec({1, 700, 12, 6, 0, 8});
  const char* sounds[] = {"surf.wav", "/home/u/gull.wav", "wind.wav"};
  for (int i = 0; i < 3; ++i) {
    TSoundRec& s = p.SoundEffect()[static_cast<size_t>(i)];
    SetSoundFileName(s, sounds[i]);
    s.SoundOption = i;
    s.MinDelay = 3 + i;
    s.MaxDelay = 9 + i;
  }
  WriteFileBytes(dir.File("boat.png"), "");
  WriteFileBytes(dir.File("gull.gif"), "");
  auto picture = std::make_unique<TImgObject>();
  picture->SetFilename(dir.File("boat.png"));
  auto gif = std::make_unique<TGifObject>();
  gif->SetFilename(dir.File("gull.gif"));
  auto caption = std::make_unique<TTextObject>();
  caption->SetText({"Evening \xe9t\xe9", "line two \x80\xff", ""});
  caption->SetFont("DejaVu Sans");
  p.Objects().Add(std::move(picture));
  p.Objects().Add(std::move(gif));
  p.Objects().Add(std::move(caption));
  for (int i = 0; i < 3; ++i) p.Objects()[i]->SetScaled(true);  // as the studio makes them
  p.SetTitle("Lake");
  p.SetDescription("Two\r\nlines \xe4");
  p.ExtraInfo().BuildScrFile = "/out/Lake.scr";
  p.ExtraInfo().BuildScrMusic = true;
  p.ExtraInfo().BuildScrMusicFile = "/m/a.mp3";
  p.ExtraInfo().BuildExeFile = "/out/Lake.exe";
  p.ExtraInfo().BuildExeSound = false;
}

// Where a project file's mask elements (width, height, runs) begin.
size_t MaskAt(const std::string& file) {
  size_t at = 8;  // the identifier
  const auto skipCounted = [&] {
    int32_t n = 0;
    std::memcpy(&n, file.data() + at, 4);
    at += 4 + size_t(n);
  };
  for (int item = 0; item < 3; ++item) skipCounted();  // title, description, thumbnail
  return at + 4 + 4 * sizeof(TWaveParamRec) + 4;       // the first layers, the mask count
}

// FillScene's scene saved as dir/good.kvx; returns the file's bytes.
std::string SavedScene(const TTempDir& dir) {
  TProject p;
  FillScene(p, dir);
  p.SaveToFile(dir.File("good.kvx"));
  return ReadFileBytes(dir.File("good.kvx"));
}
}  // namespace

TEST(TProjectFile, SaveAndLoadGiveBackEveryField) {
  TTempDir dir;
  TProject a;
  FillScene(a, dir);
  const std::string file = dir.File("lake.kvx");
  a.SaveToFile(file);
  EXPECT_FALSE(a.Saved());  // SaveToFile changes neither the name nor the saved flag
  EXPECT_EQ(a.FileName(), "");

  TProject b;
  ASSERT_TRUE(b.LoadFromFile(file));
  EXPECT_TRUE(b.Active());
  EXPECT_TRUE(b.Saved());
  EXPECT_EQ(b.FileName(), file);
  EXPECT_EQ(b.Title(), "Lake");
  EXPECT_EQ(b.Description(), "Two\r\nlines \xe4");
  EXPECT_EQ(b.OrgWidth(), 64);
  EXPECT_EQ(b.OrgHeight(), 48);
  EXPECT_GT(Psnr(a.Image(), b.Image()), 30.0);
  EXPECT_EQ(EncodeMask(b.Mask()), EncodeMask(a.Mask()));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Bytes(b.GetWaveParam(i).WaveParamRec()), Bytes(a.GetWaveParam(i).WaveParamRec()))
        << i;
  EXPECT_EQ(std::memcmp(&b.Weather().FWeatherParamRec, &a.Weather().FWeatherParamRec, 24), 0);
  EXPECT_EQ(std::memcmp(b.SoundEffect().data(), a.SoundEffect().data(), sizeof(TArrSound)), 0);
  EXPECT_EQ(b.SoundEffectCount(), 3);
  ASSERT_EQ(b.Objects().Count(), 3);
  EXPECT_EQ(b.Objects().SaveAsData(), a.Objects().SaveAsData());
  const auto* caption = dynamic_cast<TTextObject*>(b.Objects()[2]);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(),
            (std::vector<std::string>{"Evening \xe9t\xe9", "line two \x80\xff", ""}));
  EXPECT_EQ(b.GetExtraInfoText(), a.GetExtraInfoText());
  EXPECT_EQ(b.Thumbnail().Width(), 80);
  EXPECT_EQ(b.Thumbnail().Height(), 60);
}

TEST(TProjectFile, LoadRulesForOlderFiles) {
  TTempDir dir;
  const struct {
    int weatherType, param3, param5;
    std::string oldSound;
    int slotsInUse;
    int wantParam3, wantParam5;
    int wantSlots;  // slots in use after the load
  } cases[] = {
      {1, 0, 0, "<no sound>", 2, 4, 9, 2},  // "<NO SOUND>" in any case adds nothing
      {2, 0, 0, "rain.wav", 2, 0, 6, 3},    // rain: opacity 6, angle stays 0
      {1, 7, 3, "rain.wav", 8, 7, 3, 8},    // all slots used: the old name is dropped
      {0, 0, 0, "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TProject a;
    FillScene(a, dir);
    a.Weather().SetWeatherParamRec({c.weatherType, 100, 5, c.param3, 10, c.param5});
    a.ClearSound();
    for (int i = 0; i < c.slotsInUse; ++i)
      SetSoundFileName(a.SoundEffect()[static_cast<size_t>(i)], "s.wav");
    a.SetSoundFileName(c.oldSound);
    a.SaveToFile(dir.File("old.kvx"));
    TProject b;
    ASSERT_TRUE(b.LoadFromFile(dir.File("old.kvx"))) << c.oldSound;
    EXPECT_EQ(b.Weather().Param3(), c.wantParam3) << c.weatherType;
    EXPECT_EQ(b.Weather().Param5(), c.wantParam5) << c.weatherType;
    EXPECT_EQ(b.SoundEffectCount(), c.wantSlots) << c.oldSound;
    EXPECT_EQ(b.SoundFileName(), "");
    if (c.wantSlots > c.slotsInUse) {
      const TSoundRec& moved = b.SoundEffect()[static_cast<size_t>(c.slotsInUse)];
      EXPECT_EQ(SoundFileName(moved), c.oldSound);
      EXPECT_EQ(moved.SoundOption, 0);
    }
  }
}

TEST(TProjectFile, SaveCatalogAndFailures) {
  TTempDir dir;
  TRecordingSeam seam;
  TProject p;
  p.Save();  // no file name: nothing happens
  EXPECT_FALSE(p.Saved());
  // A try block instead of EXPECT_THROW, because the message text is checked as well.
  try {
    p.AddToCatalog();
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Not saved yet");
  }

  EXPECT_FALSE(p.LoadFromFile(dir.File("missing.kvx")));
  EXPECT_FALSE(p.Active());
  WriteFileBytes(dir.File("wrong.kvx"), "NOTAPROJECTFILE");
  EXPECT_FALSE(p.LoadFromFile(dir.File("wrong.kvx")));
  EXPECT_FALSE(p.LoadHeaderFromFile(dir.File("missing.kvx")));
  // Three loads have failed by now, but only one message was recorded, and it names the missing
  // file; the file with wrong contents is refused without one.
  ASSERT_EQ(seam.Messages.size(), 1u);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(seam.Messages[0].rfind("File: " + dir.File("missing.kvx") + "\r\n", 0), 0u);

  TProject q;
  FillScene(q, dir);
  q.SaveToFile(dir.File("good.kvx"));
  TProject h;
  ASSERT_TRUE(h.LoadHeaderFromFile(dir.File("good.kvx")));
  EXPECT_EQ(h.Title(), "Lake");
  EXPECT_EQ(h.Thumbnail().Width(), 80);
  EXPECT_TRUE(h.Image().Empty());

  // Unlike the loads above, a failed insert raises instead of returning false.
  EXPECT_THROW(q.InsertImageFromFile(dir.File("none.jpg"), true), std::exception);
  EXPECT_FALSE(q.Saved());
  q.InsertImageFromFile(SamplePicture("summer-1am-800x640.jpg"), false);
  EXPECT_EQ(q.OrgWidth(), 800);
  EXPECT_EQ(q.Mask().Width(), 64);  // the mask stays as it was
  q.InsertImageFromFile(SamplePicture("summer-1am-800x640.jpg"), true);
  EXPECT_EQ(q.Mask().Width(), 800);
  EXPECT_EQ(q.Mask().Height(), 500);
  // After width and height, the new mask encodes to a single entry, ten times its 800 * 500 =
  // 400000 pixels; the layers painted by FillScene are gone.
  EXPECT_EQ(EncodeMask(q.Mask()), (TDynIntArray{800, 500, 4000000}));
}

TEST(TProjectFile, FailedLoadsSayWhy) {
  TTempDir dir;
  const std::string bytes = SavedScene(dir);
  WriteFileBytes(dir.File("wrong.kvx"), "NOTAPROJECTFILE" + bytes.substr(8));
  WriteFileBytes(dir.File("short.kvx"), bytes.substr(0, bytes.size() / 3));
  // The mask's first run made longer than the mask: it overflows when the file is decoded.
  std::string badMask = bytes;
  const int32_t longRun = 10 * 100000000 + 1;
  std::memcpy(&badMask[MaskAt(bytes) + 8], &longRun, 4);
  WriteFileBytes(dir.File("mask.kvx"), badMask);
  const struct {
    std::string File, Reason;
    bool Damaged;
  } cases[] = {
      {"missing.kvx", "\"" + dir.File("missing.kvx") + "\". No such file or directory", false},
      {"wrong.kvx", "Incorrect Project File!", false},
      {"short.kvx", "Stream read error", true},
      {"mask.kvx", "Scan line index out of range", true},
  };
  TProject p;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    ASSERT_TRUE(p.LoadFromFile(dir.File("good.kvx")));
    EXPECT_EQ(p.LoadError(), "");
    EXPECT_FALSE(p.LoadFromFile(dir.File(c.File)));
    EXPECT_FALSE(p.Active());
    EXPECT_EQ(p.FileName(), dir.File("good.kvx"));  // kept from the load before
    const std::string& reason = p.LoadError();
    EXPECT_EQ(reason.substr(reason.size() - std::min(reason.size(), c.Reason.size())), c.Reason);
    EXPECT_EQ(p.LoadDamaged(), c.Damaged);
  }
}

// Damaged files: cut at every length, count bytes flipped, counts set to negative and huge
// values. Every load either succeeds or fails; none crashes (this test also runs under ASan).
TEST(TProjectFile, DamagedFilesNeverCrash) {
  TTempDir dir;
  const std::string good = SavedScene(dir);
  const std::string bad = dir.File("bad.kvx");
  int loaded = 0, failed = 0;
  auto tryLoad = [&](const std::string& bytes) {
    WriteFileBytes(bad, bytes);
    TProject p;
    (p.LoadFromFile(bad) ? loaded : failed)++;
  };
  for (size_t cut = 0; cut < good.size(); cut += (cut < 64 ? 1 : 97)) tryLoad(good.substr(0, cut));
  const int32_t evil[] = {-1, -1000000, 0x7FFFFFFF, 0x40000000, 3};
  for (size_t at = 8; at + 4 <= good.size(); at += 4 * 13)
    for (int32_t v : evil) {
      std::string b = good;
      std::memcpy(&b[at], &v, 4);
      tryLoad(b);
    }
  EXPECT_GT(failed, 0);
  EXPECT_GT(loaded, 0);
}

namespace {
// The SHA-256 of the picture's JPEG stream, as the independent reader finds it in the file.
std::string PictureStream(const std::string& file) {
  const TCommandResult r = RunCommand({"python3", FixturePath("project_reader.py"), file});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  const std::string key = "picture-sha256 ";
  const size_t at = r.Output.find(key);
  return at == std::string::npos ? std::string() : r.Output.substr(at + key.size(), 64);
}
}  // namespace

// Nine saves of an unchanged project write the picture exactly as ImageMagick made it; a
// changed pixel, or another picture, is compressed anew.
TEST(TProjectFile, AnUnchangedPictureIsSavedAsTheStreamItWasReadFrom) {
  TTempDir dir;
  const std::string file = dir.File("lake.kvx");
  ASSERT_EQ(RunCommand({"python3", FixturePath("project_writer.py"), file}).ExitCode, 0);
  const std::string loaded = PictureStream(file);
  ASSERT_EQ(loaded.size(), 64u);
  TProject p;
  ASSERT_TRUE(p.LoadFromFile(file));
  for (int i = 0; i < 9; ++i) p.Save();
  EXPECT_EQ(PictureStream(file), loaded);
  p.SaveToFile(dir.File("copy.kvx"));
  EXPECT_EQ(PictureStream(dir.File("copy.kvx")), loaded);

  const TBitmap32 before = p.Image();
  p.Image().SetPixel(0, 0, 0xFF00FF00);
  p.Save();
  EXPECT_NE(PictureStream(file), loaded);
  TProject back;
  ASSERT_TRUE(back.LoadFromFile(file));
  EXPECT_GT(Psnr(back.Image(), p.Image()), 25);  // the changed picture, as JPEG keeps it

  ASSERT_TRUE(p.LoadFromFile(dir.File("copy.kvx")));
  WriteFileBytes(dir.File("other.jpg"), EncodeJpeg(before, 95));
  p.InsertImageFromFile(dir.File("other.jpg"), false);
  p.SaveToFile(file);
  EXPECT_NE(PictureStream(file), loaded);
}

TEST(TProjectFile, KnowsWhenAnotherWriterChangedItsFileSinceItsLastLoadOrSave) {
  TTempDir dir;
  SavedScene(dir);
  const std::string file = dir.File("good.kvx");
  TProject a, b;
  EXPECT_FALSE(a.FileChangedOnDisk());  // no file yet
  ASSERT_TRUE(a.LoadFromFile(file));
  ASSERT_TRUE(b.LoadFromFile(file));
  EXPECT_FALSE(a.FileChangedOnDisk());
  b.Save();
  EXPECT_TRUE(a.FileChangedOnDisk());
  EXPECT_FALSE(b.FileChangedOnDisk());
  a.Save();
  EXPECT_FALSE(a.FileChangedOnDisk());
  EXPECT_TRUE(b.FileChangedOnDisk());
  // Rewritten in place with the same size, as a copy over it would: only its time tells.
  const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_TRUE(a.FileChangedOnDisk());
  ASSERT_TRUE(a.LoadFromFile(file));
  EXPECT_FALSE(a.FileChangedOnDisk());
  a.SetFileName(dir.File("elsewhere.kvx"));  // a new file of the project's: nothing to lose
  b.SaveToFile(dir.File("elsewhere.kvx"));
  EXPECT_FALSE(a.FileChangedOnDisk());
  std::filesystem::remove(file);  // gone: nothing to lose either
  EXPECT_FALSE(b.FileChangedOnDisk());
}
