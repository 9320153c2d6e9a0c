// ctest-labels: asan
#include "engine/uFileIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "engine/uMaskCodec.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/TestFiles.h"

namespace {
// ---- The values that tests/fixtures/project_writer.py writes ----

TWaveParamRec WriterLayer(int i) {
  // Must stay in step with the writer script. The numbers vary with i, so a layer loaded into the
  // wrong place is noticed: layer 3 has amplitude 13, direction -1, remainder 307 and the mirror
  // flag.
  TWaveParamRec r;
  r.FAmp = 10 + i;
  r.FFreq = 20 + i;
  r.FSpeed = 30 + i;
  r.FDirection = i % 2 ? -1 : 1;
  r.FHorizontal = i & 1;
  r.FVertical = 1;
  r.FPerspective = (i >> 1) & 1;
  r.FRemainder = 100 * i + 7;
  r.FDistortion = i;
  r.FEnabled = 1;
  r.FMirror = i == 3;
  return r;
}
const std::string WriterTitle = "Lake\xC3\xA9";
const std::string WriterObjects = "[Object0]\r\nKind=Text\r\n";
const std::string WriterExtra = "[BuildScr]\r\nMusic=1\r\n";

struct TFixture {
  std::string File;
  std::map<int, size_t> Item;  // offset of each item
};

// Runs the writer script and picks the "item <number> <offset>" entries out of its output,
// skipping other words. A failed run is reported with EXPECT, since gtest's ASSERT macros cannot
// be used in a function that returns a value.
TFixture WriteFixture(const TTempDir& dir, const std::vector<std::string>& options) {
  TFixture f{dir.File("fixture.kvx"), {}};
  std::vector<std::string> args = {"python3", FixturePath("project_writer.py"), f.File};
  args.insert(args.end(), options.begin(), options.end());
  const TCommandResult r = RunCommand(args);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::istringstream lines(r.Output);
  for (std::string word; lines >> word;)
    if (word == "item") {
      int item = 0;
      // The left side of >> is evaluated first since C++17, so item already holds the number just
      // read when it indexes the map.
      lines >> item >> f.Item[item];
    }
  return f;
}

// Compares padding as well as fields, so T must be a plain record without pointers to data of its
// own.
template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::array<TWaveParamRec, 8> LoadedLayers(const TFileLoader& loader) {
  std::array<TWaveParam, 8> layers;
  TArrWaveParam refs;
  // GetParam writes through these pointers, so the layers must stay alive and in place until it
  // returns.
  for (size_t i = 0; i < 8; ++i) refs[i] = &layers[i];
  loader.GetParam(refs);
  std::array<TWaveParamRec, 8> recs;
  for (size_t i = 0; i < 8; ++i) recs[i] = layers[i].FWaveParamRec;
  return recs;
}

TArrSound LoadedSlots(const TFileLoader& loader) {
  TArrSound slots;
  loader.GetSoundEffect(slots);
  return slots;
}

// Layers 5 to 8 as read from the writer's file up to fileLayers, defaults beyond.
void ExpectLayers(const TFileLoader& loader, int fileLayers) {
  const auto layers = LoadedLayers(loader);
  for (int i = 0; i < 8; ++i) {
    // The first four layers must be in any file that loads. With fileLayers 2, indexes 0 to 5 hold
    // the writer's values and 6 and 7 the defaults.
    const TWaveParamRec want = i < 4 + fileLayers ? WriterLayer(i) : DefaultWaveParamRec();
    EXPECT_TRUE(SameBytes(layers[size_t(i)], want)) << "layer " << i;
  }
}

void ExpectWriterSlots(const TFileLoader& loader) {
  const TArrSound slots = LoadedSlots(loader);
  for (int k = 0; k < 8; ++k) {
    const TSoundRec& s = slots[size_t(k)];
    EXPECT_EQ(SoundFileName(s), "sound" + std::to_string(k) + ".wav");
    EXPECT_EQ(s.SoundOption, k % 3);
    EXPECT_EQ(s.MinDelay, 5 + k);
    EXPECT_EQ(s.MaxDelay, 50 + k);
  }
  EXPECT_EQ(slots[0].SoundFile[200], 0xAA);  // the bytes after a name are kept as stored
}

bool AllZero(const TArrSound& slots) {
  const TArrSound zero{};
  return SameBytes(slots, zero);
}

// Averages red, green and blue apart, rounding down, and returns an opaque colour. The bitmap
// needs at least one pixel, because the pixel count is the divisor.
TColor32 MeanColour(const TBitmap32& b) {
  uint64_t sum[3] = {};
  for (int i = 0; i < b.Width() * b.Height(); ++i)
    for (int c = 0; c < 3; ++c) sum[c] += (b.Bits()[i] >> (16 - 8 * c)) & 0xFF;
  const uint64_t n = uint64_t(b.Width()) * uint64_t(b.Height());
  return 0xFF000000 | TColor32(sum[0] / n) << 16 | TColor32(sum[1] / n) << 8 | TColor32(sum[2] / n);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  // The bytes must be unsigned: as a signed char, 0xC3 would be negative and c >> 4 would index
  // before the digits.
  for (unsigned char c : bytes) h += {digits[c >> 4], digits[c & 15]};
  return h;
}

// ---- A scene written by our saver ----

struct TScene {
  TBitmap32 Picture;
  TBitmap32 Mask;
  std::array<TWaveParam, 8> Layers;
  // Points into this object's own Layers, so a copy of a scene would still refer to the layers of
  // the first.
  TArrWaveParam Refs{};
  TWeatherParam Weather;
  TArrSound Slots{};
  std::string Title = "Title \xC3\xA9", Description = "two\r\nlines", SoundName = "old.wav";
  std::string Objects = "[Object0]\r\nFilename=a.png\r\n", Extra = "[BuildExe]\r\nSound=1\r\n";

