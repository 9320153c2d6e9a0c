/*
 * Finds a version number in a 64-bit little-endian ELF file by walking its section headers and
 * loading each note section of acceptable size. ReadAt holds every read within the file, and
 * VersionInNotes then parses the loaded bytes. Exceptions and unusable headers end as NoVersion.
 */
#include "studio/dialogs/uVersionInfo.h"

#include <cstring>
#include <exception>
#include <vector>

#include "platform/FileStream.h"

namespace {
constexpr uint32_t NoVersion = 0xFFFFFFFF;
constexpr uint32_t ShtNote = 7;
constexpr uint64_t MaxNoteSection = 1 << 16;  // far above any note section of ours

// Starts at the last byte, so the result is little-endian on any host: 59 00 gives 0x59.
uint64_t Get(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// Rounds up to a multiple of 4, as note fields are padded: 9 becomes 12.
uint64_t Align4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

bool ReadAt(TFileStream& file, uint64_t pos, void* buffer, uint64_t count) {
  // Subtracting after the first test avoids pos + count, which could overflow with values taken
  // from the file.
  if (pos > static_cast<uint64_t>(file.Size()) || count > static_cast<uint64_t>(file.Size()) - pos)
    return false;
  file.SetPosition(static_cast<int64_t>(pos));
  file.ReadBuffer(buffer, static_cast<int64_t>(count));
  return true;
}

// The version in the notes of one note section, every size checked against the section.
bool VersionInNotes(const std::vector<uint8_t>& notes, uint32_t& version) {
  const uint64_t ownerSize = sizeof(VersionNoteOwner);
  // The size checks below keep at within notes.size(), so this unsigned subtraction cannot wrap;
  // 12 bytes hold the three size and type words.
  for (uint64_t at = 0; notes.size() - at >= 12;) {
    const uint64_t nameSize = Get(&notes[at], 4), descSize = Get(&notes[at + 4], 4);
    const uint64_t type = Get(&notes[at + 8], 4);
    const uint64_t name = at + 12, desc = name + Align4(nameSize);
    if (Align4(nameSize) > notes.size() - name || Align4(descSize) > notes.size() - desc)
      return false;
    // The owner size counts the closing zero, 9 for "Corvalis", and memcmp compares it too.
    if (type == VersionNoteType && nameSize == ownerSize && descSize >= 8 &&
        std::memcmp(&notes[name], VersionNoteOwner, ownerSize) == 0) {
      version = static_cast<uint32_t>(Get(&notes[desc], 4));
      return true;
    }
    at = desc + Align4(descSize);
  }
  return false;
}
}  // namespace

uint32_t FileVersionMS(const std::string& fileName) {
  try {
    TFileStream file(fileName, TFileMode::OpenRead);
    uint8_t header[64];
    if (!ReadAt(file, 0, header, sizeof header)) return NoVersion;
    // The literal is split because E is a hex digit and would join the \x7F escape.
    if (std::memcmp(header,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        header[4] != 2 || header[5] != 1)
      return NoVersion;
    const uint64_t tableAt = Get(header + 0x28, 8);
    const uint64_t entrySize = Get(header + 0x3A, 2), count = Get(header + 0x3C, 2);
    // Entries may be longer than the 64 bytes read, so the stride below uses entrySize.
    if (entrySize < 64) return NoVersion;
    for (uint64_t i = 0; i < count; ++i) {
      uint8_t section[64];
      if (!ReadAt(file, tableAt + i * entrySize, section, sizeof section)) return NoVersion;
      const uint64_t size = Get(section + 0x20, 8);
      if (Get(section + 4, 4) != ShtNote || size > MaxNoteSection) continue;
      std::vector<uint8_t> notes(size);
      uint32_t version = 0;
      // A section that cannot be read or has no matching note does not end the search.
      if (ReadAt(file, Get(section + 0x18, 8), notes.data(), size) &&
          VersionInNotes(notes, version))
        return version;
    }
  } catch (const std::exception&) {
  }
  return NoVersion;
}

// 0x00020000 gives "2.0"; NoVersion would give "65535.65535".
std::string VersionText(uint32_t versionMS) {
  return std::to_string(versionMS >> 16) + "." + std::to_string(versionMS & 0xFFFF);
}
