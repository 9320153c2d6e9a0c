#pragma once
// The settings stores (the screensaver catalog file and the studio settings) and the routines
// that name the system's folders. Folder routines return folders ending in "/", except
// GetMyDocumentsFolder.
#include <memory>
#include <string>

#include "platform/IniFile.h"

// The Windows version code of a version record (platform 1: 9x family, 2: NT family).
int WinVersionCode(int platformId, int major, int minor, const std::string& servicePack);
// Always answers as Windows NT 6.1, so that the per-user folders are used.
int GetWinVersion();
std::string GetProgramFilesDir();
// HOME, or the account's home folder when HOME is unset or empty; without a trailing "/".
std::string GetHomeFolder();
std::string GetMyDocumentsFolder();  // the XDG documents folder, without a trailing "/"
std::string GetStudioFolder();       // My Documents + "/Corvalis Studio/"
// The per-user folder of the running program: the studio folder unless the program sets its
// own routine at start-up (the player does), before any store is created.
using TFolderRoutine = std::string (*)();
void SetPerUserFolderRoutine(TFolderRoutine routine);
std::string GetPerUserFolder();
std::string GetCommonFolder();  // the data folder

class TConfig {
public:
  TConfig();  // reads the data folder's "Brivanta.ini"; a missing file reads as empty
  explicit TConfig(const std::string& fileName);
  void AddToCatalog(const std::string& fileName);
  void Save();  // raises the file error when the file cannot be written
  std::string CommonFolder() const { return GetCommonFolder(); }
  const TMemIniFile& IniFile() const { return FIniFile; }

private:
  TMemIniFile FIniFile;
};

class TMVConfig {
public:
  TMVConfig();  // on the per-user folder's "MVStudio.ini"
  explicit TMVConfig(const std::string& fileName);

  std::string Codec() const;
  void SetCodec(const std::string& v);
  int AVIWidth() const;
  void SetAVIWidth(int v);
  int AVIHeight() const;
  void SetAVIHeight(int v);
  bool AVIAutoView() const;
  void SetAVIAutoView(bool v);
  int AVISizeIdx() const;
  void SetAVISizeIdx(int v);
  int AVISpeed() const;
  void SetAVISpeed(int v);
  int AVIFps() const;
  void SetAVIFps(int v);
  // "Disable Weather Effect": off for a new user, so that videos show the scene's weather.
  bool AVIWeather() const;
  void SetAVIWeather(bool v);
  int AVILength() const;
  void SetAVILength(int v);
  bool AVIProportional() const;
  void SetAVIProportional(bool v);
  std::string Skin() const;
  void SetSkin(const std::string& v);
  const std::string& FileName() const { return FIni.FileName(); }

private:
  TIniFile FIni;
};

// The one global studio-settings store, created by the program at start-up once its folder
// routine is set; MVConfig() raises an exception before that.
void CreateGlobalMVConfig();
void FreeGlobalMVConfig();
TMVConfig& MVConfig();
