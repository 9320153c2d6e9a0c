/*
 * Checks how TPartFile replaces a file: the constructor creates a part file beside the target, the
 * caller writes to Name(), and RenameOver moves the result onto the target. A part that is
 * destroyed before its rename disappears and leaves the target as it was. While it lives, a part
 * holds a lock, by which a later constructor for the same target tells parts in use from leftovers
 * it may remove. FilesIn counts the folder's entries so that a forgotten part shows up.
 * ReplaceFileBytes is held to the same promises in a single call.
 */
#include "platform/PartFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileStream.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

namespace {
// Counts entries of every kind directly in the folder, subfolders and links included, without
// descending into them.
size_t FilesIn(const std::string& folder) {
  return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(PartFile, ReplacesTheTargetOnlyWhenRenamedKeepingItsPermissions) {
  const TTempDir dir;
  const std::string target = dir.File("a.kvx");
  WriteFileBytes(target, "old");
  // Mode 0640 differs from the 0600 of a private temporary file and from the 0644 a new file gets
  // under the common umask 022, so finding it afterwards shows it was carried over from the
  // target.
  chmod(target.c_str(), 0640);
  {
    TPartFile part(target);
    WriteFileBytes(part.Name(), "dropped");
    // The second entry is the part. It lies in the target's folder because a rename can replace a
    // file in one step only within one file system.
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
  // Counted while the part object still lives: the rename has moved its file, so no second name
  // remains.
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(PartFile, ALinkIsReplacedWhereItPointsAndAMissingFolderRaises) {
  const TTempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  WriteFileBytes(dir.File("real/a.kvx"), "old");
  // Renaming straight onto the link would replace the link itself and leave real/a.kvx with its
  // old content, hence the checks on both.
  std::filesystem::create_symlink(dir.File("real/a.kvx"), dir.File("link.kvx"));
  TPartFile part(dir.File("link.kvx"));
  WriteFileBytes(part.Name(), "new");
  part.RenameOver(true);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.kvx")));
  EXPECT_EQ(ReadFileBytes(dir.File("real/a.kvx")), "new");
  // The constructor itself raises, before a caller has produced any data that could not be stored.
  EXPECT_ANY_THROW(TPartFile(dir.File("gone/a.kvx")));
}

TEST(PartFile, AWriteCutShortByTheFileSizeLimitLeavesTheTarget) {
  const TTempDir dir;
  const std::string target = dir.File("big.bin");
  WriteFileBytes(target, std::string(100, 'o'));
  {
    // The old file's 100 bytes fit the limit of 1000, the new 5000 do not, so the write fails
    // midway. The exception skips the rename, and unwinding destroys the part, which removes the
    // incomplete file.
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

// Looks at the path itself without following a link, so a link with a missing target still counts
// as existing. A missing path gives false instead of an exception.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

TEST(PartFile, IsNamedAfterItsTargetAndLockedWhileItLives) {
  const TTempDir dir;
  const std::string target = dir.File("big.kvx");
  TPartFile part(target);
  const std::string name = std::filesystem::path(part.Name()).filename().string();
  const std::string prefix = "big.kvx.part-";
  EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
  // The name ends in six characters, each a digit or a lower-case letter; the clean-up recognises
  // leftovers by this form.
  EXPECT_EQ(name.size(), prefix.size() + 6) << name;
  EXPECT_EQ(name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", prefix.size()),
            std::string::npos)
      << name;
  // An flock lock belongs to the open file description, so a second open conflicts even within the
  // same process, and the test needs no other process to see the lock.
  const int fd = ::open(part.Name().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);  // another open of it cannot take the lock
  ::close(fd);
}

TEST(PartFile, RemovesOnlyStaleUnlockedPartsOfItsOwnTarget) {
  const TTempDir dir;
  const std::string target = dir.File("big.kvx");
  WriteFileBytes(dir.File("outside"), "keep");
  const std::vector<std::string> stale = {"big.kvx.part-2nsn29", "big.kvx.part-000000"};
  const std::vector<std::string> kept = {
      "other.kvx.part-2nsn29",  // another target's
      "big.kvx.part-2nsn2",     // not a name of ours
      "big.kvx.part-2NSN29",    // nor this
      "big.kvx.2nsn29s2",       // nor the unmarked names of older versions
      "big.kvx.part-2nsn29.kvx", "big.kvx",
  };
  for (const auto& n : stale) WriteFileBytes(dir.File(n), "left by a crash");
  for (const auto& n : kept) WriteFileBytes(dir.File(n), "not ours to remove");
  // "folder", "linked" and "busy00" all have six valid characters, so these names match the
  // pattern. What spares them is being a folder, being a link and being locked.
  std::filesystem::create_directory(dir.File("big.kvx.part-folder"));
  std::filesystem::create_symlink(dir.File("outside"), dir.File("big.kvx.part-linked"));
  // One that another writer still holds.
  const std::string busy = dir.File("big.kvx.part-busy00");
  WriteFileBytes(busy, "being written");
  // The descriptor stays open to the end of the test, since closing it would release the lock and
  // make the file look abandoned.
  const int fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

  // Creating a part is what triggers the clean-up; there is no separate call for it.
  TPartFile part(target);
  for (const auto& n : stale) EXPECT_FALSE(Exists(dir.File(n))) << n;
  for (const auto& n : kept) EXPECT_EQ(ReadFileBytes(dir.File(n)), "not ours to remove") << n;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("big.kvx.part-folder")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("big.kvx.part-linked")));
  EXPECT_EQ(ReadFileBytes(dir.File("outside")), "keep");
  EXPECT_EQ(ReadFileBytes(busy), "being written");
  ::close(fd);
}

TEST(PartFile, TwoWritersOfOneTargetKeepEachOthersPartsAndBothLand) {
  const TTempDir dir;
  const std::string target = dir.File("a.kvx");
  TPartFile first(target);
  WriteFileBytes(first.Name(), "first");
  // This constructor runs the clean-up while the first part is in use. The first writer's lock is
  // what keeps its data from being removed as a leftover.
  TPartFile second(target);
  EXPECT_NE(second.Name(), first.Name());
  EXPECT_EQ(ReadFileBytes(first.Name()), "first");
  WriteFileBytes(second.Name(), "second");
  // Each writer renames its own part, so both succeed and the later rename decides the final
  // content.
  first.RenameOver(false);
  EXPECT_EQ(ReadFileBytes(target), "first");
  second.RenameOver(false);
  EXPECT_EQ(ReadFileBytes(target), "second");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(PartFile, ReplaceFileBytesKeepsTheOldFileWhenTheWriteFails) {
  const TTempDir dir;
  const std::string target = dir.File("WaveSetting.ini");
  WriteFileBytes(target, std::string(100, 'o'));
  chmod(target.c_str(), 0600);
  ReplaceFileBytes(target, "new");
  EXPECT_EQ(ReadFileBytes(target), "new");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    const TFileSizeLimit limit(1000);
    // The failed call must leave the "new" of the successful one before it, and no part beside it.
    EXPECT_ANY_THROW(ReplaceFileBytes(target, std::string(5000, 'n')));
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}
}  // namespace
