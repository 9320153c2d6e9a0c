#include "engine/uFileIO.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/uMaskCodec.h"
#include "platform/Exception.h"
#include "platform/PartFile.h"

// Records and counts are written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

TMyStream::TMyStream(const std::string& fileName, uint16_t mode, const std::string& shownName)
    : FFile(fileName, mode == 0 ? TFileMode::Create : TFileMode::OpenRead, 0644, shownName) {}

void TMyStream::WriteBuffer(const void* buffer, int64_t size) { FFile.WriteBuffer(buffer, size); }

void TMyStream::ReadBuffer(void* buffer, int64_t size) { FFile.ReadBuffer(buffer, size); }

void TMyStream::WriteInt(int32_t value) { FFile.WriteBuffer(&value, sizeof value); }

int32_t TMyStream::ReadInt() {
  int32_t value = 0;
  // A partly read value is dropped too: three leftover bytes give 0.
  return FFile.Read(&value, sizeof value) == sizeof value ? value : 0;
}

void TMyStream::WriteString(const std::string& value) {
  FFile.WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
}

std::string TMyStream::ReadString(int length) {
  std::string value(static_cast<size_t>(std::clamp(length, 0, 8)), '\0');
  FFile.ReadBuffer(value.data(), static_cast<int64_t>(value.size()));
  return value;
}

void TMyStream::WriteFromStream(const std::string& stream, int64_t size) {
  if (size < 0 || size > static_cast<int64_t>(stream.size())) throw Exception("Stream read error");
  FFile.WriteBuffer(stream.data(), size);
}

void TMyStream::ReadToStream(std::string& stream, int64_t size) {
  CheckAvailable(size);
  stream.resize(static_cast<size_t>(size));
  FFile.ReadBuffer(stream.data(), size);
}

void TMyStream::CheckAvailable(int64_t size) const {
  if (size < 0 || size > FFile.Remaining()) throw Exception("Stream read error");
}

namespace {
// Up to four picture positions spread over the block that thumbnail pixel t of n covers in a
// picture side of the given size; at least one.
int SamplePositions(int t, int n, int64_t size, int64_t (&at)[4]) {
  // An 800-wide side over 80 pixels gives pixel 0 the block 0 to 9 and the positions 0, 2, 5 and
  // 7. On a 40-wide side the max keeps a block of one, so pixels 0 and 1 both sample position 0.
  const int64_t first = t * size / n, last = std::max(first + 1, (t + 1) * size / n);
  const int64_t count = std::min<int64_t>(4, last - first);
  for (int64_t k = 0; k < count; ++k) at[k] = first + k * (last - first) / count;
  return static_cast<int>(count);
}

void WriteText(TMyStream& stream, const std::string& text) {
  // The count field is a signed 32-bit value, which a longer text would not fit.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw Exception("Text too long for a project file");
  stream.WriteInt(static_cast<int32_t>(text.size()));
  stream.WriteString(text);
}

// A negative count is an empty text.
std::string ReadText(TMyStream& stream) {
  std::string text;
  // At the end of the file ReadInt gives 0, so a missing text also reads as empty.
  const int32_t count = stream.ReadInt();
  if (count > 0) stream.ReadToStream(text, count);
  return text;
}

void WriteJpeg(TMyStream& stream, const TJPEGImage& jpeg) {
  const std::string& bytes = jpeg.Bytes();
  stream.WriteInt(static_cast<int32_t>(bytes.size()));
  stream.WriteFromStream(bytes, static_cast<int64_t>(bytes.size()));
}

// A negative count fails in ReadToStream.
void ReadJpeg(TMyStream& stream, TJPEGImage& jpeg) {
  std::string bytes;
  stream.ReadToStream(bytes, stream.ReadInt());
  jpeg.LoadFromBytes(std::move(bytes));
}

// Through a copy, so that a record cut short leaves the layer as it was.
void ReadLayer(TMyStream& stream, TWaveParam& layer) {
  TWaveParamRec rec;
  stream.ReadBuffer(&rec, sizeof rec);
  layer.FWaveParamRec = rec;
}
}  // namespace