  explicit TScene(TBitmap32 picture) : Picture(std::move(picture)) {
    // Arbitrary bytes everywhere, padding included: the records must travel as they are.
    for (size_t i = 0; i < 8; ++i) {
      // Neighbouring bytes and layers differ, so a shift or swap cannot go unnoticed. Byte 2 of
      // layer 1 is 37 + 22 + 1 = 60.
      for (size_t b = 0; b < sizeof(TWaveParamRec); ++b)
        reinterpret_cast<uint8_t*>(&Layers[i].FWaveParamRec)[b] = uint8_t(i * 37 + b * 11 + 1);
      Refs[i] = &Layers[i];
    }
    for (size_t b = 0; b < sizeof Slots; ++b)
      reinterpret_cast<uint8_t*>(Slots.data())[b] = uint8_t(b * 7);
    Weather.FWeatherParamRec = {2, -1, 300, 4, 5, 6};
    // The mask must have the picture's size, or the project would not open.
    Mask.SetSize(Picture.Width(), Picture.Height());
    // Rows down to the middle one are layer 0; below it, six vertical bands hold layers 1 to 6. In
    // a mask 64 wide, x = 0 gives 1 and x = 63 gives 1 + 378 / 64 = 6.
    for (int y = 0; y < Mask.Height(); ++y)
      for (int x = 0; x < Mask.Width(); ++x)
        Mask.SetPixel(x, y, LayerToMaskColor(y > Mask.Height() / 2 ? 1 + x * 6 / Mask.Width() : 0));
  }

  // Sets each item itself, so that nothing rests on the saver's defaults. The thumbnail has no
  // setter here: the saver derives it from the picture, as the round trip confirms.
  void Save(const std::string& file) const {
    TFileSaver saver;
    saver.SetMask(Mask);
    saver.SetImage(Picture);
    saver.SetParam(Refs);
    saver.SetWeather(Weather);
    saver.SetSoundEffect(Slots);
    saver.SetObjectsText(Objects);
    saver.SetOtherInfo(Extra);
    saver.SetTitle(Title);
    saver.SetDescription(Description);
    saver.SetSoundFileName(SoundName);
    saver.SaveToFile(file);
  }
};

// Left half red, right half blue, as the fixture writer's picture.
TBitmap32 TwoColours(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, x < w / 2 ? 0xFFFF0000 : 0xFF0000FF);
  return b;
}
}  // namespace

