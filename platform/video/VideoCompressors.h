#pragma once
// The installed video compressors of Video for Windows: a registry of "DIB " (full frames),
// "MJPG" (libjpeg-turbo) and the libavcodec encoders of the codecs AVI carries, each under its
// FourCC. An encoder of libavcodec is listed when the library has it and it opens.
//
// Every compressor takes 32-bit bottom-up frames (BI_RGB) and gives one packet a frame, in
// order, with no B-frames; a packet may come out later than its frame, so Drain hands over the
// rest at the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/AviFile.h"

constexpr uint32_t ICTYPE_VIDEO = mmioFOURCC('v', 'i', 'd', 'c');
constexpr uint32_t comptypeDIB = mmioFOURCC('D', 'I', 'B', ' ');
constexpr unsigned ICMODE_COMPRESS = 1;
constexpr unsigned ICMODE_QUERY = 4;

struct ICINFO {
  uint32_t dwSize;
  uint32_t fccType;
  uint32_t fccHandler;
  uint32_t dwFlags;
  uint32_t dwVersion;
  uint32_t dwVersionICM;
  char16_t szName[16];
  char16_t szDescription[128];
  char16_t szDriver[128];
};
static_assert(sizeof(ICINFO) == 568);

struct TVideoCompressorHandle;
using HIC = TVideoCompressorHandle*;

// The compressor at index i of fccType, with its handler, name and description; false past
// the last one.
bool ICInfo(uint32_t fccType, uint32_t fccHandler, ICINFO* lpicinfo);
// Null when no compressor of that type and handler is listed.
HIC ICOpen(uint32_t fccType, uint32_t fccHandler, unsigned wMode);
// The bytes of ICINFO filled (at most cb).
long ICGetInfo(HIC hic, ICINFO* picinfo, uint32_t cb);
long ICClose(HIC hic);

struct TVideoCompressorSettings {
  int32_t Width = 0, Height = 0;  // of the bottom-up 32-bit frames that come in
  uint32_t FrameRate = 1;
  uint32_t KeyFrameEvery = 0;   // with AVICOMPRESSF_KEYFRAMES
  uint32_t Quality = 0;         // 0..10000 (larger values count as 10000)
  uint32_t BytesPerSecond = 0;  // with AVICOMPRESSF_DATARATE
  uint32_t Flags = 0;
};

// A packet of compressed data; the pointer lives until the callback returns.
using TPacketSink = std::function<void(const void* data, size_t size, bool key)>;

class TVideoEncoder {
public:
  virtual ~TVideoEncoder() = default;
  // The stream's format: a BITMAPINFOHEADER followed by the codec's own data.
  virtual std::vector<uint8_t> OutputFormat() const = 0;
  // One frame of Width x Height x 4 bytes; errors raise Exception.
  virtual void Compress(const uint8_t* frame, const TPacketSink& sink) = 0;
  virtual void Drain(const TPacketSink& sink) = 0;
};

// The frame sizes a compressor takes: both sides multiples of Multiple and at most MaxSide
// (0: no limit of its own). A handler that is not listed takes any size.
struct TFrameSizeRule {
  int Multiple = 1;
  int MaxSide = 0;
};
TFrameSizeRule ICFrameSizeRule(uint32_t fccHandler);
// Empty when the compressor takes frames of width × height, else why not, naming its rule.
std::string ICFrameSizeRefusal(uint32_t fccHandler, int width, int height);

// Raises Exception when the compressor cannot take frames of these settings.
std::unique_ptr<TVideoEncoder> CreateVideoEncoder(uint32_t fccHandler,
                                                  const TVideoCompressorSettings& settings);
