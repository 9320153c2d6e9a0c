// ctest-labels: asan
#include "player/uExtractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/uPackageMarker.h"
#include "engine/uProjectExtractor.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "tests/support/PackageTool.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {
// Builds the JSON list of package entries, so {"a", "b"} gives [{"data":"a"},{"data":"b"}]. The
// texts are pasted in unescaped; a quote or backslash must already be escaped for JSON.
std::string Entries(std::initializer_list<const char*> texts) {
  std::string s;
  for (const char* t : texts) s += std::string(s.empty() ? "" : ",") + "{\"data\":\"" + t + "\"}";
  return "[" + s + "]";
}

// Only builds the names out0, out1 and so on; whether a file appears there is up to the
// extraction.
std::vector<std::string> Targets(const TTempDir& dir, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(dir.File("out" + std::to_string(i)));
  return names;
}

// Every file below Root, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) found.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no fixed order, so the list is sorted to be comparable.
  std::sort(found.begin(), found.end());
  return found;
}
}  // namespace

// Covers a file without a marker, one cut off where the count should be, a missing file and a
// folder.
TEST(FindMarker, NoPackageLeavesEverythingAlone) {
  TTempDir dir;
  const std::string bare = MakePackage(dir, "bare", "{\"player_size\":5000,\"bare\":true}");
  const std::string noCount = MakePackage(dir, "nocount", "{\"player_size\":50,\"cut\":4}");
  for (const std::string& file : {bare, noCount, dir.File("missing"), dir.Path()}) {
    // Recognisable start values show that a failed search leaves both outputs untouched.
    int32_t offset = 11, count = 22;
    EXPECT_FALSE(FindMarker(file, offset, count)) << file;
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(count, 22);
    ExtractFiles(file, Targets(dir, 2));
    EXPECT_FALSE(fs::exists(dir.File("out0"))) << file;
  }
}

TEST(ExtractFiles, WritesAsManyFilesAsPackageAndNamesBothHold) {
  TTempDir dir;
  const std::string pkg = MakePackage(
      dir, "p",
      "{\"player_size\":3000,\"entries\":" + Entries({"header", "project", "", "obj0", "sound0"}) +
          "}");
  const std::vector<std::string> want = {"header", "project", "", "obj0", "sound0"};
  for (int names : {1, 3, 7}) {
    TTempDir out;
    ExtractFiles(pkg, Targets(out, names));
    for (int k = 0; k < names; ++k) {
      const std::string target = out.File("out" + std::to_string(k));
      if (k < 5)
        EXPECT_EQ(ReadFileBytes(target), want[static_cast<size_t>(k)]) << names << " " << k;
      else
        EXPECT_FALSE(fs::exists(target)) << names << " " << k;
    }
    EXPECT_EQ(FilesBelow(out.Path()).size(), static_cast<size_t>(std::min(names, 5)));
  }
}

// The link itself is replaced by a regular file. Writing through it would have changed the victim.
TEST(ExtractFiles, ReplacesAnOldTargetAndNeverFollowsALink) {
  TTempDir dir;
  const std::string pkg = MakePackage(dir, "p", "{\"entries\":" + Entries({"new"}) + "}");
  WriteFileBytes(dir.File("victim"), "keep");
  fs::create_symlink(dir.File("victim"), dir.File("out0"));
  ExtractFiles(pkg, Targets(dir, 1));
  EXPECT_EQ(ReadFileBytes(dir.File("out0")), "new");
  EXPECT_FALSE(fs::is_symlink(dir.File("out0")));
  EXPECT_EQ(ReadFileBytes(dir.File("victim")), "keep");
}

TEST(ExtractFiles, CraftedPackagesNeverCrashAndKeepWhatCanBeRead) {
  TTempDir dir;
  const struct {
    const char* what;
    std::string spec;
    std::vector<const char*> want;  // nullptr: the target is not created
  } cases[] = {
      {"cut inside the second file",
       "{\"entries\":" + Entries({"aaaa", "bbbbbbbb", "cc"}) + ",\"cut\":10}",
       {"aaaa", "bbbb", ""}},
      {"cut inside a size",
       "{\"entries\":" + Entries({"aaaa", "bb"}) + ",\"cut\":4}",
       {"aaaa", ""}},
      {"negative count", "{\"count\":-1,\"entries\":" + Entries({"aaaa"}) + "}", {nullptr}},
      {"count far beyond the entries",
       "{\"count\":2147483647,\"entries\":" + Entries({"aaaa"}) + "}",
       {"aaaa", "", ""}},
      {"negative size stops the extraction",
       "{\"entries\":[{\"data\":\"aaaa\"},{\"size\":-5,\"data\":\"bb\"},{\"data\":\"cc\"}]}",
       {"aaaa", nullptr, nullptr}},
      {"size beyond the end",
       "{\"count\":3,\"entries\":[{\"data\":\"aaaa\"},{\"size\":2147483647,\"data\":\"bb\"}]}",
       {"aaaa", "bb", ""}},
  };
  for (const auto& c : cases) {
    TTempDir out;
    const std::string pkg = MakePackage(dir, "p", c.spec);
    ExtractFiles(pkg, Targets(out, static_cast<int>(c.want.size())));
    for (size_t k = 0; k < c.want.size(); ++k) {
      const std::string target = out.File("out" + std::to_string(k));
      if (c.want[k])
        EXPECT_EQ(ReadFileBytes(target), c.want[k]) << c.what << " " << k;
      else
        EXPECT_FALSE(fs::exists(target)) << c.what << " " << k;
    }
  }
}

