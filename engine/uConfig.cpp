/*
 * Works out the folders where the program keeps its data and reads and writes two ini files there.
 * The default folder is built from the home folder through the XDG documents entry to the studio
 * folder, and SetPerUserFolderRoutine can put another routine in its place. Both stores resolve
 * their path in the default constructor, so that routine has to be set before they are created.
 * The global TMVConfig exists between CreateGlobalMVConfig and FreeGlobalMVConfig.
 */
#include "engine/uConfig.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"

// Gives 0 for a combination it does not know, such as NT 5.2 or 10.0; NT 6.1 gives 8.
int WinVersionCode(int platformId, int major, int minor, const std::string& servicePack) {
  if (platformId == 1) {
    if (major != 4) return 0;
    switch (minor) {
      case 0:
        return 1;
      case 10:
        // The second character is tested, so " A " matches and "A" does not; the size check keeps
        // the index in range.
        return (servicePack.size() > 1 && servicePack[1] == 'A') ? 3 : 2;
      case 90:
        return 5;
      default:
        return 0;
    }
  }
  if (platformId == 2) {
    if (major <= 4) return 4;
    if (major == 5) return minor == 0 ? 6 : minor == 1 ? 7 : 0;
    if (major == 6) return 8;
    if (major == 7) return 9;
  }
  return 0;
}

int GetWinVersion() { return WinVersionCode(2, 6, 1, ""); }

std::string GetProgramFilesDir() {
  // No registry here: the fallback, the program's folder without the studio's own folder.
  std::string folder = ProgramFolder();
  // Searching an upper-case copy ignores case while the erase works on the original, which relies
  // on UpperCase keeping positions. 14 is the length of the searched text with its slash:
  // "/opt/MarivelStudio/" becomes "/opt/".
  const std::string upper = UpperCase(folder);
  const size_t at = upper.find("MARIVELSTUDIO/");
  if (at != std::string::npos) folder.erase(at, 14);
  return folder;
}

namespace {
// The account's home folder from the user database, for a session without HOME.
std::string AccountHome() {
  passwd entry{}, *found = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry gives a return value of 0 with found left null, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return {};
  // pw_dir points into buffer, so the text must be copied out before buffer is freed.
  return found->pw_dir;
}
}  // namespace

std::string GetHomeFolder() {
  const char* env = std::getenv("HOME");
  std::string home = env && *env ? env : AccountHome();
  while (!home.empty() && home.back() == '/') home.pop_back();
  // A home of "/" ends up empty here, so appending "/Documents" still gives a single slash.
  return home;
}