// The file comes from a separate Python writer, so a misreading of the format shared by our saver
// and loader cannot hide here.
TEST(ProjectFile, IndependentFixtureLoads) {
  TTempDir dir;
  const TFixture f = WriteFixture(dir, {});
  TFileLoader loader;
  loader.LoadFromFile(f.File);
  EXPECT_EQ(loader.Title(), WriterTitle);
  EXPECT_EQ(loader.Description(), "Evening\r\nat the lake");
  EXPECT_EQ(loader.SoundFileName(), "rain.wav");
  EXPECT_EQ(loader.ObjData(), WriterObjects);
  EXPECT_EQ(loader.ExtraInfo(), WriterExtra);
  ExpectLayers(loader, 4);
  ExpectWriterSlots(loader);
  TWeatherParam weather;
  loader.GetWeather(weather);
  EXPECT_TRUE(SameBytes(weather.FWeatherParamRec, TWeatherParamRec{1, 11, 22, 33, 44, 55}));

  TBitmap32 mask, picture, thumbnail;
  loader.GetMask(mask);
  ASSERT_EQ(mask.Width(), 64);
  ASSERT_EQ(mask.Height(), 48);
  // The last column of the upper half's bottom row, then the first pixel of the lower half:
  // together they catch a mask that is off by a row or flipped.
  EXPECT_EQ(mask.Pixel(63, 23), LayerToMaskColor(3));
  EXPECT_EQ(mask.Pixel(0, 24), LayerToMaskColor(1));
  loader.GetImage(picture);
  ASSERT_EQ(picture.Width(), 64);
  ASSERT_EQ(picture.Height(), 48);
  // JPEG is lossy, so colours are compared with a tolerance, at points well away from the edge
  // between the halves at x = 32.
  EXPECT_LE(ChannelDiff(picture.Pixel(8, 24), 0xFFFF0000), 8);
  EXPECT_LE(ChannelDiff(picture.Pixel(56, 24), 0xFF0000FF), 8);
  // JPEG stores no alpha; the loader has to make the pixels opaque.
  EXPECT_EQ(picture.Pixel(8, 24) >> 24, 0xFFu);
  loader.GetThumbnail(thumbnail);
  ASSERT_EQ(thumbnail.Width(), ThumbnailWidth);
  ASSERT_EQ(thumbnail.Height(), ThumbnailHeight);
  EXPECT_LE(ChannelDiff(thumbnail.Pixel(40, 30), 0xFF3050A0), 4);
}

TEST(ProjectFile, OlderFilesAndTheirTails) {
  // What follows the weather may be missing or damaged without making the load fail. A second
  // block that claims 6 layers yields 4, and a negative count yields none. A text count beyond the
  // file ends the reading there: the sound slots before it stay, while both texts and layers 5 to
  // 8 fall back to empty or default.
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string title;
    bool slots, texts;
    int fileLayers;  // of layers 5 to 8
  } cases[] = {
      {"cut after the weather", {"--old"}, WriterTitle, false, false, 0},
      {"second block of 2", {"--count15", "2"}, WriterTitle, true, true, 2},
      {"second block of 6", {"--count15", "6"}, WriterTitle, true, true, 4},
      {"negative second block", {"--count15", "-3"}, WriterTitle, true, true, 0},
      {"negative title count", {"--title-count", "-5"}, "", true, true, 4},
      {"objects text beyond the file",
       {"--objects-count", "2147483647"},
       WriterTitle,
       true,
       false,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    TFileLoader loader;
    loader.LoadFromFile(WriteFixture(dir, c.options).File);
    EXPECT_EQ(loader.Title(), c.title);
    EXPECT_EQ(loader.Description(), "Evening\r\nat the lake");
    if (c.slots)
      ExpectWriterSlots(loader);
    else
      EXPECT_TRUE(AllZero(LoadedSlots(loader)));
    EXPECT_EQ(loader.ObjData(), c.texts ? WriterObjects : "");
    EXPECT_EQ(loader.ExtraInfo(), c.texts ? WriterExtra : "");
    ExpectLayers(loader, c.fileLayers);
    TBitmap32 picture;
    loader.GetImage(picture);
    EXPECT_EQ(picture.Width(), 64);
  }
}

