#pragma once
// Video files in the AVI format through the AVIFile calls of Video for Windows: one video
// stream, written in order, uncompressed or through a compressor of VideoCompressors.h.
//
// A file stays a plain AVI 1.0 file while its first RIFF part stays below the part size; a
// longer file goes on in "AVIX" parts with the OpenDML indexes (a super index in the stream
// header, one standard index per part, the total frame count in "dmlh"), the legacy "idx1"
// covering the first part. When the super index is full, writes fail with AVIERR_FILEWRITE and
// the file written so far stays whole.
//
// Results are the Video for Windows codes. The release calls return 0 when the object is gone
// and everything it had to write reached the file, else the code of the failure.
#include <cstdint>
#include <string>

using HRESULT = int32_t;

constexpr uint32_t mmioFOURCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

constexpr HRESULT MakeAviError(int n) { return HRESULT(0x80044000u + uint32_t(n)); }
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT AVIERR_UNSUPPORTED = MakeAviError(101);
constexpr HRESULT AVIERR_BADFORMAT = MakeAviError(102);
constexpr HRESULT AVIERR_MEMORY = MakeAviError(103);
constexpr HRESULT AVIERR_INTERNAL = MakeAviError(104);
constexpr HRESULT AVIERR_BADFLAGS = MakeAviError(105);
constexpr HRESULT AVIERR_BADPARAM = MakeAviError(106);
constexpr HRESULT AVIERR_BADSIZE = MakeAviError(107);
constexpr HRESULT AVIERR_BADHANDLE = MakeAviError(108);
constexpr HRESULT AVIERR_FILEREAD = MakeAviError(109);
constexpr HRESULT AVIERR_FILEWRITE = MakeAviError(110);
constexpr HRESULT AVIERR_FILEOPEN = MakeAviError(111);
constexpr HRESULT AVIERR_COMPRESSOR = MakeAviError(112);
constexpr HRESULT AVIERR_NOCOMPRESSOR = MakeAviError(113);
constexpr HRESULT AVIERR_READONLY = MakeAviError(114);
constexpr HRESULT AVIERR_NODATA = MakeAviError(115);
constexpr HRESULT AVIERR_BUFFERTOOSMALL = MakeAviError(116);
constexpr HRESULT AVIERR_CANTCOMPRESS = MakeAviError(117);
constexpr HRESULT AVIERR_USERABORT = MakeAviError(198);
constexpr HRESULT AVIERR_ERROR = MakeAviError(199);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);

constexpr unsigned OF_WRITE = 0x0001;
constexpr unsigned OF_CREATE = 0x1000;
constexpr uint32_t streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t AVIIF_KEYFRAME = 0x10;
constexpr uint32_t AVICOMPRESSF_INTERLEAVE = 0x01;
constexpr uint32_t AVICOMPRESSF_DATARATE = 0x02;
constexpr uint32_t AVICOMPRESSF_KEYFRAMES = 0x04;
constexpr uint32_t AVICOMPRESSF_VALID = 0x08;

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: rows stored bottom-up
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct AVIRECT {
  int32_t left, top, right, bottom;
};

struct AVISTREAMINFOA {
  uint32_t fccType;
  uint32_t fccHandler;
  uint32_t dwFlags;
  uint32_t dwCaps;
  uint16_t wPriority;
  uint16_t wLanguage;
  uint32_t dwScale;
  uint32_t dwRate;
  uint32_t dwStart;
  uint32_t dwLength;
  uint32_t dwInitialFrames;
  uint32_t dwSuggestedBufferSize;
  uint32_t dwQuality;
  uint32_t dwSampleSize;
  AVIRECT rcFrame;
  uint32_t dwEditCount;
  uint32_t dwFormatChangeCount;
  char szName[64];
};
static_assert(sizeof(AVISTREAMINFOA) == 140);

struct AVICOMPRESSOPTIONS {
  uint32_t fccType;
  uint32_t fccHandler;
  uint32_t dwKeyFrameEvery;
  uint32_t dwQuality;
  uint32_t dwBytesPerSecond;
  uint32_t dwFlags;
  void* lpFormat;
  uint32_t cbFormat;
  void* lpParms;
  uint32_t cbParms;
  uint32_t dwInterleaveEvery;
};

struct IAVIFile;
struct IAVIStream;
using PAVIFILE = IAVIFile*;
using PAVISTREAM = IAVIStream*;

// Counted: the library is ready from the first AVIFileInit to the matching AVIFileExit.
void AVIFileInit();
void AVIFileExit();
int AVIFileInitLevel();  // the count of AVIFileInit calls not yet matched

// Only OF_WRITE | OF_CREATE is offered: any file of that name is replaced by a new one (the
// name is never written through as a link). The handler must be null.
HRESULT AVIFileOpen(PAVIFILE* ppfile, const std::string& fileName, unsigned mode,
                    const void* handler);
// One video stream a file.
HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, const AVISTREAMINFOA* psi);
// A stream that compresses what is written to it with the compressor named by the options'
// handler and writes the result to source. The compressor opens when the format is set.
HRESULT AVIMakeCompressedStream(PAVISTREAM* ppsCompressed, PAVISTREAM psSource,
                                const AVICOMPRESSOPTIONS* lpOptions, const void* pclsidHandler);
// A BITMAPINFOHEADER, maybe followed by the compressor's own data; before the first write.
HRESULT AVIStreamSetFormat(PAVISTREAM pavi, int32_t lPos, const void* lpFormat, int32_t cbFormat);
// One frame at lStart, the stream's next; a failed write leaves the stream failed.
HRESULT AVIStreamWrite(PAVISTREAM pavi, int32_t lStart, int32_t lSamples, const void* lpBuffer,
                       int32_t cbBuffer, uint32_t dwFlags, int32_t* plSampWritten,
                       int32_t* plBytesWritten);
// A compressed stream writes the frames its compressor still holds; the last release of a file
// and its streams completes the file.
HRESULT AVIStreamRelease(PAVISTREAM pavi);
HRESULT AVIFileRelease(PAVIFILE pfile);

// The size of a RIFF part at which the next part begins; tests make it small. 0 restores the
// standard size of 1 GiB.
void SetAviPartSize(int64_t bytes);
