#include "platform/LanguageFile.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"

namespace {
constexpr std::string_view HeaderSection = "Language";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// The "*.lng" files of a folder (no subfolders), ordered by name with letter case aside.
std::vector<std::string> LanguageFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (SameText(ExtractFileExt(name), ".lng") && FileExists(entry.path().string()))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = LowerCase(a), lb = LowerCase(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}
}  // namespace

TLanguageFile::TLanguageFile(const std::string& fileName) : FFileName(fileName) {
  std::string text = ReadFileBytes(fileName);
  if (text.starts_with(ByteOrderMark)) text.erase(0, ByteOrderMark.size());
  FDoc.SetText(std::move(text));
  std::string id;
  if (FDoc.ReadValue(HeaderSection, "ID", id)) FID = StrToIntDef(id, 0);
  if (FID <= 0) throw Exception(fileName + " is not a language file");
  if (FDoc.ReadValue(HeaderSection, "Name", FName)) FName = Unquoted(FName);
}

std::vector<TLanguageEntry> TLanguageFile::Entries(std::string_view form) const {
  std::vector<TLanguageEntry> entries;
  if (SameText(form, HeaderSection)) return entries;
  FDoc.ForEachValue(form, [&](std::string_view key, std::string_view value) {
    const size_t dot = key.find('.');
    if (dot == std::string_view::npos) return;
    TLanguageEntry e{Trim(key.substr(0, dot)), Trim(key.substr(dot + 1)),
                     Unquoted(std::string(value))};
    if (!e.Component.empty() && !e.Property.empty()) entries.push_back(std::move(e));
  });
  return entries;
}

void TLanguageManager::ScanForLangFiles(const std::string& folder) {
  FFiles.clear();
  FCurrent = -1;
  std::set<int> ids{BuiltInLanguageID};
  for (const std::string& name : LanguageFileNames(folder)) {
    try {
      TLanguageFile file(IncludeTrailingPathDelimiter(folder) + name);
      if (ids.insert(file.ID()).second) FFiles.push_back(std::move(file));
    } catch (const Exception&) {
      // Not a language file: not on offer.
    }
  }
}

int TLanguageManager::LanguageIDs(int index) const {
  if (index < 1 || index >= LanguageCount()) return BuiltInLanguageID;
  return FFiles[static_cast<size_t>(index - 1)].ID();
}

int TLanguageManager::LanguageID() const { return Current() ? Current()->ID() : BuiltInLanguageID; }

void TLanguageManager::SetLanguageID(int id) {
  FCurrent = -1;
  for (size_t i = 0; i < FFiles.size(); ++i)
    if (FFiles[i].ID() == id) FCurrent = static_cast<int>(i);
}

TLanguageManager& LangManager() {
  static TLanguageManager manager;
  return manager;
}
