/*
 * Checks where settings live and how they are stored: the search for the documents folder, the
 * catalog file and the studio's own settings. Tests that depend on the home folder put a TempHome
 * in front of the real environment, while the store tests pass explicit file names in a temporary
 * folder. HOME, the per-user folder routine and the global configuration are shared by the
 * process, so each test that changes one puts it back or frees it before it ends. The last test
 * runs three stores through one failing and one successful write.
 */
#include "engine/uConfig.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/uWaveSettingManager.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

namespace {
// Points HOME (and the XDG config folder) at a temporary folder for one test.
class TempHome {
public:
  // Both variables are saved before either is changed. XDG_CONFIG_HOME has to go, since a value
  // from the user's session could lead the lookup away from the .config folder made here.
  TempHome() {
    Save("HOME");
    Save("XDG_CONFIG_HOME");
    setenv("HOME", FDir.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  ~TempHome() {
    // A variable that did not exist before is removed again; setting it to an empty string would
    // be a different state.
    for (auto& [name, value] : FSaved)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  // Path() ends in a separator, which is cut off so that tests can append "/Documents".
  std::string Home() const { return FDir.Path().substr(0, FDir.Path().size() - 1); }
  void WriteUserDirs(const std::string& text) {
    std::filesystem::create_directories(FDir.File(".config"));
    std::ofstream(FDir.File(".config/user-dirs.dirs")) << text;
  }

private:
  void Save(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    FSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  // Members are destroyed after the destructor's body has run, so the variables have their old
  // values back before this folder object goes.
  TTempDir FDir;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};
}  // namespace

TEST(Folders, WindowsVersionTable) {
  // The service pack text counts too: 4.10 gives 2, but 3 with " A ", whose blanks are ignored.
  // Pairs outside the known versions give 0.
  const struct {
    int platform, major, minor;
    const char* sp;
    int code;
  } cases[] = {{1, 4, 0, "", 1},  {1, 4, 10, "", 2}, {1, 4, 10, " A ", 3}, {1, 4, 90, "", 5},
               {1, 4, 3, "", 0},  {2, 4, 0, "", 4},  {2, 3, 51, "", 4},    {2, 5, 0, "", 6},
               {2, 5, 1, "", 7},  {2, 5, 2, "", 0},  {2, 6, 1, "", 8},     {2, 7, 0, "", 9},
               {2, 10, 0, "", 0}, {3, 6, 1, "", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(WinVersionCode(c.platform, c.major, c.minor, c.sp), c.code)
        << c.platform << " " << c.major << "." << c.minor;
  // The same code that the table gives for platform 2, version 6.1.
  EXPECT_EQ(GetWinVersion(), 8);
}

TEST(Folders, DocumentsFolderFollowsUserDirs) {
  TempHome home;
  EXPECT_EQ(GetMyDocumentsFolder(), home.Home() + "/Documents");
  EXPECT_EQ(GetStudioFolder(), home.Home() + "/Documents/Corvalis Studio/");
  EXPECT_EQ(GetCommonFolder(), GetStudioFolder());
  home.WriteUserDirs(
      "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
  EXPECT_EQ(GetMyDocumentsFolder(), home.Home() + "/Papiere");
  // A trailing slash is dropped, so callers can add their own. A path that is neither absolute nor
  // based on $HOME, as in the next case, is ignored in favour of the default.
  home.WriteUserDirs("XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
  EXPECT_EQ(GetMyDocumentsFolder(), "/srv/docs");
  home.WriteUserDirs("XDG_DOCUMENTS_DIR=\"relative\"\n");
  EXPECT_EQ(GetMyDocumentsFolder(), home.Home() + "/Documents");
}

TEST(Folders, WithoutHomeTheAccountsHomeFolderIsUsed) {
  TempHome home;
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  // Copied at once, because getpwuid may reuse its record when it is called again, which the
  // folder lookup may do.
  std::string expected = account->pw_dir;
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  // The cast gives both entries the type const char*; a braced list of nullptr and "" has no
  // common type to deduce. An empty HOME must count as a missing one.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    value ? setenv("HOME", value, 1) : unsetenv("HOME");
    EXPECT_EQ(GetStudioFolder(), expected + "/Documents/Corvalis Studio/")
        << (value ? "empty" : "unset");
  }
}

TEST(Folders, ProgramRoutineReplacesThePerUserFolder) {
  // The routine's result is used as it stands, so it must end in a slash: the settings file name
  // is simply added to it.
  SetPerUserFolderRoutine([] { return std::string("/player/folder/"); });
  EXPECT_EQ(GetCommonFolder(), "/player/folder/");
  EXPECT_EQ(TMVConfig().FileName(), "/player/folder/MVStudio.ini");
  SetPerUserFolderRoutine(nullptr);
  EXPECT_EQ(GetCommonFolder(), GetStudioFolder());
}

TEST(TConfig, AddToCatalogKeepsOtherSectionsByteForByte) {
  TTempDir dir;
  const std::string file = dir.File("Brivanta.ini");
  // Holds what a parse and rewrite would lose: blanks around an equals sign, a comment and a line
  // without any equals sign. CATALOG comes last, so the new entry lands at the very end of the
  // file.
  const std::string original =
      "[CONFIG]\r\nShowClock=1\r\nClockPos = 2\r\n; note\r\n\r\n[MUSICLIST]\r\nc:\\m\\a.mp3=\r\n"
      "weird line\r\n\r\n[CATALOG]\r\n/old/scene.kvx=\r\n";
  WriteFileBytes(file, original);
  TConfig config(file);
  // An empty name adds no entry, as the exact comparison below shows.
  config.AddToCatalog("");
  config.AddToCatalog("/home/u/Lake.kvx");
  config.Save();
  EXPECT_EQ(ReadFileBytes(file), original + "/home/u/Lake.kvx=\r\n");
  // Each of these would change the file's structure: a line break starts a new line, and a leading
  // bracket, even after blanks, reads as a section heading.
  for (const char* bad : {"a\r\nb=", "x\ny", "[CONFIG]", "  [x"})
    EXPECT_THROW(config.AddToCatalog(bad), Exception) << bad;
}

TEST(TConfig, NewFileAndUnwritableFolder) {
  TTempDir dir;
  TConfig fresh(dir.File("Brivanta.ini"));
  fresh.AddToCatalog("/a.kvx");
  fresh.Save();
  EXPECT_EQ(ReadFileBytes(dir.File("Brivanta.ini")), "[CATALOG]\r\n/a.kvx=\r\n");
  // Saving does not create missing folders; the failure reaches the caller as an exception.
  TConfig bad(dir.File("missing/Brivanta.ini"));
  bad.AddToCatalog("/a.kvx");
  EXPECT_THROW(bad.Save(), Exception);
}

TEST(TMVConfig, DefaultsFromAMissingFileAndWritesAtOnce) {
  TTempDir dir;
  TMVConfig c(dir.File("MVStudio.ini"));
  EXPECT_EQ(c.Codec(), "DIB");
  EXPECT_EQ(c.AVIWidth(), 320);
  EXPECT_EQ(c.AVIHeight(), 240);
  EXPECT_TRUE(c.AVIAutoView());
  EXPECT_EQ(c.AVISizeIdx(), 0);
  EXPECT_EQ(c.AVISpeed(), 6);
  EXPECT_EQ(c.AVIFps(), 30);
  EXPECT_FALSE(c.AVIWeather());
  EXPECT_EQ(c.AVILength(), 10);
  EXPECT_TRUE(c.AVIProportional());
  EXPECT_EQ(c.Skin(), "Athen");
  // Each setter writes the file itself, with no separate save. Only keys that were set appear in
  // it, so the defaults read above are not written.
  c.SetAVIFps(25);
  c.SetAVIWeather(true);
  c.SetSkin("Dark");
  EXPECT_EQ(ReadFileBytes(dir.File("MVStudio.ini")),
            "[AVI]\r\nFPS=25\r\nWeather=1\r\n\r\n[General]\r\nSkin=Dark\r\n");
  TMVConfig other(dir.File("MVStudio.ini"));
  EXPECT_EQ(other.AVIFps(), 25);
  EXPECT_TRUE(other.AVIWeather());
  TMVConfig unwritable(dir.File("no/dir/MVStudio.ini"));
  EXPECT_THROW(unwritable.SetAVIFps(1), Exception);
}

TEST(TMVConfig, GlobalInstanceExistsOnlyAfterStartUp) {
  // Freed first so that the result does not depend on tests that ran earlier in this process.
  FreeGlobalMVConfig();
  EXPECT_THROW(MVConfig(), Exception);
  // Must come before the creation, which would otherwise work with the user's own settings file.
  TempHome home;
  CreateGlobalMVConfig();
  EXPECT_EQ(MVConfig().Codec(), "DIB");
  FreeGlobalMVConfig();
}

// A full disk, as a file-size limit makes it: each store's file keeps its old content byte for
// byte, and no part file stays beside it.
TEST(SettingsStores, AWriteThatFailsLeavesTheOldFileWhole) {
  TTempDir dir;
  std::string big;
  // More than twice the 8192 bytes allowed below, so rewriting the file is sure to hit the limit
  // midway.
  for (int i = 0; big.size() < 20000; ++i)
    big += "[Preset" + std::to_string(i) + "]\r\nParam1=TRUE\r\nParam4=360\r\n\r\n";
  const struct {
    const char* file;
    std::function<void(const std::string&)> write;
  } stores[] = {
      {"MVStudio.ini", [](const std::string& f) { TMVConfig(f).SetAVIFps(25); }},
      {"WaveSetting.ini",
       [](const std::string& f) {
         TWaveParam layer;
         // This store takes a folder ending in a slash and adds its own file name, so the folder
         // is cut out of the path.
         TWaveSettingManager(std::filesystem::path(f).parent_path().string() + "/")
             .SaveSetting("Lake", layer);
       }},
      {"Brivanta.ini",
       [](const std::string& f) {
         TConfig config(f);
         config.AddToCatalog("/home/u/Lake.kvx");
         config.Save();
       }},
  };
  for (const auto& s : stores) {
    const std::string file = dir.File(s.file);
    WriteFileBytes(file, big);
    {
      // The limit lasts only to the end of this block, so that the later write has room.
      const TFileSizeLimit limit(8192);
      EXPECT_THROW(s.write(file), Exception) << s.file;
    }
    const std::string after = ReadFileBytes(file);
    EXPECT_TRUE(after == big) << s.file << ": " << after.size() << " bytes left of " << big.size();
    s.write(file);  // with room again the write lands
    EXPECT_GT(ReadFileBytes(file).size(), big.size()) << s.file;
    // Takes away the store's own file, so that the final check finds just what a failed write left
    // behind.
    std::filesystem::remove(file);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
