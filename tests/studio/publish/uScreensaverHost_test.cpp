// Installing into the screensaver host's list, read back by an independent reader that parses
// the file and starts the selected program as the host does (/bin/sh -c).
#include "studio/publish/uScreensaverHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

namespace {
// A settings file as the host writes it: other programs, one disabled and one with a visual,
// and settings around the list.
const std::string kSettings =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t3\n"
    "\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\t\"Qix (solid)\" \tqix -root -solid\t    \\n\\\n"
    "\n"
    "\n"
    "pointerPollTime:    0:00:05\n";

// Runs the reader script and parses the JSON it prints. A failed run is reported here without
// ending the test, and output that is not JSON gives an empty object, so the caller's own checks
// then fail as well.
QJsonObject ReadList(const std::string& file) {
  const TCommandResult r =
      RunCommand({"python3", FixturePath("xscreensaver_list.py"), "read", file});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return QJsonDocument::fromJson(QByteArray::fromStdString(r.Output)).object();
}

// Text after the last line end is dropped: "a\nb" gives only "a". The texts compared must
// therefore end with a line end, as kSettings does.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(text.substr(from, nl - from));
  return lines;
}

// A stub player at Path that writes its arguments, one a line, into Record.
void MakeRecordingProgram(const std::string& path, const std::string& record) {
  // $0 is written first, so a record starts with the path by which the program was started, and an
  // argument with spaces stays on one line. The record's path stands in single quotes in the
  // script and so must contain none.
  WriteFileBytes(path, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                           record + "'\n");
  // Without the execute bit the shell could not start the stub, and no record would appear.
  chmod(path.c_str(), 0755);
}
}  // namespace

// Reads the result twice: through the independent parser for its meaning, then line by line to
// show that nothing else in the file was touched, tabs and blank lines included.
TEST(ScreensaverHost, TheEntryComesFirstAndSelectedWhileEverythingElseStays) {
  TTempDir dir;
  const std::string file = dir.File(".xscreensaver");
  WriteFileBytes(file, kSettings);
  const std::string player = dir.File("Lake.scr");
  InstallIntoHost(file, player);
  const QJsonObject list = ReadList(file);
  EXPECT_EQ(list["mode"].toString(), "one");
  EXPECT_EQ(list["selected"].toInt(), 0);
  const QJsonArray programs = list["programs"].toArray();
  ASSERT_EQ(programs.size(), 4);
  EXPECT_EQ(programs[0]["name"].toString(), "Lake");
  // The path is one single-quoted word, so the shell passes it on unchanged, with /S as a separate
  // argument.
  EXPECT_EQ(FromQ(programs[0]["command"].toString()), "'" + player + "' /S");
  EXPECT_EQ(programs[1]["command"].toString(), "maze -root");
  EXPECT_EQ(programs[2]["command"].toString(), "superquadrics -root");
  EXPECT_EQ(programs[3]["name"].toString(), "Qix (solid)");
  EXPECT_FALSE(programs[3]["enabled"].toBool());

  // Every line but the entry, mode and selected is the old file's, in order.
  std::vector<std::string> expected = Lines(kSettings);
  // Indexes 2 and 3 are the mode and selected lines of kSettings. The selection counts from 0, so
  // 0 is the new first entry.
  expected[2] = "mode:\t\tone";
  expected[3] = "selected:\t0";
  std::vector<std::string> got = Lines(ReadFileBytes(file));
  ASSERT_EQ(got.size(), expected.size() + 1);
  // Index 5 is the "programs:" line, so the new entry is at 6; once it is taken out, both lists
  // must match.
  got.erase(got.begin() + 6);
  EXPECT_EQ(got, expected);
}