TBitmap32 MakeThumbnail(const TBitmap32& picture) {
  TBitmap32 thumb(ThumbnailWidth, ThumbnailHeight);
  thumb.Clear(0xFF000000);
  if (picture.Empty()) return thumb;
  // A draft resample: each thumbnail pixel averages up to 4 × 4 picture pixels spread over the
  // block it covers, so a large picture costs no more than a small one.
  for (int ty = 0; ty < ThumbnailHeight; ++ty) {
    int64_t ys[4];
    const int ny = SamplePositions(ty, ThumbnailHeight, picture.Height(), ys);
    for (int tx = 0; tx < ThumbnailWidth; ++tx) {
      int64_t xs[4];
      const int nx = SamplePositions(tx, ThumbnailWidth, picture.Width(), xs);
      uint32_t r = 0, g = 0, b = 0;
      for (int j = 0; j < ny; ++j) {
        const TColor32* row = picture.Row(static_cast<int>(ys[j]));
        for (int i = 0; i < nx; ++i) {
          r += (row[xs[i]] >> 16) & 0xFF;
          g += (row[xs[i]] >> 8) & 0xFF;
          b += row[xs[i]] & 0xFF;
        }
      }
      const uint32_t n = static_cast<uint32_t>(nx * ny);
      // Adding half the divisor rounds to nearest: a sum of 7 over 4 samples gives (7 + 2) / 4 =
      // 2. The divisor is at least 1 because SamplePositions yields at least one position.
      const auto mean = [n](uint32_t sum) { return (sum + n / 2) / n; };
      thumb.SetPixel(tx, ty, 0xFF000000 | mean(r) << 16 | mean(g) << 8 | mean(b));
    }
  }
  return thumb;
}

void TFileSaver::SetMask(const TBitmap32& mask) { FMaskData = EncodeMask(mask); }

void TFileSaver::SetImage(const TBitmap32& image) {
  FJPEGImage.Assign(image, PictureQuality);
  FThumbnail.Assign(MakeThumbnail(image), ThumbnailQuality);
}

void TFileSaver::SetImage(const TBitmap32& image, const std::string& jpeg) {
  FJPEGImage.LoadFromBytes(jpeg);
  FThumbnail.Assign(MakeThumbnail(image), ThumbnailQuality);
}

// Only pointers are kept and WriteLayers follows them at save time: the layers must live until
// then, and edits made after this call are saved.
void TFileSaver::SetParam(const TArrWaveParam& param) { FParam = param; }

void TFileSaver::SetWeather(const TWeatherParam& weather) {
  FWeatherParam = weather.FWeatherParamRec;
}

void TFileSaver::SetSoundEffect(const TArrSound& soundEffect) { FSoundEffect = soundEffect; }

void TFileSaver::SetObjectsText(const std::string& text) { FObjectsText = text; }

void TFileSaver::SetOtherInfo(const std::string& info) { FExtraInfo = info; }

// Layers that were never set are written as all-zero records.
void TFileSaver::WriteLayers(TMyStream& stream, size_t first) const {
  // A block is the count 4 and four 32-byte records, 132 bytes in all; first is 0 or 4.
  stream.WriteInt(4);
  for (size_t i = first; i < first + 4; ++i) {
    const TWaveParamRec rec = FParam[i] ? FParam[i]->FWaveParamRec : TWaveParamRec{};
    stream.WriteBuffer(&rec, sizeof rec);
  }
}

void TFileSaver::SaveToFile(const std::string& fileName) {
  // A file without a picture could not be read back: refuse it before the file is touched.
  if (FJPEGImage.Bytes().empty()) throw Exception("The project has no picture to save");
  // Written beside the file and renamed over it, so a failed write keeps the old file.
  TPartFile part(fileName);
  // The part file's name means nothing to the user: a failure names the file being saved.
  {
    TMyStream stream(part.Name(), 0, fileName);
    stream.WriteString(ProjectFileId);
    WriteText(stream, FTitle);
    WriteText(stream, FDescription);
    WriteJpeg(stream, FThumbnail);
    WriteLayers(stream, 0);
    stream.WriteInt(static_cast<int32_t>(FMaskData.size()));
    stream.WriteBuffer(FMaskData.data(), static_cast<int64_t>(FMaskData.size() * sizeof(int32_t)));
    WriteJpeg(stream, FJPEGImage);
    WriteText(stream, FSoundFile);
    stream.WriteBuffer(&FWeatherParam, sizeof FWeatherParam);
    stream.WriteBuffer(FSoundEffect.data(), sizeof FSoundEffect);
    WriteText(stream, FObjectsText);
    WriteText(stream, FExtraInfo);
    WriteLayers(stream, 4);
  }
  part.RenameOver(true);
}

