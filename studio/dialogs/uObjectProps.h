#pragma once
// The object property dialog's rules, without widgets: the position presets, and which controls
// are enabled or shown for the object and the choices made. Where the picture shows in the
// preview is the shared PreviewFit.
#include "engine/uObject.h"
#include "platform/Geometry.h"
#include "studio/widgets/PreviewFit.h"

// The position types of a preset of the "Preset" box (1 "Random" … 10 "Bottom Right");
// false for 0 "Choose Preset" and any other index.
struct TPresetTypes {
  TPosition Left = poCustom;
  TPosition Top = poCustom;
};
bool PresetPositions(int presetIndex, TPresetTypes& types);

// What the control states depend on.
struct TObjectPropsChoices {
  bool Gif = false;                           // a GIF object
  bool PngPicture = false;                    // a still picture from a PNG file
  TDisplayDurationType Duration = ddForever;  // the chosen "Display Duration"
  bool Redisplay = false;
  bool CustomArea = false;  // "Specify" movement area
  bool Transparent = false;
  bool ManualColor = false;
  bool AppearFade = false;
  bool DisappearFade = false;
  bool GeneralPage = false;   // the picture General page is active
  bool MovementPage = false;  // the Movement page is active
  bool Dragging = false;
  bool PosLeftSpecify = false;
  bool PosTopSpecify = false;
};

enum class TPreviewNote { None, ClickToSetPosition, ClickAndDragArea };

struct TObjectPropsStates {
  bool AnimSpeed = false;  // track bar, spin edit and label; RefreshFrame shown likewise
  bool PosLeft = false, PosTop = false;
  bool DurSecond = false;
  bool Edges = false;
  bool RedisplayBox = false;
  bool ResetPos = false;  // "Reset to Initial Position"; the delay and repeat count follow it
  bool AreaEdits = false;
  bool TransparentGif = false;
  bool TransparentAutoManual = false;
  bool Rgb = false;
  bool AppearDur = false;
  bool DisappearFadeBox = false;
  bool DisappearDur = false;
  bool AreaShown = false;  // the rectangle drawn while dragging an area
  TPreviewNote Note = TPreviewNote::None;
  friend bool operator==(const TObjectPropsStates&, const TObjectPropsStates&) = default;
};
TObjectPropsStates ObjectPropsStates(const TObjectPropsChoices& c);

// The smaller and larger picture coordinates of a dragged area, from its start and current
// points.
TRect AreaOfDrag(const TPoint& start, const TPoint& current);

// The colours a colour box offers, as Windows colour values (red in the low byte).
struct TNamedColor {
  const char* Name;
  int Color;
};
inline constexpr TNamedColor StandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF}};
