/*
 * Answers the questions a new-project form asks about names, pictures and text. The functions
 * share no state and can be called in any order, but the naming ones read the file system, so
 * their answers hold only for the moment of the call.
 */
#include "studio/dialogs/uNewProjectRules.h"

#include <algorithm>
#include <cctype>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/Rounding.h"

TNonameProposal ProposeNoname(const std::string& filesFolder) {
  TNonameProposal r;
  for (;; ++r.Number) {
    // A folder with the candidate name counts as taken too. Nothing is created here, so a repeated
    // call can propose the same number.
    r.Title = "Noname" + std::to_string(r.Number);
    r.FileName = filesFolder + r.Title + ".kvx";
    if (!FileExists(r.FileName) && !DirectoryExists(r.FileName)) return r;
  }
}

bool IsValidFileName(const std::string& fileName) {
  const std::string folder = ExtractFilePath(fileName);
  if (!DirectoryExists(folder)) return false;
  const std::string name = ExtractFileName(fileName);
  // The unsigned char parameter matters: isspace is undefined for negative values, which bytes
  // above 127 can give as plain char.
  return std::any_of(name.begin(), name.end(), [](unsigned char c) { return !std::isspace(c); });
}

bool IsLoadablePicture(const std::string& fileName, bool dropped) {
  const std::string ext = UpperCase(ExtractFileExt(fileName));
  return ext == ".BMP" || ext == ".JPG" || (!dropped && ext == ".JPEG");
}

TPreviewRect FitPreview(int width, int height, bool afterLoad) {
  constexpr int innerWidth = PreviewPanelWidth - 4, innerHeight = PreviewPanelHeight - 4;
  TPreviewRect r;
  if (width <= 0 || height <= 0) return r;
  // A 105x100 picture passes the loaded rule (105 <= 111) and fills the height, but fails the
  // other (105 > 100) and fills the width.
  const bool tall = afterLoad ? width <= height * 198 / 178 : width <= height;
  if (tall) {
    r.Height = innerHeight;
    r.Width = static_cast<int>(Round(double(innerHeight) / height * width));
  } else {
    r.Width = innerWidth;
    r.Height = static_cast<int>(Round(double(innerWidth) / width * height));
  }
  r.Left = (PreviewPanelWidth - r.Width) / 2;
  r.Top = (PreviewPanelHeight - r.Height) / 2;
  return r;
}

std::string FirstThreeLines(const std::string& text) {
  size_t pos = 0;
  for (int line = 0; line < 3; ++line) {
    pos = text.find('\n', pos);
    if (pos == std::string::npos) return text;
    ++pos;
  }
  return text.substr(0, pos - 1);
}
