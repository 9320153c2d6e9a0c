// The version record: programs given a record by binutils' objcopy, files without one, and the
// studio program as built.
#include "studio/dialogs/uVersionInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
// Lowest byte first, whatever the machine's own order: 0x00020000 becomes the bytes 00 00 02 00.
std::string Le32(uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// A copy of /bin/true with a note section holding Notes.
std::string ProgramWithNotes(const TTempDir& dir, const std::string& name,
                             const std::string& notes) {
  // objcopy takes a new section's content from a file, so the notes are written out first.
  const std::string data = dir.File(name + ".note");
  WriteFileBytes(data, notes);
  const std::string out = dir.File(name);
  const TCommandResult r =
      RunCommand({"objcopy", "--add-section", ".note.corvalis.version=" + data, "/bin/true", out});
  // The ASSERT macros return without a value, so a function that returns a string has to use
  // EXPECT.
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return out;
}

// Builds one ELF note: two sizes and the type, then name and content, each padded to four bytes.
// The sizes leave the padding out but the name's includes its closing zero: "Corvalis" counts 9
// and fills 12.
std::string Note(const std::string& owner, uint32_t type, const std::string& desc) {
  std::string name = owner + '\0';
  while (name.size() % 4) name += '\0';
  std::string d = desc;
  while (d.size() % 4) d += '\0';
  return Le32(static_cast<uint32_t>(owner.size() + 1)) + Le32(static_cast<uint32_t>(desc.size())) +
         Le32(type) + name + d;
}

std::string VersionNote(uint32_t ms, uint32_t ls) {
  return Note("Corvalis", 1, Le32(ms) + Le32(ls));
}
}  // namespace

TEST(VersionInfo, TheRecordGivesMajorAndMinorInFull) {
  TTempDir dir;
  struct TCase {
    std::string Notes;
    std::string Text;
  };
  // The first word holds major in its upper and minor in its lower 16 bits, so 0x00030007 reads
  // 3.7; the second word does not show in the text. The cut at 20 bytes keeps the 12 byte header
  // and only 8 of the name's 12 bytes.
  const TCase cases[] = {
      {VersionNote(0x00020000, 0x00000059), "2.0"},
      {VersionNote(40000u << 16 | 40000u, 0), "40000.40000"},
      {VersionNote(0xFFFF0001, 0), "65535.1"},
      // Another owner's note first, then ours.
      {Note("GNU", 3, "abcdefgh") + VersionNote(0x00030007, 0), "3.7"},
      {Note("Corvalis", 2, "12345678"), "65535.65535"},           // another type
      {Note("Corvalisx", 1, "12345678"), "65535.65535"},          // another owner
      {Note("Corvalis", 1, "1234"), "65535.65535"},               // too short
      {VersionNote(0x00020000, 0).substr(0, 20), "65535.65535"},  // cut off
  };
  int i = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(i);
    const std::string file = ProgramWithNotes(dir, "p" + std::to_string(i++), c.Notes);
    EXPECT_EQ(VersionText(FileVersionMS(file)), c.Text);
  }
}

TEST(VersionInfo, FilesWithoutARecordGiveAllBitsSet) {
  TTempDir dir;
  WriteFileBytes(dir.File("text"),
                 "not a program at all, but longer than an ELF header........"
                 "................................................");
  WriteFileBytes(dir.File("short"),
                 "\x7F"
                 "ELF");
  // An ELF program without the section, plain text, a bare ELF signature, a missing file and a
  // folder all give the same value instead of raising.
  for (const std::string& file : {std::string("/bin/true"), dir.File("text"), dir.File("short"),
                                  dir.File("none"), dir.Path()})
    EXPECT_EQ(FileVersionMS(file), 0xFFFFFFFFu) << file;
  EXPECT_EQ(VersionText(0xFFFFFFFFu), "65535.65535");
}

TEST(VersionInfo, TheStudioCarriesVersion2Point0) {
  // This reads the program from the build folder, so the studio has to be built before the test
  // runs.
  const std::string studio = std::string(VANTAPLAY_BINARY_DIR) + "/studio/CorvalisStudio";
  EXPECT_EQ(FileVersionMS(studio), 0x00020000u);
  EXPECT_EQ(VersionText(FileVersionMS(studio)), "2.0");
}
