// Saving and loading a 1920 × 1080 project (a sample photo, thumbnail, mask, layers, texts) against
// what its JPEG work alone costs: decoding and encoding the same picture with plain libjpeg.
// The figure is the ratio of the two, measured in the same iterations.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "engine/uFileIO.h"
#include "engine/uMaskCodec.h"
#include "platform/PictureIO.h"

namespace {
constexpr int W = 1920, H = 1080;

// The sample photo of the tree that the picture is made from; the benchmark refuses to run
// without it, as a generated picture compresses differently.
const std::string PhotoFile =
    std::string(VANTAPLAY_SOURCE_DIR) + "/resources/samples/by-the-water-800x600.jpg";

// The sample photo scaled bilinearly to full HD.
TBitmap32 MakePicture() {
  TBitmap32 photo;
  LoadPictureFromFile(PhotoFile, photo);
  TBitmap32 out(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Maps the centre of an output pixel into the photo. For a photo 800 wide, x = 0 gives about
      // -0.29; x0 becomes 0 and ax is clamped to 0, so the edge pixel is used unmixed.
      const double fx = (x + 0.5) * photo.Width() / W - 0.5,
                   fy = (y + 0.5) * photo.Height() / H - 0.5;
      const int x0 = std::max(0, int(fx)), y0 = std::max(0, int(fy));
      // At the far edges the second neighbour falls back on the last pixel: with a width of 800, x
      // = 1919 gives x0 = 799 and x1 = 799 as well.
      const int x1 = std::min(photo.Width() - 1, x0 + 1), y1 = std::min(photo.Height() - 1, y0 + 1);
      const double ax = std::clamp(fx - x0, 0.0, 1.0), ay = std::clamp(fy - y0, 0.0, 1.0);
      TColor32 c = 0xFF000000;
      for (int shift : {0, 8, 16}) {
        const auto ch = [&](int px, int py) {
          return double((photo.Pixel(px, py) >> shift) & 0xFF);
        };
        const double v = (ch(x0, y0) * (1 - ax) + ch(x1, y0) * ax) * (1 - ay) +
                         (ch(x0, y1) * (1 - ax) + ch(x1, y1) * ax) * ay;
        // Adding 0.5 rounds to nearest. The weights sum to 1, so v is at most 255 and the rounded
        // value still fits its eight bits.
        c |= TColor32(v + 0.5) << shift;
      }
      out.SetPixel(x, y, c);
    }
  return out;
}

// A painted mask: water in the lower part in three layers, a pond of a fourth above it.
TBitmap32 MakeMask() {
  TBitmap32 mask(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The comparisons add 0 or 1: rows 701 to 850 get layer 1, rows 851 to 1000 layer 2 and the
      // rows below layer 3.
      int layer = y > 700 ? 1 + (y > 850) + (y > 1000) : 0;
      // The factor 4 halves the height, which makes an ellipse around (400, 550) reaching 150
      // pixels sideways and 75 up and down; it ends above row 700, clear of the other water.
      if ((x - 400) * (x - 400) + 4 * (y - 550) * (y - 550) < 150 * 150) layer = 4;
      mask.SetPixel(x, y, LayerToMaskColor(layer));
    }
  return mask;
}

void PlainDecode(const std::string& jpeg, std::vector<unsigned char>& pixels) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr err;
  // The standard handler ends the process on a fatal libjpeg error, so the calls below need no
  // result checks. err must live as long as info, which points to it.
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&info, TRUE);
  // Set after the header is read, since reading it fills in a default output format, and before
  // decompression starts. It gives four bytes a pixel, as the buffer size assumes.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  pixels.resize(size_t(info.output_width) * info.output_height * 4);
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out anew on each
    // pass.
    JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// The pixels must hold W x H x 4 bytes; they do here, as PlainDecode fills them from a JPEG of the
// W x H picture.
size_t PlainEncode(const std::vector<unsigned char>& pixels, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  // A null buffer makes jpeg_mem_dest allocate its own and enlarge it as needed. The caller owns
  // the result, hence the free at the end; buffer and size are final after jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = W;
  info.image_height = H;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  // The defaults depend on the input colour space, so that must be set first; the quality follows
  // because the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * W * 4);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return size;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ProjectSaveLoad(benchmark::State& state) {
  const TBitmap32 picture = MakePicture();
  const TBitmap32 mask = MakeMask();
  std::array<TWaveParam, 8> layers;
  TArrWaveParam refs;
  // The references point into layers, which therefore has to outlive the saver.
  for (size_t i = 0; i < 8; ++i) refs[i] = &layers[i];
  // Encoded once outside the loop, at the quality the baseline also uses for its own encoding.
  const std::string jpeg = EncodeJpeg(picture, PictureQuality);
  const TBenchFolder folder;
  const std::string file = folder.File("bench.kvx");
  std::vector<unsigned char> pixels;
  double baseline = 0, project = 0;

  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    PlainDecode(jpeg, pixels);
    benchmark::DoNotOptimize(PlainEncode(pixels, PictureQuality));
    baseline += Seconds(start);

    start = std::chrono::steady_clock::now();
    {
      // The inner block destroys the saver before loading begins, and its destruction counts in
      // the project's time.
      TFileSaver saver;
      saver.SetMask(mask);
      saver.SetImage(picture);
      saver.SetParam(refs);
      saver.SetObjectsText("[Object0]\r\nKind=Text\r\n");
      saver.SetTitle("Benchmark");
      saver.SaveToFile(file);
    }
    TFileLoader loader;
    loader.LoadFromFile(file);
    TBitmap32 image, thumb, loadedMask;
    loader.GetMask(loadedMask);
    loader.GetImage(image);
    loader.GetThumbnail(thumb);
    benchmark::DoNotOptimize(image.Bits());
    const double t = Seconds(start);
    project += t;
    // Reports the save and load alone as the iteration's time; the baseline work is kept out of
    // it.
    state.SetIterationTime(t);
  }
  const double n = double(state.iterations());
  state.counters["baseline_ms"] = 1000 * baseline / n;
  state.counters["project_ms"] = 1000 * project / n;
  // Both sums cover the same iterations, so their number cancels out: 60 ms against 50 ms gives
  // 1.2.
  state.counters["ratio"] = project / baseline;  // should stay below 1.3
}
// The minimum of 2 seconds counts the manually reported times, so the run takes longer by the
// baseline's work.
BENCHMARK(BM_ProjectSaveLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  // Checked before the benchmark library sees the arguments, so without the photo the program ends
  // with 1 whatever options it was given.
  if (!std::filesystem::is_regular_file(PhotoFile)) {
    std::fprintf(stderr, "projectfile_bench: the sample photo %s is missing\n", PhotoFile.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
