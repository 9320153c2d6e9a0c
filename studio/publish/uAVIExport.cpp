/*
 * Turns a lent renderer's output into a video, one frame a call. Construction restarts the
 * renderer, Open attaches a compressor that writes to a part file, WriteNext is repeated for the
 * frames, and Finish closes the writer and decides whether the part file takes the target's name.
 * The renderer is shared with the caller, so its filters and pace are changed for the export and
 * set back at its end.
 */
#include "studio/publish/uAVIExport.h"

#include "engine/uAnimEngine.h"
#include "platform/Exception.h"

TAVIFileOptions VideoExportOptions(int width, int height, int fps, const std::string& codec) {
  TAVIFileOptions options;
  SetDefaultAVIFileOptions(options);
  options.Width = width;
  options.Height = height;
  options.FrameRate = fps;
  options.Compress = codec != "DIB";
  options.Quality = 100000;
  options.KeyFrameEvery = fps;
  options.BytesPerSecond = 307200;
  options.Flags = 6;
  options.ShowDialog = false;
  options.FourCC = codec;
  return options;
}

TAVIExport::TAVIExport(TAnimEngine& engine, int width, int height)
    : FEngine(engine), FFrame(width, height), FBudget(engine.WaveRenderer().ThreadRule().Budget()) {
  FEngine.InitRender();
  for (int i = 0; i < 3; ++i) FEngine.RenderNext();
  // Last, so that a start that fails leaves the pace as it was.
  FEngine.WaveRenderer().ThreadRule().SetBudget(std::chrono::microseconds(0));
}

TAVIExport::~TAVIExport() {
  // The writer is closed before the part file is dropped, as it still has that file open.
  if (FWriter) FWriter->Close();
  FWriter.reset();
  FPart.reset();
  SetFilters(TStretchFilter::sfNearest);
  FEngine.WaveRenderer().ThreadRule().SetBudget(FBudget);
}

void TAVIExport::SetFilters(TStretchFilter filter) {
  FEngine.RenderResult().StretchFilter = filter;
  FEngine.Result().StretchFilter = filter;
}

HRESULT TAVIExport::Open(const std::string& target, TAVIFileOptions& options) {
  FTarget = target;
  FPart = std::make_unique<TPartFile>(target);
  FWriter = std::make_unique<TAVICompressor>();
  const HRESULT r = FWriter->Open(FPart->Name(), options);
  if (r != 0) {
    FWriter.reset();
    FPart.reset();
    return r;
  }
  SetFilters(TStretchFilter::sfDraft);
  return 0;
}

HRESULT TAVIExport::WriteNext(int masterSpeed) {
  TBitmap32& source = FEngine.RenderResult();
  // FFrame takes its scaled copy before RenderNext moves the renderer on, so the frame written
  // below is the earlier one.
  FFrame.Draw(FFrame.BoundsRect(), source.BoundsRect(), source);
  FEngine.RenderNext();
  FEngine.SetMasterSpeed(masterSpeed);
  if (!FWriter) return AVIERR_INTERNAL;
  try {
    return FWriter->WriteFrame(FFrame);
  } catch (...) {
    return AVIERR_INTERNAL;
  }
}

HRESULT TAVIExport::Finish(bool keep) {
  // Without a writer there is nothing to close: after a failed Open, or on a second call, this
  // ends with 0.
  if (!FWriter) return 0;
  const HRESULT r = FWriter->Close();
  FWriter.reset();
  SetFilters(TStretchFilter::sfNearest);
  if (!keep || r != 0) {
    FPart.reset();
    return r;
  }
  try {
    FPart->RenameOver(false);
  } catch (const Exception&) {
    FPart.reset();
    return AVIERR_FILEWRITE;
  }
  return 0;
}
