#include "studio/uStudioFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
TEST(StudioFolders, MakesWhatIsMissingAndKeepsWhatIsThere) {
  const TTempDir dir;
  const std::string studio = dir.File("Documents/Corvalis Studio/");
  CreateStudioFolders(studio);
  for (const char* sub : {"Files", "images", "Sounds"})
    EXPECT_TRUE(DirectoryExists(studio + sub)) << sub;
  WriteFileBytes(studio + "Files/kept.kvx", "x");
  CreateStudioFolders(studio);
  EXPECT_TRUE(FileExists(studio + "Files/kept.kvx"));
}

TEST(StudioFolders, AFolderThatCannotBeMadeIsNoError) {
  const TTempDir dir;
  WriteFileBytes(dir.File("Documents"), "a file where the folder would go");
  EXPECT_NO_THROW(CreateStudioFolders(dir.File("Documents/Corvalis Studio/")));
  EXPECT_FALSE(DirectoryExists(dir.File("Documents/Corvalis Studio")));
}
TEST(StudioFolders, SaysWhichFolderCannotBeReadOrWritten) {
  const TTempDir dir;
  const std::string studio = dir.File("Corvalis Studio/");
  CreateStudioFolders(studio);
  EXPECT_FALSE(StudioFolderProblem(studio).has_value());
  // A folder that cannot be read comes first, whatever else is wrong.
  std::filesystem::remove(studio + "Sounds");
  std::filesystem::create_symlink("Sounds", studio + "Sounds");  // looking into it fails
  std::filesystem::remove(studio + "images");
  auto problem = StudioFolderProblem(studio);
  ASSERT_TRUE(problem.has_value());
  EXPECT_TRUE(problem->Unreadable);
  EXPECT_EQ(problem->Folder, studio + "Sounds/");
  EXPECT_EQ(problem->Reason, "Too many levels of symbolic links");
  std::filesystem::remove(studio + "Sounds");
  std::filesystem::create_directory(studio + "Sounds");
  problem = StudioFolderProblem(studio);
  ASSERT_TRUE(problem.has_value());
  EXPECT_FALSE(problem->Unreadable);
  EXPECT_EQ(problem->Folder, studio + "images/");
  EXPECT_EQ(problem->Reason, "No such file or directory");
  // Permissions stop everyone but the superuser.
  if (geteuid() != 0) {
    CreateStudioFolders(studio);
    chmod(studio.c_str(), 0500);
    problem = StudioFolderProblem(studio);
    chmod(studio.c_str(), 0700);
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->Unreadable);
    EXPECT_EQ(problem->Folder, studio);
    EXPECT_EQ(problem->Reason, "Permission denied");
  }
}
}  // namespace
