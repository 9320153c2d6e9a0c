#include "platform/IniFile.h"

#include <algorithm>
#include <limits>

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PartFile.h"

namespace {
bool Quoted(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Orders names as SameText compares them.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]) ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The name of a header line, or false when the line is none.
bool HeaderNameOf(std::string_view line, std::string_view& name) {
  const std::string_view trimmed = TrimView(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  const size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return false;
  name = TrimView(trimmed.substr(1, close - 1));
  return true;
}

// The key of a "key=value" line, empty when the line is none.
std::string_view KeyOfLine(std::string_view line) {
  const std::string_view trimmed = TrimView(line);
  if (trimmed.empty() || trimmed[0] == ';') return {};
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : TrimView(line.substr(0, eq));
}

// The start of the line after the one that ends (before its break) at end.
size_t NextLineStart(const std::string& text, size_t end) {
  if (end >= text.size()) return text.size();
  return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

// The line that ends just before pos, a line start or the end of the text: [first, last).
std::pair<size_t, size_t> LineBefore(const std::string& text, size_t pos) {
  size_t last = pos;
  if (last > 0 && text[last - 1] == '\n') {
    --last;
    if (last > 0 && text[last - 1] == '\r') --last;
  } else if (last > 0 && text[last - 1] == '\r') {
    --last;
  }
  size_t first = last;
  while (first > 0 && !IsBreak(text[first - 1])) --first;
  return {first, last};
}

// A read that raises an Exception gives the same empty text as a missing file, so callers go on
// with defaults.
std::string ReadIfPresent(const std::string& fileName) {
  if (!FileExists(fileName)) return {};
  try {
    return ReadFileBytes(fileName);
  } catch (const Exception&) {
    return {};
  }
}
}  // namespace

std::string QuoteIniValue(std::string_view value) {
  if (Trim(value).size() == value.size() && !Quoted(value)) return std::string(value);
  return '"' + std::string(value) + '"';
}

std::string UnquoteIniValue(std::string_view value) {
  return std::string(Quoted(value) ? value.substr(1, value.size() - 2) : value);
}

void TIniDocument::Clear() { SetText({}); }

void TIniDocument::SetText(std::string text) {
  FText = std::move(text);
  Index();
}

void TIniDocument::Index() {
  FMarks.clear();
  FHeaders.clear();
  // The offsets are 32 bits; a text beyond them is no settings file.
  if (FText.size() >= std::numeric_limits<uint32_t>::max()) {
    FText.clear();
    throw Exception("Ini text too large");
  }
  const auto mark = [this](std::string_view span) {
    FMarks.push_back(
        {static_cast<uint32_t>(span.data() - FText.data()), static_cast<uint32_t>(span.size())});
  };
  for (size_t begin = 0; begin < FText.size();) {
    size_t end = FText.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = FText.size();
    const std::string_view line(FText.data() + begin, end - begin);
    std::string_view name;
    if (HeaderNameOf(line, name)) {
      FHeaders.push_back(static_cast<uint32_t>(FMarks.size()));
      mark(name);
    } else if (const std::string_view key = KeyOfLine(line); !key.empty()) {
      mark(key);
    }
    begin = NextLineStart(FText, end);
  }
  FMarks.shrink_to_fit();
  FHeaders.shrink_to_fit();

  FHeaderOrder.resize(FHeaders.size());
  for (size_t i = 0; i < FHeaderOrder.size(); ++i) FHeaderOrder[i] = static_cast<uint32_t>(i);
  std::stable_sort(FHeaderOrder.begin(), FHeaderOrder.end(), [this](uint32_t a, uint32_t b) {
    return CompareText(HeaderName(a), HeaderName(b)) < 0;
  });

  FKeyOrder.resize(FMarks.size());
  for (size_t i = 0; i < FKeyOrder.size(); ++i) FKeyOrder[i] = static_cast<uint32_t>(i);
  for (size_t h = 0; h < FHeaders.size(); ++h) {
    const auto [first, last] = KeyMarks(h);
    std::stable_sort(
        FKeyOrder.begin() + static_cast<std::ptrdiff_t>(first),
        FKeyOrder.begin() + static_cast<std::ptrdiff_t>(last),
        [this](uint32_t a, uint32_t b) { return CompareText(KeyOf(a), KeyOf(b)) < 0; });
  }
}

size_t TIniDocument::LineBegin(size_t mark) const {
  size_t at = FMarks[mark].Begin;
  while (at > 0 && !IsBreak(FText[at - 1])) --at;
  return at;
}

size_t TIniDocument::LineEnd(size_t mark) const {
  const size_t end = FText.find_first_of("\r\n", FMarks[mark].Begin);
  return end == std::string::npos ? FText.size() : end;
}

std::string_view TIniDocument::HeaderName(size_t header) const { return KeyOf(FHeaders[header]); }

std::string_view TIniDocument::KeyOf(size_t mark) const {
  return std::string_view(FText.data() + FMarks[mark].Begin, FMarks[mark].Length);
}

std::string_view TIniDocument::ValueOf(size_t mark) const {
  const size_t eq = FText.find('=', FMarks[mark].Begin + FMarks[mark].Length);
  return TrimView(std::string_view(FText).substr(eq + 1, LineEnd(mark) - eq - 1));
}

std::pair<size_t, size_t> TIniDocument::KeyMarks(size_t header) const {
  const size_t first = FHeaders[header] + size_t(1);
  const size_t last = header + 1 < FHeaders.size() ? FHeaders[header + 1] : FMarks.size();
  return {first, last};
}

size_t TIniDocument::FindHeader(std::string_view section) const {
  const auto at = std::lower_bound(
      FHeaderOrder.begin(), FHeaderOrder.end(), section,
      [this](uint32_t h, std::string_view name) { return CompareText(HeaderName(h), name) < 0; });
  return at != FHeaderOrder.end() && CompareText(HeaderName(*at), section) == 0 ? *at : NotFound;
}

size_t TIniDocument::FindKey(size_t header, std::string_view key) const {
  const auto [first, last] = KeyMarks(header);
  const auto end = FKeyOrder.begin() + static_cast<std::ptrdiff_t>(last);
  const auto at = std::lower_bound(
      FKeyOrder.begin() + static_cast<std::ptrdiff_t>(first), end, key,
      [this](uint32_t m, std::string_view k) { return CompareText(KeyOf(m), k) < 0; });
  return at != end && CompareText(KeyOf(*at), key) == 0 ? *at : NotFound;
}

size_t TIniDocument::SectionBegin(size_t header) const { return LineBegin(FHeaders[header]); }

size_t TIniDocument::SectionEnd(size_t header) const {
  return header + 1 < FHeaders.size() ? SectionBegin(header + 1) : FText.size();
}

size_t TIniDocument::InsertionPoint(size_t header) const {
  size_t at = SectionEnd(header);
  for (;;) {
    const auto [first, last] = LineBefore(FText, at);
    if (first <= SectionBegin(header)) return at;
    if (!TrimView(std::string_view(FText).substr(first, last - first)).empty()) return at;
    at = first;
  }
}

void TIniDocument::Splice(size_t at, size_t length, const std::string& with) {
  FText.replace(at, length, with);
  Index();
}

bool TIniDocument::ReadValue(std::string_view section, std::string_view key,
                             std::string& value) const {
  const size_t h = FindHeader(section);
  const size_t m = h == NotFound ? NotFound : FindKey(h, key);
  if (m == NotFound) return false;
  value = ValueOf(m);
  return true;
}

bool TIniDocument::WriteValue(std::string_view section, std::string_view key,
                              std::string_view value) {
  const std::string k = Trim(key);
  const std::string raw = k + "=" + std::string(value);
  const size_t h = FindHeader(section);
  if (h == NotFound) {
    // A new section goes last, after one blank line.
    std::string added;
    if (!FText.empty()) {
      const auto [first, last] = LineBefore(FText, FText.size());
      if (!IsBreak(FText.back())) added += "\r\n";
      if (!TrimView(std::string_view(FText).substr(first, last - first)).empty()) added += "\r\n";
    }
    added += "[" + Trim(section) + "]\r\n" + raw + "\r\n";
    Splice(FText.size(), 0, added);
    return true;
  }
  const size_t m = FindKey(h, k);
  if (m != NotFound) {
    if (ValueOf(m) == TrimView(value)) return false;
    const size_t begin = LineBegin(m);
    Splice(begin, LineEnd(m) - begin, raw);
    return true;
  }
  // New keys go after the section's last non-blank line, so blank separators stay at its end.
  const size_t at = InsertionPoint(h);
  const bool lineEnded = at == 0 || IsBreak(FText[at - 1]);
  Splice(at, 0, (lineEnded ? "" : "\r\n") + raw + "\r\n");
  return true;
}

std::vector<std::string> TIniDocument::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(FHeaders.size());
  for (size_t h = 0; h < FHeaders.size(); ++h) names.emplace_back(HeaderName(h));
  return names;
}

