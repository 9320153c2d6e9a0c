// The sound dialog's list filling, name resolving and delay conversion.
#include "studio/dialogs/uSoundChoice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/uBVProject.h"
#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
TEST(WaveFileNames, RegularWaveFilesInAnyCaseSorted) {
  TTempDir dir;
  for (const char* name : {"b.wav", "A.WAV", "c.Wav", "note.txt", "wav", "x.wave"})
    WriteFileBytes(dir.File(name), {});
  // A folder and a link to nothing both end in .wav, yet neither is a regular file, so the list
  // must leave them out.
  std::filesystem::create_directory(dir.File("folder.wav"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("broken.wav"));
  EXPECT_EQ(WaveFileNames(dir.Path()), (std::vector<std::string>{"A.WAV", "b.wav", "c.Wav"}));
  EXPECT_TRUE(WaveFileNames(dir.File("missing/")).empty());
}

TEST(ResolveSoundName, OnlyABareNameLiesInTheSoundFolder) {
  // A slash, a backslash or a drive colon means the name already says where it lies, so it comes
  // back unchanged.
  const struct {
    const char* name;
    const char* resolved;
  } cases[] = {{"surf.wav", "/data/Sounds/surf.wav"},
               {"/tmp/surf.wav", "/tmp/surf.wav"},
               {"sub/surf.wav", "sub/surf.wav"},
               {"C:surf.wav", "C:surf.wav"},
               {"old\\surf.wav", "old\\surf.wav"}};
  for (const auto& c : cases) EXPECT_EQ(ResolveSoundName(c.name, "/data/Sounds/"), c.resolved);
}

TEST(StrToInt, RaisesOnWhatIsNoInteger) {
  EXPECT_EQ(StrToInt("1000"), 1000);
  EXPECT_EQ(StrToInt("-3"), -3);
  // Covers empty text, letters, digit grouping, trailing characters and a number too large for 32
  // bits.
  for (const char* bad : {"", "abc", "1,000", "1 000", "12x", "99999999999"}) {
    try {
      StrToInt(bad);
      // Reached only when nothing was raised. It records the failure without ending the test, so
      // the remaining texts are still tried.
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
    }
  }
}
}  // namespace
