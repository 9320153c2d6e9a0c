// ctest-labels: tsan asan
// GIF pictures against ImageMagick and giflib's tools: frames composed as `convert -coalesce`
// shows them, extensions as gifbuild reads them, files that both tools read back, broken
// files, frames added from 32-bit bitmaps, optimising, and the painter thread.
#include "platform/GifImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/GifPainter.h"
#include "tests/support/CoalescedGif.h"
#include "tests/support/TestFiles.h"

namespace {
using namespace std::chrono_literals;

constexpr TColor32 Key = 0x00FFFF00;  // the colour key a GIF object fills its bitmap with

void RunTool(const std::vector<std::string>& args) {
  const TCommandResult r = RunCommand(args);
  ASSERT_EQ(r.ExitCode, 0) << args[0] << ": " << r.Output;
}

std::string Output(const std::vector<std::string>& args) {
  const TCommandResult r = RunCommand(args);
  EXPECT_EQ(r.ExitCode, 0) << args[0] << ": " << r.Output;
  return r.Output;
}

// One frame of an ImageMagick GIF: the commands that make it and its settings.
struct TImFrame {
  std::vector<std::string> Make;
  std::string Dispose;
  int Delay;
};

// The three frames the disposal cases share, on an 8x8 screen: a gradient of eight rows with
// a yellow pixel; a 4x4 green square at (2, 2) with a 2x2 transparent hole; a 3x5 frame at
// (4, 1) that is transparent but for one white pixel.
std::vector<TImFrame> ThreeFrames(const std::string& d0, const std::string& d1,
                                  const std::string& d2) {
  return {
      {{"-size", "8x8", "gradient:red-blue", "-fill", "yellow", "-draw", "point 7,0", "+repage"},
       d0,
       7},
      {{"-size", "4x4", "xc:lime", "-alpha", "set", "-size", "2x2", "xc:none", "-geometry", "+1+1",
        "-compose", "copy", "-composite", "-set", "page", "+2+2"},
       d1,
       20},
      {{"-size", "3x5", "xc:none", "-fill", "white", "-draw", "point 1,1", "-set", "page", "+4+1"},
       d2,
       35}};
}

void MakeGif(const std::string& file, const std::vector<TImFrame>& frames,
             const std::vector<std::string>& options) {
  std::vector<std::string> args = {"convert"};
  for (const TImFrame& f : frames) {
    args.push_back("(");
    args.insert(args.end(), f.Make.begin(), f.Make.end());
    args.insert(args.end(),
                {"-set", "dispose", f.Dispose, "-set", "delay", std::to_string(f.Delay), ")"});
  }
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file);
  RunTool(args);
}

// Compares a composed frame with ImageMagick's: transparency must agree and opaque pixels
// must match; the colour under a transparent pixel is of no account.
void ExpectSameFrame(const TBitmap32& ours, const std::vector<TColor32>& theirs,
                     const std::string& what) {
  ASSERT_EQ(size_t(ours.Width()) * size_t(ours.Height()), theirs.size());
  int wrong = 0;
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      const TColor32 t = theirs[size_t(y) * size_t(ours.Width()) + size_t(x)];
      const TColor32 o = ours.Pixel(x, y);
      const bool same = (t >> 24) == 0 ? (o >> 24) == 0 : o == t;
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): ours " << std::hex << o
                      << ", theirs " << t;
    }
}

struct TDisposalCase {
  std::string Name;
  std::vector<std::string> Disposals;
  std::vector<std::string> Options;
  // The disposals of an equivalent file for ImageMagick, where it differs from viewers.
  std::vector<std::string> Reference;
};

