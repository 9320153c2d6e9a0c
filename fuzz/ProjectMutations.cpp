// Runs the project target over systematic variations of each seed project named on the command
// line, where coverage-guided search would take long to go: the file cut at every byte; every
// bit flipped in the items' fields and JPEG headers and one bit of every other byte; every
// count and integer field at 0, 1, -1, 2^31 - 1, -2^31, 16384 and one past what is left of the
// file; the picture, the thumbnail and the mask announcing absurd sizes; and objects texts that
// name missing pictures, pictures announcing 16384 x 8192 and sizes at those values.
//
// Usage: project_mutations [--keep FILE] [--from N] SEED.kvx...
// Each variation is written to FILE (default "mutation-input.kvx") before it runs, so the one
// that stopped the program is there afterwards; --from skips the first N variations.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FileStream.h"

namespace {
// Where the items of a well-formed project file lie.
struct TLayout {
  std::vector<size_t> Integers;  // every 32-bit count and integer field
  std::vector<size_t> Fields;    // every byte outside the JPEG data and the texts
  struct TJpeg {
    size_t Begin = 0, End = 0;  // the stream, without its count
  } Thumbnail, Picture;
  size_t Mask = 0;                     // the mask's count
  size_t Objects = 0, ObjectsEnd = 0;  // the objects text's count, and the end of its bytes
};

int32_t IntAt(const std::string& s, size_t at) {
  int32_t v = 0;
  if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
  return v;
}

void PutInt(std::string& s, size_t at, int32_t v) {
  if (at + 4 <= s.size()) std::memcpy(s.data() + at, &v, 4);
}

TLayout Walk(const std::string& s) {
  TLayout l;
  size_t at = 8;
  for (size_t i = 0; i < 8; ++i) l.Fields.push_back(i);
  const auto integer = [&] {
    l.Integers.push_back(at);
    for (size_t i = 0; i < 4; ++i) l.Fields.push_back(at + i);
    at += 4;
    return IntAt(s, at - 4);
  };
  const auto bytes = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) l.Fields.push_back(at + i);
    at += n;
  };
  const auto text = [&] { at += size_t(std::max(integer(), 0)); };
  const auto jpeg = [&](TLayout::TJpeg& j) {
    const int32_t n = integer();
    j = {at, at + size_t(std::max(n, 0))};
    at = j.End;
  };
  // A layer record: four integers, three flags and a pad, two integers, two flags and two pads.
  const auto layer = [&] {
    for (int i = 0; i < 4; ++i) integer();
    bytes(4);
    integer();
    integer();
    bytes(4);
  };
  text();
  text();
  jpeg(l.Thumbnail);
  integer();
  for (int i = 0; i < 4; ++i) layer();
  l.Mask = at;
  const int32_t mask = integer();
  for (int32_t i = 0; i < mask && at + 4 <= s.size(); ++i) integer();
  jpeg(l.Picture);
  text();
  for (int i = 0; i < 6; ++i) integer();  // the weather
  for (int slot = 0; slot < 8 && at < s.size(); ++slot) {
    bytes(1);  // the name's length
    at += 255;
    for (int i = 0; i < 3; ++i) integer();
  }
  l.Objects = at;
  text();
  l.ObjectsEnd = at;
  text();
  const int32_t layers = integer();
  for (int32_t i = 0; i < std::min(layers, 4) && at < s.size(); ++i) layer();
  return l;
}

// The offset of a JPEG stream's frame header (SOF0 to SOF2), or npos.
size_t FrameHeader(const std::string& s, const TLayout::TJpeg& j) {
  for (size_t at = j.Begin; at + 9 <= j.End; ++at)
    if (uint8_t(s[at]) == 0xFF && uint8_t(s[at + 1]) >= 0xC0 && uint8_t(s[at + 1]) <= 0xC2)
      return at;
  return std::string::npos;
}

void PutSize(std::string& s, size_t frame, int width, int height) {
  s[frame + 5] = char(height >> 8);
  s[frame + 6] = char(height);
  s[frame + 7] = char(width >> 8);
  s[frame + 8] = char(width);
}

std::string WithObjects(const std::string& s, const TLayout& l, const std::string& objects) {
  std::string out = s.substr(0, l.Objects);
  const int32_t n = int32_t(objects.size());
  out.append(reinterpret_cast<const char*>(&n), 4);
  out += objects;
  out += s.substr(std::min(l.ObjectsEnd, s.size()));
  return out;
}

std::string Object(int index, const std::string& type, const std::string& keys) {
  return "[Obj" + std::to_string(index) + "]\r\nObjType=" + type + "\r\n" + keys;
}