// The second installation of Lake moves it back to the front and pushes Other to second place.
// Three old entries and two new ones make 5, where a duplicate would make 6.
TEST(ScreensaverHost, InstallingTwiceKeepsOneEntryAndThePermissions) {
  TTempDir dir;
  const std::string file = dir.File(".xscreensaver");
  WriteFileBytes(file, kSettings);
  // A mode unlike the usual default, so a rewrite that made a fresh file without copying the
  // permissions would be noticed.
  chmod(file.c_str(), 0600);
  InstallIntoHost(file, dir.File("Lake.scr"));
  InstallIntoHost(file, dir.File("Other.scr"));
  InstallIntoHost(file, dir.File("Lake.scr"));
  const QJsonArray programs = ReadList(file)["programs"].toArray();
  ASSERT_EQ(programs.size(), 5);
  EXPECT_EQ(programs[0]["name"].toString(), "Lake");
  EXPECT_EQ(programs[1]["name"].toString(), "Other");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ScreensaverHost, AMissingFileOrListIsMade) {
  TTempDir dir;
  const std::string file = dir.File(".xscreensaver");
  InstallIntoHost(file, dir.File("Lake.scr"));
  QJsonObject list = ReadList(file);
  EXPECT_EQ(list["mode"].toString(), "one");
  EXPECT_EQ(list["selected"].toInt(), 0);
  EXPECT_EQ(list["programs"].toArray().size(), 1);

  // A list whose first line holds an entry, in a file without a final line end.
  WriteFileBytes(file, "timeout: 1\nprograms: maze -root \\n\\\n  qix -root");
  // Here the first old entry shares its line with "programs:", and the last has neither an end
  // mark nor a line end. The new entry has to go in front of the first without swallowing either,
  // and mode and selected have no lines to change.
  InstallIntoHost(file, dir.File("Lake.scr"));
  list = ReadList(file);
  const QJsonArray programs = list["programs"].toArray();
  ASSERT_EQ(programs.size(), 3);
  EXPECT_EQ(programs[0]["name"].toString(), "Lake");
  EXPECT_EQ(programs[1]["command"].toString(), "maze -root");
  EXPECT_EQ(programs[2]["command"].toString(), "qix -root");
  EXPECT_EQ(list["other"].toArray()[0].toString(), "timeout: 1");
}

// Unquoted, these names would make the shell expand $HOME and $1, run x, or end the command at a
// semicolon. The apostrophe matters most, since it would close the single quotes around the path.
TEST(ScreensaverHost, TheHostStartsAnAwkwardPathWithSlashSAlone) {
  TTempDir dir;
  const std::string folder = dir.File("my $HOME; it's \"here\" `x`");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string player = folder + "/Lake $1 ; rm.scr";
  const std::string record = dir.File("argv.txt");
  MakeRecordingProgram(player, record);
  ASSERT_TRUE(IsInstallablePath(player));
  const std::string file = dir.File(".xscreensaver");
  WriteFileBytes(file, kSettings);
  InstallIntoHost(file, player);
  const TCommandResult r =
      RunCommand({"python3", FixturePath("xscreensaver_list.py"), "run", file});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The record must hold exactly two lines; a path split or expanded by the shell would give other
  // lines or no record at all.
  EXPECT_EQ(ReadFileBytes(record), player + "\n/S\n");
}

// Backslashes and control characters are refused because the list itself uses them, as in the
// "\n\" that ends an entry. Quotes, spaces, $ and semicolons are accepted, since shell quoting can
// carry them.
TEST(ScreensaverHost, PathsThatTheListWouldChangeAreRefused) {
  for (const char* path : {"relative.scr", "", "/a\\b.scr", "/a\nb.scr", "/a\tb.scr", "/a\x7f.scr"})
    EXPECT_FALSE(IsInstallablePath(path)) << path;
  EXPECT_TRUE(IsInstallablePath("/tmp/a b'c\"$;.scr"));
}

// Two ways to fail: the folder is missing and is not created, or a folder already has the file's
// name. The last check makes sure the failed installation did not remove that folder.
TEST(ScreensaverHost, AFileThatCannotBeWrittenRaises) {
  TTempDir dir;
  EXPECT_THROW(InstallIntoHost(dir.File("missing/.xscreensaver"), dir.File("Lake.scr")), Exception);
  ASSERT_EQ(mkdir(dir.File(".xscreensaver").c_str(), 0755), 0);
  EXPECT_THROW(InstallIntoHost(dir.File(".xscreensaver"), dir.File("Lake.scr")), Exception);
  EXPECT_TRUE(DirectoryExists(dir.File(".xscreensaver")));
}

TEST(ScreensaverHost, TheHostIsFoundOnThePath) {
  TTempDir dir;
  ASSERT_EQ(mkdir(dir.File("bin").c_str(), 0755), 0);
  WriteFileBytes(dir.File("bin/xscreensaver"), "#!/bin/sh\n");
  WriteFileBytes(dir.File("xscreensaver"), "not executable");
  // The search must get past a folder that does not exist, a file of the right name that is not
  // executable, and an empty element before it reaches bin.
  const std::string path = dir.File("none") + ":" + dir.Path() + "::" + dir.File("bin");
  // Both files lack the execute bit at this point, so nothing is found; only the one in bin gains
  // it below.
  EXPECT_EQ(FindProgramOnPath("xscreensaver", path), "");
  chmod(dir.File("bin/xscreensaver").c_str(), 0755);
  EXPECT_EQ(FindProgramOnPath("xscreensaver", path), dir.File("bin/xscreensaver"));
}

