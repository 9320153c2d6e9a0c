/*
 * Checks the copying of sample projects and sounds from a samples folder into the user's data
 * folder, .kvx files to "Files" and .wav files to "Sounds". Each test builds both folders in a
 * temporary place and looks at what is there after the call. A file that already exists wins over
 * the sample, and trouble with one folder neither raises nor stops the other.
 */
#include "studio/mainwindow/uSampleCopy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "studio/uStudioFolders.h"
#include "tests/support/TestFiles.h"

namespace {
TEST(SampleCopy, CopiesWhatIsMissingAndNeverReplacesAFile) {
  const TTempDir dir;
  // Both names end in a slash because file names are appended to them directly.
  const std::string samples = dir.File("Samples/"), data = dir.File("data/");
  std::filesystem::create_directory(samples);
  CreateStudioFolders(data);
  WriteFileBytes(samples + "Lake.kvx", "lake");
  WriteFileBytes(samples + "Alps.KVX", "alps");
  WriteFileBytes(samples + "surf.wav", "surf");
  WriteFileBytes(samples + "notes.txt", "not a sample");
  // The text differs from the sample's, so an overwrite would show in the content.
  WriteFileBytes(data + "Files/Alps.KVX", "the user's own");
  CopyMissingSamples(samples, data);
  EXPECT_EQ(ReadFileBytes(data + "Files/Lake.kvx"), "lake");
  EXPECT_EQ(ReadFileBytes(data + "Files/Alps.KVX"), "the user's own");
  EXPECT_EQ(ReadFileBytes(data + "Sounds/surf.wav"), "surf");
  EXPECT_FALSE(FileExists(data + "Files/notes.txt"));
  EXPECT_FALSE(FileExists(data + "notes.txt"));
  // Nothing but the copies: no part files left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data + "Files"), {}), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data + "Sounds"), {}), 1);
  // A sample the user deleted comes back; a link in its place is left alone.
  std::filesystem::remove(data + "Files/Lake.kvx");
  std::filesystem::remove(data + "Sounds/surf.wav");
  // The link points to nothing, so a test that follows links reports the name as free. Copying
  // through it would then create the file "nowhere", which the last check rules out.
  std::filesystem::create_symlink(dir.File("nowhere"), data + "Sounds/surf.wav");
  CopyMissingSamples(samples, data);
  EXPECT_EQ(ReadFileBytes(data + "Files/Lake.kvx"), "lake");
  EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
}

// "Files" a link to itself: looking into it fails, as in a folder the user cannot search.
TEST(SampleCopy, AFolderThatCannotBeSearchedIsSkippedAndTheOthersStillGetTheirs) {
  const TTempDir dir;
  const std::string samples = dir.File("Samples/"), data = dir.File("data/");
  std::filesystem::create_directory(samples);
  CreateStudioFolders(data);
  std::filesystem::remove(data + "Files");
  // The target is relative to the link's own folder, so "Files" leads back to itself. Looking up a
  // name in it ends in an error, not in a plain "not found".
  std::filesystem::create_symlink("Files", data + "Files");
  WriteFileBytes(samples + "Lake.kvx", "lake");
  WriteFileBytes(samples + "surf.wav", "surf");
  EXPECT_NO_THROW(CopyMissingSamples(samples, data));
  EXPECT_EQ(ReadFileBytes(data + "Sounds/surf.wav"), "surf");
}

TEST(SampleCopy, AMissingSampleFolderOrDataFolderIsNoError) {
  const TTempDir dir;
  EXPECT_NO_THROW(CopyMissingSamples(dir.File("none/"), dir.File("data/")));
  std::filesystem::create_directory(dir.File("Samples"));
  WriteFileBytes(dir.File("Samples/a.kvx"), "a");
  // Here the samples exist but the data folder was never created. The copy must neither raise nor
  // create the target folders itself.
  EXPECT_NO_THROW(CopyMissingSamples(dir.File("Samples/"), dir.File("data/")));
  EXPECT_FALSE(FileExists(dir.File("data/Files/a.kvx")));
}
}  // namespace
