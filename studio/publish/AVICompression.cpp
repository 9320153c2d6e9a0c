/*
 * Writes 32-bit bitmaps as the frames of one video stream in a new AVI file, through the AVIFile
 * library. A caller fills a TAVIFileOptions, opens the writer with it, writes the frames in order
 * and closes; the handles and the running frame number stay in the writer between those calls.
 * Failures of the library come back as HRESULT codes, which AVIErrorText turns into words. Living
 * writers are counted so that the library is set up for the first and shut down after the last.
 */
#include "studio/publish/AVICompression.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/FileNames.h"
#include "studio/FResourceString.h"
#include "ui_fmRes.h"

namespace {
// Only the GUI thread makes writers.
int LiveWriters = 0;
}  // namespace

int LiveAVICompressors() { return LiveWriters; }

// Width and Height start at 0 and have to be set before Open. KeyFrameEvery copies FrameRate,
// which makes one key frame a second; changing FrameRate afterwards does not move it. The flags
// are what put KeyFrameEvery and BytesPerSecond into effect.
void SetDefaultAVIFileOptions(TAVIFileOptions& Options) {
  Options.Width = 0;
  Options.Height = 0;
  Options.FourCC = "CVID";
  Options.Quality = 5000;
  Options.FrameRate = 18;
  Options.Name.clear();
  Options.KeyFrameEvery = Options.FrameRate;
  Options.BytesPerSecond = 153600;
  Options.Flags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE;
  Options.Compress = true;
  Options.ShowDialog = true;
}

int32_t StrToFourCC(const std::string& Text) {
  // The zeroed array supplies the padding: "DIB" gives the bytes 44 49 42 00 in hex, so the result
  // is 0x00424944.
  char bytes[4] = {};
  std::memcpy(bytes, Text.data(), std::min<size_t>(Text.size(), 4));
  return int32_t(mmioFOURCC(bytes[0], bytes[1], bytes[2], bytes[3]));
}

std::string AVIErrorText(HRESULT Code) {
  const auto& f = fmRes->Form();
  switch (Code) {
    case REGDB_E_CLASSNOTREG:
      return Caption(f.StrFileTypeNotRecogn);
    case AVIERR_UNSUPPORTED:
      return Caption(f.StrCompressionIsNotS);
    case AVIERR_BADFORMAT:
      return Caption(f.StrCorruptedFileOrUn);
    case AVIERR_MEMORY:
      return Caption(f.StrInsufficientMemory);
    case AVIERR_INTERNAL:
      return Caption(f.StrInternalError);
    case AVIERR_BADFLAGS:
      return "AVIERR_BADFLAGS";
    case AVIERR_BADPARAM:
      return "AVIERR_BADPARAM";
    case AVIERR_BADSIZE:
      return "AVIERR_BADSIZE";
    case AVIERR_BADHANDLE:
      return "AVIERR_BADHANDLE";
    case AVIERR_FILEREAD:
      return Caption(f.StrDiskErrorWhileRea);
    case AVIERR_FILEWRITE:
      return Caption(f.StrDiskErrorWhileWri);
    case AVIERR_FILEOPEN:
      return Caption(f.StrDiskErrorWhileRea);
    case AVIERR_COMPRESSOR:
      return "AVIERR_COMPRESSOR";
    case AVIERR_NOCOMPRESSOR:
      return Caption(f.StrASuitableCompresso);
    case AVIERR_READONLY:
      return Caption(f.StrFileIsReadonly);
    case AVIERR_NODATA:
      return "AVIERR_NODATA";
    case AVIERR_BUFFERTOOSMALL:
      return "AVIERR_BUFFERTOOSMALL";
    case AVIERR_CANTCOMPRESS:
      return "AVIERR_CANTCOMPRESS";
    case AVIERR_USERABORT:
      return "AVIERR_USERABORT";
    case AVIERR_ERROR:
      return "AVIERR_ERROR";
    // Success lands here too; TfmCreateAVI::ReportError takes the empty text as nothing to show.
    default:
      return "";
  }
}

TAVICompressor::TAVICompressor() {
  if (LiveWriters == 0) AVIFileInit();
  ++LiveWriters;
}

TAVICompressor::~TAVICompressor() {
  // The handles go back before AVIFileExit can shut the library down under them.
  Close();
  if (--LiveWriters == 0) AVIFileExit();
}

