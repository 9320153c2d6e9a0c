/*
 * Turns dialog choices into plain values: position types for a preset, control states and a
 * normalised drag rectangle. Each result depends on the arguments alone, so the states can be
 * recomputed after any change.
 */
#include "studio/dialogs/uObjectProps.h"

#include <algorithm>
#include <array>

#include "platform/Rounding.h"

bool PresetPositions(int presetIndex, TPresetTypes& types) {
  static constexpr std::array<TPresetTypes, 10> kPresets = {{{poRandom, poRandom},
                                                             {poCenter, poCenter},
                                                             {poMin, poCenter},
                                                             {poCenter, poMin},
                                                             {poMax, poCenter},
                                                             {poCenter, poMax},
                                                             {poMin, poMin},
                                                             {poMax, poMin},
                                                             {poMin, poMax},
                                                             {poMax, poMax}}};
  // Index 0 and out-of-range values leave types untouched. Index 3 reads entry 2, which is poMin
  // across and poCenter down.
  if (presetIndex < 1 || presetIndex > int(kPresets.size())) return false;
  types = kPresets[size_t(presetIndex - 1)];
  return true;
}

TObjectPropsStates ObjectPropsStates(const TObjectPropsChoices& c) {
  TObjectPropsStates s;
  const bool time = c.Duration == ddSec;
  const bool timeOrOff = time || c.Duration == ddOffscreen;
  s.AnimSpeed = c.Gif;
  s.PosLeft = c.PosLeftSpecify;
  s.PosTop = c.PosTopSpecify;
  s.DurSecond = time;
  s.Edges = c.Duration == ddOffscreen;
  s.RedisplayBox = timeOrOff;
  // A ticked Redisplay counts only while the duration is ddSec or ddOffscreen, so the tick may
  // stay set under other durations without enabling anything.
  s.ResetPos = c.Redisplay && timeOrOff;
  s.AreaEdits = c.CustomArea;
  s.TransparentGif = c.Transparent && (c.Gif || c.PngPicture);
  s.TransparentAutoManual = c.Transparent;
  s.Rgb = c.Transparent && c.ManualColor;
  s.AppearDur = c.AppearFade;
  s.DisappearFadeBox = time;
  s.DisappearDur = c.DisappearFade && time;
  s.AreaShown = c.MovementPage && c.Dragging && c.CustomArea;
  // The General page is tested first and wins if both page flags are set; with neither branch
  // taken the note stays None.
  if (c.GeneralPage)
    s.Note = TPreviewNote::ClickToSetPosition;
  else if (c.MovementPage && c.CustomArea)
    s.Note = TPreviewNote::ClickAndDragArea;
  return s;
}

TRect AreaOfDrag(const TPoint& start, const TPoint& current) {
  // Sorting each axis separately lets a drag run in any direction: from (50,80) to (20,100) gives
  // 20, 80, 50, 100.
  return {std::min(start.X, current.X), std::min(start.Y, current.Y), std::max(start.X, current.X),
          std::max(start.Y, current.Y)};
}
