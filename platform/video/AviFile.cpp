/*
 * Writes AVI files with one video stream, raw or compressed, behind handle-based functions that
 * report failures as result codes. The order of calls is: initialise, open the file, create the
 * stream, wrap it in a compressing one if wanted, set the format, write the frames one by one,
 * release the handles. The file and its stream share one writer, and the release that drops its
 * last holder writes the final indexes and header. Raw frames go straight to the writer; a
 * compressing stream feeds an encoder and writes its packets to the stream beneath.
 */
#include "platform/video/AviFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/BufferedFile.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/video/VideoCompressors.h"

namespace {
std::atomic<int> InitLevel{0};
std::atomic<int64_t> PartSize{0};
constexpr int64_t StandardPartSize = int64_t(1) << 30;
// Super index entries reserved in the header: parts of 1 GiB reach 256 GiB.
constexpr uint32_t MaxParts = 256;
// A frame must fit into a RIFF chunk with room to spare.
constexpr uint64_t MaxFrameBytes = uint64_t(1) << 30;
constexpr uint32_t AVIF_HASINDEX = 0x10;
constexpr uint32_t AVIF_ISINTERLEAVED = 0x100;
constexpr uint32_t AVI_INDEX_OF_INDEXES = 0;
constexpr uint32_t AVI_INDEX_OF_CHUNKS = 1;
constexpr uint32_t NotKeyBit = 0x80000000u;

// Zero or less selects the standard size. Each writer reads this once, when it is constructed, so
// a later change affects only files opened after it.
int64_t CurrentPartSize() {
  const int64_t size = PartSize.load();
  return size > 0 ? size : StandardPartSize;
}

// Little-endian chunk bytes.
class TChunkBytes {
public:
  void U8(uint8_t v) { FBytes.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void U64(uint64_t v) {
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
  }
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    FBytes.insert(FBytes.end(), p, p + size);
  }
  void Zeros(size_t n) { FBytes.insert(FBytes.end(), n, 0); }
  // Opens a chunk (or a list, with its type) whose size Close fills in.
  size_t Open(uint32_t id, uint32_t listType = 0) {
    U32(id);
    // The place is kept as an offset because the vector may move its bytes as it grows.
    const size_t at = FBytes.size();
    U32(0);
    if (listType) U32(listType);
    return at;
  }
  void Close(size_t at) {
    // The size counts what follows the size field, including a list's type, but not the pad byte:
    // five data bytes are stored as size 5 and occupy six. Nested chunks must be closed from the
    // inside out, or the outer size comes out short.
    const auto size = uint32_t(FBytes.size() - at - 4);
    std::memcpy(FBytes.data() + at, &size, 4);
    if (size % 2) U8(0);
  }
  const std::vector<uint8_t>& Data() const { return FBytes; }
  size_t Size() const { return FBytes.size(); }

private:
  std::vector<uint8_t> FBytes;
};

struct TIndexEntry {
  uint64_t Offset;  // of the chunk's header in the file
  uint32_t Size;    // of its data
  bool Key;
};

struct TPart {
  uint64_t Start = 0;      // of its RIFF header
  uint64_t MoviList = 0;   // of its "movi" list's header
  uint64_t IndexAt = 0;    // of its standard index chunk
  uint32_t IndexSize = 0;  // of that chunk, header included
  uint32_t Frames = 0;
};

// The file with its one video stream. A failure to write is kept: every later call fails the
// same way, and what was written before stays in the file.
class TAviWriter {
public:
  explicit TAviWriter(const std::string& fileName)
      : FFile(fileName, TFileMode::CreateNew), FOut(FFile), FPartLimit(CurrentPartSize()) {}

  bool HasStream() const { return FHasStream; }
  void CreateStream(const AVISTREAMINFOA& info) {
    // The description is copied, so the caller's structure need not outlive the call. The name is
    // cut to its field, which lets Header use strlen on it.
    FInfo = info;
    FInfo.szName[sizeof(FInfo.szName) - 1] = 0;
    FHasStream = true;
  }

