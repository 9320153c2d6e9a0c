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
    TPresetTypes t;
    ASSERT_TRUE(PresetPositions(c.Index, t)) << c.Index;
    EXPECT_EQ(t.Left, c.Left) << c.Index;
    EXPECT_EQ(t.Top, c.Top) << c.Index;
  }
  TPresetTypes t;
  EXPECT_FALSE(PresetPositions(0, t));
  EXPECT_FALSE(PresetPositions(11, t));
  EXPECT_FALSE(PresetPositions(-1, t));
}

TEST(ObjectPropsStates, DurationRules) {
  TObjectPropsChoices c;
  c.Redisplay = true;
  c.DisappearFade = true;
  c.Duration = ddForever;
  TObjectPropsStates s = ObjectPropsStates(c);
  EXPECT_FALSE(s.DurSecond);
  EXPECT_FALSE(s.Edges);
  EXPECT_FALSE(s.RedisplayBox);
  EXPECT_FALSE(s.ResetPos);
  EXPECT_FALSE(s.DisappearFadeBox);
  EXPECT_FALSE(s.DisappearDur);
  c.Duration = ddSec;
  s = ObjectPropsStates(c);
  EXPECT_TRUE(s.DurSecond);
  EXPECT_FALSE(s.Edges);
  EXPECT_TRUE(s.RedisplayBox);
  EXPECT_TRUE(s.ResetPos);
  EXPECT_TRUE(s.DisappearFadeBox);
  EXPECT_TRUE(s.DisappearDur);
  c.Duration = ddOffscreen;
  s = ObjectPropsStates(c);
  EXPECT_FALSE(s.DurSecond);
  EXPECT_TRUE(s.Edges);
  EXPECT_TRUE(s.RedisplayBox);
  EXPECT_TRUE(s.ResetPos);
  EXPECT_FALSE(s.DisappearFadeBox);
  EXPECT_FALSE(s.DisappearDur);
  c.Redisplay = false;
  EXPECT_FALSE(ObjectPropsStates(c).ResetPos);
}

TEST(ObjectPropsStates, TransparencyAndSpeedFollowTheKind) {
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
  c.CustomArea = true;
  EXPECT_EQ(ObjectPropsStates(c).Note, TPreviewNote::ClickAndDragArea);
  EXPECT_TRUE(ObjectPropsStates(c).AreaEdits);
  EXPECT_FALSE(ObjectPropsStates(c).AreaShown);
  c.Dragging = true;
  EXPECT_TRUE(ObjectPropsStates(c).AreaShown);
  c.MovementPage = false;
  EXPECT_FALSE(ObjectPropsStates(c).AreaShown);
  EXPECT_EQ(ObjectPropsStates(c).Note, TPreviewNote::None);
}

TEST(AreaOfDrag, EitherDirectionGivesSmallerFirst) {
  EXPECT_EQ(AreaOfDrag({300, 200}, {100, 50}), (TRect{100, 50, 300, 200}));
  EXPECT_EQ(AreaOfDrag({100, 200}, {300, 50}), (TRect{100, 50, 300, 200}));
}
}  // namespace
