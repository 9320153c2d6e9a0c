#include "studio/publish/uScreensaverHost.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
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

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The entries of one line of the list, each ended by "\\n"; false when anything but blanks
// follows the last end.
bool LineEntries(std::string_view line, std::vector<std::string>& entries) {
  for (size_t end; (end = line.find("\\n")) != std::string_view::npos; line.remove_prefix(end + 2))
    entries.emplace_back(line.substr(0, end));
  return Trim(line).empty();
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// $HOME or ${HOME} at S[I]: appends the home folder and moves I behind it.
bool ExpandHome(std::string_view s, size_t& i, std::string& word) {
  const char* home = std::getenv("HOME");
  for (const std::string_view form : {"${HOME}", "$HOME"}) {
    const size_t end = i + form.size();
    if (s.substr(i, form.size()) == form &&
        (form[1] == '{' || end >= s.size() || !IsNameChar(s[end]))) {
      if (!home) return false;
      word += home;
      i = end;
      return true;
    }
  }
  return false;
}

// The first word of a command as /bin/sh reads it: quotes and backslashes resolved, a leading
// "~" and $HOME expanded. False when the word needs any other expansion, which only the shell
// at run time can make.
bool ShellProgram(std::string_view s, std::string& word) {
  size_t i = 0;
  if (!s.empty() && s[0] == '~' && (s.size() == 1 || IsOneOf(s[1], "/ \t;&|<>()"))) {
    const char* home = std::getenv("HOME");
    if (!home) return false;
    word = home;
    i = 1;
  }
  while (i < s.size() && !IsOneOf(s[i], " \t;&|<>()")) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 == s.size()) return false;
      word += s[i + 1];
      i += 2;
    } else if (c == '\'') {
      const size_t close = s.find('\'', i + 1);
      if (close == std::string_view::npos) return false;
      word += s.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '"') {
      for (++i; i < s.size() && s[i] != '"';) {
        if (s[i] == '\\' && i + 1 < s.size() && IsOneOf(s[i + 1], "$`\"\\")) {
          word += s[i + 1];
          i += 2;
        } else if (s[i] == '$') {
          if (!ExpandHome(s, i, word)) return false;
        } else if (s[i] == '`') {
          return false;
        } else {
          word += s[i++];
        }
      }
      if (i == s.size()) return false;
      ++i;
    } else if (c == '$') {
      if (!ExpandHome(s, i, word)) return false;
    } else if (IsOneOf(c, "`*?[")) {
      return false;
    } else {
      word += c;
      ++i;
    }
  }
  return !word.empty();
}

// The program that one list entry starts, as the host reads the entry: behind its disabling
// "-", its visual ("GL:", "mono:") and its quoted name, the first word of its command.
// Empty when the shell alone could tell.
std::string EntryProgram(std::string e) {
  e = Trim(e);
  if (!e.empty() && e[0] == '-') e = Trim(e.substr(1));
  size_t visual = 0;
  while (visual < e.size() && std::isalnum(static_cast<unsigned char>(e[visual]))) ++visual;
  if (visual > 0 && visual < e.size() && e[visual] == ':') e = Trim(e.substr(visual + 1));
  if (!e.empty() && e[0] == '"') {
    const size_t close = e.find('"', 1);
    if (close == std::string::npos) return {};
    e = Trim(e.substr(close + 1));
  }
  std::string word;
  return ShellProgram(e, word) ? word : std::string();
}

// The same file, or, while either is missing, the same absolute path once "." and ".." are
// resolved.
bool SamePath(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || a[0] != '/') return false;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// A line of the list that holds exactly one entry, ended by "\n", which starts Path.
bool IsEntryLineFor(const TLine& l, const std::string& path) {
  const std::string_view t = Continues(l) ? std::string_view(l.Text).substr(0, l.Text.size() - 1)
                                          : std::string_view(l.Text);
  std::vector<std::string> entries;
  return LineEntries(t, entries) && entries.size() == 1 && SamePath(EntryProgram(entries[0]), path);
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
    if (IsEntryLineFor(lines[i], path)) {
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