// Hand-written entries for the same file, each checked first to start it through /bin/sh as
// the host would, are replaced by the one entry; entries for other files stay.
TEST(ScreensaverHost, AnEntryForTheSameFileIsFoundInAnySpellingOfItsPath) {
  TTempDir dir;
  const std::string home = dir.File("home");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((home + "/my savers").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((home + "/my savers/x").c_str(), 0755), 0);
  // The link's target is relative to home, so home/link/Lake.scr and home/my savers/Lake.scr are
  // the same file.
  ASSERT_EQ(symlink("my savers", (home + "/link").c_str()), 0);
  // The rows with ~ and $HOME need this folder as home both in this process, which compares the
  // paths, and in the shell it starts.
  TScopedEnvironment homeVar("HOME", home.c_str());
  const std::string player = home + "/my savers/Lake.scr";
  const std::string record = dir.File("argv.txt");
  MakeRecordingProgram(player, record);
  // This program runs but records elsewhere, so the ".bak" row leaves the player's record absent.
  // It catches a comparison that only looks at how the path begins.
  MakeRecordingProgram(home + "/my savers/Lake.scr.bak", dir.File("other.txt"));
  const std::string escaped = home + "/my\\ savers/Lake.scr";
  struct TCase {
    std::string Entry;  // as the list's line holds it, before its "\n\"
    // Expected twice over: that the entry starts the player, and that the installation replaces
    // it.
    bool Same;
  };
  // The matching rows vary the quoting, the name, visual or "-" in front, what follows the path,
  // and the path itself. Quotes may open inside a word: sav'ers/Lake'.scr reads as
  // savers/Lake.scr. The last four rows differ by a longer name, by letter case, by having no
  // folder, and by a variable that is not set here.
  const TCase cases[] = {
      {"\"Lake\"  '" + player + "' /S", true},
      {"\"Lake\" \"" + player + "\" /S", true},
      {"\"" + player + "\" '" + player + "'", true},  // the quoted name, then the path
      {escaped, true},
      {"-\t\"My lake\" " + escaped + " /S -root", true},
      {"GL:\t'" + player + "' /S", true},
      {"- mono: '" + player + "'", true},
      {"'" + home + "/my savers/./x/../Lake.scr' /S", true},
      {"'" + home + "//my savers/Lake.scr'", true},
      {"'" + home + "/link/Lake.scr'", true},
      {"~/'my savers'/Lake.scr /S", true},
      {"\"L\" \"$HOME/my savers/Lake.scr\" /S", true},
      {"${HOME}/my\\ sav'ers/Lake'.scr", true},
      {"'" + player + "';echo", true},
      {"'" + player + ".bak' /S", false},
      {"'" + home + "/my savers/lake.scr' /S", false},
      {"Lake.scr /S", false},
      {"\"L\" \"$SAVERS/Lake.scr\"", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    const std::string file = dir.File(".xscreensaver");
    // The tested entry stands between two others and selected is 1, counted from 0, so the run
    // below starts exactly this entry.
    WriteFileBytes(file, "mode:\t\tone\nselected:\t1\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\t" +
                             c.Entry + "\t\\n\\\n\t\tqix -root\t\\n\\\n\n");
    // The entry as the host runs it.
    std::remove(record.c_str());
    // The exit code is not checked, because some rows name a program that cannot be started; the
    // record alone tells whether the player ran.
    RunCommand({"python3", FixturePath("xscreensaver_list.py"), "run", file});
    ASSERT_EQ(FileExists(record), c.Same) << "the fixture's entry does not do what it should";

    InstallIntoHost(file, player);
    const QJsonArray programs = ReadList(file)["programs"].toArray();
    // A replaced entry leaves two old ones and the new one, 3 in all; otherwise all three stay and
    // make 4, with qix at index 3 instead of 2.
    ASSERT_EQ(programs.size(), c.Same ? 3 : 4);
    EXPECT_EQ(programs[0]["name"].toString(), "Lake");
    EXPECT_EQ(programs[1]["command"].toString(), "maze -root");
    EXPECT_EQ(programs[c.Same ? 2 : 3]["command"].toString(), "qix -root");
  }
}
