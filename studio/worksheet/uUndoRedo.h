#pragma once
// The mask history: up to five whole snapshots of the mask and the index of the one that equals
// the mask as it is now. Snapshots after that index are the redo steps, those before it the undo
// steps.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap32.h"

class TUndoRedo {
public:
  TUndoRedo() = default;
  TUndoRedo(const TUndoRedo&) = delete;
  TUndoRedo& operator=(const TUndoRedo&) = delete;

  // Stores a copy of iData after the current snapshot; the redo steps go, and when five are
  // held the oldest goes.
  void AddData(const TBitmap32& iData);
  // Step back or forward one snapshot and copy it into oData from the top-left corner;
  // nothing happens at either end.
  void Undo(TBitmap32& oData);
  void Redo(TBitmap32& oData);
  bool CanUndo() const { return FDataIdx > 1; }
  bool CanRedo() const { return FDataCount > FDataIdx; }
  void Clear();

  int DataCount() const { return FDataCount; }
  int DataIdx() const { return FDataIdx; }

private:
  // A whole mask, kept as its runs of equal pixels in memory order: a painted mask has few, so
  // a snapshot of a picture-sized mask takes kilobytes rather than a frame. A mask with so many
  // runs that they would take more room than its pixels is kept as a plain copy.
  class TSnapshot {
  public:
    // Takes mask's size and pixels, reusing the storage this snapshot holds.
    void Take(const TBitmap32& mask);
    // The pixels onto target from the top-left corner, clipped to both sizes.
    void CopyTo(TBitmap32& target) const;

  private:
    struct TRun {
      uint32_t Length;
      TColor32 Value;
    };
    int FWidth = 0, FHeight = 0;
    std::vector<TRun> FRuns;
    TBitmap32 FPlain;  // holds the pixels when FRuns does not
    bool FIsPlain = false;
  };

  static constexpr int MaxData = 5;
  // Snapshot i (1..MaxData) of the design's numbering.
  std::unique_ptr<TSnapshot>& Data(int i) { return FUndoData[static_cast<size_t>(i - 1)]; }
  // Drops snapshot 1 and moves the others down; returns the dropped one for reuse.
  std::unique_ptr<TSnapshot> ShiftData();

  std::array<std::unique_ptr<TSnapshot>, MaxData> FUndoData;
  int FDataCount = 0;
  int FDataIdx = 0;
};
