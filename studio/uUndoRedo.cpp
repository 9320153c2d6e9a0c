#include "studio/uUndoRedo.h"

#include <utility>

std::unique_ptr<TBitmap32> TUndoRedo::ShiftData() {
  std::unique_ptr<TBitmap32> oldest = std::move(Data(1));
  for (int i = 1; i < MaxData; ++i) Data(i) = std::move(Data(i + 1));
  return oldest;
}

void TUndoRedo::AddData(const TBitmap32& iData) {
  // A snapshot that goes lends its pixel storage to the new one: a stroke on a full history
  // then costs one copy of the mask and no allocation.
  std::unique_ptr<TBitmap32> spare;
  for (int i = FDataIdx + 1; i <= FDataCount; ++i) {
    if (!spare) spare = std::move(Data(i));
    Data(i).reset();
  }
  FDataCount = FDataIdx + 1;
  FDataIdx = FDataIdx + 1;
  if (FDataIdx > MaxData) {
    FDataIdx = FDataCount = MaxData;
    std::unique_ptr<TBitmap32> oldest = ShiftData();
    if (!spare) spare = std::move(oldest);
  }
  if (!spare) spare = std::make_unique<TBitmap32>();
  spare->SetSizeForOverwrite(iData.Width(), iData.Height());
  spare->CopyRect(0, 0, iData, iData.BoundsRect());
  Data(FDataIdx) = std::move(spare);
}

void TUndoRedo::Undo(TBitmap32& oData) {
  if (FDataIdx <= 1) return;
  --FDataIdx;
  oData.CopyRect(0, 0, *Data(FDataIdx), Data(FDataIdx)->BoundsRect());
}

void TUndoRedo::Redo(TBitmap32& oData) {
  if (FDataCount <= FDataIdx) return;
  ++FDataIdx;
  oData.CopyRect(0, 0, *Data(FDataIdx), Data(FDataIdx)->BoundsRect());
}

void TUndoRedo::Clear() {
  for (auto& snapshot : FUndoData) snapshot.reset();
  FDataCount = FDataIdx = 0;
}