TEST(GifImage, FramesComposeAsImageMagickCoalescesThem) {
  // Restoring the first frame to the previous picture clears it, as the format says and
  // browsers do, which equals clearing its full-screen rectangle; ImageMagick keeps it.
  const std::vector<TDisposalCase> cases = {
      {"none", {"None", "None", "None"}, {}, {}},
      {"background", {"Background", "Background", "Background"}, {}, {}},
      {"previous", {"None", "Previous", "Previous"}, {}, {}},
      {"mixed, interlaced", {"None", "Previous", "Background"}, {"-interlace", "GIF"}, {}},
      {"previous first",
       {"Previous", "Previous", "Undefined"},
       {},
       {"Background", "Previous", "Undefined"}},
  };
  TTempDir dir;
  for (const TDisposalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string gif = dir.File("disposal.gif");
    MakeGif(gif, ThreeFrames(c.Disposals[0], c.Disposals[1], c.Disposals[2]), c.Options);
    TGifImage image;
    image.LoadFromFile(gif);
    ASSERT_EQ(image.Width, 8);
    ASSERT_EQ(image.Height, 8);
    ASSERT_EQ(image.Frames.size(), 3u);
    EXPECT_EQ(image.Frames[1].Left, 2);
    EXPECT_EQ(image.Frames[2].Width, 3);
    if (!c.Reference.empty())
      MakeGif(gif, ThreeFrames(c.Reference[0], c.Reference[1], c.Reference[2]), c.Options);
    const auto theirs = Coalesced(dir, gif, 8, 8);
    ASSERT_EQ(theirs.size(), 3u);

    // Forward from the start, back, then one step on.
    TGifCompositor compositor(image);
    for (int i : {2, 0, 1, 2})
      ExpectSameFrame(compositor.Render(i), theirs[size_t(i)], "frame " + std::to_string(i));

    // Drawn onto a keyed bitmap, painted pixels lose their alpha and the rest keeps the key,
    // so the yellow pixel of the first frame becomes the key itself.
    for (int i = 0; i < 3; ++i) {
      TBitmap32 target(8, 8);
      target.Clear(Key);
      DrawGifFrame(image, i, target);
      int wrong = 0;
      for (int p = 0; p < 64; ++p) {
        const TColor32 t = theirs[size_t(i)][size_t(p)];
        wrong += target.Bits()[p] != ((t >> 24) ? (t & 0xFFFFFF) : Key);
      }
      EXPECT_EQ(wrong, 0) << "frame " << i << " drawn onto the key";
    }
    TBitmap32 target(8, 8);
    DrawGifFrame(image, 0, target);
    EXPECT_EQ(target.Pixel(7, 0), Key);
  }
}

// The values of the lines "key value" of gifbuild's dump, in file order.
std::vector<int> GifbuildValues(const std::string& gif, const std::string& key) {
  std::vector<int> values;
  std::istringstream dump(Output({"gifbuild", "-d", gif}));
  for (std::string line; std::getline(dump, line);) {
    const size_t at = line.find(key + " ");
    if (at != std::string::npos && line.find_first_not_of("\t ") == at)
      values.push_back(std::stoi(line.substr(at + key.size() + 1)));
  }
  return values;
}

TEST(GifImage, ExtensionsReadBackAsTheToolsSeeThem) {
  TTempDir dir;
  const std::string gif = dir.File("ext.gif");
  // ImageMagick stores one loop less than asked for and none at all for a single loop.
  for (const std::string loops : {"0", "3", "1"}) {
    SCOPED_TRACE("loop " + loops);
    MakeGif(gif, ThreeFrames("None", "Previous", "Background"), {"-loop", loops});
    TGifImage image;
    image.LoadFromFile(gif);

    const std::vector<int> stored = GifbuildValues(gif, "netscape loop");
    if (stored.empty())
      EXPECT_FALSE(image.LoopCount);
    else
      EXPECT_EQ(image.LoopCount, std::optional<int>(stored[0]));

    std::vector<int> delays, disposals, transparent;
    for (const TGifFrame& f : image.Frames) {
      ASSERT_TRUE(f.Control);
      delays.push_back(f.Control->Delay);
      disposals.push_back(f.Control->Disposal);
      transparent.push_back(f.Control->Transparent ? f.Control->TransparentIndex : -1);
    }
    std::vector<int> identified;
    std::istringstream t(Output({"identify", "-format", "%T\n", gif}));
    for (int d; t >> d;) identified.push_back(d);
    EXPECT_EQ(delays, identified);
    EXPECT_EQ(delays, (std::vector<int>{7, 20, 35}));
    EXPECT_EQ(delays, GifbuildValues(gif, "delay"));
    EXPECT_EQ(disposals, GifbuildValues(gif, "disposal mode"));
    EXPECT_EQ(transparent, GifbuildValues(gif, "transparent index"));
    EXPECT_EQ(transparent[0], -1);
    EXPECT_GE(transparent[1], 0);
  }
}

