/*
 * Prepares the welcome grids' texts: builds the sample cells, splits a cell into path and caption,
 * and places and shortens its label.
 */
#include "studio/mainwindow/uWelcomeCells.h"

TCellText SplitCellText(const std::string& text) {
  // The first bar divides the text, so any later one stays in the caption.
  const size_t bar = text.find('|');
  if (bar == std::string::npos) return {text, {}};
  return {text.substr(0, bar), text.substr(bar + 1)};
}

std::array<std::string, 5> SampleCellTexts(const std::string& dataFolder) {
  std::array<std::string, 5> texts = {
      "Files/Waterfall.kvx|Waterfall", "Files/Northen Lights.kvx|Northen Lights",
      "Files/Snowy Alps.kvx|Snowy Alps", "Files/Silent Night.kvx|Silent Night",
      "Files/Beautiful Lake.kvx|Beautiful Lake"};
  for (std::string& t : texts) t = dataFolder + t;
  return texts;
}

int WelcomeLabelLeft(int cellLeft, int columnWidth, int labelWidth) {
  return cellLeft + (columnWidth - labelWidth) / 2;
}

namespace {
// Removes the last character: its lead byte and the continuation bytes after it.
void DropLastCharacter(std::string& s) {
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  // The loop stopped at the lead byte, which goes last.
  if (!s.empty()) s.pop_back();
}
}  // namespace

// The text and the dots are measured separately and their widths added. If even the dots exceed
// MaxWidth, the text empties and "..." is still returned.
std::string FitTextToWidth(const TTextWidth& width, std::string Text, int MaxWidth) {
  if (width(Text) <= MaxWidth) return Text;
  const int dots = width("...");
  while (!Text.empty() && width(Text) + dots > MaxWidth) DropLastCharacter(Text);
  return Text + "...";
}