  HRESULT SetFormat(const void* format, int32_t size) {
    if (FFailed) return FFailed;
    // The format is part of the header, whose length is fixed once it is written. Until the first
    // frame a new format simply replaces the previous one.
    if (FHeaderWritten) return AVIERR_UNSUPPORTED;
    if (!format || size < int32_t(sizeof(BITMAPINFOHEADER))) return AVIERR_BADFORMAT;
    BITMAPINFOHEADER header;
    std::memcpy(&header, format, sizeof header);
    const uint64_t rows = uint64_t(std::abs(int64_t(header.biHeight)));
    // Rows are padded to four bytes: 101 pixels of 24 bits are 2424 bits, which round up to 76
    // words or 304 bytes.
    const uint64_t stride = (uint64_t(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    if (header.biWidth <= 0 || rows == 0 || header.biSizeImage > MaxFrameBytes ||
        stride * rows > MaxFrameBytes)
      return AVIERR_BADFORMAT;
    const auto* p = static_cast<const uint8_t*>(format);
    FFormat.assign(p, p + size);
    FUncompressed = header.biCompression == BI_RGB;
    FFrameBytes = FUncompressed ? stride * rows : 0;
    // The two digits are the stream number; the ending tells raw frames ("00db") from compressed
    // ones ("00dc"). The same id is used in the chunks and in all indexes.
    FChunkId = mmioFOURCC('0', '0', 'd', FUncompressed ? 'b' : 'c');
    return AVIERR_OK;
  }

  HRESULT Write(const void* data, size_t size, bool key) {
    if (FFailed) return FFailed;
    if (FFormat.empty()) return AVIERR_BADFORMAT;
    if (size > MaxFrameBytes || (FUncompressed && size != FFrameBytes)) return AVIERR_BADSIZE;
    return Guard([&] {
      if (!FHeaderWritten) BeginFile();
      // A full super index refuses the frame and leaves the file as it was.
      if (!RoomFor(size) && !BeginNextPart()) return AVIERR_FILEWRITE;
      Chunk(data, size, key || FUncompressed);
      return AVIERR_OK;
    });
  }

  // Indexes and headers; the file is complete when this succeeds. A stream that never had a
  // format leaves the file empty: its opening failed, and the caller deletes it.
  HRESULT Finish() {
    if (FFailed) return FFailed;
    if (FFormat.empty()) return AVIERR_OK;
    return Guard([&] {
      if (!FHeaderWritten) BeginFile();
      EndPart();
      FOut.Flush();
      WriteHeader();
      return AVIERR_OK;
    });
  }

private:
  template <typename F>
  HRESULT Guard(F&& step) {
    // Only exceptions are kept in FFailed, because they may leave a half-written chunk behind. A
    // code that the step returns itself, such as the refusal of a frame when the super index is
    // full, does not block later calls.
    try {
      return step();
    } catch (const std::bad_alloc&) {
      FFailed = AVIERR_MEMORY;
    } catch (const std::exception&) {
      FFailed = AVIERR_FILEWRITE;
    }
    return FFailed;
  }

  uint64_t Position() const { return FWritten; }
  void Put(const void* data, size_t size) {
    FOut.WriteBuffer(data, int64_t(size));
    FWritten += size;
  }
  void Put(const TChunkBytes& bytes) { Put(bytes.Data().data(), bytes.Size()); }

  // Header, then the first part's RIFF and "movi" list; the header is written again at Finish.
  void BeginFile() {
    FHeaderWritten = true;
    // Counts are still zero here, and the list sizes stay zero until Finish. The length is
    // remembered because the final header must cover exactly these bytes; the first "movi" list
    // follows directly.
    const TChunkBytes header = Header();
    FHeaderSize = header.Size();
    Put(header);
    BeginMovi();
  }

  void BeginMovi() {
    TChunkBytes list;
    list.U32(mmioFOURCC('L', 'I', 'S', 'T'));
    list.U32(0);
    list.U32(mmioFOURCC('m', 'o', 'v', 'i'));
    FParts.back().MoviList = Position();
    Put(list);
  }

  static uint32_t Padded(size_t size) { return uint32_t(size + size % 2); }
  // The 32 bytes are the chunk header of 8 and the 24 fixed bytes that EndPart writes before the
  // entries; each entry takes 8. These formulas must change together with EndPart, or parts would
  // outgrow their limit.
  uint64_t StandardIndexSize(uint32_t frames) const { return 32 + 8 * uint64_t(frames); }
  uint64_t LegacyIndexSize(uint32_t frames) const { return 8 + 16 * uint64_t(frames); }

  // Whether a chunk of size bytes still fits into the current part with its indexes.
  bool RoomFor(size_t size) const {
    const TPart& part = FParts.back();
    // The first frame of a part is accepted whatever its size. Otherwise a frame larger than the
    // limit would open one empty part after another.
    if (part.Frames == 0) return true;
    const uint32_t frames = part.Frames + 1;
    uint64_t end = Position() + 8 + Padded(size) + StandardIndexSize(frames);
    // Only the first part carries the legacy index, so only there is room set aside for it.
    if (FParts.size() == 1) end += LegacyIndexSize(frames);
    return int64_t(end - part.Start) <= FPartLimit;
  }

  void Chunk(const void* data, size_t size, bool key) {
    // The position is taken before the chunk header is written, since both indexes derive their
    // offsets from the header's place.
    FIndex.push_back({Position(), uint32_t(size), key});
    FParts.back().Frames++;
    FMaxChunk = std::max(FMaxChunk, uint32_t(size));
    TChunkBytes head;
    head.U32(FChunkId);
    head.U32(uint32_t(size));
    Put(head);
    Put(data, size);
    if (size % 2) Put("", 1);
  }

  bool BeginNextPart() {
    if (FParts.size() == MaxParts) return false;
    // The old part must be closed while it is still the last one: EndPart works on FParts.back(),
    // and its index has to land before the next RIFF header.
    EndPart();
    FParts.push_back({});
    FParts.back().Start = Position();
    TChunkBytes riff;
    riff.U32(mmioFOURCC('R', 'I', 'F', 'F'));
    riff.U32(0);
    riff.U32(mmioFOURCC('A', 'V', 'I', 'X'));
    Put(riff);
    BeginMovi();
    return true;
  }

  // The part's standard index (when the file has several parts, or is about to), the
  // legacy index after the first part's "movi" list, and the sizes of its lists.
  void EndPart() {
    TPart& part = FParts.back();
    // FFinishing is set only by FinishWriter. A first part that ends without it is being followed
    // by a second, so it needs a standard index; a file that finishes with one part gets the
    // legacy index alone.
    const bool openDml = FParts.size() > 1 || !FFinishing;
    // The entries of the part ended before may still be at the front of FIndex, so this part's
    // entries are counted from the back. After 100 frames in part one and 40 in part two, first is
    // 100, and the erase below drops those 100.
    const size_t first = FIndex.size() - part.Frames;
    if (openDml) {
      part.IndexAt = Position();
      TChunkBytes ix;
      const size_t at = ix.Open(mmioFOURCC('i', 'x', '0', '0'));
      ix.U16(2);
      ix.U8(0);
      ix.U8(AVI_INDEX_OF_CHUNKS);
      ix.U32(part.Frames);
      ix.U32(FChunkId);
      ix.U64(part.MoviList);
      ix.U32(0);
      for (size_t i = first; i < FIndex.size(); ++i) {
        // Points at the frame's data, relative to the list header that was given as base above.
        // The first frame's header lies 12 bytes into the list, so its entry is 20.
        ix.U32(uint32_t(FIndex[i].Offset + 8 - part.MoviList));
        // The top bit marks a frame that is not a key frame. It is free for this because
        // MaxFrameBytes keeps sizes at or below 2^30.
        ix.U32(FIndex[i].Size | (FIndex[i].Key ? 0 : NotKeyBit));
      }
      ix.Close(at);
      part.IndexSize = uint32_t(ix.Size());
      Put(ix);
    }
    // The standard index lies inside the "movi" list and counts in its size, so this must come
    // after it and before the legacy index, which lies outside.
    PatchSize(part.MoviList + 4, Position() - part.MoviList - 8);
    if (FParts.size() == 1) {
      TChunkBytes idx1;
      const size_t at = idx1.Open(mmioFOURCC('i', 'd', 'x', '1'));
      for (size_t i = first; i < FIndex.size(); ++i) {
        idx1.U32(FChunkId);
        idx1.U32(FIndex[i].Key ? AVIIF_KEYFRAME : 0);
        // Legacy offsets point at the chunk's header and count from the "movi" type word, so the
        // first frame gets 4 where the standard index has 20.
        idx1.U32(uint32_t(FIndex[i].Offset - (part.MoviList + 8)));
        idx1.U32(FIndex[i].Size);
      }
      idx1.Close(at);
      Put(idx1);
      FFirstPartFrames = part.Frames;
    }
    PatchSize(part.Start + 4, Position() - part.Start - 8);
    FIndex.erase(FIndex.begin(), FIndex.begin() + long(first));
    FTotalFrames += part.Frames;
  }

  // List and RIFF sizes are kept and written when the header is written at the end, so that
  // a part's sizes never need a seek while frames are written.
  void PatchSize(uint64_t at, uint64_t size) { FPatches.push_back({at, uint32_t(size)}); }

  TChunkBytes Header() const {
    const auto& bih = *reinterpret_cast<const BITMAPINFOHEADER*>(FFormat.data());
    // The header must have the same length at the first writing and at the last. Whatever varies
    // in between, such as counts, part entries and the buffer size, therefore sits in fields of
    // fixed width, and unused super index entries are written as zeros.
    const bool openDml = FParts.size() > 1;
    const uint32_t rate = FInfo.dwRate ? FInfo.dwRate : 1;
    const uint32_t scale = FInfo.dwScale ? FInfo.dwScale : 1;
    const uint32_t width = uint32_t(bih.biWidth);
    // A negative height means rows stored from the top down. The headers take its absolute value,
    // while the format chunk keeps the sign; negating in 64 bits also copes with the lowest 32-bit
    // value.
    const uint32_t height = uint32_t(bih.biHeight < 0 ? -int64_t(bih.biHeight) : bih.biHeight);
    const uint32_t buffer = std::max(FMaxChunk, FInfo.dwSuggestedBufferSize);
    TChunkBytes h;
    h.U32(mmioFOURCC('R', 'I', 'F', 'F'));
    h.U32(0);
    h.U32(mmioFOURCC('A', 'V', 'I', ' '));
    const size_t hdrl = h.Open(mmioFOURCC('L', 'I', 'S', 'T'), mmioFOURCC('h', 'd', 'r', 'l'));
    const size_t avih = h.Open(mmioFOURCC('a', 'v', 'i', 'h'));
    // Microseconds per frame, rounded down: rate 25 and scale 1 give 40000, rate 30000 and scale
    // 1001 give 33366.
    h.U32(uint32_t(uint64_t(1000000) * scale / rate));
    h.U32(0);  // max bytes per second
    h.U32(0);  // padding granularity
    h.U32(AVIF_HASINDEX | AVIF_ISINTERLEAVED);
    // Only the frames of the first RIFF part are counted here, those that the legacy index
    // reaches. The stream header and the "dmlh" chunk carry the total of all parts.
    h.U32(FFirstPartFrames);
    h.U32(0);  // initial frames
    h.U32(1);  // streams
    h.U32(buffer);
    h.U32(width);
    h.U32(height);
    h.Zeros(16);
    h.Close(avih);
    const size_t strl = h.Open(mmioFOURCC('L', 'I', 'S', 'T'), mmioFOURCC('s', 't', 'r', 'l'));
    const size_t strh = h.Open(mmioFOURCC('s', 't', 'r', 'h'));
    h.U32(streamtypeVIDEO);
    h.U32(FInfo.fccHandler);
    h.U32(FInfo.dwFlags);
    h.U16(FInfo.wPriority);
    h.U16(FInfo.wLanguage);
    h.U32(FInfo.dwInitialFrames);
    h.U32(scale);
    h.U32(rate);
    h.U32(FInfo.dwStart);
    h.U32(FTotalFrames);
    h.U32(buffer);
    h.U32(FInfo.dwQuality > 10000 ? 10000 : FInfo.dwQuality);
    h.U32(0);  // sample size
    h.U16(0);
    h.U16(0);
    h.U16(uint16_t(width));
    h.U16(uint16_t(height));
    h.Close(strh);
    const size_t strf = h.Open(mmioFOURCC('s', 't', 'r', 'f'));
    h.Bytes(FFormat.data(), FFormat.size());
    h.Close(strf);
    // The super index, or the room kept for it while the file has one part.
    const size_t indx =
        h.Open(openDml ? mmioFOURCC('i', 'n', 'd', 'x') : mmioFOURCC('J', 'U', 'N', 'K'));
    // Each entry is four 32-bit words: a 64-bit offset, the index size and the frame count. With
    // 24 fixed bytes and 256 entries the chunk holds 4120 bytes, whether it is an index or filler.
    h.U16(4);
    h.U8(0);
    h.U8(AVI_INDEX_OF_INDEXES);
    h.U32(openDml ? uint32_t(FParts.size()) : 0);
    h.U32(FChunkId);
    h.Zeros(12);
    for (uint32_t i = 0; i < MaxParts; ++i) {
      if (openDml && i < FParts.size()) {
        h.U64(FParts[i].IndexAt);
        h.U32(FParts[i].IndexSize);
        h.U32(FParts[i].Frames);
      } else {
        h.Zeros(16);
      }
    }
    h.Close(indx);
    if (FInfo.szName[0]) {
      const size_t strn = h.Open(mmioFOURCC('s', 't', 'r', 'n'));
      h.Bytes(FInfo.szName, std::strlen(FInfo.szName) + 1);
      h.Close(strn);
    }
    h.Close(strl);
    const size_t odml = h.Open(mmioFOURCC('L', 'I', 'S', 'T'), mmioFOURCC('o', 'd', 'm', 'l'));
    const size_t dmlh = h.Open(mmioFOURCC('d', 'm', 'l', 'h'));
    h.U32(FTotalFrames);
    h.Zeros(244);
    h.Close(dmlh);
    h.Close(odml);
    h.Close(hdrl);
    return h;
  }

  // Rewrites the header in place, then the sizes of the lists and parts.
  void WriteHeader() {
    TChunkBytes header = Header();
    // A longer header would overwrite the first "movi" list and a shorter one would leave old
    // bytes before it, so a difference fails the file instead.
    if (header.Size() != FHeaderSize) throw Exception("Header size changed");
    FFile.SetPosition(0);
    FFile.WriteBuffer(header.Data().data(), int64_t(header.Size()));
    // The patches must follow the header, which has just put a zero back into the first RIFF size
    // at offset 4.
    for (const auto& [at, size] : FPatches) {
      FFile.SetPosition(int64_t(at));
      FFile.WriteBuffer(&size, 4);
    }
  }

  // FOut writes through FFile, so FFile is declared first: it is constructed before the buffer and
  // destroyed after it.
  TFileStream FFile;
  TBufferedWriter FOut;
  int64_t FPartLimit;
  AVISTREAMINFOA FInfo{};
  bool FHasStream = false;
  std::vector<uint8_t> FFormat;
  bool FUncompressed = true;
  uint64_t FFrameBytes = 0;  // of every uncompressed frame
  uint32_t FChunkId = 0;
  bool FHeaderWritten = false;
  bool FFinishing = false;
  size_t FHeaderSize = 0;
  uint64_t FWritten = 0;
  std::vector<TPart> FParts{TPart{}};
  std::vector<TIndexEntry> FIndex;  // of the current part
  std::vector<std::pair<uint64_t, uint32_t>> FPatches;
  uint32_t FMaxChunk = 0;
  uint32_t FFirstPartFrames = 0;
  uint32_t FTotalFrames = 0;
  HRESULT FFailed = AVIERR_OK;

  friend HRESULT FinishWriter(std::shared_ptr<TAviWriter>& writer);
};

// Completes the file when this is the last holder of its writer.
HRESULT FinishWriter(std::shared_ptr<TAviWriter>& writer) {
  HRESULT result = AVIERR_OK;
  // The file handle and the stream each hold the writer, so they may be released in either order.
  // An earlier release returns success, and a failure to complete the file is reported by the last
  // one.
  if (writer.use_count() == 1) {
    writer->FFinishing = true;
    result = writer->Finish();
  }
  writer.reset();
  return result;
}
}  // namespace

struct IAVIFile {
  std::shared_ptr<TAviWriter> Writer;
};

// A stream lives while it has references: its own handle, and a compressed stream on it.
struct IAVIStream {
  virtual ~IAVIStream() = default;
  virtual HRESULT SetFormat(const void* format, int32_t size) = 0;
  virtual HRESULT Write(const void* data, int32_t size, uint32_t flags, int32_t* bytes) = 0;
  // What is still to be written when the last reference goes.
  virtual HRESULT Finish() = 0;
  virtual uint32_t Rate() const = 0;
  // Starts at one for the handle given to the caller. A compressing stream adds one to its source,
  // which keeps the source alive when the caller releases that handle first.
  int Refs = 1;
  // AVIStreamWrite accepts a frame only at this position, so frames come strictly in sequence.
  int32_t Length = 0;  // frames written or refused
};

namespace {
class TFileStreamOfAvi : public IAVIStream {
public:
  TFileStreamOfAvi(std::shared_ptr<TAviWriter> writer, uint32_t rate)
      : FWriter(std::move(writer)), FRate(rate ? rate : 1) {}
  HRESULT SetFormat(const void* format, int32_t size) override {
    return FWriter->SetFormat(format, size);
  }
  HRESULT Write(const void* data, int32_t size, uint32_t flags, int32_t* bytes) override {
    const HRESULT r = FWriter->Write(data, size_t(size), flags & AVIIF_KEYFRAME);
    if (r == AVIERR_OK) *bytes = size;
    return r;
  }
  HRESULT Finish() override { return FinishWriter(FWriter); }
  uint32_t Rate() const override { return FRate; }

private:
  std::shared_ptr<TAviWriter> FWriter;
  uint32_t FRate;
};

class TCompressedStream : public IAVIStream {
public:
  TCompressedStream(IAVIStream* source, const AVICOMPRESSOPTIONS& options)
      : FSource(source), FOptions(options) {
    FSource->Refs++;
  }

