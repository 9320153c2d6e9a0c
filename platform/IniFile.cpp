#include "platform/IniFile.h"

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PartFile.h"

namespace {
bool Quoted(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

bool ParseHeader(const std::string& trimmed, std::string& name) {
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  const size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  name = Trim(std::string_view(trimmed).substr(1, close - 1));
  return true;
}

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

void TIniDocument::Clear() { FSections.assign(1, TSection{}); }

void TIniDocument::SetText(std::string_view text) {
  Clear();
  for (const std::string& raw : SplitLines(text)) {
    const std::string trimmed = Trim(raw);
    std::string name;
    if (ParseHeader(trimmed, name)) {
      FSections.push_back(TSection{name, raw, {}});
      continue;
    }
    TLine line{raw, {}, {}};
    const size_t eq = raw.find('=');
    if (!trimmed.empty() && trimmed[0] != ';' && eq != std::string::npos) {
      line.Key = Trim(std::string_view(raw).substr(0, eq));
      line.Value = Trim(std::string_view(raw).substr(eq + 1));
    }
    FSections.back().Lines.push_back(std::move(line));
  }
}

std::string TIniDocument::Text() const {
  std::vector<std::string> lines;
  for (const TSection& s : FSections) {
    if (!s.Header.empty()) lines.push_back(s.Header);
    for (const TLine& l : s.Lines) lines.push_back(l.Raw);
  }
  return JoinLines(lines);
}

const TIniDocument::TSection* TIniDocument::Find(std::string_view section) const {
  for (size_t i = 1; i < FSections.size(); ++i)
    if (SameText(FSections[i].Name, section)) return &FSections[i];
  return nullptr;
}

TIniDocument::TSection* TIniDocument::Find(std::string_view section) {
  return const_cast<TSection*>(static_cast<const TIniDocument*>(this)->Find(section));
}

bool TIniDocument::ReadValue(std::string_view section, std::string_view key,
                             std::string& value) const {
  const TSection* s = Find(section);
  if (!s) return false;
  for (const TLine& l : s->Lines)
    if (!l.Key.empty() && SameText(l.Key, key)) {
      value = l.Value;
      return true;
    }
  return false;
}

void TIniDocument::WriteValue(std::string_view section, std::string_view key,
                              std::string_view value) {
  if (FSections.empty()) Clear();
  const std::string k = Trim(key);
  const std::string raw = k + "=" + std::string(value);
  TSection* s = Find(section);
  if (!s) {
    TSection& last = FSections.back();
    if (!(FSections.size() == 1 && last.Lines.empty()) &&
        !(last.Lines.empty() ? last.Header.empty() : Trim(last.Lines.back().Raw).empty()))
      last.Lines.push_back(TLine{"", {}, {}});
    FSections.push_back(TSection{Trim(section), "[" + Trim(section) + "]", {}});
    s = &FSections.back();
  }
  for (TLine& l : s->Lines)
    if (!l.Key.empty() && SameText(l.Key, k)) {
      l = TLine{raw, k, Trim(value)};
      return;
    }
  // New keys go after the section's last non-blank line, so blank separators stay at its end.
  size_t at = s->Lines.size();
  while (at > 0 && Trim(s->Lines[at - 1].Raw).empty()) --at;
  s->Lines.insert(s->Lines.begin() + static_cast<std::ptrdiff_t>(at), TLine{raw, k, Trim(value)});
}

std::vector<std::string> TIniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (size_t i = 1; i < FSections.size(); ++i) names.push_back(FSections[i].Name);
  return names;
}

std::vector<std::string> TIniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* s = Find(section))
    for (const TLine& l : s->Lines)
      if (!l.Key.empty()) keys.push_back(l.Key);
  return keys;
}

bool TIniDocument::SectionExists(std::string_view section) const {
  return Find(section) != nullptr;
}

void TIniDocument::EraseSection(std::string_view section) {
  for (size_t i = 1; i < FSections.size(); ++i)
    if (SameText(FSections[i].Name, section)) {
      FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
  if (TSection* s = Find(section))
    for (size_t i = 0; i < s->Lines.size(); ++i)
      if (!s->Lines[i].Key.empty() && SameText(s->Lines[i].Key, key)) {
        s->Lines.erase(s->Lines.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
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
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Change([&](TIniDocument& d) { d.WriteValue(section, key, value); });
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
  Change([&](TIniDocument& d) { d.EraseSection(section); });
}

void TCustomIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Change([&](TIniDocument& d) { d.DeleteKey(section, key); });
}

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

const TIniDocument& TIniFile::Doc() const {
  FDoc.SetText(ReadIfPresent(FileName()));
  return FDoc;
}

void TIniFile::Change(const std::function<void(TIniDocument&)>& edit) {
  FDoc.SetText(ReadIfPresent(FileName()));
  edit(FDoc);
  try {
    ReplaceFileBytes(FileName(), FDoc.Text());
  } catch (const Exception&) {
    throw Exception("Unable to write to " + FileName());
  }
}

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
  FDoc.SetText(ReadIfPresent(FileName()));
}

TMemIniFile::TMemIniFile() : TCustomIniFile(std::string()) { FDoc.Clear(); }

void TMemIniFile::UpdateFile() const { ReplaceFileBytes(FileName(), FDoc.Text()); }
