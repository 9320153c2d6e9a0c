#include "player/uExtractor.h"

#include <algorithm>
#include <memory>

#include "engine/uPackageMarker.h"
#include "engine/uProjectExtractor.h"
#include "platform/BufferedFile.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "platform/TempFolder.h"

namespace {
// Copies up to Size bytes to Target; a short package leaves the target shorter.
void CopyOut(TBufferedReader& s, TFileStream& file, int32_t size, uint8_t* buffer) {
  TBufferedWriter target(file);
  int64_t copied = 0;
  while (copied < size) {
    const int64_t got = s.Read(buffer, std::min<int64_t>(size - copied, PackageBlockSize));
    if (got <= 0) break;
    target.WriteBuffer(buffer, got);
    copied += got;
  }
  target.Flush();
}

void ExtractEntry(TBufferedReader& s, const std::string& name, int32_t size, uint8_t* buffer) {
  const int64_t start = s.Position();
  try {
    if (!name.empty()) CopyOut(s, *CreatePrivateFile(name), size, buffer);
  } catch (const Exception&) {
    // An unwritable target is read past below, so that the files after it still come out.
  }
  s.SetPosition(start + size);
}
}  // namespace

void ExtractFiles(const std::string& fileName, const std::vector<std::string>& names) {
  try {
    TFileStream file(fileName, TFileMode::OpenRead);
    TBufferedReader s(file);
    int64_t offset = 0;
    int32_t count = 0;
    if (!ScanForMarker(s, offset, count) || count <= 0) return;
    uint8_t buffer[PackageBlockSize];
    const size_t files = std::min(static_cast<size_t>(count), names.size());
    for (size_t k = 0; k < files; ++k) {
      int32_t size = 0;  // past the end of a short package: the target comes out empty
      ReadPackageInt32(s, size);
      if (size < 0) return;
      ExtractEntry(s, names[k], size, buffer);
    }
  } catch (const Exception&) {
    // An unreadable package file: nothing more is extracted.
  }
}

std::vector<std::string> PackageTargets(const std::string& fileName, const std::string& headerFile,
                                        const std::string& folder) {
  int64_t room = 0;
  int32_t count = 0;
  try {
    TFileStream file(fileName, TFileMode::OpenRead);
    TBufferedReader s(file);
    int64_t offset = 0;
    if (!ScanForMarker(s, offset, count)) return {};
    // Every entry takes at least its 4-byte size, so a count beyond that is not believed.
    room = (s.Size() - offset - 4) / 4;
  } catch (const Exception&) {
    return {};
  }
  const TMemIniFile header(headerFile);
  const int64_t n = std::min<int64_t>({header.ReadInteger("Header", "ResCount", 0), count, room});
  const std::string dir = IncludeTrailingPathDelimiter(folder);
  std::vector<std::string> targets;
  for (int64_t i = 0; i < n; ++i) {
    const std::string name = header.ReadString("Header", "Res" + std::to_string(i), "");
    targets.push_back(IsPlainFileName(name) ? dir + name : std::string());
  }
  return targets;
}