TEST(GifImage, ClipsFramesAndIgnoresIndicesOutsideTheColorMap) {
  TTempDir dir;
  const std::string gif = dir.File("clip.gif");
  RunTool({"python3", FixturePath("gif_crafted.py"), "clip", gif});
  TGifImage image;
  image.LoadFromFile(gif);
  ASSERT_EQ(image.Frames.size(), 4u);
  EXPECT_EQ(image.GlobalColorMap.size(), 2u);
  const TGifFrame& wide = image.Frames[1];
  EXPECT_EQ((std::vector<int>{wide.Left, wide.Top, wide.Width, wide.Height}),
            (std::vector<int>{2, 1, 2, 2}));
  EXPECT_EQ(image.Frames[2].Width * image.Frames[2].Height, 0);
  EXPECT_EQ(image.Frames[3].Control->Delay, 40);  // read past the empty frame
  EXPECT_EQ(image.Frames[0].Index(1, 1), 3);
  EXPECT_EQ(image.Frames[0].Index(4, 0), 0);  // outside the frame

  TGifCompositor compositor(image);
  const TBitmap32& first = compositor.Render(0);
  EXPECT_EQ(first.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(first.Pixel(1, 1), 0u);  // index 3 of a two-colour map draws nothing
  const TBitmap32& last = compositor.Render(3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool blue = x >= 2 && (y == 1 || y == 2);
      const TColor32 expected = blue ? 0xFF0000FFu : (x == 1 && y == 1 ? 0u : 0xFFFF0000u);
      EXPECT_EQ(last.Pixel(x, y), expected) << x << ", " << y;
    }
}

TEST(GifImage, BrokenFilesRaiseAndKeepThePicture) {
  TTempDir dir;
  const std::string good = dir.File("good.gif");
  MakeGif(good, ThreeFrames("None", "None", "None"), {});
  const std::string bytes = ReadFileBytes(good);
  WriteFileBytes(dir.File("truncated.gif"), bytes.substr(0, bytes.size() / 2));
  WriteFileBytes(dir.File("header-only.gif"), bytes.substr(0, 8));
  WriteFileBytes(dir.File("text.gif"), "this is not a picture\n");
  WriteFileBytes(dir.File("empty.gif"), "");
  for (const std::string crafted : {"big-screen", "big-frame", "no-frames"})
    RunTool({"python3", FixturePath("gif_crafted.py"), crafted, dir.File(crafted + ".gif")});

  const std::map<std::string, std::string> cases = {
      {"truncated.gif", ""},
      {"header-only.gif", ""},
      {"text.gif", ""},
      {"empty.gif", ""},
      {"missing.gif", ""},
      {"big-screen.gif", "Picture too large"},
      {"big-frame.gif", "Picture too large"},
      {"no-frames.gif", "no frames"},
  };
  TGifImage image;
  image.LoadFromFile(good);
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    try {
      image.LoadFromFile(dir.File(name));
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("Cannot load GIF picture \"" + dir.File(name) + "\": "),
                std::string::npos);
      EXPECT_NE(e.Message().find(message), std::string::npos) << e.Message();
    }
    EXPECT_EQ(image.Frames.size(), 3u);
    EXPECT_EQ(image.Width, 8);
  }
  EXPECT_THROW(TGifCompositor(image).Render(3), Exception);
}

// A picture built in code: a 6x4 screen with a three-colour global map, a full first frame and
// a 2x2 frame at (3, 1) with a five-colour local map and a transparent index.
TGifImage BuiltPicture() {
  TGifImage image;
  image.Width = 6;
  image.Height = 4;
  image.GlobalColorMap = {{255, 0, 0}, {0, 128, 0}, {10, 20, 30}};
  image.LoopCount = 0;
  TGifFrame first;
  first.Width = 6;
  first.Height = 4;
  for (int i = 0; i < 24; ++i) first.Pixels.push_back(uint8_t(i % 3));
  first.Control = TGifControl{dmBackground, 12, false, 0};
  TGifFrame second;
  second.Left = 3;
  second.Top = 1;
  second.Width = 2;
  second.Height = 2;
  second.ColorMap = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {200, 100, 50}, {0, 0, 255}};
  second.Pixels = {4, 3, 0, 1};
  second.Control = TGifControl{dmLeave, 250, true, 0};
  image.Frames = {first, second};
  return image;
}