  HRESULT SetFormat(const void* format, int32_t size) override {
    // A second format is refused once an encoder exists. A failed attempt leaves FEncoder empty,
    // so another format can still be tried.
    if (FEncoder) return AVIERR_UNSUPPORTED;
    if (!format || size < int32_t(sizeof(BITMAPINFOHEADER))) return AVIERR_BADFORMAT;
    BITMAPINFOHEADER in;
    std::memcpy(&in, format, sizeof in);
    if (in.biCompression != BI_RGB || in.biBitCount != 32 || in.biHeight <= 0 || in.biWidth <= 0 ||
        int64_t(in.biWidth) * in.biHeight * 4 > int64_t(MaxFrameBytes))
      return AVIERR_BADFORMAT;
    TVideoCompressorSettings settings;
    settings.Width = in.biWidth;
    settings.Height = in.biHeight;
    settings.FrameRate = FSource->Rate();
    settings.KeyFrameEvery = FOptions.dwKeyFrameEvery;
    settings.Quality = FOptions.dwQuality;
    settings.BytesPerSecond = FOptions.dwBytesPerSecond;
    settings.Flags = FOptions.dwFlags;
    try {
      auto encoder = CreateVideoEncoder(FOptions.fccHandler, settings);
      const std::vector<uint8_t> out = encoder->OutputFormat();
      // The file stream gets the encoder's output format, not the caller's. The encoder is kept
      // only once that has been accepted.
      const HRESULT r = FSource->SetFormat(out.data(), int32_t(out.size()));
      if (r != AVIERR_OK) return r;
      FEncoder = std::move(encoder);
      FFrameBytes = int64_t(in.biWidth) * in.biHeight * 4;
      return AVIERR_OK;
    } catch (const std::bad_alloc&) {
      return AVIERR_MEMORY;
    } catch (const std::exception&) {
      return AVIERR_BADFORMAT;
    }
  }