TEST(ExtractFiles, ATargetThatCannotBeCreatedIsReadPast) {
  TTempDir dir;
  const std::string pkg =
      MakePackage(dir, "p", "{\"entries\":" + Entries({"a", "bb", "ccc"}) + "}");
  fs::create_directory(dir.File("folder"));
  ExtractFiles(pkg, {dir.File("no/such/folder/x"), dir.File("folder"), dir.File("last")});
  EXPECT_EQ(ReadFileBytes(dir.File("last")), "ccc");
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
}

TEST(PackageTargets, HeaderNamesNeverLeaveTheExtractionFolder) {
  TTempDir dir;
  const std::string header =
      "[Header]\\r\\nResCount=50\\r\\nRes0=BVHeader.dat\\r\\nRes1=../../x\\r\\nRes2=/etc/x\\r\\n"
      "Res3=..\\r\\nRes4=a\\\\\\\\b\\r\\nRes5=obj5.png\\r\\nRes7=sound0.wav\\r\\n";
  std::string entries = "[{\"data\":\"" + header + "\"}";
  for (int k = 1; k < 9; ++k) entries += ",{\"data\":\"file" + std::to_string(k) + "\"}";
  const std::string pkg = MakePackage(dir, "p", "{\"entries\":" + entries + "]}");
  const std::string folder = dir.Path() + "a/b/";
  fs::create_directories(folder);

  ExtractFiles(pkg, {folder + "BVHeader.dat"});
  const auto targets = PackageTargets(pkg, folder + "BVHeader.dat", folder);
  // ResCount 50 is capped at the package's nine files; a missing Res6 is an empty name.
  const std::vector<std::string> want = {
      folder + "BVHeader.dat", "", "", "", "", folder + "obj5.png", "", folder + "sound0.wav", ""};
  EXPECT_EQ(targets, want);

  ExtractFiles(pkg, targets);
  EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"a/b/BVHeader.dat", "a/b/obj5.png",
                                                              "a/b/sound0.wav", "p", "p.json"}));
  EXPECT_EQ(ReadFileBytes(folder + "sound0.wav"), "file7");
}

TEST(PackageTargets, CountsFromCraftedHeadersStayBounded) {
  TTempDir dir;
  const struct {
    const char* what;
    const char* resCount;
    const char* count;
    size_t want;
  } cases[] = {
      {"negative ResCount", "-3", "2", 0},
      {"ResCount beyond the package", "9", "2", 2},
      // at most one file per four bytes behind the count
      {"huge counts on a small file", "2147483647", "2147483647", 11},
  };
  for (const auto& c : cases) {
    const std::string pkg =
        MakePackage(dir, "p",
                    std::string("{\"count\":") + c.count +
                        ",\"entries\":[{\"data\":\"[Header]\\nResCount=" + c.resCount +
                        "\\nRes0=h\\n\"},{\"data\":\"x\"}]}");
    ExtractFiles(pkg, {dir.File("h")});
    EXPECT_EQ(PackageTargets(pkg, dir.File("h"), dir.Path()).size(), c.want) << c.what;
  }
  EXPECT_TRUE(PackageTargets(dir.File("missing"), dir.File("h"), dir.Path()).empty());
}

// The player holds the marker only in plain text: a program file that held the shifted form
// would be taken for a package.
TEST(PackageMarker, NoProgramFileHoldsTheShiftedMarker) {
  const auto shifted = ShiftedPackageMarker();
  const std::string marker(shifted.begin(), shifted.end());
  std::vector<std::string> files = {ProgramFile(),
                                    std::string(VANTAPLAY_BINARY_DIR) + "/engine/libengine.a"};
  const std::string player = std::string(VANTAPLAY_BINARY_DIR) + "/player/VantaplayScr";
  if (fs::exists(player)) files.push_back(player);
  for (const auto& file : files) {
    const std::string bytes = ReadFileBytes(file);
    EXPECT_NE(bytes.find(PackageMarker), std::string::npos) << file;
    EXPECT_EQ(bytes.find(marker), std::string::npos) << file;
  }
}
