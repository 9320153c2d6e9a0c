// The build dialog's checks of a name, how Run starts a build, and the test for our builds
// against packages made by an independent writer (tests/fixtures/package_tool.py).
#include "studio/publish/uBuildFileRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileStream.h"
#include "tests/support/PackageTool.h"
#include "tests/support/TestFiles.h"

// Each row is one call of CheckBuildName, and rows with two faults pin which one is reported. Tag
// 1 wants the extension .scr and tag 2 wants .exe, both in any letter case, so "x.scr" passes
// under tag 1 but gives NotExe under tag 2.
TEST(BuildFileRules, NamesAreCheckedInOrder) {
  TTempDir dir;
  const std::string music = dir.File("song.mp3");
  WriteFileBytes(music, "ID3");
  // These files exist but hold only "x", so the verdict on music must come from the extension:
  // "song.wav" passes, while "song.wma" gives MusicFormat rather than NoMusic.
  for (const char* name : {"song.MID", "song.wav", "song.wma", "song"})
    WriteFileBytes(dir.File(name), "x");
  // The rows rely on this path ending with a separator: d + "x.scr" is then a file in the folder,
  // and d alone is a folder with an empty name, which gives NoName and not NotScr.
  const std::string d = dir.Path();
  struct TCase {
    std::string Name;
    int Tag;
    // When this is false, MusicFile is ignored, even if it is missing or in a format that is
    // refused.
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
      {d + "x.scr", 1, true, d + "song.MID", TBuildNameFault::None},
      {d + "x.scr", 1, true, d + "song.wav", TBuildNameFault::None},
      // Formats that no build plays.
      {d + "x.scr", 1, true, d + "song.wma", TBuildNameFault::MusicFormat},
      {d + "x.scr", 1, true, d + "song", TBuildNameFault::MusicFormat},
      {d + "x.scr", 1, false, d + "song.wma", TBuildNameFault::None},
      // The name comes before the music.
      {d + "x.txt", 1, true, d + "missing.mp3", TBuildNameFault::NotScr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name + " tag " + std::to_string(c.Tag));
    EXPECT_EQ(CheckBuildName(c.Name, c.Tag, c.Music, c.MusicFile), c.Fault);
  }
}

// The answer depends on the folder part alone, not on the extension or on whether the file exists.
// A bare "x.scr" has no folder part and is not taken to mean the current directory.
TEST(BuildFileRules, OnlyANameInAnExistingFolderSkipsTheSaveDialog) {
  TTempDir dir;
  EXPECT_TRUE(BuildNameReady(dir.File("x.scr")));
  EXPECT_TRUE(BuildNameReady(dir.Path()));  // fails its checks later, without the dialog
  EXPECT_FALSE(BuildNameReady(""));
  EXPECT_FALSE(BuildNameReady("x.scr"));
  EXPECT_FALSE(BuildNameReady(dir.File("none/x.scr")));
}

// No file is written here, so the command must follow from the name alone; ".SCR" counts as a
// screensaver in capitals too. Program and arguments are kept apart, so the space in "a b.SCR"
// needs no quoting.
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
  // With /work as the current directory, "-x.scr" becomes "/work/-x.scr".
  EXPECT_EQ(c.Program, (std::filesystem::current_path() / "-x.scr").string());
}

