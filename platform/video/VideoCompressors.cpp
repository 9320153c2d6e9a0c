/*
 * Turns 32-bit frames into compressed packets through one of three encoder classes, chosen by the
 * kind that a static table gives for a FourCC. The first query about a compressor other than DIB
 * test-opens the table's libavcodec encoders and keeps a list of those that work; listing, opening
 * and creating go by that list afterwards. Creation checks the frame size, then the caller feeds
 * frames to Compress and ends with one Drain. Packets reach the caller's sink inside those two
 * calls, and a libavcodec failure there is raised as Exception.
 */
#include "platform/video/VideoCompressors.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/Exception.h"
#include "platform/PictureIO.h"

// Holds just the FourCC: opening a handle starts no encoder, and the details are looked up in the
// table when asked for.
struct TVideoCompressorHandle {
  uint32_t Handler;
};

namespace {
// Selects the class MakeEncoder builds; the encoder name, pixel format and options of an entry are
// read for Libavcodec alone.
enum class TKind { FullFrames, Jpeg, Libavcodec };

struct TCodecEntry {
  uint32_t Handler;
  TKind Kind;
  const char* Name;         // ICINFO's short name
  const char* Description;  // as the compressor list shows it
  const char* Encoder;      // libavcodec's encoder
  AVPixelFormat PixelFormat;
  // Private options: no scene-cut key frames, so key frames come by the interval alone.
  const char* Options;
};

// The codecs AVI carries that the studio offers, by FourCC.
const TCodecEntry Codecs[] = {
    {comptypeDIB, TKind::FullFrames, "DIB", "Full Frames (Uncompressed)", nullptr, AV_PIX_FMT_NONE,
     nullptr},
    {mmioFOURCC('M', 'J', 'P', 'G'), TKind::Jpeg, "MJPG", "Motion JPEG", nullptr, AV_PIX_FMT_NONE,
     nullptr},
    {mmioFOURCC('C', 'V', 'I', 'D'), TKind::Libavcodec, "CVID", "Cinepak", "cinepak",
     AV_PIX_FMT_RGB24, nullptr},
    {mmioFOURCC('F', 'M', 'P', '4'), TKind::Libavcodec, "FMP4", "MPEG-4 Part 2", "mpeg4",
     AV_PIX_FMT_YUV420P, "sc_threshold=1000000000"},
    {mmioFOURCC('H', '2', '6', '4'), TKind::Libavcodec, "H264", "H.264 / AVC", "libx264",
     AV_PIX_FMT_YUV420P, "sc_threshold=0"},
    {mmioFOURCC('F', 'F', 'V', '1'), TKind::Libavcodec, "FFV1", "FFV1 Lossless", "ffv1",
     AV_PIX_FMT_0RGB32, nullptr},
    {mmioFOURCC('H', 'F', 'Y', 'U'), TKind::Libavcodec, "HFYU", "Huffyuv Lossless", "huffyuv",
     AV_PIX_FMT_RGB24, nullptr},
    {mmioFOURCC('X', 'V', 'I', 'D'), TKind::Libavcodec, "XVID", "Xvid MPEG-4", "libxvid",
     AV_PIX_FMT_YUV420P, nullptr},
    {mmioFOURCC('D', 'I', 'V', '3'), TKind::Libavcodec, "DIV3", "MPEG-4 Version 3", "msmpeg4",
     AV_PIX_FMT_YUV420P, "sc_threshold=1000000000"},
    {mmioFOURCC('M', 'P', '4', '2'), TKind::Libavcodec, "MP42", "MPEG-4 Version 2", "msmpeg4v2",
     AV_PIX_FMT_YUV420P, "sc_threshold=1000000000"},
    {mmioFOURCC('U', 'L', 'R', 'G'), TKind::Libavcodec, "ULRG", "Ut Video RGB Lossless", "utvideo",
     AV_PIX_FMT_GBRP, nullptr},
    {mmioFOURCC('M', 'A', 'G', 'Y'), TKind::Libavcodec, "MAGY", "MagicYUV Lossless", "magicyuv",
     AV_PIX_FMT_GBRP, nullptr},
};

// The compressors whose frame sizes are limited: Cinepak codes blocks of 4 × 4 pixels, MPEG-4
// Part 2 stores each side in 13 bits.
const std::pair<uint32_t, TFrameSizeRule> SizeRules[] = {
    {mmioFOURCC('C', 'V', 'I', 'D'), {4, 0}},
    {mmioFOURCC('F', 'M', 'P', '4'), {1, 8191}},
};

// Searches the whole table, so it also finds codecs whose encoder did not open; Available tells
// whether a codec can be used.
const TCodecEntry* FindEntry(uint32_t handler) {
  for (const auto& entry : Codecs)
    if (entry.Handler == handler) return &entry;
  return nullptr;
}

// The cap keeps the JPEG quality within 100 and the quantiser at 1 or more.
uint32_t ClampedQuality(const TVideoCompressorSettings& s) { return std::min(s.Quality, 10000u); }

BITMAPINFOHEADER FormatHeader(const TVideoCompressorSettings& s, uint32_t compression,
                              uint16_t bits, size_t extra) {
  BITMAPINFOHEADER h{};
  // The size counts the codec's own data too, so 4 extra bytes give 44, and a reader can tell from
  // it where the format ends.
  h.biSize = uint32_t(sizeof h + extra);
  h.biWidth = s.Width;
  h.biHeight = s.Height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  // Bits are rounded up to whole bytes a pixel: 64 × 64 at 24 bits gives 64 * 64 * 3 = 12288. The
  // product is taken in 64 bits because large sides would overflow an int.
  h.biSizeImage = uint32_t(int64_t(s.Width) * s.Height * ((bits + 7) / 8));
  return h;
}

std::vector<uint8_t> FormatBytes(const BITMAPINFOHEADER& h, const uint8_t* extra, size_t size) {
  std::vector<uint8_t> bytes(sizeof h + size);
  std::memcpy(bytes.data(), &h, sizeof h);
  // Encoders without data of their own pass a null pointer, which memcpy must not get even for a
  // size of 0.
  if (size) std::memcpy(bytes.data() + sizeof h, extra, size);
  return bytes;
}

// The sides are widened before multiplying; MakeEncoder has already refused sizes of 0 or less,
// which would wrap here.
size_t FrameBytes(const TVideoCompressorSettings& s) {
  return size_t(s.Width) * size_t(s.Height) * 4;
}

class TFullFrames : public TVideoEncoder {
public:
  explicit TFullFrames(const TVideoCompressorSettings& s) : FSettings(s) {}
  std::vector<uint8_t> OutputFormat() const override {
    return FormatBytes(FormatHeader(FSettings, BI_RGB, 32, 0), nullptr, 0);
  }
  // Hands on the caller's own buffer without a copy, so the sink must be done with it when it
  // returns.
  void Compress(const uint8_t* frame, const TPacketSink& sink) override {
    sink(frame, FrameBytes(FSettings), true);
  }
  void Drain(const TPacketSink&) override {}

private:
  TVideoCompressorSettings FSettings;
};

// Every frame a baseline JPEG picture, so every frame is a key frame.
class TJpegFrames : public TVideoEncoder {
public:
  explicit TJpegFrames(const TVideoCompressorSettings& s)
      : FSettings(s), FQuality(std::max<int>(1, int(ClampedQuality(s) / 100))) {}
  std::vector<uint8_t> OutputFormat() const override {
    return FormatBytes(FormatHeader(FSettings, mmioFOURCC('M', 'J', 'P', 'G'), 24, 0), nullptr, 0);
  }
  void Compress(const uint8_t* frame, const TPacketSink& sink) override {
    const ptrdiff_t stride = ptrdiff_t(FSettings.Width) * 4;
    // The last row in memory is the top of the picture, so encoding starts there with a negative
    // stride. At 640 × 480 the stride is 2560 and the start lies 2560 * 479 = 1226240 bytes in.
    const std::string jpeg = EncodeJpeg(frame + stride * (FSettings.Height - 1), -stride,
                                        FSettings.Width, FSettings.Height, FQuality);
    sink(jpeg.data(), jpeg.size(), true);
  }
  void Drain(const TPacketSink&) override {}

private:
  TVideoCompressorSettings FSettings;
  int FQuality;
};

// Raises Exception with the caller's words followed by libavcodec's text for the error code.
[[noreturn]] void Fail(const std::string& what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  throw Exception(what + ": " + text);
}

class TLibavcodecFrames : public TVideoEncoder {
public:
  TLibavcodecFrames(const TCodecEntry& entry, const TVideoCompressorSettings& s)
      : FEntry(entry), FSettings(s) {
    // A constructor that throws gets no destructor call, so whatever Open had allocated by then is
    // released here.
    try {
      Open(entry, s);
    } catch (...) {
      Free();
      throw;
    }
  }
  ~TLibavcodecFrames() override { Free(); }
  TLibavcodecFrames(const TLibavcodecFrames&) = delete;
  TLibavcodecFrames& operator=(const TLibavcodecFrames&) = delete;