std::vector<std::string> TIniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  const size_t h = FindHeader(section);
  if (h == NotFound) return keys;
  const auto [first, last] = KeyMarks(h);
  keys.reserve(last - first);
  for (size_t m = first; m < last; ++m) keys.emplace_back(KeyOf(m));
  return keys;
}

void TIniDocument::ForEachValue(
    std::string_view section,
    const std::function<void(std::string_view, std::string_view)>& visit) const {
  const size_t h = FindHeader(section);
  if (h == NotFound) return;
  const auto [first, last] = KeyMarks(h);
  for (size_t m = first; m < last; ++m)
    if (FindKey(h, KeyOf(m)) == m) visit(KeyOf(m), ValueOf(m));
}

bool TIniDocument::SectionExists(std::string_view section) const {
  return FindHeader(section) != NotFound;
}

std::string TIniDocument::SectionText(std::string_view section) const {
  const size_t h = FindHeader(section);
  if (h == NotFound) return {};
  return FText.substr(SectionBegin(h), SectionEnd(h) - SectionBegin(h));
}

bool TIniDocument::EraseSection(std::string_view section) {
  const size_t h = FindHeader(section);
  if (h == NotFound) return false;
  Splice(SectionBegin(h), SectionEnd(h) - SectionBegin(h), {});
  return true;
}

