#include "studio/uStudioFolders.h"

#include <gtest/gtest.h>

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
}  // namespace
