#pragma once
// Language files and the language manager, without widgets.
//
// A language file is a UTF-8 ini file (a leading byte-order mark is skipped) read by the
// profile rules of TIniDocument:
//
//   [Language]
//   ID=1031
//   Name=Deutsch
//
//   [fmRes]
//   StrSize.Caption=Größe
//   StrErrorMessage.Caption="Fehlermeldung: "
//
// The header section "Language" gives the language's identifier (an integer above 0) and its
// name. Every other section is named after a form and holds "Component.Property=Text" entries.
// Values are trimmed; a value in double quotes keeps the text between them as it stands, so a
// text can begin or end with blanks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

struct TLanguageEntry {
  std::string Component;
  std::string Property;
  std::string Text;  // UTF-8
};

class TLanguageFile {
public:
  // Raises an Exception when the file cannot be read or has no header with a valid ID.
  explicit TLanguageFile(const std::string& fileName);

  int ID() const { return FID; }
  const std::string& Name() const { return FName; }
  const std::string& FileName() const { return FFileName; }
  // The entries of one form (section names compared without regard to case), in file order;
  // of two entries for the same component and property the first counts.
  std::vector<TLanguageEntry> Entries(std::string_view form) const;

private:
  std::string FFileName;
  TIniDocument FDoc;
  int FID = 0;
  std::string FName;
};

// The languages on offer: entry 0 the built-in language (the forms as designed), then one per
// language file found. Lives on the GUI thread.
class TLanguageManager {
public:
  static constexpr int BuiltInLanguageID = 0;

  // Lists the "*.lng" files of Folder, without subfolders, ordered by name (letter case aside);
  // files that are no language files and files whose ID an earlier entry has are left out. A
  // scan starts over from the built-in language.
  void ScanForLangFiles(const std::string& folder);
  int LanguageCount() const { return static_cast<int>(FFiles.size()) + 1; }
  int LanguageIDs(int index) const;  // BuiltInLanguageID for 0 or an index out of range
  int LanguageID() const;
  // Selects the language of that ID; an ID not on offer selects the built-in language.
  void SetLanguageID(int id);
  // The current language's file; nullptr while the built-in language is selected.
  const TLanguageFile* Current() const {
    return FCurrent < 0 ? nullptr : &FFiles[static_cast<size_t>(FCurrent)];
  }

private:
  std::vector<TLanguageFile> FFiles;
  int FCurrent = -1;
};

// The program's one language manager.
TLanguageManager& LangManager();
