// The build dialog's checks of a name, how Run starts a build, and the test for our builds
// against packages made by an independent writer (tests/fixtures/package_tool.py).
#include "studio/uBuildFileRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileStream.h"
#include "tests/support/PackageTool.h"
#include "tests/support/TestFiles.h"

TEST(BuildFileRules, NamesAreCheckedInOrder) {
  TTempDir dir;
  const std::string music = dir.File("song.mp3");
  WriteFileBytes(music, "ID3");
  const std::string d = dir.Path();
  struct TCase {
    std::string Name;
    int Tag;
    bool Music;
    std::string MusicFile;
    TBuildNameFault Fault;
  };
  const TCase cases[] = {
      {"", 1, false, "", TBuildNameFault::Empty},
      {" \t\r\n", 1, false, "", TBuildNameFault::Empty},
      {d + "none/x.scr", 1, false, "", TBuildNameFault::NoDirectory},
      {"x.scr", 1, false, "", TBuildNameFault::NoDirectory},
      {d, 1, false, "", TBuildNameFault::NoName},
      {d + "x.scr", 1, false, "", TBuildNameFault::None},
      {d + "x.SCR", 1, false, "", TBuildNameFault::None},
      {d + "x.scr.txt", 1, false, "", TBuildNameFault::NotScr},
      {d + "x", 1, false, "", TBuildNameFault::NotScr},
      {d + "x.exe", 1, false, "", TBuildNameFault::NotScr},
      {d + "x.scr", 2, false, "", TBuildNameFault::NotExe},
      {d + "x.Exe", 2, false, "", TBuildNameFault::None},
      {d + "a:b.exe", 2, false, "", TBuildNameFault::None},  // ":" belongs to the name
      {d + "x.scr", 1, true, d + "missing.mp3", TBuildNameFault::NoMusic},
      {d + "x.scr", 1, false, d + "missing.mp3", TBuildNameFault::None},
      {d + "x.scr", 1, true, music, TBuildNameFault::None},
      // The name comes before the music.
      {d + "x.txt", 1, true, d + "missing.mp3", TBuildNameFault::NotScr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name + " tag " + std::to_string(c.Tag));
    EXPECT_EQ(CheckBuildName(c.Name, c.Tag, c.Music, c.MusicFile), c.Fault);
  }
}

TEST(BuildFileRules, OnlyANameInAnExistingFolderSkipsTheSaveDialog) {
  TTempDir dir;
  EXPECT_TRUE(BuildNameReady(dir.File("x.scr")));
  EXPECT_TRUE(BuildNameReady(dir.Path()));  // fails its checks later, without the dialog
  EXPECT_FALSE(BuildNameReady(""));
  EXPECT_FALSE(BuildNameReady("x.scr"));
  EXPECT_FALSE(BuildNameReady(dir.File("none/x.scr")));
}

TEST(BuildFileRules, RunStartsAScreensaverWithSlashSAndAProgramAlone) {
  TTempDir dir;
  TStartCommand c = RunCommandOf(dir.File("a b.SCR"));
  EXPECT_EQ(c.Program, dir.File("a b.SCR"));
  EXPECT_EQ(c.Args, std::vector<std::string>{"/S"});
  c = RunCommandOf(dir.File("x.exe"));
  EXPECT_EQ(c.Program, dir.File("x.exe"));
  EXPECT_TRUE(c.Args.empty());
  // A relative name becomes absolute, so no search of PATH and no leading "-".
  c = RunCommandOf("-x.scr");
  EXPECT_EQ(c.Program, (std::filesystem::current_path() / "-x.scr").string());
}

TEST(BuildFileRules, OurBuildsBeginWithTheTemplateAndTheMarker) {
  TTempDir dir;
  const std::string player = R"("player_size": 5000, "player_tail": "ELF")";
  const std::string templ = MakePackage(dir, "CVScr.dat", "{" + player + R"(, "bare": true})");
  const std::string build =
      MakePackage(dir, "x.scr", "{" + player + R"(, "entries": [{"data": "[Header]"}]})");
  EXPECT_TRUE(IsPlayerBuild(build, templ));

  const std::string other = MakePackage(
      dir, "other.scr", R"({"player_size": 5000, "player_tail": "ELG", "entries": []})");
  const std::string script = MakePackage(
      dir, "script.scr", R"({"player_tail": "#!/bin/sh\necho\n", "entries": [{"data": "x"}]})");
  const std::string noCount =
      MakePackage(dir, "cut.scr", "{" + player + R"(, "entries": [], "cut": 4})");
  struct TCase {
    const char* What;
    std::string File, Template;
  };
  const TCase cases[] = {
      {"the template alone", templ, templ},
      {"another player", other, templ},
      {"a script with the marker appended", script, templ},
      {"a program of the system", "/bin/true", templ},
      {"no count behind the marker", noCount, templ},
      {"no template", build, dir.File("none.dat")},
      {"no file", dir.File("none.scr"), templ},
  };
  for (const TCase& c : cases) EXPECT_FALSE(IsPlayerBuild(c.File, c.Template)) << c.What;
}

TEST(BuildFileRules, TheCheckIsAskedAgainWhenTheFileChanges) {
  TTempDir dir;
  const std::string player = R"("player_size": 3000, "player_tail": "P")";
  const std::string templ = MakePackage(dir, "CVScr.dat", "{" + player + R"(, "bare": true})");
  const std::string name = dir.File("x.scr");
  TPlayerBuildCheck check;
  EXPECT_FALSE(check.IsBuild(name, templ));
  MakePackage(dir, "x.scr", "{" + player + R"(, "entries": [{"data": "a"}]})");
  EXPECT_TRUE(check.IsBuild(name, templ));
  EXPECT_TRUE(check.IsBuild(name, templ));
  WriteFileBytes(name, "#!/bin/sh\n");
  EXPECT_FALSE(check.IsBuild(name, templ));
  EXPECT_FALSE(check.IsBuild(dir.Path(), templ));  // a folder is no build
}
