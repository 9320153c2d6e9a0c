#pragma once
// The frames of a video export: rendered one at a time from a lent renderer, scaled to the
// video's size and written into a new file beside the target, which replaces the target only
// when the whole video was written.
#include <chrono>
#include <memory>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/PartFile.h"
#include "studio/publish/AVICompression.h"

class TAnimEngine;

// The writer's options of a video export at fps frames a second through the compressor of the
// FourCC codec ("DIB" for none): one key frame a second, the quality passed as the export
// always passed it (ten times the largest, which the writer limits).
TAVIFileOptions VideoExportOptions(int width, int height, int fps, const std::string& codec);

class TAVIExport {
public:
  // Restarts the renderer and renders three frames ahead; the renderer must outlive the export,
  // and renders its frames back to back until the export ends.
  TAVIExport(TAnimEngine& engine, int width, int height);
  // Closes a writer still open, drops the new file and sets the renderer's filters back.
  ~TAVIExport();
  TAVIExport(const TAVIExport&) = delete;
  TAVIExport& operator=(const TAVIExport&) = delete;

  // 0, or the writer's code; raises Exception when no file can be made beside target.
  HRESULT Open(const std::string& target, TAVIFileOptions& options);
  // Scales the renderer's frame into Frame(), renders the next one at masterSpeed and writes
  // Frame(): the write's code, AVIERR_INTERNAL when writing raised. An error raised while
  // rendering or scaling passes on.
  HRESULT WriteNext(int masterSpeed);
  // Closes the writer; when keep is set and everything was written, the new file replaces
  // target. The close's code, AVIERR_FILEWRITE when the file could not be renamed.
  HRESULT Finish(bool keep);

  const TBitmap32& Frame() const { return FFrame; }

private:
  void SetFilters(TStretchFilter filter);

  TAnimEngine& FEngine;
  TBitmap32 FFrame;
  std::unique_ptr<TPartFile> FPart;
  std::unique_ptr<TAVICompressor> FWriter;
  std::string FTarget;
  std::chrono::microseconds FBudget;  // the renderer's pace before the export
};
