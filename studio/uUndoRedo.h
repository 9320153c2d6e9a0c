#pragma once
// The mask history: up to five full copies of the mask and the index of the one that equals the
// mask as it is now. Snapshots after that index are the redo steps, those before it the undo
// steps.
#include <array>
#include <memory>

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
  static constexpr int MaxData = 5;
  // Snapshot i (1..MaxData) of the design's numbering.
  std::unique_ptr<TBitmap32>& Data(int i) { return FUndoData[static_cast<size_t>(i - 1)]; }
  // Drops snapshot 1 and moves the others down; returns the dropped one for reuse.
  std::unique_ptr<TBitmap32> ShiftData();

  std::array<std::unique_ptr<TBitmap32>, MaxData> FUndoData;
  int FDataCount = 0;
  int FDataIdx = 0;
};
