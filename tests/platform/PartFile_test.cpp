#include "platform/PartFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/FileStream.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

namespace {
size_t FilesIn(const std::string& folder) {
  return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(PartFile, ReplacesTheTargetOnlyWhenRenamedKeepingItsPermissions) {
  const TTempDir dir;
  const std::string target = dir.File("a.kvx");
  WriteFileBytes(target, "old");
  chmod(target.c_str(), 0640);
  {
    TPartFile part(target);
    WriteFileBytes(part.Name(), "dropped");
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
  TPartFile part(target);
  WriteFileBytes(part.Name(), "new");
  part.RenameOver(true);
  EXPECT_EQ(ReadFileBytes(target), "new");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(PartFile, ALinkIsReplacedWhereItPointsAndAMissingFolderRaises) {
  const TTempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  WriteFileBytes(dir.File("real/a.kvx"), "old");
  std::filesystem::create_symlink(dir.File("real/a.kvx"), dir.File("link.kvx"));
  TPartFile part(dir.File("link.kvx"));
  WriteFileBytes(part.Name(), "new");
  part.RenameOver(true);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.kvx")));
  EXPECT_EQ(ReadFileBytes(dir.File("real/a.kvx")), "new");
  EXPECT_ANY_THROW(TPartFile(dir.File("gone/a.kvx")));
}

TEST(PartFile, AWriteCutShortByTheFileSizeLimitLeavesTheTarget) {
  const TTempDir dir;
  const std::string target = dir.File("big.bin");
  WriteFileBytes(target, std::string(100, 'o'));
  {
    const TFileSizeLimit limit(1000);
    EXPECT_ANY_THROW({
      TPartFile part(target);
      WriteFileBytes(part.Name(), std::string(5000, 'n'));
      part.RenameOver(true);
    });
  }
  EXPECT_EQ(ReadFileBytes(target), std::string(100, 'o'));
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}
}  // namespace
