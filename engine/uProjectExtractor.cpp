#include "engine/uProjectExtractor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/uBVProject.h"
#include "engine/uObject.h"
#include "platform/BufferedFile.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "platform/PartFile.h"
#include "platform/TempFolder.h"

namespace {
// Shifting the bytes out by hand fixes their order on any processor: 1001 is written as E9 03 00
// 00.
void WriteInt32(TBufferedWriter& out, int32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  out.WriteBuffer(b, 4);
}

// Copies the rest of File in blocks; a file that ends before its size said is a read error,
// so that an entry never holds fewer bytes than its count.
void CopyBytes(TFileStream& file, TBufferedWriter& out, int64_t count) {
  TBufferedReader in(file);
  char block[PackageBlockSize];
  // Read may return less than a full block, so the bytes received are subtracted. A count of 2500
  // can go as 1001, 1001 and 498; a count of 0 copies nothing.
  while (count > 0) {
    const int64_t n = in.Read(block, std::min<int64_t>(count, PackageBlockSize));
    if (n <= 0) throw Exception("Stream read error");
    out.WriteBuffer(block, n);
    count -= n;
  }
}

void AppendPackage(TBufferedWriter& out, const std::vector<std::string>& files) {
  const auto marker = ShiftedPackageMarker();
  out.WriteBuffer(marker.data(), static_cast<int64_t>(marker.size()));
  WriteInt32(out, static_cast<int32_t>(files.size()));
  for (const auto& name : files) {
    TFileStream in(name, TFileMode::OpenRead);
    const int64_t size = in.Size();
    if (size > std::numeric_limits<int32_t>::max())
      throw Exception("File \"" + name + "\" is too large for a package.");
    WriteInt32(out, static_cast<int32_t>(size));
    CopyBytes(in, out, size);
  }
}
}  // namespace

void AttachFiles(const std::string& templateFile, const std::string& output,
                 const std::vector<std::string>& files) {
  const std::string source = !templateFile.empty() ? templateFile
                             : FileExists(output)  ? output
                                                   : std::string();
  TPartFile part(output);
  {
    TFileStream file(part.Name(), TFileMode::OpenReadWrite, 0644, output);
    TBufferedWriter out(file);
    mode_t mode = 0644;
    if (!source.empty()) {
      TFileStream in(source, TFileMode::OpenRead);
      struct stat st {};
      if (fstat(in.Handle(), &st) == 0) mode = st.st_mode & 0777;
      CopyBytes(in, out, in.Size());
    }
    AppendPackage(out, files);
    out.Flush();
    if (fchmod(file.Handle(), mode) != 0)
      throw Exception("Cannot create file \"" + output + "\". " + std::strerror(errno));
  }
  part.RenameOver(false);
}

std::string PlayerTemplateFile() { return ProgramFolder() + "CVScr.dat"; }

namespace {
// The header ini and the list of files it names, kept in step.
class TPackageList {
public:
  explicit TPackageList(const std::string& headerFile) : FHeader(headerFile) {}
  TIniFile& Header() { return FHeader; }
  const std::vector<std::string>& Files() const { return FFiles; }
  void Add(const std::string& path, const std::string& name) {
    // The number is taken before the path is appended, so the first entry is Res0 and Res numbers
    // equal positions in FFiles.
    FHeader.WriteString("Header", "Res" + std::to_string(FFiles.size()), name);
    FFiles.push_back(path);
  }

private:
  TIniFile FHeader;
  std::vector<std::string> FFiles;
};

// Every object but a caption brings its picture, named after its place in the list.
void AddObjectPictures(TProject& project, TPackageList& list) {
  TAnimObjects& objects = project.Objects();
  for (int i = 0; i < objects.Count(); ++i) {
    const auto* picture = dynamic_cast<const TAnimImgObject*>(objects[i]);
    if (!picture) continue;
    const std::string file = picture->PictureFile();
    if (!FileExists(file))
      throw Exception("Object file '" + picture->Filename() + "' doesn't exist");
    list.Add(file, "obj" + std::to_string(i) + ExtractFileExt(file));
  }
}

void AddSoundEffects(TProject& project, TPackageList& list) {
  for (int i = 0; i < project.SoundEffectCount(); ++i) {
    const std::string path =
        project.GetSoundFile(SoundFileName(project.SoundEffect()[static_cast<size_t>(i)]));
    if (!FileExists(path)) throw Exception("Sound effects file '" + path + "' doesn't exist");
    list.Add(path, "sound" + std::to_string(i) + ExtractFileExt(path));
  }
}
}  // namespace

bool BuildScreenSaver(TProject& project, const std::string& fileName, bool includeSound,
                      bool includeMusic, const std::string& musicFile, int musicVolume,
                      int soundVolume, const std::string& templateFile,
                      const TBuildMessageProc& showError) {
  try {
    // Files of their own, so that two builds at once never share them; removed on every path.
    const TPrivateTempFile headerTemp("BVHeader", ".dat");
    const TPrivateTempFile projectTemp("BVTEMP", ".BVQ");
    const std::string& headerFile = headerTemp.Name();
    const std::string& projectCopy = projectTemp.Name();
    TPackageList list(headerFile);
    TIniFile& header = list.Header();
    header.WriteBool("Header", "Sound", includeSound);
    header.WriteBool("Header", "Music", includeMusic);
    header.WriteString("Header", "MusicFile", musicFile);
    header.WriteInteger("Header", "MusicVolume", musicVolume);
    header.WriteInteger("Header", "SoundVolume", soundVolume);
    list.Add(headerFile, "BVHeader.dat");
    list.Add(projectCopy, "BVTemp.bvq");
    AddObjectPictures(project, list);
    if (includeMusic) list.Add(musicFile, "music" + ExtractFileExt(musicFile));
    if (includeSound) AddSoundEffects(project, list);
    header.WriteInteger("Header", "ResCount", static_cast<int32_t>(list.Files().size()));
    project.SaveToFile(projectCopy);
    AttachFiles(templateFile, fileName, list.Files());
    return true;
  } catch (const std::exception& e) {
    showError(std::string(e.what()) + "\r\nBuilding screensaver/executable cancelled.");
    return false;
  }
}
