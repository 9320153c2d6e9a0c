#pragma once
// The video writer of the export: one video stream, uncompressed or through an installed
// compressor, into a new AVI file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/video/AviFile.h"

struct TAVIFileOptions {
  int32_t Width;
  int32_t Height;
  std::string FourCC;  // at most 4 one-byte characters
  int32_t Quality;
  int32_t FrameRate;
  std::string Name;  // at most 63 one-byte characters
  int32_t KeyFrameEvery;
  int32_t BytesPerSecond;
  int32_t Flags;
  bool Compress;
  bool ShowDialog;
};

void SetDefaultAVIFileOptions(TAVIFileOptions& Options);

// The first four bytes of Text, the first in the lowest byte; a shorter text is padded with
// zero bytes.
int32_t StrToFourCC(const std::string& Text);

// The text the studio reports for a writer's result, empty for success and codes it does not
// name. Reads the message-text form.
std::string AVIErrorText(HRESULT Code);

class TAVICompressor {
public:
  TAVICompressor();
  ~TAVICompressor();
  TAVICompressor(const TAVICompressor&) = delete;
  TAVICompressor& operator=(const TAVICompressor&) = delete;

  // 0, or the code of the step that failed (the writer is closed again then).
  HRESULT Open(const std::string& Name, TAVIFileOptions& Options);
  // A 32-bit bitmap of the size opened; StreamSize advances whatever the result.
  HRESULT WriteFrame(const TBitmap32& Bitmap);
  // The streams' and the file's release results combined; 0 when nothing was open.
  HRESULT Close();

  PAVIFILE AVIFile = nullptr;
  PAVISTREAM AVIStream = nullptr;
  PAVISTREAM CompStream = nullptr;
  PAVISTREAM SoundStream = nullptr;
  int32_t StreamSize = 0;
  int32_t SamplesW = 0;
  int32_t BytesW = 0;

private:
  HRESULT OpenSteps(const std::string& Name, TAVIFileOptions& Options);
  // The frame bottom-up, as the stream's format stores it; kept between frames.
  std::vector<uint8_t> FFrame;
};

// Writers alive in the process; the AVIFile library is initialised while there are any.
int LiveAVICompressors();