namespace {

// The documents entry of the XDG user-dirs file, with "$HOME" expanded.
std::string XdgDocumentsDir() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string config =
      (configHome && *configHome) ? std::string(configHome) : GetHomeFolder() + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  // A missing file ends the loop at once, and the empty result makes GetMyDocumentsFolder fall
  // back to "Documents" under the home folder.
  while (std::getline(in, line)) {
    line = Trim(line);
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    // Quotes go first because $HOME is looked for at the very start of the value: a quoted
    // "$HOME/Docs" with home /home/me gives /home/me/Docs.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = GetHomeFolder() + value.substr(5);
    // An entry that is not an absolute path is skipped, and later lines are still tried.
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

TFolderRoutine gPerUserFolder = &GetStudioFolder;
std::unique_ptr<TMVConfig> gMVConfig;
}  // namespace

std::string GetMyDocumentsFolder() {
  std::string dir = XdgDocumentsDir();
  if (dir.empty()) dir = GetHomeFolder() + "/Documents";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string GetStudioFolder() { return GetMyDocumentsFolder() + "/Corvalis Studio/"; }

void SetPerUserFolderRoutine(TFolderRoutine routine) {
  // Null restores the default, so GetPerUserFolder can call the pointer unchecked.
  gPerUserFolder = routine ? routine : &GetStudioFolder;
}

std::string GetPerUserFolder() { return gPerUserFolder(); }

std::string GetCommonFolder() {
  const int v = GetWinVersion();
  // GetWinVersion answers 8, so the per-user folder is chosen.
  return (v == 8 || v == 9) ? GetPerUserFolder() : GetProgramFilesDir() + "Tessaly/Common/";
}

TConfig::TConfig() : TConfig(GetCommonFolder() + "Brivanta.ini") {}

TConfig::TConfig(const std::string& fileName) : FIniFile(fileName) {}

void TConfig::AddToCatalog(const std::string& fileName) {
  if (fileName.empty()) return;
  // A key with a line break or a leading "[" would add lines or sections to the file.
  const std::string trimmed = Trim(fileName);
  if (fileName.find_first_of("\r\n") != std::string::npos ||
      (!trimmed.empty() && trimmed[0] == '['))
    throw Exception("Invalid catalog entry: " + SingleLine(fileName));
  // The file name is the key and the value stays empty. Trimming served the check above; the name
  // is stored as given.
  FIniFile.WriteString("CATALOG", fileName, "");
}

void TConfig::Save() { FIniFile.UpdateFile(); }

TMVConfig::TMVConfig() : TMVConfig(GetPerUserFolder() + "MVStudio.ini") {}

TMVConfig::TMVConfig(const std::string& fileName) : FIni(fileName) {}

// The defaults live in the getters, so reading a setting that is not in the file does not store
// it.
std::string TMVConfig::Codec() const { return FIni.ReadString("AVI", "Codec", "DIB"); }
// SingleLine keeps a line break in the value from starting a new line in the file.
void TMVConfig::SetCodec(const std::string& v) { FIni.WriteString("AVI", "Codec", SingleLine(v)); }
int TMVConfig::AVIWidth() const { return FIni.ReadInteger("AVI", "Width", 320); }
void TMVConfig::SetAVIWidth(int v) { FIni.WriteInteger("AVI", "Width", v); }
int TMVConfig::AVIHeight() const { return FIni.ReadInteger("AVI", "Height", 240); }
void TMVConfig::SetAVIHeight(int v) { FIni.WriteInteger("AVI", "Height", v); }
bool TMVConfig::AVIAutoView() const { return FIni.ReadBool("AVI", "AutoView", true); }
void TMVConfig::SetAVIAutoView(bool v) { FIni.WriteBool("AVI", "AutoView", v); }
int TMVConfig::AVISizeIdx() const { return FIni.ReadInteger("AVI", "SizeIdx", 0); }
void TMVConfig::SetAVISizeIdx(int v) { FIni.WriteInteger("AVI", "SizeIdx", v); }
// The key differs from the method's name; changing it would lose values already saved.
int TMVConfig::AVISpeed() const { return FIni.ReadInteger("AVI", "WaterSpeed", 6); }
void TMVConfig::SetAVISpeed(int v) { FIni.WriteInteger("AVI", "WaterSpeed", v); }
int TMVConfig::AVIFps() const { return FIni.ReadInteger("AVI", "FPS", 30); }
void TMVConfig::SetAVIFps(int v) { FIni.WriteInteger("AVI", "FPS", v); }
bool TMVConfig::AVIWeather() const { return FIni.ReadBool("AVI", "Weather", false); }
void TMVConfig::SetAVIWeather(bool v) { FIni.WriteBool("AVI", "Weather", v); }
int TMVConfig::AVILength() const { return FIni.ReadInteger("AVI", "Length", 10); }
void TMVConfig::SetAVILength(int v) { FIni.WriteInteger("AVI", "Length", v); }
bool TMVConfig::AVIProportional() const { return FIni.ReadBool("AVI", "Proportional", true); }
void TMVConfig::SetAVIProportional(bool v) { FIni.WriteBool("AVI", "Proportional", v); }
std::string TMVConfig::Skin() const { return FIni.ReadString("General", "Skin", "Athen"); }
void TMVConfig::SetSkin(const std::string& v) {
  FIni.WriteString("General", "Skin", SingleLine(v));
}

// A second call replaces the store, which leaves references obtained earlier from MVConfig
// dangling.
void CreateGlobalMVConfig() { gMVConfig = std::make_unique<TMVConfig>(); }
void FreeGlobalMVConfig() { gMVConfig.reset(); }

TMVConfig& MVConfig() {
  if (!gMVConfig) throw Exception("Studio settings are not created yet");
  return *gMVConfig;
}
