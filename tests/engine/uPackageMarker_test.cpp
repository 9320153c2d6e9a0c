// ctest-labels: asan
#include "engine/uPackageMarker.h"

#include <gtest/gtest.h>

#include "platform/FileStream.h"
#include "tests/support/PackageTool.h"
#include "tests/support/TestFiles.h"

namespace {
// A package made by the independent writer: a player part of PlayerSize filler bytes and Tail,
// then the marker and a count of 7.
std::string Package(const TTempDir& dir, int playerSize, const std::string& tail = "",
                    const std::string& more = "") {
  // The pieces are pasted into the JSON as they are, so tail must already be escaped and more must
  // open with its own comma.
  return MakePackage(dir, "p",
                     "{\"player_size\":" + std::to_string(playerSize) + ",\"player_tail\":\"" +
                         tail + "\",\"count\":7" + more + "}");
}
}  // namespace

// The expected offset is the position of the count, not of the marker: player bytes, tail and the
// 13 marker bytes added up. A tail of "|CWSF" behind 10 bytes gives 10 + 5 + 13 = 28. In that case
// the '|' that breaks the partial match is itself the start of the real marker, so a search that
// drops the byte it failed on would miss it.
TEST(FindMarker, OffsetIsJustBehindTheFirstMarker) {
  TTempDir dir;
  // The marker as a package stores it, with a count of 3 behind it.
  const std::string marker = "|CWSFTSPVSDF~\\u0003\\u0000\\u0000\\u0000";
  const struct {
    const char* what;
    int playerSize;
    std::string tail, more;
    int32_t offset, count;
  } cases[] = {
      {"a large player", 1000000, "", "", 1000013, 7},
      {"marker right behind a '|'", 10, "|", "", 24, 7},
      {"marker behind a partial match", 10, "|CWSF", "", 28, 7},
      {"marker at the start", 0, "", "", 13, 7},
      {"an earlier marker wins", 10, marker + "xx", "", 23, 3},
      {"a marker inside a packed file is not looked at", 10, "",
       ",\"entries\":[{\"data\":\"" + marker + "\"}]", 23, 7},
  };
  for (const auto& c : cases) {
    const std::string pkg = Package(dir, c.playerSize, c.tail, c.more);
    int32_t offset = -1, count = -1;
    EXPECT_TRUE(FindMarker(pkg, offset, count)) << c.what;
    EXPECT_EQ(offset, c.offset) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
  }
}

// The file is read in blocks of 1001 bytes: a match goes on from one block into the next.
TEST(FindMarker, MarkerSplitAcrossBlocksAtEveryByte) {
  TTempDir dir;
  // With an empty player the package begins with the marker itself, so the 'z' filler put in front
  // of it alone decides where the marker lies.
  const std::string package = ReadFileBytes(Package(dir, 0));
  for (int boundary : {1001, 2002})
    for (int before = 1; before < 13; ++before) {
      // Exactly before bytes of the marker end up in front of the boundary. For 1001 and 4 the
      // filler is 997 bytes, the marker covers 997 to 1009, and the expected offset is 1010.
      // Running from 1 to 12 leaves at least one marker byte on both sides.
      const int playerSize = boundary - before;
      WriteFileBytes(dir.File("split"),
                     std::string(static_cast<size_t>(playerSize), 'z') + package);
      int32_t offset = -1, count = -1;
      EXPECT_TRUE(FindMarker(dir.File("split"), offset, count)) << boundary << " " << before;
      EXPECT_EQ(offset, playerSize + 13) << boundary << " " << before;
      EXPECT_EQ(count, 7) << boundary << " " << before;
    }
}

TEST(FindMarker, NoMarkerOrAFileThatCannotBeReadLeavesOffsetAndCountAlone) {
  TTempDir dir;
  WriteFileBytes(dir.File("empty"), "");
  // The count takes four bytes, so cutting 5 also removes one byte of the marker, while cutting 2
  // keeps the marker whole and leaves half a count. A marker without a complete count must not be
  // reported as found.
  const std::string files[] = {
      MakePackage(dir, "bare", "{\"player_size\":5000,\"bare\":true}"),
      MakePackage(dir, "short", "{\"player_size\":50,\"cut\":5}"),  // the marker's last byte
      MakePackage(dir, "nocount", "{\"player_size\":50,\"cut\":2}"),
      dir.File("empty"),
      dir.File("missing"),
      dir.Path(),  // a folder
  };
  for (const std::string& file : files) {
    // Two different values, so that outputs cleared or swapped on failure show up.
    int32_t offset = 11, count = 22;
    EXPECT_FALSE(FindMarker(file, offset, count)) << file;
    EXPECT_EQ(offset, 11) << file;
    EXPECT_EQ(count, 22) << file;
  }
}

TEST(ReadPackageHeader, TheFirstFileOfAPackageThatReadsBackWhole) {
  TTempDir dir;
  const std::string big(static_cast<size_t>(MaxPackageHeaderSize) + 1, 'h');
  struct TCase {
    const char* What;
    std::string Spec;  // behind the player part
    bool Read;
  };
  // A package is refused as a whole even if its header could be read: in the case with "cut" the
  // header is intact and just the last byte of "abc" is gone. An empty header is valid, but a
  // package without files has no header to give.
  const TCase cases[] = {
      {"three files", R"("entries": [{"data": "[Header]"}, {"data": "p"}, {"data": "m"}])", true},
      {"a large file behind the header",
       R"("entries": [{"data": "[Header]"}, {"data": ")" + std::string(5000, 'x') + "\"}]", true},
      {"an empty header", R"("entries": [{"data": ""}])", true},
      {"no files", R"("entries": [])", false},
      {"a negative count", R"("count": -1, "entries": [{"data": "[Header]"}])", false},
      {"more files counted than held", R"("count": 3, "entries": [{"data": "[Header]"}])", false},
      {"the last file cut short", R"("entries": [{"data": "[Header]"}, {"data": "abc"}], "cut": 1)",
       false},
      {"a negative size", R"("entries": [{"data": "[Header]"}, {"size": -2, "data": ""}])", false},
      {"a size beyond the file", R"("entries": [{"size": 400, "data": "[Header]"}])", false},
      {"a header too large", R"("entries": [{"data": ")" + big + "\"}]", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string file =
        MakePackage(dir, "p", R"({"player_size": 3000, "player_tail": "P", )" + c.Spec + "}");
    // Neither value fits a good package here, so they show both a missing write on success and an
    // unwanted one on failure.
    std::string header = "old";
    int32_t count = -5;
    ASSERT_EQ(ReadPackageHeader(file, header, count), c.Read);
    if (c.Read) {
      // ReadPackage unpacks each file into the folder under its number, so "0" holds the header
      // that is compared below.
      const QJsonObject package = ReadPackage(file, dir.Path());
      EXPECT_EQ(count, package["count"].toInt());
      EXPECT_EQ(header, ReadFileBytes(dir.File("0")));
    } else {
      EXPECT_EQ(header, "old");
      EXPECT_EQ(count, -5);
    }
  }
  std::string header;
  int32_t count = 0;
  EXPECT_FALSE(ReadPackageHeader(dir.File("missing"), header, count));
  EXPECT_FALSE(ReadPackageHeader(dir.Path(), header, count));
}
