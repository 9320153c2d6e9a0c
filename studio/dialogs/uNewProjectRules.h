#pragma once
// The new-project dialog's rules that need no widgets: the proposed name, the picture checks,
// the preview's fitting and the description's line limit.
#include <string>

inline constexpr int PreviewPanelWidth = 170;
inline constexpr int PreviewPanelHeight = 153;

struct TNonameProposal {
  int Number = 1;
  std::string FileName;  // filesFolder + "Noname" + Number + ".kvx"
  std::string Title;     // "Noname" + Number
};
// The first NonameN project file not yet in filesFolder (a folder name ending in "/").
TNonameProposal ProposeNoname(const std::string& filesFolder);

// The folder part exists and the rest of the name, blanks trimmed, is not empty.
bool IsValidFileName(const std::string& fileName);

// The picture extensions accepted: ".bmp", ".jpg" and, unless dropped, ".jpeg", in any case.
bool IsLoadablePicture(const std::string& fileName, bool dropped);

struct TPreviewRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
// Where the preview of a width x height picture goes inside the panel, centred. afterLoad picks
// the rule for a picture just loaded from a file (wide only beyond 198:178), else the one for a
// picture handed in (wide beyond 1:1). A picture of size 0 gives an empty rect.
TPreviewRect FitPreview(int width, int height, bool afterLoad);

// The text with at most its first three lines.
std::string FirstThreeLines(const std::string& text);
