#pragma once
// Named wave presets of the studio: one section of "WaveSetting.ini" per preset, holding the
// nine wave values of a layer (not its Enabled and Mirror flags).
#include <string>
#include <vector>

#include "engine/uCommonConst.h"
#include "platform/IniFile.h"

class TWaveSettingManager {
public:
  TWaveSettingManager();  // on the studio folder's "WaveSetting.ini"
  explicit TWaveSettingManager(const std::string& folder);  // folder ends in "/"

  // Names are trimmed and compared without regard to case, of every letter (names are UTF-8),
  // so that one preset answers to every case of its name. Saving refuses a name that is empty or
  // holds a line break, "[" or "]" (it could not name a section) before writing anything; a write
  // the system refuses raises "Unable to write to <file>".
  void SaveSetting(const std::string& Name, const TWaveParam& Param);
  // Raises "Cannot load the water setting '<name>': ParamN: '<text>' is not a valid integer
  // value" at the first of Param4 to Param9 that is missing or not a number; the values read
  // before it stay changed.
  void LoadSetting(const std::string& Name, TWaveParam& Param) const;
  bool SettingExists(const std::string& Name) const;
  std::vector<std::string> GetSettings() const;  // the section names, in file order
  void DeleteSetting(const std::string& Name);
  static void SetDefault(TWaveParam& Param);
  const std::string& FileName() const { return FIniFile.FileName(); }

private:
  std::string StoredSection(const std::string& Name) const;

  TIniFile FIniFile;
};