  HRESULT Write(const void* data, int32_t size, uint32_t, int32_t* bytes) override {
    if (FFailed) return FFailed;
    if (!FEncoder) return AVIERR_BADFORMAT;
    if (size != FFrameBytes) return AVIERR_BADSIZE;
    // Counts the bytes of all packets that arrive during this call. It stays 0 when the encoder
    // holds the frame back, and the packet then comes out of a later Compress or of Drain.
    FBytes = 0;
    Run([&] { FEncoder->Compress(static_cast<const uint8_t*>(data), Sink()); });
    *bytes = FBytes;
    return FFailed;
  }

  // The frames the compressor still holds, then the file stream's reference.
  HRESULT Finish() override {
    // Draining has to come before the release, because its packets still go to the file stream.
    // After a failure the drain is skipped, but the source is released all the same so that the
    // file can be completed.
    if (FEncoder && !FFailed) Run([&] { FEncoder->Drain(Sink()); });
    FEncoder.reset();
    const HRESULT source = AVIStreamRelease(FSource);
    return FFailed ? FFailed : source;
  }
  uint32_t Rate() const override { return FSource->Rate(); }

private:
  template <typename F>
  void Run(F&& step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
      // The first failure is the one reported; an error that the sink has already recorded is not
      // replaced by a later exception.
      if (!FFailed) FFailed = AVIERR_MEMORY;
    } catch (const std::exception&) {
      if (!FFailed) FFailed = AVIERR_COMPRESSOR;
    }
  }

