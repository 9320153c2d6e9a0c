#pragma once
// One scene: picture, thumbnail, layer mask, eight wave layers, weather, sound slots,
// animated objects, texts, master speed and the options of the last builds.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/uCommonConst.h"
#include "platform/Bitmap32.h"
#include "platform/Exception.h"

class TAnimObjects;

// The options of the last builds, travelling in the project file as ini text.
struct TExtraInfo {
  std::string BuildExeFile;
  bool BuildExeSound = false;
  std::string BuildExeMusicFile;
  bool BuildExeMusic = false;
  std::string BuildScrFile;
  std::string BuildScrMusicFile;
  bool BuildScrMusic = false;
  bool BuildScrSound = false;
};

// Save wrote the project file, but could not add it to the screensaver's playlist.
class TCatalogError : public Exception {
public:
  using Exception::Exception;
};

class TProject {
public:
  TProject();
  ~TProject();
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  // Loads a project file; never raises, false on any failure (see the load rules).
  bool LoadFromFile(const std::string& fileName);
  // Why the last LoadFromFile failed: the message of the error that stopped it; empty after
  // one that succeeded.
  const std::string& LoadError() const { return FLoadError; }
  // Whether the last failed LoadFromFile met a project file that is damaged or incomplete (it
  // begins as a project file does), rather than a missing file or another kind of file.
  bool LoadDamaged() const { return FLoadDamaged; }
  // Whether another writer has replaced or changed the project's file since this project last
  // read or wrote it. False before either, and when the file is gone.
  bool FileChangedOnDisk() const;
  // Reads title, description and thumbnail only; reports a failure in a message box.
  bool LoadHeaderFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  // Writes the project to its own file, then, when its playlist flag is set, adds it to the
  // catalog; a catalog that cannot be written raises TCatalogError once the file is written.
  void Save();
  void AddToCatalog();
  void InsertImageFromFile(const std::string& fileName, bool resetMask);
  // Exchanges everything the two projects hold, DataId included.
  void Swap(TProject& other);
  // Writes FileName as a copy of the player template (PlayerTemplateFile() beside the studio)
  // with this scene appended; shows a failure itself.
  bool SaveAsScreenSaver(const std::string& fileName, bool includeSound, bool includeMusic,
                         const std::string& musicFile, int musicVolume, int soundVolume,
                         const std::string& templateFile);

  bool Active() const { return FActive; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& v);
  TBitmap32& Image() { return *FImage; }
  TBitmap32& Thumbnail() { return *FThumbnail; }
  TBitmap32& Mask() { return *FMask; }
  const TArrWaveParam& WaveParams() const { return FWaveParams; }
  TWaveParam& GetWaveParam(int index) { return *FWaveParams[static_cast<size_t>(index)]; }
  TWeatherParam& Weather() { return *FWeatherParam; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& v) { FTitle = v; }
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& v) { FDescription = v; }
  int OrgWidth() const { return FOrgWidth; }
  void SetOrgWidth(int v) { FOrgWidth = v; }
  int OrgHeight() const { return FOrgHeight; }
  void SetOrgHeight(int v) { FOrgHeight = v; }
  bool Saved() const { return FSaved; }
  bool AddedToCatalog() const { return FAddedToCatalog; }
  void SetAddedToCatalog(bool v) { FAddedToCatalog = v; }
  int MasterSpeed() const { return FMasterSpeed; }
  void SetMasterSpeed(int v) { FMasterSpeed = v; }
  const std::string& SoundFileName() const { return FSoundFile; }
  void SetSoundFileName(const std::string& v) { FSoundFile = v; }
  TArrSound& SoundEffect() { return FSoundEffect; }
  TAnimObjects& Objects() { return *FObjects; }
  TExtraInfo& ExtraInfo() { return *FExtraInfo; }
  // Names the picture, mask, layers, weather and objects made at creation or by the last load,
  // uniquely in the process: a holder of references to them learns from it that they were made
  // anew, even where the new ones took the old ones' addresses.
  uint64_t DataId() const { return FDataId; }

  int SoundEffectCount() const;
  // ResolveSoundName in the data folder's "Sounds/".
  std::string GetSoundFile(const std::string& fileName) const;
  void ClearSound();
  std::string GetExtraInfoText() const;
  void SetExtraInfoText(const std::string& text);

private:
  void CreateData();
  void FreeData();

  bool FActive = false;
  std::string FFileName;
  std::unique_ptr<TBitmap32> FImage;
  std::unique_ptr<TBitmap32> FThumbnail;
  std::unique_ptr<TBitmap32> FMask;
  TArrWaveParam FWaveParams{};
  std::unique_ptr<TWeatherParam> FWeatherParam;
  std::string FTitle;
  std::string FDescription;
  int FOrgWidth = 0;
  int FOrgHeight = 0;
  bool FSaved = false;
  bool FAddedToCatalog = false;
  int FMasterSpeed = 100;
  std::string FSoundFile;
  TArrSound FSoundEffect{};
  std::unique_ptr<TAnimObjects> FObjects;
  std::unique_ptr<TExtraInfo> FExtraInfo;
  std::string FLoadError;
  bool FLoadDamaged = false;
  uint64_t FDataId = 0;
  // The picture's JPEG stream as last read, kept while the picture is unchanged (its pixels
  // still hash to FImageJpegSum), so a save writes it again rather than compressing anew.
  std::string FImageJpeg;
  uint64_t FImageJpegSum = 0;
  // What identified the project's file on disk when this project last read or wrote it.
  struct TFileStamp {
    bool Known = false;
    uint64_t Device = 0, Inode = 0;
    int64_t Size = 0, ModifiedSec = 0, ModifiedNsec = 0;
    bool operator==(const TFileStamp&) const = default;
  };
  static TFileStamp StampOf(const std::string& fileName);
  TFileStamp FFileStamp;
};

// A name without a folder part (no "\\", "/" or ":") means that file in soundFolder; a name with
// one stays as it is.
std::string ResolveSoundName(const std::string& name, const std::string& soundFolder);
