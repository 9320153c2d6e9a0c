// The object property dialog's rules: the preview's fit and mouse mapping, the presets and
// the control states.
#include "studio/dialogs/uObjectProps.h"

#include <gtest/gtest.h>

namespace {
TEST(PreviewFit, FitsTheSideThatLimitsAndCentresTheOther) {
  // 1024 x 768 in 377 x 254: the height limits.
  EXPECT_EQ(PreviewFit(1024, 768, 377, 254), (TPreviewFit{339, 254, 19, 0}));
  // A tall picture: the width limits.
  EXPECT_EQ(PreviewFit(100, 400, 377, 254), (TPreviewFit{64, 254, 156, 0}));
  EXPECT_EQ(PreviewFit(2000, 100, 377, 254), (TPreviewFit{377, 19, 0, 117}));
  // Empty sizes count as one pixel.
  EXPECT_EQ(PreviewFit(0, 0, 0, 0), (TPreviewFit{1, 1, 0, 0}));
}

TEST(PreviewToPicture, MapsThroughTheFitWithHalvesToEven) {
  EXPECT_EQ(PreviewToPicture(1024, 768, 377, 254, 207, 127), (TPoint{568, 384}));
  EXPECT_EQ(PreviewToPicture(1024, 768, 377, 254, 19, 0), (TPoint{0, 0}));
  EXPECT_EQ(PreviewToPicture(1024, 768, 377, 254, 358, 254), (TPoint{1024, 768}));
  // Left of the picture maps outside it.
  EXPECT_LT(PreviewToPicture(1024, 768, 377, 254, 0, 0).X, 0);
  // 5 x 2 shown 2 x 1: 5 / 2 = 2.5 goes to 2, 15 / 2 = 7.5 to 8.
  EXPECT_EQ(PreviewToPicture(5, 2, 2, 100, 1, 99).X, 2);
  EXPECT_EQ(PreviewToPicture(5, 2, 2, 100, 3, 99).X, 8);
}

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