  // Packets go on to the file stream; its failure fails this stream.
  TPacketSink Sink() {
    return [this](const void* data, size_t size, bool key) {
      // An encoder may deliver several packets in one call; those after a failure are dropped.
      if (FFailed) return;
      int32_t written = 0;
      const HRESULT r = FSource->Write(data, int32_t(size), key ? AVIIF_KEYFRAME : 0, &written);
      // The packet bypasses AVIStreamWrite, which otherwise advances the position, so it is
      // advanced here.
      FSource->Length++;
      if (r != AVIERR_OK) FFailed = r;
      FBytes += written;
    };
  }

  IAVIStream* FSource;
  AVICOMPRESSOPTIONS FOptions;
  std::unique_ptr<TVideoEncoder> FEncoder;
  int64_t FFrameBytes = 0;
  int32_t FBytes = 0;
  HRESULT FFailed = AVIERR_OK;
};

template <typename F>
HRESULT Checked(F&& step) {
  // Keeps exceptions from leaving the public functions and turns them into result codes.
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return AVIERR_MEMORY;
  } catch (const std::exception&) {
    return AVIERR_INTERNAL;
  }
}
}  // namespace

void AVIFileInit() { InitLevel++; }
void AVIFileExit() {
  // An exit without a matching init leaves the level at zero. Only AVIFileOpen consults it;
  // handles already open go on working.
  if (InitLevel > 0) InitLevel--;
}
int AVIFileInitLevel() { return InitLevel; }
void SetAviPartSize(int64_t bytes) { PartSize = bytes; }

