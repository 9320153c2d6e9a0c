#pragma once
// The cells of the welcome panel's sample and recent grids, without widgets: what a cell's
// text holds, where its frame, thumbnail and label go, and the label cut to its width.
#include <array>
#include <functional>
#include <string>

// A cell of 100 x 89 pixels; the offsets below are from its top left corner.
inline constexpr int WelcomeCellWidth = 100;
inline constexpr int WelcomeCellHeight = 89;
inline constexpr int WelcomeFrameLeft = 6, WelcomeFrameTop = 1;  // to (94, 69), exclusive
inline constexpr int WelcomeFrameRight = 94, WelcomeFrameBottom = 69;
inline constexpr int WelcomeThumbLeft = 10, WelcomeThumbTop = 5;  // 80 x 60
inline constexpr int WelcomeLabelTop = 70;
inline constexpr int WelcomeLabelWidth = 90;
inline constexpr unsigned WelcomeGrey = 0x909090;  // frame and label, as RGB

// A cell's text: a path, "|" and a caption, or a bare path (no caption).
struct TCellText {
  std::string Path;
  std::string Caption;
};
TCellText SplitCellText(const std::string& text);

// The five sample cells' texts, columns 0 to 4, for the data folder (ending in "/").
std::array<std::string, 5> SampleCellTexts(const std::string& dataFolder);

// The label's left edge, centred in a column of that width (div, as the grid does).
int WelcomeLabelLeft(int cellLeft, int columnWidth, int labelWidth);

using TTextWidth = std::function<int(const std::string& text)>;
// Text unchanged when it fits MaxWidth; else its last characters (whole UTF-8 characters)
// removed until it fits with "..." after it, and "..." added.
std::string FitTextToWidth(const TTextWidth& width, std::string Text, int MaxWidth);