TEST(ProjectFile, CutFiles) {
  TTempDir dir;
  const TFixture f = WriteFixture(dir, {});
  const std::string bytes = ReadFileBytes(f.File);
  // Writes the first size bytes to the same file each time, so a returned name is good only until
  // the next call.
  const auto cut = [&](size_t size) {
    WriteFileBytes(dir.File("cut.kvx"), bytes.substr(0, size));
    return dir.File("cut.kvx");
  };
  // Everything up to and including the weather is required, so a cut inside any of these items
  // makes the load throw.
  const struct {
    const char* name;
    size_t size;
  } failing[] = {{"identifier", 5},
                 {"title", f.Item.at(2) + 6},
                 {"thumbnail", f.Item.at(4) + 30},
                 {"first layer block", f.Item.at(6) + 40},
                 {"mask", f.Item.at(8) + 6},
                 {"picture", f.Item.at(9) + 50},
                 {"old sound name", f.Item.at(10) + 5},
                 {"weather", f.Item.at(11) + 10}};
  for (const auto& c : failing) {
    TFileLoader loader;
    EXPECT_THROW(loader.LoadFromFile(cut(c.size)), Exception) << c.name;
  }

  // Inside the sound slots: slot 0 whole, slot 1 with its first 100 bytes.
  TFileLoader slots;
  // 100 bytes of slot 1 cover its length byte and the 10 characters of its name, but not
  // SoundOption at offset 256. The name is therefore kept, and the option is 0 where the writer
  // stored 1.
  slots.LoadFromFile(cut(f.Item.at(12) + sizeof(TSoundRec) + 100));
  const TArrSound read = LoadedSlots(slots);
  EXPECT_EQ(read[0].MaxDelay, 50);
  EXPECT_EQ(SoundFileName(read[1]), "sound1.wav");
  EXPECT_EQ(read[1].SoundOption, 0);
  EXPECT_EQ(SoundFileName(read[2]), "");
  // The texts and the second layer block come after the slots, so nothing of them is left.
  EXPECT_EQ(slots.ObjData(), "");
  ExpectLayers(slots, 0);

  // Inside the second layer block: a record cut short leaves its layer at the defaults.
  TFileLoader layers;
  // One whole record and 10 of the next one's 32 bytes: layer index 4 is read, index 5 is not. The
  // extra text is stored before this block and survives.
  layers.LoadFromFile(cut(f.Item.at(16) + sizeof(TWaveParamRec) + 10));
  ExpectLayers(layers, 1);
  EXPECT_EQ(layers.ExtraInfo(), WriterExtra);
}