void TFileLoader::ReadHeader(TMyStream& stream, bool checkId) {
  const std::string id = stream.ReadString(8);
  if (checkId && id != ProjectFileId) throw Exception("Incorrect Project File!");
  FIdentified = id == ProjectFileId;
  FTitle = ReadText(stream);
  FDescription = ReadText(stream);
  ReadJpeg(stream, FThumbnail);
}

// What follows the weather: older files end before it, and whatever cannot be read there
// ends the reading silently, keeping what was read.
void TFileLoader::ReadTail(TMyStream& stream) {
  try {
    if (stream.AtEnd()) return;
    // A sound block cut short fills only the bytes present; the texts after it then read as empty.
    stream.ReadSome(FSoundEffect.data(), sizeof FSoundEffect);
    FObjData = ReadText(stream);
    FExtraInfo = ReadText(stream);
    // The clamp keeps the index within 4 to 7. With no count left in the file it is 0, and these
    // layers keep their defaults.
    const int32_t count = std::clamp<int32_t>(stream.ReadInt(), 0, 4);
    for (int32_t i = 0; i < count; ++i) ReadLayer(stream, FParam[static_cast<size_t>(4 + i)]);
  } catch (const std::exception&) {
  }
}

void TFileLoader::LoadFromFile(const std::string& fileName) {
  // Defaults go in first because an older file has no records for layers 5 to 8. They are set
  // before the file opens, so a failed open has already reset the layers.
  for (TWaveParam& layer : FParam) layer.FWaveParamRec = DefaultWaveParamRec();
  TMyStream stream(fileName, 1);
  ReadHeader(stream, true);
  stream.ReadInt();  // the count of the first layer block: always four records
  for (size_t i = 0; i < 4; ++i) ReadLayer(stream, FParam[i]);

  const int32_t maskCount = stream.ReadInt();
  // The product is taken in 64 bits: a count of 1073741824 means 4294967296 bytes, too many for
  // 32. A negative count is refused here as well, so the cast below never sees one.
  stream.CheckAvailable(int64_t(maskCount) * int64_t(sizeof(int32_t)));
  FMaskData.assign(static_cast<size_t>(maskCount), 0);
  stream.ReadBuffer(FMaskData.data(), int64_t(maskCount) * int64_t(sizeof(int32_t)));

  ReadJpeg(stream, FJPEGImage);
  FSoundFile = ReadText(stream);
  stream.ReadBuffer(&FWeatherParam, sizeof FWeatherParam);
  ReadTail(stream);
}

void TFileLoader::LoadHeader(const std::string& fileName) {
  // Mask, picture, layers and the rest keep what they held before.
  TMyStream stream(fileName, 1);
  ReadHeader(stream, false);
}

// The mask has the picture's size: a mask announcing another is damaged, and is refused before
// its pixels are made (a few bytes could otherwise ask for half a gigabyte).
void TFileLoader::GetMask(TBitmap32& mask) const {
  if (FMaskData.size() >= 2 &&
      (FMaskData[0] != FJPEGImage.Width() || FMaskData[1] != FJPEGImage.Height()))
    throw Exception("Invalid mask size");
  DecodeMask(FMaskData, mask);
}

void TFileLoader::GetImage(TBitmap32& image) const { FJPEGImage.Decode(image); }

void TFileLoader::GetThumbnail(TBitmap32& thumbnail) const { FThumbnail.Decode(thumbnail); }

void TFileLoader::GetParam(const TArrWaveParam& param) const {
  // Null entries are skipped, so a caller may ask for some layers only.
  for (size_t i = 0; i < param.size(); ++i)
    if (param[i]) param[i]->FWaveParamRec = FParam[i].FWaveParamRec;
}

void TFileLoader::GetWeather(TWeatherParam& weather) const {
  weather.FWeatherParamRec = FWeatherParam;
}

void TFileLoader::GetSoundEffect(TArrSound& soundEffect) const { soundEffect = FSoundEffect; }
