/*
 * Checks how a list of recently used files is updated and how it is kept on disk. The update is
 * tried on plain lists without touching a file, while reading and writing use a temporary folder
 * for each test. Reading is lenient and turns a failure into an empty list, but writing reports
 * its failure to the caller.
 */
#include "studio/mainwindow/uRecentList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
using TList = std::vector<std::string>;

TEST(RecentList, AnEntryGoesToTheTopOnceAndTheListKeepsFive) {
  struct TCase {
    const char* Name;
    TList Before;
    std::string Added;
    TList After;
  } const cases[] = {
      {"empty", {}, "/a.kvx", {"/a.kvx"}},
      {"moves to the top", {"/a", "/b", "/c"}, "/b", {"/b", "/a", "/c"}},
      {"a sixth pushes the oldest out",
       {"/1", "/2", "/3", "/4", "/5"},
       "/6",
       {"/6", "/1", "/2", "/3", "/4"}},
      // Another program's longer list with repeats comes down to five distinct lines.
      {"longer and repeated",
       {"/x", "/1", "/x", "/2", "/3", "/4", "/5"},
       "/x",
       {"/x", "/1", "/2", "/3", "/4"}},
      {"repeats of other entries",
       {"/p1", "/p2", "/p1", "/p4", "/p2", "/p6", "/p7"},
       "/p5",
       {"/p5", "/p1", "/p2", "/p4", "/p6"}},
      // Linux names are case-sensitive: a name in another case is another file.
      {"case differs", {"/A.kvx"}, "/a.kvx", {"/a.kvx", "/A.kvx"}},
      {"a line break cannot be a line", {"/a"}, "/b\r\n/c", {"/a"}},
  };
  // The new entry goes first, then the old ones follow in order without repeats until there are
  // five: adding /x to /x /1 /x /2 /3 /4 /5 gives /x /1 /2 /3 /4.
  for (const TCase& c : cases) EXPECT_EQ(WithRecentFile(c.Before, c.Added), c.After) << c.Name;
}

TEST(RecentList, WrittenWithCrLfAfterEveryLineAndReadBackWhateverTheLineEnds) {
  const TTempDir dir;
  const std::string file = dir.File("recent.ini");
  WriteRecentList(file, {"/a b/ä.kvx", "/c.kvx"});
  EXPECT_EQ(ReadFileBytes(file), "/a b/ä.kvx\r\n/c.kvx\r\n");
  // One file with a byte order mark, a blank line, LF and CR endings and a last line without an
  // ending. The mark must not become part of the first name, and the blank line is no entry.
  WriteFileBytes(file, "\xEF\xBB\xBF/x.kvx\n\n/y.kvx\r/z.kvx");
  EXPECT_EQ(ReadRecentList(file), (TList{"/x.kvx", "/y.kvx", "/z.kvx"}));
}

TEST(RecentList, AMissingOrUnreadableFileIsAnEmptyListAndAnUnwritableOneRaises) {
  const TTempDir dir;
  EXPECT_TRUE(ReadRecentList(dir.File("missing.ini")).empty());
  // A folder under the list's name exists but cannot be read as a file, which is a different
  // failure from a missing name.
  std::filesystem::create_directory(dir.File("folder.ini"));
  EXPECT_TRUE(ReadRecentList(dir.File("folder.ini")).empty());
  EXPECT_ANY_THROW(WriteRecentList(dir.File("gone/recent.ini"), {"/a"}));
  EXPECT_ANY_THROW(WriteRecentList(dir.File("folder.ini"), {"/a"}));
}
}  // namespace