  std::vector<uint8_t> OutputFormat() const override {
    // The encoder may set its coded depth and extradata while opening, which is why the format is
    // read from the open context; a depth of 0 means it set none, and 24 stands in.
    const int bits = FContext->bits_per_coded_sample ? FContext->bits_per_coded_sample : 24;
    const size_t extra = FContext->extradata ? size_t(FContext->extradata_size) : 0;
    return FormatBytes(FormatHeader(FSettings, FEntry.Handler, uint16_t(bits), extra),
                       FContext->extradata, extra);
  }

  void Compress(const uint8_t* frame, const TPacketSink& sink) override {
    // The encoder may still hold a reference to the previous picture's buffer. Converting into it
    // directly could change a frame not yet encoded, so the frame gets a fresh buffer when it is
    // shared.
    const int made = av_frame_make_writable(FFrame);
    if (made < 0) Fail("Frame", made);
    // The frame comes bottom-up: the conversion starts at its top row and steps back.
    const int stride = FSettings.Width * 4;
    const uint8_t* top[1] = {frame + ptrdiff_t(stride) * (FSettings.Height - 1)};
    const int strides[1] = {-stride};
    sws_scale(FScaler, top, strides, 0, FSettings.Height, FFrame->data, FFrame->linesize);
    // Timestamps count in units of the time base, one a frame: at 25 frames a second, frame 50
    // stands at 2 seconds.
    FFrame->pts = FNextPts++;
    Send(FFrame, sink);
  }