// Objects texts that stress the objects list and the pictures' budget.
std::vector<std::string> ObjectTexts() {
  std::vector<std::string> texts;
  for (const char* file : {"small.jpg", "small.png", "anim.gif", "huge.jpg", "huge.gif",
                           "missing.jpg", "../../../etc/passwd", "/dev/zero", ""})
    for (const char* type : {"IMG", "GIF"})
      texts.push_back(Object(0, type, std::string("Filename=") + file + "\r\n"));
  const std::vector<std::string> values = {"0", "1", "-1", "2147483647", "-2147483648", "16384"};
  for (const char* key :
       {"Width", "Height", "WidthSize", "HeightSize", "PosLeft", "PosTop", "MoveAreaRectright",
        "MoveAreaRectbottom", "Motion", "MotionSpeed", "Opacity", "AnimSpeed", "TransparentType"})
    for (const std::string& v : values) {
      texts.push_back(Object(
          0, "IMG", "Filename=small.jpg\r\n" + std::string(key) + "=" + v + "\r\nMotion=1\r\n"));
      texts.push_back(Object(
          0, "GIF", "Filename=anim.gif\r\n" + std::string(key) + "=" + v + "\r\nMotion=2\r\n"));
    }
  for (const char* key : {"FontSize", "Position", "TextColor", "Width", "Height"})
    for (const std::string& v : values)
      texts.push_back(Object(0, "TXT", "Text=SGVsbG8=\r\n" + std::string(key) + "=" + v + "\r\n"));
  texts.push_back(Object(0, "TXT", "Text=" + std::string(4096, 'Q') + "\r\n"));
  // The most objects a text holds, and more pictures announcing 16384 x 8192 than the budget
  // has room for.
  std::string captions, pictures, huge;
  for (int i = 0; i < 101; ++i) {
    captions += Object(i, "TXT", "Text=SGVsbG8=\r\n");
    pictures += Object(i, i % 2 ? "GIF" : "IMG",
                       std::string("Filename=") + (i % 2 ? "anim.gif" : "small.jpg") + "\r\n");
  }
  for (int i = 0; i < 10; ++i)
    huge += Object(i, i % 2 ? "GIF" : "IMG",
                   std::string("Filename=") + (i % 2 ? "huge.gif" : "huge.jpg") + "\r\n");
  texts.push_back(captions);
  texts.push_back(pictures);
  texts.push_back(huge);
  return texts;
}

// Calls run(name, bytes) for every variation of the seed.
void Variations(const std::string& seed,
                const std::function<void(const std::string&, const std::string&)>& run) {
  const TLayout l = Walk(seed);
  for (size_t n = 0; n < seed.size(); ++n) run("cut " + std::to_string(n), seed.substr(0, n));

  std::vector<bool> field(seed.size(), false);
  for (size_t at : l.Fields)
    if (at < seed.size()) field[at] = true;
  for (const TLayout::TJpeg& j : {l.Thumbnail, l.Picture})
    for (size_t at = j.Begin; at < std::min(j.End, j.Begin + 200); ++at)
      if (at < seed.size()) field[at] = true;
  for (size_t at = 0; at < seed.size(); ++at)
    for (int bit = 0; bit < 8; ++bit) {
      if (!field[at] && bit != int(at % 8)) continue;
      std::string s = seed;
      s[at] = char(s[at] ^ (1 << bit));
      run("flip " + std::to_string(at) + "." + std::to_string(bit), s);
    }

  for (size_t at : l.Integers)
    for (int64_t v : {int64_t(0), int64_t(1), int64_t(-1), int64_t(INT_MAX), int64_t(INT_MIN),
                      int64_t(16384), int64_t(seed.size() - at - 4 + 1)}) {
      std::string s = seed;
      PutInt(s, at, int32_t(v));
      run("value " + std::to_string(at) + "=" + std::to_string(v), s);
    }

  const int sizes[][2] = {{0, 0},         {1, 1},     {16384, 8192}, {8192, 16384},
                          {65535, 65535}, {16385, 1}, {1, 65535}};
  for (const TLayout::TJpeg& j : {l.Thumbnail, l.Picture}) {
    const size_t frame = FrameHeader(seed, j);
    if (frame == std::string::npos) continue;
    for (const auto& size : sizes) {
      std::string s = seed;
      PutSize(s, frame, size[0], size[1]);
      run("jpeg " + std::to_string(j.Begin) + " " + std::to_string(size[0]) + "x" +
              std::to_string(size[1]),
          s);
    }
  }
  const int32_t maskWidth = IntAt(seed, l.Mask + 4), maskHeight = IntAt(seed, l.Mask + 8);
  const int32_t masks[][2] = {{0, 0},
                              {-1, -1},
                              {16384, 8192},
                              {INT_MAX, INT_MAX},
                              {maskWidth + 1, maskHeight},
                              {maskWidth, maskHeight - 1},
                              {1, 1},
                              {maskHeight, maskWidth}};
  for (const auto& size : masks) {
    std::string s = seed;
    PutInt(s, l.Mask + 4, size[0]);
    PutInt(s, l.Mask + 8, size[1]);
    run("mask " + std::to_string(size[0]) + "x" + std::to_string(size[1]), s);
  }

  if (l.ObjectsEnd <= seed.size()) {
    int k = 0;
    for (const std::string& text : ObjectTexts())
      run("objects " + std::to_string(k++), WithObjects(seed, l, text));
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::string keep = "mutation-input.kvx";
  long from = 0;
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else if (a == "--from" && i + 1 < argc)
      from = std::strtol(argv[++i], nullptr, 10);
    else
      seeds.push_back(a);
  }
  LLVMFuzzerInitialize(&argc, &argv);
  long count = 0;
  for (const std::string& file : seeds) {
    Variations(ReadFileBytes(file), [&](const std::string& name, const std::string& bytes) {
      if (count++ < from) return;
      WriteFileBytes(keep, bytes);
      std::fprintf(stderr, "%ld %s: %s\n", count - 1, file.c_str(), name.c_str());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    });
  }
  TearDownFuzzHome();
  std::fprintf(stderr, "%ld variations, %ld of them run\n", count, std::max(0L, count - from));
  return 0;
}