TEST(ProjectFile, WrongIdentifierAndBadCounts) {
  TTempDir dir;
  const TFixture wrongId = WriteFixture(dir, {"--id", "BV060698"});
  TFileLoader loader;
  try {
    loader.LoadFromFile(wrongId.File);
    FAIL() << "loaded a file with a wrong identifier";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Incorrect Project File!");
  }
  TFileLoader header;
  // Reading the header does not insist on the identifier, so a title and thumbnail can still be
  // shown for a file that LoadFromFile refuses.
  header.LoadHeader(wrongId.File);
  EXPECT_EQ(header.Title(), WriterTitle);
  TBitmap32 thumbnail;
  header.GetThumbnail(thumbnail);
  EXPECT_EQ(thumbnail.Width(), ThumbnailWidth);

  // A negative count is fatal for the mask and the picture, though a negative title count merely
  // gives an empty title. The largest 32-bit count points far beyond the end of the file.
  const std::vector<std::string> failing[] = {
      {"--mask-count", "-1"},    {"--mask-count", "2147483647"},
      {"--picture-count", "-1"}, {"--picture-count", "2147483647"},
      {"--picture-count", "0"},  {"--title-count", "2147483647"},
  };
  for (const auto& options : failing) {
    TFileLoader l;
    EXPECT_THROW(l.LoadFromFile(WriteFixture(dir, options).File), Exception)
        << options[0] << options[1];
  }
  TFileLoader missing;
  EXPECT_THROW(missing.LoadFromFile(dir.File("missing.kvx")), Exception);
  EXPECT_THROW(missing.LoadHeader(dir.File("missing.kvx")), Exception);
}

TEST(ProjectFile, HeaderBytes) {
  TTempDir dir;
  const struct {
    // Each text is a four-byte count, low byte first, and then its bytes without a terminator.
    // "Lake" with no description takes 4 + 4 + 4 = 12 bytes. The explicit lengths are needed
    // because the strings contain zero bytes.
    std::string title, description, after;
  } cases[] = {{"", "", std::string(8, '\0')},
               {"Lake", "", std::string("\x04\0\0\0Lake\0\0\0\0", 12)}};
  for (const auto& c : cases) {
    TScene scene(TwoColours(16, 8));
    scene.Title = c.title;
    scene.Description = c.description;
    scene.Save(dir.File("h.kvx"));
    const std::string bytes = ReadFileBytes(dir.File("h.kvx"));
    EXPECT_EQ(bytes.substr(0, 8), "BV060697");
    EXPECT_EQ(bytes.substr(8, c.after.size()), c.after) << c.title;
    // The extra 4 skips the thumbnail's own count; FF D8 are the bytes every JPEG stream starts
    // with.
    EXPECT_EQ(bytes.substr(8 + c.after.size() + 4, 2), "\xFF\xD8");  // the thumbnail follows
  }
}

TEST(ProjectFile, RoundTrip) {
  TTempDir dir;
  TBitmap32 photo;
  LoadPictureFromFile(SamplePicture("altai-1024x576.jpg"), photo);
  const TScene scene(std::move(photo));
  scene.Save(dir.File("round.kvx"));

  TFileLoader loader;
  loader.LoadFromFile(dir.File("round.kvx"));
  EXPECT_EQ(loader.Title(), scene.Title);
  EXPECT_EQ(loader.Description(), scene.Description);
  EXPECT_EQ(loader.SoundFileName(), scene.SoundName);
  EXPECT_EQ(loader.ObjData(), scene.Objects);
  EXPECT_EQ(loader.ExtraInfo(), scene.Extra);
  const auto layers = LoadedLayers(loader);
  for (size_t i = 0; i < 8; ++i)
    EXPECT_TRUE(SameBytes(layers[i], scene.Layers[i].FWaveParamRec)) << i;
  // The slots hold arbitrary bytes, so this also proves that what lies behind each name is stored
  // and read unchanged.
  EXPECT_TRUE(SameBytes(LoadedSlots(loader), scene.Slots));
  TWeatherParam weather;
  loader.GetWeather(weather);
  EXPECT_TRUE(SameBytes(weather.FWeatherParamRec, scene.Weather.FWeatherParamRec));

  TBitmap32 mask, picture, thumbnail;
  loader.GetMask(mask);
  ASSERT_EQ(mask.Width(), scene.Mask.Width());
  ASSERT_EQ(mask.Height(), scene.Mask.Height());
  // The mask must come back bit for bit, because its colours stand for layer numbers; a small
  // error would put a pixel into no layer or another one.
  EXPECT_EQ(std::memcmp(mask.Bits(), scene.Mask.Bits(), size_t(mask.Width() * mask.Height()) * 4),
            0);
  loader.GetImage(picture);
  ASSERT_EQ(picture.Width(), scene.Picture.Width());
  ASSERT_EQ(picture.Height(), scene.Picture.Height());
  // The picture went through JPEG, so closeness is measured as a signal-to-noise ratio in
  // decibels, where higher is closer.
  EXPECT_GT(Psnr(picture, scene.Picture), 36);
  loader.GetThumbnail(thumbnail);
  ASSERT_EQ(thumbnail.Width(), ThumbnailWidth);
  ASSERT_EQ(thumbnail.Height(), ThumbnailHeight);
  EXPECT_GT(Psnr(thumbnail, MakeThumbnail(scene.Picture)), 28);
}

