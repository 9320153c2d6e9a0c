#include "studio/mainwindow/uRecentList.h"

#include <algorithm>
#include <exception>

#include "engine/uConfig.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PartFile.h"

std::string RecentListFile() { return GetStudioFolder() + "recent.ini"; }

std::vector<std::string> ReadRecentList(const std::string& listFile) {
  std::string text;
  try {
    if (!FileExists(listFile)) return {};
    text = ReadFileBytes(listFile);
  } catch (const std::exception&) {
    return {};
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // written by another editor
  std::vector<std::string> lines = SplitLines(text);
  std::erase_if(lines, [](const std::string& line) { return line.empty(); });
  // A list written elsewhere may be of any length; the studio keeps five entries, and every
  // further one would cost a menu item.
  if (lines.size() > MaxRecentFiles) lines.resize(MaxRecentFiles);
  return lines;
}

std::vector<std::string> WithRecentFile(std::vector<std::string> list,
                                        const std::string& fileName) {
  if (fileName.empty() || fileName.find_first_of("\r\n") != std::string::npos) return list;
  // A list written elsewhere may repeat any entry: each keeps its newest place only.
  std::vector<std::string> result{fileName};
  for (std::string& name : list)
    if (std::find(result.begin(), result.end(), name) == result.end())
      result.push_back(std::move(name));
  if (result.size() > MaxRecentFiles) result.resize(MaxRecentFiles);
  return result;
}

void WriteRecentList(const std::string& listFile, const std::vector<std::string>& list) {
  ReplaceFileBytes(listFile, JoinLines(list));
}