HRESULT AVIFileOpen(PAVIFILE* ppfile, const std::string& fileName, unsigned mode,
                    const void* handler) {
  if (!ppfile) return AVIERR_BADPARAM;
  *ppfile = nullptr;
  if (InitLevel == 0) return CO_E_NOTINITIALIZED;
  // Only creating a new file is supported, so the mode must be exactly this pair of flags.
  if (mode != (OF_WRITE | OF_CREATE) || handler) return AVIERR_UNSUPPORTED;
  // The old name is unlinked first, so a link of that name is removed rather than written through,
  // and a program that has the old file open keeps its contents.
  return Checked([&] {
    ::unlink(fileName.c_str());
    std::shared_ptr<TAviWriter> writer;
    try {
      writer = std::make_shared<TAviWriter>(fileName);
    } catch (const Exception&) {
      return AVIERR_FILEOPEN;
    }
    *ppfile = new IAVIFile{std::move(writer)};
    return AVIERR_OK;
  });
}

HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, const AVISTREAMINFOA* psi) {
  if (!ppavi) return AVIERR_BADPARAM;
  *ppavi = nullptr;
  if (!pfile || !pfile->Writer) return AVIERR_BADHANDLE;
  if (!psi) return AVIERR_BADPARAM;
  // The writer has room for one stream, so a second request is refused even after the first stream
  // has been released.
  if (psi->fccType != streamtypeVIDEO || pfile->Writer->HasStream()) return AVIERR_UNSUPPORTED;
  return Checked([&] {
    pfile->Writer->CreateStream(*psi);
    *ppavi = new TFileStreamOfAvi(pfile->Writer, psi->dwRate);
    return AVIERR_OK;
  });
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* ppsCompressed, PAVISTREAM psSource,
                                const AVICOMPRESSOPTIONS* lpOptions, const void* pclsidHandler) {
  if (!ppsCompressed) return AVIERR_BADPARAM;
  *ppsCompressed = nullptr;
  if (!psSource) return AVIERR_BADHANDLE;
  if (!lpOptions || pclsidHandler) return AVIERR_BADPARAM;
  return Checked([&] {
    // The compressor is opened only to learn whether it exists, so that a missing one is reported
    // here. The encoder itself is made in SetFormat, when the picture size is known.
    HIC probe = ICOpen(ICTYPE_VIDEO, lpOptions->fccHandler, ICMODE_QUERY);
    if (!probe) return AVIERR_NOCOMPRESSOR;
    ICClose(probe);
    *ppsCompressed = new TCompressedStream(psSource, *lpOptions);
    return AVIERR_OK;
  });
}