TEST(GifImage, WrittenFilesReadBackInImageMagickAndGiflib) {
  TTempDir dir;
  const std::string gif = dir.File("written.gif");
  const TGifImage image = BuiltPicture();
  image.SaveToFile(gif);

  const auto theirs = Coalesced(dir, gif, 6, 4);
  ASSERT_EQ(theirs.size(), 2u);
  TGifCompositor compositor(image);
  for (int i = 0; i < 2; ++i)
    ExpectSameFrame(compositor.Render(i), theirs[size_t(i)], "frame " + std::to_string(i));
  EXPECT_EQ(GifbuildValues(gif, "netscape loop"), (std::vector<int>{0}));
  EXPECT_EQ(GifbuildValues(gif, "delay"), (std::vector<int>{12, 250}));
  EXPECT_EQ(GifbuildValues(gif, "transparent index"), (std::vector<int>{-1, 0}));
  EXPECT_EQ(GifbuildValues(gif, "disposal mode"), (std::vector<int>{2, 1}));

  TGifImage loaded;
  loaded.LoadFromFile(gif);
  EXPECT_EQ(loaded.LoopCount, std::optional<int>(0));
  ASSERT_EQ(loaded.Frames.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TGifFrame& a = image.Frames[i];
    const TGifFrame& b = loaded.Frames[i];
    EXPECT_EQ((std::vector<int>{a.Left, a.Top, a.Width, a.Height}),
              (std::vector<int>{b.Left, b.Top, b.Width, b.Height}));
    EXPECT_EQ(a.Pixels, b.Pixels);
    EXPECT_EQ(a.Control->Delay, b.Control->Delay);
    EXPECT_EQ(a.Control->Transparent, b.Control->Transparent);
    // Maps are padded to a power of two.
    const TGifColorMap& map = loaded.ColorMapOf(b);
    EXPECT_EQ(TGifColorMap(map.begin(), map.begin() + ptrdiff_t(image.ColorMapOf(a).size())),
              image.ColorMapOf(a));
  }
  EXPECT_EQ(loaded.ColorMapOf(loaded.Frames[1]).size(), 8u);

  TGifImage noLoop = image;
  noLoop.LoopCount.reset();
  noLoop.SaveToFile(gif);
  EXPECT_TRUE(GifbuildValues(gif, "netscape loop").empty());
}