// The counterpart of the fixture test: a separate Python reader takes apart a file from our saver,
// and its output is compared item by item.
TEST(ProjectFile, IndependentReaderReadsOurFile) {
  TTempDir dir;
  const TScene scene(TwoColours(64, 48));
  scene.Save(dir.File("ours.kvx"));
  const TCommandResult r =
      RunCommand({"python3", FixturePath("project_reader.py"), dir.File("ours.kvx")});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> item;
  std::istringstream lines(r.Output);
  for (std::string line; std::getline(lines, line);) {
    // The key ends at the first blank and the rest of the line is the value, blanks included. A
    // line without a blank becomes a key with an empty value.
    const size_t blank = line.find(' ');
    item[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }

  // Lists the fields in the order they have in the record, padding included. The int conversions
  // make one-byte fields print as numbers instead of characters.
  const auto layerLine = [](const TWaveParamRec& w) {
    std::ostringstream s;
    s << w.FAmp << ' ' << w.FFreq << ' ' << w.FSpeed << ' ' << w.FDirection << ' '
      << int(w.FHorizontal) << ' ' << int(w.FVertical) << ' ' << int(w.FPerspective) << ' '
      << int(w.FPad1) << ' ' << w.FRemainder << ' ' << w.FDistortion << ' ' << int(w.FEnabled)
      << ' ' << int(w.FMirror) << ' ' << int(w.FPad2[0]) << ' ' << int(w.FPad2[1]);
    return s.str();
  };
  std::string mask;
  // Our own encoder supplies the expected numbers, so this checks that they reach the file intact,
  // not that the encoding is right.
  for (int32_t v : EncodeMask(scene.Mask)) mask += (mask.empty() ? "" : " ") + std::to_string(v);
  const TWeatherParamRec& w = scene.Weather.FWeatherParamRec;
  const std::map<std::string, std::string> want = {
      {"id", "BV060697"},
      {"title", Hex(scene.Title)},
      {"description", Hex(scene.Description)},
      {"count1", "4"},
      {"mask", mask},
      {"soundname", Hex(scene.SoundName)},
      {"weather", std::to_string(w.WeatherType) + " " + std::to_string(w.Param1) + " " +
                      std::to_string(w.Param2) + " " + std::to_string(w.Param3) + " " +
                      std::to_string(w.Param4) + " " + std::to_string(w.Param5)},
      {"objects", Hex(scene.Objects)},
      {"extra", Hex(scene.Extra)},
      {"count2", "4"},
      {"left", "0"},
  };
  // A key the reader did not print turns up here as an empty string and fails the comparison.
  for (const auto& [key, value] : want) EXPECT_EQ(item[key], value) << key;
  for (size_t i = 0; i < 8; ++i)
    EXPECT_EQ(item["layer" + std::to_string(i)], layerLine(scene.Layers[i].FWaveParamRec)) << i;
  for (size_t k = 0; k < 8; ++k) {
    const TSoundRec& s = scene.Slots[k];
    // Byte 0 is the name's length n, bytes 1 to n are the name, and the rest is leftover space
    // that must be stored too. Slot 1 starts at byte 268 of the pattern, so n is 268 * 7 modulo
    // 256 = 84, which leaves 171 bytes. With n = 255 the last substr starts right at the end and
    // is empty.
    const std::string raw(reinterpret_cast<const char*>(s.SoundFile), sizeof s.SoundFile);
    EXPECT_EQ(item["sound" + std::to_string(k)],
              Hex(raw.substr(1, s.SoundFile[0])) + " " + std::to_string(s.SoundOption) + " " +
                  std::to_string(s.MinDelay) + " " + std::to_string(s.MaxDelay) + " " +
                  Hex(raw.substr(1 + s.SoundFile[0])));
  }

  // JPEG items as ImageMagick decodes them: size and mean colour.
  const struct {
    const char* key;
    int w, h;
    TColor32 mean;
  } jpegs[] = {
      {"thumbnail", ThumbnailWidth, ThumbnailHeight, MeanColour(MakeThumbnail(scene.Picture))},
      {"picture", 64, 48, MeanColour(scene.Picture)}};
  for (const auto& j : jpegs) {
    std::istringstream s(item[j.key]);
    int w = 0, h = 0, red = -1, green = -1, blue = -1;
    s >> w >> h >> red >> green >> blue;
    EXPECT_EQ(w, j.w) << j.key;
    EXPECT_EQ(h, j.h) << j.key;
    const TColor32 got = 0xFF000000 | TColor32(red) << 16 | TColor32(green) << 8 | TColor32(blue);
    // The mean over the whole image hardly moves under JPEG's losses, so a narrow tolerance still
    // catches swapped channels.
    EXPECT_LE(ChannelDiff(got, j.mean), 3) << j.key << ": " << item[j.key];
  }
}

TEST(ProjectFile, SaverRefusesWhatCannotBeReadBack) {
  TTempDir dir;
  const std::string file = dir.File("kept.kvx");
  WriteFileBytes(file, "earlier contents");
  TFileSaver saver;
  // The empty bitmap is refused without being kept, which leaves the saver with no picture for the
  // next step.
  EXPECT_THROW(saver.SetImage(TBitmap32()), Exception);
  EXPECT_THROW(saver.SaveToFile(file), Exception);  // no picture was set
  // The refusal comes before the target is touched, so an earlier project under that name
  // survives.
  EXPECT_EQ(ReadFileBytes(file), "earlier contents");
  saver.SetImage(TwoColours(4, 4));
  // A picture is set by now, so this is no longer the refusal seen above.
  EXPECT_THROW(saver.SaveToFile(dir.File("no/such/folder.kvx")), Exception);
}

TEST(ProjectFile, ThumbnailStretchesTheWholePicture) {
  // The picture is 15 times as wide as high, yet it fills all 80 x 60 pixels without borders. Each
  // target column covers 300 / 80 = 3.75 source columns, so the colour edge at 150 falls exactly
  // between columns 39 and 40 and no pixel may blend the two.
  const TBitmap32 wide = MakeThumbnail(TwoColours(300, 20));
  ASSERT_EQ(wide.Width(), ThumbnailWidth);
  ASSERT_EQ(wide.Height(), ThumbnailHeight);
  for (int y : {0, 59}) {
    EXPECT_EQ(wide.Pixel(0, y), 0xFFFF0000u);
    EXPECT_EQ(wide.Pixel(39, y), 0xFFFF0000u);
    EXPECT_EQ(wide.Pixel(40, y), 0xFF0000FFu);
    EXPECT_EQ(wide.Pixel(79, y), 0xFF0000FFu);
  }
  // The smallest picture there is: its one pixel has to fill the thumbnail right into the last
  // corner.
  TBitmap32 dot(1, 1);
  dot.Clear(0xFF123456);
  EXPECT_EQ(MakeThumbnail(dot).Pixel(79, 59), 0xFF123456u);
  // An empty bitmap has nothing to stretch and gives an opaque black thumbnail instead of an
  // error.
  EXPECT_EQ(MakeThumbnail(TBitmap32()).Pixel(40, 30), 0xFF000000u);
}
