// ctest-labels: asan
#include "studio/worksheet/uUndoRedo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a script on a 2 x 2 mask: B binds (Clear, then the mask as the first snapshot), S is a
// stroke (the mask takes the number of strokes so far, then a snapshot), U undo, R redo,
// C clear. The mask starts as 0.
struct TScriptResult {
  int Count, Idx;
  bool CanUndo, CanRedo;
  TColor32 Mask;
};

TScriptResult RunScript(const std::string& script) {
  TUndoRedo history;
  TBitmap32 mask(2, 2);
  TColor32 strokes = 0;
  for (char op : script) {
    switch (op) {
      case 'B':
        history.Clear();
        history.AddData(mask);
        break;
      case 'S':
        mask.Clear(++strokes);
        history.AddData(mask);
        break;
      case 'U':
        history.Undo(mask);
        break;
      case 'R':
        history.Redo(mask);
        break;
      case 'C':
        history.Clear();
        break;
    }
  }
  for (int i = 1; i < 4; ++i) EXPECT_EQ(mask.Bits()[i], mask.Bits()[0]) << script;
  return {history.DataCount(), history.DataIdx(), history.CanUndo(), history.CanRedo(),
          mask.Bits()[0]};
}

}  // namespace

TEST(TUndoRedo, Scripts) {
  const struct {
    const char* script;
    TScriptResult expected;
  } cases[] = {
      {"", {0, 0, false, false, 0}},
      {"UR", {0, 0, false, false, 0}},  // an empty history does nothing
      {"C", {0, 0, false, false, 0}},
      {"B", {1, 1, false, false, 0}},
      {"BU", {1, 1, false, false, 0}},
      {"BS", {2, 2, true, false, 1}},
      {"BSR", {2, 2, true, false, 1}},
      {"BSU", {2, 1, false, true, 0}},  // back to the mask as bound
      {"BSUR", {2, 2, true, false, 1}},
      {"BSUU", {2, 1, false, true, 0}},
      // Six strokes push the bound mask and the first stroke out.
      {"BSSSSSS", {5, 5, true, false, 6}},
      {"BSSSSSSUUUU", {5, 1, false, true, 2}},
      {"BSSSSSSUUUUU", {5, 1, false, true, 2}},
      {"BSSSSSSUUUURRRRR", {5, 5, true, false, 6}},
      // A stroke after undo drops the redo steps.
      {"BSSUUS", {2, 2, true, false, 3}},
      {"BSSUUSU", {2, 1, false, true, 0}},
      {"BSSSSSSUUS", {4, 4, true, false, 7}},
      {"BSSSSSSUUSUUU", {4, 1, false, true, 2}},
      {"BSSCS", {1, 1, false, false, 3}},
  };
  for (const auto& c : cases) {
    const TScriptResult r = RunScript(c.script);
    EXPECT_EQ(r.Count, c.expected.Count) << c.script;
    EXPECT_EQ(r.Idx, c.expected.Idx) << c.script;
    EXPECT_EQ(r.CanUndo, c.expected.CanUndo) << c.script;
    EXPECT_EQ(r.CanRedo, c.expected.CanRedo) << c.script;
    EXPECT_EQ(r.Mask, c.expected.Mask) << c.script;
  }
}

TEST(TUndoRedo, SnapshotsAreOwnedCopiesOfTheirSourcesSize) {
  TUndoRedo history;
  auto source = std::make_unique<TBitmap32>(2, 1);
  source->SetPixel(0, 0, 7);
  source->SetPixel(1, 0, 8);
  history.AddData(*source);
  source->Clear(9);
  history.AddData(*source);
  source.reset();  // the history keeps nothing of its source

  // Drawn from the top-left corner onto a bitmap of another size.
  TBitmap32 larger(3, 2);
  larger.Clear(5);
  history.Undo(larger);
  EXPECT_EQ(larger.Pixel(0, 0), 7u);
  EXPECT_EQ(larger.Pixel(1, 0), 8u);
  EXPECT_EQ(larger.Pixel(2, 0), 5u);
  EXPECT_EQ(larger.Pixel(0, 1), 5u);
  TBitmap32 smaller(1, 1);
  history.Redo(smaller);
  EXPECT_EQ(smaller.Pixel(0, 0), 9u);
}

namespace {

// A w x h mask of the given kind: long runs that cross row ends, every pixel its own value,
// or runs of a few pixels with values that repeat.
TBitmap32 Mask(int w, int h, char kind) {
  TBitmap32 m(w, h);
  for (int i = 0; i < w * h; ++i) {
    TColor32 v = 0;
    if (kind == 'l') v = i < w * h / 3 ? 0 : (i < w * h / 2 ? 0x00FF0000u : 0x000000FFu);
    if (kind == 'n') v = TColor32(i) * 2654435761u;
    if (kind == 's') v = (i / 3) % 2 ? 0x0000FF00u : 0xFF000000u;
    m.Bits()[i] = v;
  }
  return m;
}

}  // namespace

// Whatever a mask holds, undo and redo give back exactly its pixels, onto a bitmap of its own
// size and, from the top-left corner, onto larger and smaller ones.
TEST(TUndoRedo, SnapshotsGiveBackEveryPixel) {
  for (const char kind : {'l', 'n', 's'})
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{1, 9}, std::pair{64, 3}}) {
      const TBitmap32 first = Mask(w, h, kind), second = Mask(w, h, kind == 'n' ? 'l' : 'n');
      TUndoRedo history;
      history.AddData(first);
      history.AddData(second);
      for (const auto& [tw, th] : {std::pair{w, h}, std::pair{w + 3, h + 2},
                                   std::pair{w / 2 + 1, h - 1}, std::pair{w + 1, h / 2}}) {
        TBitmap32 target(tw, th);
        target.Clear(0x12345678);
        TBitmap32 expected = target;
        expected.CopyRect(0, 0, first, first.BoundsRect());
        history.Undo(target);
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw; ++x)
            ASSERT_EQ(target.Pixel(x, y), expected.Pixel(x, y))
                << kind << " " << w << "x" << h << " onto " << tw << "x" << th << " at " << x << ","
                << y;
        expected.CopyRect(0, 0, second, second.BoundsRect());
        history.Redo(target);
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw; ++x) ASSERT_EQ(target.Pixel(x, y), expected.Pixel(x, y));
      }
    }
}