  // A null frame tells libavcodec that the input has ended. The encoder accepts nothing after it,
  // so a later Compress or a second Drain raises Exception.
  void Drain(const TPacketSink& sink) override { Send(nullptr, sink); }

private:
  void Open(const TCodecEntry& entry, const TVideoCompressorSettings& s) {
    const AVCodec* codec = avcodec_find_encoder_by_name(entry.Encoder);
    if (!codec) throw Exception(std::string("No encoder ") + entry.Encoder);
    FContext = avcodec_alloc_context3(codec);
    FFrame = av_frame_alloc();
    FPacket = av_packet_alloc();
    if (!FContext || !FFrame || !FPacket) throw std::bad_alloc();
    // Size, pixel format and rate control must be in the context before avcodec_open2 reads them.
    Configure();
    AVDictionary* options = nullptr;
    if (entry.Options) av_dict_parse_string(&options, entry.Options, "=", ":", 0);
    const int opened = avcodec_open2(FContext, codec, &options);
    // Opening leaves the options it did not recognise in the dictionary; it is freed before the
    // result is tested so that a failed open does not leak it.
    av_dict_free(&options);
    if (opened < 0) Fail(std::string("Cannot open ") + entry.Encoder, opened);
    // av_frame_get_buffer works out the planes from the format and both sides, so these three come
    // first.
    FFrame->format = FContext->pix_fmt;
    FFrame->width = s.Width;
    FFrame->height = s.Height;
    if (av_frame_get_buffer(FFrame, 0) < 0) throw std::bad_alloc();
    // Point sampling keeps RGB targets exact; the colour conversion to YUV is filtered.
    const bool rgb = FEntry.PixelFormat != AV_PIX_FMT_YUV420P;
    FScaler =
        sws_getContext(s.Width, s.Height, AV_PIX_FMT_BGRA, s.Width, s.Height, FContext->pix_fmt,
                       rgb ? SWS_POINT : SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!FScaler) throw Exception("No conversion to the encoder's pixel format");
  }

  // Works on a half-built object as well: the members start as null and each of these calls
  // accepts null.
  void Free() {
    sws_freeContext(FScaler);
    FScaler = nullptr;
    av_packet_free(&FPacket);
    av_frame_free(&FFrame);
    avcodec_free_context(&FContext);
  }