bool TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
  const size_t h = FindHeader(section);
  const size_t m = h == NotFound ? NotFound : FindKey(h, key);
  if (m == NotFound) return false;
  const size_t begin = LineBegin(m);
  Splice(begin, NextLineStart(FText, LineEnd(m)) - begin, {});
  return true;
}

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view def) const {
  std::string v;
  return Doc().ReadValue(section, key, v) ? v : std::string(def);
}

int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key,
                                    int32_t def) const {
  std::string v;
  return Doc().ReadValue(section, key, v) ? StrToIntDef(v, def) : def;
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // def travels as 1 or 0 through ReadInteger, so a value that is no integer, such as yes, gives
  // def and not true.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Change([&](TIniDocument& d) { return d.WriteValue(section, key, value); });
}

std::string TCustomIniFile::ReadExactString(std::string_view section, std::string_view key,
                                            std::string_view def) const {
  std::string v;
  return Doc().ReadValue(section, key, v) ? UnquoteIniValue(v) : std::string(def);
}

void TCustomIniFile::WriteExactString(std::string_view section, std::string_view key,
                                      std::string_view value) {
  WriteString(section, key, QuoteIniValue(value));
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
  std::string v;
  return Doc().ReadValue(section, key, v);
}

bool TCustomIniFile::SectionExists(std::string_view section) const {
  return Doc().SectionExists(section);
}

std::vector<std::string> TCustomIniFile::ReadSection(std::string_view section) const {
  return Doc().KeyNames(section);
}

std::vector<std::string> TCustomIniFile::ReadSections() const { return Doc().SectionNames(); }

void TCustomIniFile::EraseSection(std::string_view section) {
  Change([&](TIniDocument& d) { return d.EraseSection(section); });
}

void TCustomIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Change([&](TIniDocument& d) { return d.DeleteKey(section, key); });
}

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

const TIniDocument& TIniFile::Doc() const {
  // Each call refills the one FDoc, so the returned reference shows this state only until the next
  // read or write, and two threads must not read through the same object at once.
  FDoc.SetText(ReadIfPresent(FileName()));
  return FDoc;
}

void TIniFile::Change(const std::function<bool(TIniDocument&)>& edit) {
  FDoc.SetText(ReadIfPresent(FileName()));
  if (!edit(FDoc)) return;
  try {
    ReplaceFileBytes(FileName(), FDoc.Text());
  } catch (const Exception&) {
    throw Exception("Unable to write to " + FileName());
  }
}

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
  // fileName has been moved into the base by now, so the stored name is used.
  FDoc.SetText(ReadIfPresent(FileName()));
}

TMemIniFile::TMemIniFile() : TCustomIniFile(std::string()) { FDoc.Clear(); }

void TMemIniFile::UpdateFile() const { ReplaceFileBytes(FileName(), FDoc.Text()); }