// The package must be whole, and its header must name BVHeader.dat first, then a project inside
// the folder, and no more files than are packed. Letter case and the kind of line end do not
// matter.
TEST(BuildFileRules, OurBuildsAreFilesWhosePackageHeaderReadsBackAsTheBuildWritesIt) {
  TTempDir dir;
  // In a raw string each \r\n stays as backslashes and letters. The text is pasted between the
  // quotes of the package description, where a real line break could not stand.
  const std::string good = R"([Header]\r\nSound=0\r\nRes0=BVHeader.dat\r\nRes1=BVTemp.bvq\r\n)"
                           R"(Res2=music.mp3\r\nResCount=3\r\n)";
  // Three entries are packed whatever the header claims, so ResCount=4 names one too many while
  // ResCount=2 still passes. Each call uses the same file name, so a result has to be checked
  // before the next package is made.
  const auto build = [&](const std::string& player, const std::string& header,
                         const std::string& more = "") {
    return MakePackage(dir, "x.scr",
                       "{" + player + R"(, "entries": [{"data": ")" + header +
                           R"("}, {"data": "BV060697"}, {"data": "ID3"}])" + more + "}");
  };
  const std::string today = R"("player_size": 5000, "player_tail": "ELF")";
  struct TCase {
    const char* What;
    // These are fragments of the description. More is pasted in just before the closing brace, so
    // it must begin with its own comma.
    std::string Player, Header, More;
    TBuildFileState State;
  };
  const TCase cases[] = {
      {"a build of this version", today, good, "", TBuildFileState::Build},
      {"a build of another version", R"("player_size": 7000, "player_tail": "ELG")", good, "",
       TBuildFileState::Build},
      {"a header as an older writer spelt it", today,
       R"([header]\nres0=bvheader.dat\nRES1=a.bvq\nrescount=2\n)", "", TBuildFileState::Build},
      {"a header that is not ours", today, "x", "", TBuildFileState::NotABuild},
      {"one file only", today, R"([Header]\r\nRes0=BVHeader.dat\r\nResCount=1\r\n)", "",
       TBuildFileState::NotABuild},
      {"more files named than packed", today,
       R"([Header]\r\nRes0=BVHeader.dat\r\nRes1=BVTemp.bvq\r\nResCount=4\r\n)", "",
       TBuildFileState::NotABuild},
      {"another first file", today,
       R"([Header]\r\nRes0=other.dat\r\nRes1=BVTemp.bvq\r\nResCount=2\r\n)", "",
       TBuildFileState::NotABuild},
      {"a project outside the folder", today,
       R"([Header]\r\nRes0=BVHeader.dat\r\nRes1=../p.bvq\r\nResCount=2\r\n)", "",
       TBuildFileState::NotABuild},
      {"a package cut short", today, good, R"(, "cut": 1)", TBuildFileState::NotABuild},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BuildFileState(build(c.Player, c.Header, c.More)), c.State) << c.What;

  // A player without entries is a file but not a build. Missing is kept for names where no regular
  // file is found, a folder included.
  const std::string templ = MakePackage(dir, "CVScr.dat", "{" + today + R"(, "bare": true})");
  EXPECT_EQ(BuildFileState(templ), TBuildFileState::NotABuild);
  EXPECT_EQ(BuildFileState("/bin/true"), TBuildFileState::NotABuild);
  EXPECT_EQ(BuildFileState(dir.File("none.scr")), TBuildFileState::Missing);
  EXPECT_EQ(BuildFileState(dir.Path()), TBuildFileState::Missing);  // a folder is no file
}

// One checker is asked throughout, so an answer kept from an earlier question must not outlive the
// file it was about. The repeated question in the middle covers the unchanged file.
TEST(BuildFileRules, TheCheckIsAskedAgainWhenTheFileChanges) {
  TTempDir dir;
  const std::string name = dir.File("x.scr");
  TPlayerBuildCheck check;
  EXPECT_EQ(check.State(name), TBuildFileState::Missing);
  // Two entries match ResCount=2, and the header's last line has no line end, so it must be read
  // without one.
  MakePackage(dir, "x.scr",
              R"({"player_size": 3000, "entries": [{"data": "[Header]\nRes0=BVHeader.dat\n)"
              R"(Res1=BVTemp.bvq\nResCount=2"}, {"data": "p"}]})");
  EXPECT_EQ(check.State(name), TBuildFileState::Build);
  EXPECT_EQ(check.State(name), TBuildFileState::Build);
  WriteFileBytes(name, "#!/bin/sh\n");
  EXPECT_EQ(check.State(name), TBuildFileState::NotABuild);
}