  void Configure() {
    AVCodecContext& c = *FContext;
    c.width = FSettings.Width;
    c.height = FSettings.Height;
    c.pix_fmt = FEntry.PixelFormat;
    // A rate of 0 counts as 1, since a time base with denominator 0 is invalid.
    c.time_base = AVRational{1, int(std::max(1u, FSettings.FrameRate))};
    c.framerate = AVRational{int(std::max(1u, FSettings.FrameRate)), 1};
    // The sink gets no timestamps, so packets have to come out in the order of the frames.
    c.max_b_frames = 0;
    if (FSettings.Flags & AVICOMPRESSF_KEYFRAMES && FSettings.KeyFrameEvery > 0) {
      // The cap makes the value fit an int. Without the flag, or with an interval of 0, the
      // codec's default interval stays.
      c.gop_size = int(std::min(FSettings.KeyFrameEvery, 100000u));
      c.keyint_min = c.gop_size;
    }
    if (FSettings.Flags & AVICOMPRESSF_DATARATE && FSettings.BytesPerSecond > 0) {
      // A data rate takes precedence over the quality. Bytes become bits in 64 bits, as rates from
      // 536870912 bytes up would overflow 32.
      c.bit_rate = int64_t(FSettings.BytesPerSecond) * 8;
    } else {
      // Quality 10000 is the finest quantiser (1), 0 the coarsest (31).
      c.flags |= AV_CODEC_FLAG_QSCALE;
      // Adding 5000 rounds to the nearest step: 7500 gives (225000 + 5000) / 10000 = 23, so the
      // quantiser is 31 - 23 = 8. libavcodec expects it scaled to lambda units.
      c.global_quality = FF_QP2LAMBDA * int(31 - (ClampedQuality(FSettings) * 30 + 5000) / 10000);
    }
  }

  void Send(const AVFrame* frame, const TPacketSink& sink) {
    // The loop below empties the encoder after each send, so a full output queue is not expected
    // here and a negative code is a real failure.
    const int sent = avcodec_send_frame(FContext, frame);
    if (sent < 0) Fail("Encoding", sent);
    for (;;) {
      const int got = avcodec_receive_packet(FContext, FPacket);
      // EAGAIN means the encoder wants more input, EOF that it is drained. Either may come at
      // once, so a frame can yield no packet yet.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) Fail("Encoding", got);
      sink(FPacket->data, size_t(FPacket->size), FPacket->flags & AV_PKT_FLAG_KEY);
      // The data belongs to the packet, so it is released after the sink has returned.
      av_packet_unref(FPacket);
    }
  }