TEST(GifImage, FramesWithAndWithoutALocalMapAlternate) {
  // Each frame is written with its own map, and no map handed to giflib outlives the writer
  // (the sanitizer run's leak check sees the latter).
  TTempDir dir;
  const std::string gif = dir.File("alternating.gif");
  TGifImage image = BuiltPicture();
  const TGifFrame global = image.Frames[0], local = image.Frames[1];
  image.Frames = {local, global, local, global};
  image.SaveToFile(gif);

  const auto theirs = Coalesced(dir, gif, 6, 4);
  ASSERT_EQ(theirs.size(), 4u);
  TGifCompositor compositor(image);
  for (int i = 0; i < 4; ++i)
    ExpectSameFrame(compositor.Render(i), theirs[size_t(i)], "frame " + std::to_string(i));
  TGifImage loaded;
  loaded.LoadFromFile(gif);
  ASSERT_EQ(loaded.Frames.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(loaded.Frames[i].ColorMap.empty(), i % 2 == 1) << "frame " << i;
}

TEST(GifImage, UnwritablePicturesRaiseAndWriteNothing) {
  const std::vector<std::pair<std::string, void (*)(TGifImage&)>> cases = {
      {"frame outside the screen", [](TGifImage& g) { g.Frames[1].Left = 5; }},
      {"pixel count not matching", [](TGifImage& g) { g.Frames[1].Pixels.pop_back(); }},
      {"no colour map", [](TGifImage& g) { g.GlobalColorMap.clear(); }},
      {"colour map too large", [](TGifImage& g) { g.Frames[1].ColorMap.resize(257); }},
      {"empty screen", [](TGifImage& g) { g.Width = 0; }},
  };
  TTempDir dir;
  for (const auto& [name, spoil] : cases) {
    SCOPED_TRACE(name);
    TGifImage image = BuiltPicture();
    spoil(image);
    EXPECT_THROW(image.SaveToFile(dir.File("bad.gif")), Exception);
    EXPECT_FALSE(FileExists(dir.File("bad.gif")));
  }
}

TEST(GifPainter, FrameTimeScalesTheDelayBySpeed) {
  const std::vector<std::array<int, 3>> cases = {
      // delay (1/100 s), speed (%), milliseconds
      {10, 100, 100},
      {10, 10, 1000},
      {10, 150, 66},
      {12, 600, 20},
      {0, 100, MinGifFrameTime},
      {1, 600, MinGifFrameTime},
      {65535, 10, 6553500},
      {10, 0, 10000},
      {-5, 100, MinGifFrameTime},
  };
  for (const auto& [delay, speed, ms] : cases)
    EXPECT_EQ(GifFrameTime(delay, speed), ms) << delay << " at " << speed;
}

// Three solid 4x4 frames, red, green and blue, and a transparent column 3 in each.
std::string MakeSolidFrames(const TTempDir& dir, int delay, int frames = 3) {
  const std::vector<std::string> colors = {"red", "lime", "blue"};
  std::vector<TImFrame> list;
  for (int i = 0; i < frames; ++i)
    list.push_back({{"-size", "4x4", "xc:" + colors[size_t(i)], "-alpha", "set", "-size", "1x4",
                     "xc:none", "-geometry", "+3+0", "-compose", "copy", "-composite"},
                    "None",
                    delay});
  const std::string gif =
      dir.File("solid" + std::to_string(delay) + "-" + std::to_string(frames) + ".gif");
  MakeGif(gif, list, {"-loop", "0"});
  return gif;
}

TEST(GifPainter, PaintsEveryFrameWhileAReaderCopiesUnderTheLock) {
  TTempDir dir;
  auto image = std::make_unique<TGifImage>();
  image->LoadFromFile(MakeSolidFrames(dir, 1));
  image->AnimationSpeed = 600;
  TBitmap32 target(4, 4);
  target.Clear(Key);
  std::mutex lock;
  TGifPainter painter(*image, target, lock);
  image.reset();  // the painter has its own copy

  std::set<TColor32> seen, column3;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const std::set<TColor32> frames = {0x00FF0000, 0x0000FF00, 0x000000FF};
  while (!std::includes(seen.begin(), seen.end(), frames.begin(), frames.end()) &&
         std::chrono::steady_clock::now() < deadline) {
    TBitmap32 copy;
    {
      std::lock_guard guard(lock);
      copy = target;
    }
    seen.insert(copy.Pixel(0, 0));
    column3.insert(copy.Pixel(3, 2));
    std::this_thread::sleep_for(1ms);
  }
  painter.Stop();
  seen.erase(Key);  // before the first frame
  EXPECT_EQ(seen, frames);
  EXPECT_EQ(column3, (std::set<TColor32>{Key}));

  const TBitmap32 stopped = target;  // nothing writes any more
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(std::equal(stopped.Bits(), stopped.Bits() + 16, target.Bits()));
}

TEST(GifPainter, StopAndDestructionEndTheThreadWithoutWaitingForTheFrame) {
  TTempDir dir;
  struct TCase {
    std::string Name;
    std::string Gif;
    bool ByDestructor;
  };
  // 600 seconds a frame: only a prompt wake-up ends the thread in time.
  const std::vector<TCase> cases = {{"three frames, Stop", MakeSolidFrames(dir, 60000), false},
                                    {"three frames, destructor", MakeSolidFrames(dir, 60000), true},
                                    {"one frame, Stop", MakeSolidFrames(dir, 0, 1), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGifImage image;
    image.LoadFromFile(c.Gif);
    TBitmap32 target(4, 4);
    target.Clear(Key);
    std::mutex lock;
    auto painter = std::make_unique<TGifPainter>(image, target, lock);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (bool painted = false; !painted && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(1ms);
      std::lock_guard guard(lock);
      painted = target.Pixel(0, 0) == 0x00FF0000;
    }
    const auto start = std::chrono::steady_clock::now();
    if (c.ByDestructor)
      painter.reset();
    else
      painter->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(target.Pixel(0, 0), 0x00FF0000u);
  }
}
}  // namespace

namespace {
// Frames of a few colours: four stripes and a square that moves, stays for a frame, moves on.
std::vector<TBitmap32> MovingSquare() {
  std::vector<TBitmap32> frames;
  for (int at : {0, 9, 9, 20, 31}) {
    TBitmap32 bmp(48, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) bmp.SetPixel(x, y, 0xFF102030u + TColor32(y / 8) * 0x300810u);
    bmp.FillRect(at, 10, at + 8, 18, 0xFFE0C000u + TColor32(at));
    frames.push_back(std::move(bmp));
  }
  return frames;
}

// The picture as the export builds it: each frame added, looping, delays, the last frame
// transparent at its bottom-left index.
TGifImage Animation(const std::vector<TBitmap32>& frames, TDitherMode mode) {
  TGifImage image;
  image.DitherMode = mode;
  for (const TBitmap32& bmp : frames) {
    const int i = image.Add(bmp);
    image.Frames[size_t(i)].Control = TGifControl{dmNone, 10, false, 0};
  }
  image.LoopCount = 0;
  TGifFrame& last = image.Frames.back();
  last.Control->Transparent = true;
  last.Control->TransparentIndex = last.Index(0, last.Height - 1);
  return image;
}
}  // namespace

TEST(GifImage, AddedFramesKeepFewColoursExactlyAndWidenTheScreen) {
  TTempDir dir;
  TGifImage image;
  TBitmap32 small(20, 10), wide(30, 6);
  for (int i = 0; i < 200; ++i) small.Bits()[i] = 0xFF000000u | TColor32(i) * 0x01010Bu;
  wide.Clear(0xFF336699u);
  image.DitherMode = dmFloydSteinberg;
  EXPECT_EQ(image.Add(small), 0);
  EXPECT_EQ(image.Add(wide), 1);
  EXPECT_EQ((std::vector<int>{image.Width, image.Height}), (std::vector<int>{30, 10}));
  const std::string gif = dir.File("added.gif");
  image.SaveToFile(gif);

  const auto theirs = Coalesced(dir, gif, 30, 10);
  ASSERT_EQ(theirs.size(), 2u);
  int wrong = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      wrong += theirs[0][size_t(y) * 30 + size_t(x)] != small.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(theirs[1][0], 0xFF336699u);
  EXPECT_THROW(image.Add(TBitmap32()), Exception);
}

TEST(GifImage, ReducedFramesAreTheSameBytesForTheSameInput) {
  TTempDir dir;
  TBitmap32 gradient(160, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x)
      gradient.SetPixel(x, y,
                        0xFF000000u | TColor32(x) << 16 | TColor32(y * 2) << 8 | TColor32(x ^ y));
  for (TDitherMode mode : {dmNearest, dmFloydSteinberg, dmSierra}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Animation({gradient}, mode).SaveToFile(dir.File("a.gif"));
    Animation({TBitmap32(gradient)}, mode).SaveToFile(dir.File("b.gif"));
    EXPECT_EQ(ReadFileBytes(dir.File("a.gif")), ReadFileBytes(dir.File("b.gif")));
    const int colours = std::stoi(Output({"identify", "-format", "%k", dir.File("a.gif")}));
    EXPECT_GT(colours, 128);
    EXPECT_LE(colours, 256);
  }
}

TEST(GifImage, OptimizedFilesCoalesceAsThePlainOnes) {
  TTempDir dir;
  TGifImage image = Animation(MovingSquare(), dmSierra);
  image.SaveToFile(dir.File("plain.gif"));
  image.Optimize();
  image.SaveToFile(dir.File("optimized.gif"));

  const auto plain = Coalesced(dir, dir.File("plain.gif"), 48, 32);
  EXPECT_EQ(plain.size(), 5u);
  EXPECT_EQ(Coalesced(dir, dir.File("optimized.gif"), 48, 32), plain);
  RunTool({"giftext", dir.File("optimized.gif")});
  EXPECT_EQ(GifbuildValues(dir.File("optimized.gif"), "delay"),
            GifbuildValues(dir.File("plain.gif"), "delay"));
  EXPECT_EQ(GifbuildValues(dir.File("optimized.gif"), "netscape loop"), (std::vector<int>{0}));
  // The square's moves are cropped; the frame that changes nothing is one pixel.
  EXPECT_EQ((std::vector<int>{image.Frames[1].Width, image.Frames[1].Height}),
            (std::vector<int>{17, 8}));
  EXPECT_EQ(image.Frames[2].Pixels.size(), 1u);
  EXPECT_LT(ReadFileBytes(dir.File("optimized.gif")).size(),
            ReadFileBytes(dir.File("plain.gif")).size());

  // Disposals of every kind compose the same after optimising; a picture it cannot rewrite
  // stays as it was.
  for (const auto& disposals :
       std::vector<std::vector<std::string>>{{"None", "None", "None"},
                                             {"None", "Previous", "None"},
                                             {"Background", "None", "None"}}) {
    SCOPED_TRACE(disposals[0] + " " + disposals[1]);
    const std::string in = dir.File("in.gif"), out = dir.File("out.gif");
    MakeGif(in, ThreeFrames(disposals[0], disposals[1], disposals[2]), {});
    TGifImage loaded;
    loaded.LoadFromFile(in);
    loaded.SaveToFile(dir.File("before.gif"));
    loaded.Optimize();
    loaded.SaveToFile(out);
    EXPECT_EQ(Coalesced(dir, out, 8, 8), Coalesced(dir, dir.File("before.gif"), 8, 8));
  }
}
