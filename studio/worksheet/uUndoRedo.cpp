/*
 * Keeps the mask's history as full snapshots in numbered slots from 1, each held as runs of equal
 * pixels or as a plain copy. Adding a mask drops the snapshots after the current index, while undo
 * and redo only move that index and write the snapshot there into the caller's bitmap. The state
 * before a change must therefore already have been added for undo to return to it.
 */
#include "studio/worksheet/uUndoRedo.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/uMaskCodec.h"

void TUndoRedo::TSnapshot::Take(const TBitmap32& mask) {
  FWidth = mask.Width();
  FHeight = mask.Height();
  FRuns.clear();
  const size_t n = size_t(FWidth) * size_t(FHeight);
  // Beyond this many runs a plain copy takes less room.
  const size_t most = n * sizeof(TColor32) / sizeof(TRun);
  const TColor32* p = mask.Bits();
  constexpr size_t Longest = std::numeric_limits<uint32_t>::max();
  for (size_t start = 0; start < n && FRuns.size() <= most;) {
    // A run may go on across row ends; one too long for its 32-bit length is split.
    const size_t end = std::min(RunEnd(p, start + 1, n, p[start]), start + Longest);
    FRuns.push_back({uint32_t(end - start), p[start]});
    start = end;
  }
  // The loop may have stopped early, leaving runs for only part of the mask, so they can't be used
  // here.
  FIsPlain = FRuns.size() > most;
  if (FIsPlain) {
    FRuns = {};
    FPlain.SetSizeForOverwrite(FWidth, FHeight);
    FPlain.CopyRect(0, 0, mask, mask.BoundsRect());
  } else {
    FPlain = TBitmap32();
  }
}

void TUndoRedo::TSnapshot::CopyTo(TBitmap32& target) const {
  if (FIsPlain) {
    target.CopyRect(0, 0, FPlain, FPlain.BoundsRect());
    return;
  }
  const int w = std::min(FWidth, target.Width()), h = std::min(FHeight, target.Height());
  if (w <= 0 || h <= 0) return;
  // Walks the runs row by row of the snapshot, writing the part that lies in target.
  int y = 0, x = 0;
  for (const TRun& run : FRuns) {
    for (size_t left = run.Length; left > 0 && y < h;) {
      // Cuts the run at the snapshot's row end: at width 4, a run of 6 from x = 3 is written as 1,
      // 4 and 1 pixels. Columns beyond the target are counted but not written.
      const size_t inRow = std::min(left, size_t(FWidth - x));
      if (x < w) {
        TColor32* row = target.Row(y);
        std::fill(row + x, row + std::min<size_t>(size_t(x) + inRow, size_t(w)), run.Value);
      }
      left -= inRow;
      x += int(inRow);
      if (x == FWidth) {
        x = 0;
        ++y;
      }
    }
    if (y >= h) return;
  }
}

std::unique_ptr<TUndoRedo::TSnapshot> TUndoRedo::ShiftData() {
  std::unique_ptr<TSnapshot> oldest = std::move(Data(1));
  for (int i = 1; i < MaxData; ++i) Data(i) = std::move(Data(i + 1));
  return oldest;
}

void TUndoRedo::AddData(const TBitmap32& iData) {
  // A snapshot that goes lends its storage to the new one, so a stroke on a full history
  // allocates nothing.
  std::unique_ptr<TSnapshot> spare;
  // With 5 snapshots and index 3, slots 4 and 5 are emptied and the new mask becomes slot 4.
  for (int i = FDataIdx + 1; i <= FDataCount; ++i) {
    if (!spare) spare = std::move(Data(i));
    Data(i).reset();
  }
  FDataCount = FDataIdx + 1;
  FDataIdx = FDataIdx + 1;
  if (FDataIdx > MaxData) {
    FDataIdx = FDataCount = MaxData;
    std::unique_ptr<TSnapshot> oldest = ShiftData();
    if (!spare) spare = std::move(oldest);
  }
  if (!spare) spare = std::make_unique<TSnapshot>();
  spare->Take(iData);
  Data(FDataIdx) = std::move(spare);
}

void TUndoRedo::Undo(TBitmap32& oData) {
  // Slot 1 is the oldest state, so there is nothing before it to restore.
  if (FDataIdx <= 1) return;
  --FDataIdx;
  Data(FDataIdx)->CopyTo(oData);
}

void TUndoRedo::Redo(TBitmap32& oData) {
  if (FDataCount <= FDataIdx) return;
  ++FDataIdx;
  Data(FDataIdx)->CopyTo(oData);
}

void TUndoRedo::Clear() {
  for (auto& snapshot : FUndoData) snapshot.reset();
  FDataCount = FDataIdx = 0;
}