  // Refers into the static table, which outlives the encoders.
  const TCodecEntry& FEntry;
  TVideoCompressorSettings FSettings;
  AVCodecContext* FContext = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  SwsContext* FScaler = nullptr;
  int64_t FNextPts = 0;
};

// Does not ask Available: Opens calls this while the list is still being built, and asking would
// re-enter that initialisation.
std::unique_ptr<TVideoEncoder> MakeEncoder(const TCodecEntry& entry,
                                           const TVideoCompressorSettings& s) {
  if (s.Width <= 0 || s.Height <= 0) throw Exception("Invalid frame size");
  const std::string refusal = ICFrameSizeRefusal(entry.Handler, s.Width, s.Height);
  if (!refusal.empty()) throw Exception(refusal);
  switch (entry.Kind) {
    case TKind::FullFrames:
      return std::make_unique<TFullFrames>(s);
    case TKind::Jpeg:
      return std::make_unique<TJpegFrames>(s);
    case TKind::Libavcodec:
      return std::make_unique<TLibavcodecFrames>(entry, s);
  }
  throw Exception("Unknown compressor");
}

// Whether the compressor takes frames at all: probed once with a small frame.
bool Opens(const TCodecEntry& entry) {
  if (entry.Kind != TKind::Libavcodec) return true;
  if (!avcodec_find_encoder_by_name(entry.Encoder)) return false;
  try {
    TVideoCompressorSettings probe;
    // 64 is a multiple of 4 and below 8191, so the probe passes both size rules.
    probe.Width = 64;
    probe.Height = 64;
    probe.FrameRate = 30;
    MakeEncoder(entry, probe);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The compressors listed, in the table's order; full frames are the choice of no compressor
// and are opened by name only.
const std::vector<const TCodecEntry*>& Listed() {
  // Built once, on first use, and fixed for the rest of the process. The log level set first is
  // libavcodec's global one and quiets messages below errors during the probing too.
  static const std::vector<const TCodecEntry*> listed = [] {
    av_log_set_level(AV_LOG_ERROR);
    std::vector<const TCodecEntry*> found;
    for (const auto& entry : Codecs)
      if (entry.Kind != TKind::FullFrames && Opens(entry)) found.push_back(&entry);
    return found;
  }();
  return listed;
}

bool Available(uint32_t handler) {
  // Answered before Listed, so full frames need no probing of encoders.
  if (handler == comptypeDIB) return true;
  const auto& listed = Listed();
  return std::any_of(listed.begin(), listed.end(),
                     [&](const TCodecEntry* e) { return e->Handler == handler; });
}

// Cuts the text to size - 1 characters and ends it with a zero; size must be at least 1. The cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended.
void CopyWide(char16_t* to, size_t size, const char* from) {
  size_t i = 0;
  for (; from[i] && i + 1 < size; ++i) to[i] = char16_t(uint8_t(from[i]));
  to[i] = 0;
}

void FillInfo(const TCodecEntry& entry, ICINFO& info) {
  info = ICINFO{};
  info.dwSize = sizeof info;
  info.fccType = ICTYPE_VIDEO;
  info.fccHandler = entry.Handler;
  info.dwVersionICM = 0x0104;
  CopyWide(info.szName, std::size(info.szName), entry.Name);
  CopyWide(info.szDescription, std::size(info.szDescription), entry.Description);
  CopyWide(info.szDriver, std::size(info.szDriver), entry.Encoder ? "libavcodec" : "");
}
}  // namespace

bool ICInfo(uint32_t fccType, uint32_t fccHandler, ICINFO* lpicinfo) {
  if (fccType != ICTYPE_VIDEO || !lpicinfo) return false;
  const auto& listed = Listed();
  // Here the handler is an index into the list, not a FourCC; callers count up from 0 until false.
  if (fccHandler >= listed.size()) return false;
  FillInfo(*listed[fccHandler], *lpicinfo);
  return true;
}

HIC ICOpen(uint32_t fccType, uint32_t fccHandler, unsigned wMode) {
  if (fccType != ICTYPE_VIDEO || (wMode != ICMODE_QUERY && wMode != ICMODE_COMPRESS))
    return nullptr;
  if (!Available(fccHandler)) return nullptr;
  // The caller owns the handle and gives it back through ICClose.
  return new TVideoCompressorHandle{fccHandler};
}

long ICGetInfo(HIC hic, ICINFO* picinfo, uint32_t cb) {
  if (!hic || !picinfo) return 0;
  ICINFO info;
  // ICOpen accepts only handlers found in the table, so the lookup cannot give null for a handle
  // it made.
  FillInfo(*FindEntry(hic->Handler), info);
  // A smaller cb gets the leading part: 8 copies dwSize and fccType, with dwSize still naming the
  // full 568.
  const size_t n = std::min<size_t>(cb, sizeof info);
  std::memcpy(picinfo, &info, n);
  return long(n);
}

long ICClose(HIC hic) {
  delete hic;
  return 0;
}

TFrameSizeRule ICFrameSizeRule(uint32_t fccHandler) {
  for (const auto& [handler, rule] : SizeRules)
    if (handler == fccHandler) return rule;
  return {};
}

std::string ICFrameSizeRefusal(uint32_t fccHandler, int width, int height) {
  const TCodecEntry* entry = FindEntry(fccHandler);
  // An unknown handler gives no objection, so an empty result does not prove that the compressor
  // exists.
  if (!entry) return {};
  const TFrameSizeRule rule = ICFrameSizeRule(fccHandler);
  // Cinepak at 642 × 480 is refused because 642 % 4 = 2. Multiple is 1 without a rule, so the
  // division is valid and any size passes.
  if (width % rule.Multiple || height % rule.Multiple)
    return std::string(entry->Description) + " takes sides in multiples of " +
           std::to_string(rule.Multiple);
  if (rule.MaxSide && (width > rule.MaxSide || height > rule.MaxSide))
    return std::string(entry->Description) + " takes at most " + std::to_string(rule.MaxSide) +
           " pixels a side";
  return {};
}

std::unique_ptr<TVideoEncoder> CreateVideoEncoder(uint32_t fccHandler,
                                                  const TVideoCompressorSettings& settings) {
  // Passing this test also guarantees that FindEntry below returns an entry.
  if (!Available(fccHandler)) throw Exception("No such compressor");
  return MakeEncoder(*FindEntry(fccHandler), settings);
}
