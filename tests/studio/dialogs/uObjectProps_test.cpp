// The object property dialog's rules: the presets and the control states.
#include "studio/dialogs/uObjectProps.h"

#include <gtest/gtest.h>

namespace {
TEST(PresetPositions, EveryPresetAndNone) {
  struct {
    int Index;
    TPosition Left, Top;
  } const cases[] = {{1, poRandom, poRandom}, {2, poCenter, poCenter}, {3, poMin, poCenter},
                     {4, poCenter, poMin},    {5, poMax, poCenter},    {6, poCenter, poMax},
                     {7, poMin, poMin},       {8, poMax, poMin},       {9, poMin, poMax},
                     {10, poMax, poMax}};
  for (const auto& c : cases) {
    // A fresh result for each case, so that values left by the previous preset cannot satisfy the
    // checks.
    TPresetTypes t;
    ASSERT_TRUE(PresetPositions(c.Index, t)) << c.Index;
    EXPECT_EQ(t.Left, c.Left) << c.Index;
    EXPECT_EQ(t.Top, c.Top) << c.Index;
  }
  TPresetTypes t;
  // Valid presets run from 1 to 10. Both neighbours and a negative index are reported through the
  // return value, not by an exception.
  EXPECT_FALSE(PresetPositions(0, t));
  EXPECT_FALSE(PresetPositions(11, t));
  EXPECT_FALSE(PresetPositions(-1, t));
}

TEST(ObjectPropsStates, DurationRules) {
  TObjectPropsChoices c;
  // Both options start switched on, so a false in the table comes from the duration and not from
  // an option left off.
  c.Redisplay = true;
  c.DisappearFade = true;
  struct {
    TDisplayDurationType Duration;
    bool DurSecond, Edges, RedisplayBox, ResetPos, DisappearFadeBox, DisappearDur;
  } const cases[] = {
      {ddForever, false, false, false, false, false, false},
      {ddSec, true, false, true, true, true, true},
      {ddOffscreen, false, true, true, true, false, false},
  };
  for (const auto& k : cases) {
    c.Duration = k.Duration;
    const TObjectPropsStates s = ObjectPropsStates(c);
    EXPECT_EQ(s.DurSecond, k.DurSecond) << int(k.Duration);
    EXPECT_EQ(s.Edges, k.Edges) << int(k.Duration);
    EXPECT_EQ(s.RedisplayBox, k.RedisplayBox) << int(k.Duration);
    EXPECT_EQ(s.ResetPos, k.ResetPos) << int(k.Duration);
    EXPECT_EQ(s.DisappearFadeBox, k.DisappearFadeBox) << int(k.Duration);
    EXPECT_EQ(s.DisappearDur, k.DisappearDur) << int(k.Duration);
  }
  // The last case leaves ddOffscreen chosen.
  c.Redisplay = false;
  // ResetPos depends on two choices: ddOffscreen gave true in the table while Redisplay was set,
  // and clearing that alone turns it off.
  EXPECT_FALSE(ObjectPropsStates(c).ResetPos);
}

TEST(ObjectPropsStates, TransparencyAndSpeedFollowTheKind) {
  // TransparentGif is on for a GIF or a PNG, AnimSpeed for a GIF only. The last row sets Manual
  // without Transparent: the manual colour counts for nothing until transparency is chosen, so
  // both TransparentAutoManual and Rgb stay off.
  struct {
    bool Gif, Png, Transparent, Manual;
    bool GifBox, AutoManual, Rgb, AnimSpeed;
  } const cases[] = {
      {false, false, true, true, false, true, true, false},
      {true, false, true, false, true, true, false, true},
      {false, true, true, false, true, true, false, false},
      {true, false, false, true, false, false, false, true},
  };
  for (const auto& k : cases) {
    TObjectPropsChoices c;
    c.Gif = k.Gif;
    c.PngPicture = k.Png;
    c.Transparent = k.Transparent;
    c.ManualColor = k.Manual;
    const TObjectPropsStates s = ObjectPropsStates(c);
    EXPECT_EQ(s.TransparentGif, k.GifBox);
    EXPECT_EQ(s.TransparentAutoManual, k.AutoManual);
    EXPECT_EQ(s.Rgb, k.Rgb);
    EXPECT_EQ(s.AnimSpeed, k.AnimSpeed);
  }
}

TEST(ObjectPropsStates, AreaAndNote) {
  TObjectPropsChoices c;
  c.GeneralPage = true;
  EXPECT_EQ(ObjectPropsStates(c).Note, TPreviewNote::ClickToSetPosition);
  c.GeneralPage = false;
  c.MovementPage = true;
  EXPECT_EQ(ObjectPropsStates(c).Note, TPreviewNote::None);
  // The movement page alone gives no hint; a custom area is what brings up the drag note and the
  // edits.
  c.CustomArea = true;
  EXPECT_EQ(ObjectPropsStates(c).Note, TPreviewNote::ClickAndDragArea);
  EXPECT_TRUE(ObjectPropsStates(c).AreaEdits);
  // The edits are usable as soon as the area is custom, but the area itself is drawn only during a
  // drag.
  EXPECT_FALSE(ObjectPropsStates(c).AreaShown);
  c.Dragging = true;
  EXPECT_TRUE(ObjectPropsStates(c).AreaShown);
  // CustomArea and Dragging stay set here, so the hidden area and the missing note come from
  // leaving the page alone.
  c.MovementPage = false;
  EXPECT_FALSE(ObjectPropsStates(c).AreaShown);
  EXPECT_EQ(ObjectPropsStates(c).Note, TPreviewNote::None);
}

TEST(AreaOfDrag, EitherDirectionGivesSmallerFirst) {
  EXPECT_EQ(AreaOfDrag({300, 200}, {100, 50}), (TRect{100, 50, 300, 200}));
  // Each axis is ordered by itself: 100 and 300 already stand in order, while 200 and 50 are
  // swapped.
  EXPECT_EQ(AreaOfDrag({100, 200}, {300, 50}), (TRect{100, 50, 300, 200}));
}
}  // namespace
