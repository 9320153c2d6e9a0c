#include "studio/uScreensaverHost.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/uConfig.h"
#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PartFile.h"

std::string FindProgramOnPath(const std::string& name, const std::string& pathList) {
  size_t from = 0;
  for (;;) {
    const size_t to = pathList.find(':', from);
    const std::string folder = pathList.substr(from, to == std::string::npos ? to : to - from);
    if (!folder.empty()) {
      const std::string file = IncludeTrailingPathDelimiter(folder) + name;
      if (FileExists(file) && access(file.c_str(), X_OK) == 0) return file;
    }
    if (to == std::string::npos) return {};
    from = to + 1;
  }
}

bool ScreensaverHostPresent() {
  const char* path = std::getenv("PATH");
  return !FindProgramOnPath("xscreensaver", path ? path : "").empty();
}

std::string HostSettingsFile() {
  return IncludeTrailingPathDelimiter(GetHomeFolder()) + ".xscreensaver";
}

namespace {
bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}
}  // namespace

bool IsInstallablePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path)
    if (IsControl(c) || c == '\\') return false;
  return true;
}

std::string ShellQuote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return r + "'";
}

namespace {
// A line with its end ("\n", "\r\n" or none for the last).
struct TLine {
  std::string Text, End;
};

std::vector<TLine> SplitKeepingEnds(const std::string& s) {
  std::vector<TLine> lines;
  size_t from = 0;
  while (from < s.size()) {
    const size_t nl = s.find('\n', from);
    if (nl == std::string::npos) {
      lines.push_back({s.substr(from), ""});
      break;
    }
    size_t end = nl;
    if (end > from && s[end - 1] == '\r') --end;
    lines.push_back({s.substr(from, end - from), s.substr(end, nl + 1 - end)});
    from = nl + 1;
  }
  return lines;
}

bool Continues(const TLine& l) { return !l.Text.empty() && l.Text.back() == '\\'; }

// The length of "name:" and the blanks after it when Line sets that resource, else 0.
size_t ResourcePrefix(const std::string& line, const std::string& name) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, name.size(), name) != 0) return 0;
  i = line.find_first_not_of(" \t", i + name.size());
  if (i == std::string::npos || line[i] != ':') return 0;
  const size_t value = line.find_first_not_of(" \t", i + 1);
  return value == std::string::npos ? line.size() : value;
}

// The command of one list entry: without its disabling "-", its visual ("GL:") and its
// quoted name.
std::string EntryCommand(std::string e) {
  e = Trim(e);
  if (!e.empty() && e[0] == '-') e = Trim(e.substr(1));
  const size_t colon = e.find(':');
  if (colon != std::string::npos && e.find_first_of(" \t\"'") > colon)
    e = Trim(e.substr(colon + 1));
  if (!e.empty() && e[0] == '"') {
    const size_t close = e.find('"', 1);
    e = close == std::string::npos ? std::string() : Trim(e.substr(close + 1));
  }
  return e;
}

// A line of the list that holds exactly one entry, ended by "\n", which runs Command.
bool IsEntryLineFor(const TLine& l, const std::string& command) {
  std::string t = Continues(l) ? l.Text.substr(0, l.Text.size() - 1) : l.Text;
  t = Trim(t);
  if (t.size() < 2 || t.compare(t.size() - 2, 2, "\\n") != 0) return false;
  t.resize(t.size() - 2);
  return t.find("\\n") == std::string::npos && EntryCommand(t) == command;
}

std::string EntryName(const std::string& path) {
  std::string name;
  for (char c : ChangeFileExt(ExtractFileName(path), ""))
    if (!IsControl(c) && c != '"' && c != '\\') name += c;
  return name.empty() ? std::string("Screensaver") : name;
}

void SetResource(std::vector<TLine>& lines, size_t skipFrom, size_t skipTo, const std::string& name,
                 const std::string& value) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i >= skipFrom && i < skipTo) continue;
    if (const size_t p = ResourcePrefix(lines[i].Text, name)) {
      std::string prefix = lines[i].Text.substr(0, p);
      if (prefix.back() == ':') prefix += '\t';
      lines[i].Text = prefix + value;
      return;
    }
  }
  lines.push_back({name + ":\t\t" + value, "\n"});
}

// The list's first line: the resource's name alone, continued; what followed the name moves to
// a line of its own behind it. Returns the index of the line behind the list.
size_t OpenList(std::vector<TLine>& lines, size_t head) {
  size_t end = head + 1;
  while (end < lines.size() && Continues(lines[end - 1])) ++end;
  TLine& first = lines[head];
  const std::string rest = first.Text.substr(ResourcePrefix(first.Text, "programs"));
  if (Continues(first) && Trim(rest.substr(0, rest.size() - 1)).empty()) return end;
  const TLine moved{"\t" + rest, first.End.empty() ? "\n" : first.End};
  first = {first.Text.substr(0, first.Text.find(':') + 1) + "\t\\", moved.End};
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(head + 1), moved);
  return end + 1;
}
}  // namespace

std::string WithHostEntry(const std::string& settings, const std::string& path) {
  std::vector<TLine> lines = SplitKeepingEnds(settings);
  if (!lines.empty() && lines.back().End.empty()) lines.back().End = "\n";
  const std::string command = ShellQuote(path) + " /S";
  const TLine entry{"\t\t\t\t\"" + EntryName(path) + "\"  " + command + "\t\t\t    \\n\\", "\n"};

  size_t head = 0;
  while (head < lines.size() && !ResourcePrefix(lines[head].Text, "programs")) ++head;
  if (head == lines.size()) {
    lines.push_back({"programs:\t\\", "\n"});
    lines.push_back({"", "\n"});
  }
  size_t end = OpenList(lines, head);
  for (size_t i = end; i-- > head + 1;)
    if (IsEntryLineFor(lines[i], command)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      --end;
    }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(head + 1), entry);
  ++end;
  SetResource(lines, head, end, "mode", "one");
  SetResource(lines, head, end, "selected", "0");
  std::string out;
  for (const TLine& l : lines) out += l.Text + l.End;
  return out;
}

void InstallIntoHost(const std::string& settingsFile, const std::string& path) {
  const std::string updated =
      WithHostEntry(FileExists(settingsFile) ? ReadFileBytes(settingsFile) : std::string(), path);
  // A list that is a link is replaced where it points, keeping its permissions.
  TPartFile part(settingsFile);
  {
    TFileStream file(part.Name(), TFileMode::OpenReadWrite);
    file.WriteBuffer(updated.data(), static_cast<int64_t>(updated.size()));
  }
  part.RenameOver(true);
}