HRESULT AVIStreamSetFormat(PAVISTREAM pavi, int32_t lPos, const void* lpFormat, int32_t cbFormat) {
  if (!pavi) return AVIERR_BADHANDLE;
  if (lPos != 0) return AVIERR_UNSUPPORTED;
  return Checked([&] { return pavi->SetFormat(lpFormat, cbFormat); });
}

HRESULT AVIStreamWrite(PAVISTREAM pavi, int32_t lStart, int32_t lSamples, const void* lpBuffer,
                       int32_t cbBuffer, uint32_t dwFlags, int32_t* plSampWritten,
                       int32_t* plBytesWritten) {
  if (plSampWritten) *plSampWritten = 0;
  if (plBytesWritten) *plBytesWritten = 0;
  if (!pavi) return AVIERR_BADHANDLE;
  // A null buffer is accepted only with size 0. Calls refused here do not advance the position.
  if (lStart != pavi->Length || lSamples != 1 || cbBuffer < 0 || (!lpBuffer && cbBuffer))
    return AVIERR_BADPARAM;
  int32_t bytes = 0;
  const HRESULT r = Checked([&] { return pavi->Write(lpBuffer, cbBuffer, dwFlags, &bytes); });
  // The position advances even when the write fails, so a caller that counts its own frames stays
  // in step and sees the real error again instead of a bad parameter.
  pavi->Length++;
  if (r == AVIERR_OK) {
    if (plSampWritten) *plSampWritten = 1;
    if (plBytesWritten) *plBytesWritten = bytes;
  }
  return r;
}

HRESULT AVIStreamRelease(PAVISTREAM pavi) {
  if (!pavi) return AVIERR_OK;
  if (--pavi->Refs > 0) return AVIERR_OK;
  // The last reference finishes the stream, which may write held frames and complete the file, so
  // this result has to be checked like that of a write. The handle is deleted even when finishing
  // fails.
  const HRESULT r = Checked([&] { return pavi->Finish(); });
  delete pavi;
  return r;
}

HRESULT AVIFileRelease(PAVIFILE pfile) {
  if (!pfile) return AVIERR_OK;
  // Completes the file only if no stream still holds the writer; otherwise that stream's release
  // does it. The handle is gone afterwards in both cases.
  const HRESULT r = Checked([&] { return FinishWriter(pfile->Writer); });
  delete pfile;
  return r;
}