// OpenSteps closes the writer itself when a library call fails; exceptions get the same treatment
// here and become codes.
HRESULT TAVICompressor::Open(const std::string& Name, TAVIFileOptions& Options) {
  try {
    return OpenSteps(Name, Options);
  } catch (const std::bad_alloc&) {
    Close();
    return AVIERR_MEMORY;
  } catch (...) {
    Close();
    return AVIERR_INTERNAL;
  }
}

HRESULT TAVICompressor::OpenSteps(const std::string& Name, TAVIFileOptions& Options) {
  Close();
  DeleteFile(Name);
  HRESULT r = AVIFileOpen(&AVIFile, Name, OF_WRITE | OF_CREATE, nullptr);
  if (r != AVIERR_OK) {
    Close();
    return r;
  }

  BITMAPINFOHEADER format{};
  format.biSize = sizeof format;
  format.biWidth = Options.Width;
  format.biHeight = Options.Height;
  format.biPlanes = 1;
  format.biBitCount = 32;
  format.biCompression = BI_RGB;
  // Multiplied in 64 bits so that large sides do not overflow int; 320 x 240 gives 307200 bytes.
  format.biSizeImage = uint32_t(4 * int64_t(Options.Width) * Options.Height);

  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.fccHandler = uint32_t(StrToFourCC(Options.FourCC));
  info.dwScale = 1;
  info.dwRate = uint32_t(Options.FrameRate);
  info.dwLength = 1;
  info.dwSuggestedBufferSize = format.biSizeImage;
  // The export passes ten times the largest quality.
  info.dwQuality = uint32_t(std::clamp(Options.Quality, 0, 10000));
  info.rcFrame = {0, 0, Options.Width - 1, Options.Height - 1};
  // Copying 63 bytes at most leaves the last of the zeroed szName's 64 as the terminator.
  std::memcpy(info.szName, Options.Name.data(), std::min<size_t>(Options.Name.size(), 63));

  r = AVIFileCreateStream(AVIFile, &AVIStream, &info);
  if (r != AVIERR_OK) {
    Close();
    return r;
  }

  if (Options.Compress) {
    AVICOMPRESSOPTIONS compress{};
    compress.fccType = info.fccType;
    compress.fccHandler = info.fccHandler;
    compress.dwKeyFrameEvery = uint32_t(Options.KeyFrameEvery);
    compress.dwQuality = info.dwQuality;
    compress.dwBytesPerSecond = uint32_t(Options.BytesPerSecond);
    compress.dwFlags = uint32_t(Options.Flags);
    compress.lpFormat = &format;
    compress.cbFormat = sizeof format;
    compress.dwInterleaveEvery = 1;
    r = AVIMakeCompressedStream(&CompStream, AVIStream, &compress, nullptr);
    if (r != AVIERR_OK) {
      Close();
      return r;
    }
  } else {
    // Without compression the plain stream takes CompStream's place, so later calls need one
    // handle only. AVIStream is cleared because Close releases both, and one stream must not be
    // released twice.
    CompStream = AVIStream;
    AVIStream = nullptr;
  }

  r = AVIStreamSetFormat(CompStream, 0, &format, sizeof format);
  if (r != AVIERR_OK) {
    Close();
    return r;
  }
  StreamSize = 0;
  SamplesW = 0;
  BytesW = 0;
  return AVIERR_OK;
}

HRESULT TAVICompressor::WriteFrame(const TBitmap32& Bitmap) {
  const size_t row = size_t(Bitmap.Width()) * 4;
  FFrame.resize(row * size_t(Bitmap.Height()));
  // Rows are stored in reverse: with a height of 240, row 0 of the bitmap goes to row 239 of the
  // buffer.
  for (int y = 0; y < Bitmap.Height(); ++y)
    std::memcpy(FFrame.data() + row * size_t(Bitmap.Height() - 1 - y), Bitmap.Row(y), row);
  const HRESULT r = AVIStreamWrite(CompStream, StreamSize, 1, FFrame.data(), int32_t(FFrame.size()),
                                   0, &SamplesW, &BytesW);
  ++StreamSize;
  return r;
}

HRESULT TAVICompressor::Close() {
  HRESULT r = 0;
  // Streams are released before the file that holds them, and the compressing stream before the
  // one beneath it. Each handle is cleared, so a second Close does nothing and returns 0.
  if (CompStream) r |= AVIStreamRelease(CompStream);
  CompStream = nullptr;
  if (AVIStream) r |= AVIStreamRelease(AVIStream);
  AVIStream = nullptr;
  if (AVIFile) r |= AVIFileRelease(AVIFile);
  AVIFile = nullptr;
  return r;
}
