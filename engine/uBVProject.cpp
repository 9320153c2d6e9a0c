#include "engine/uBVProject.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "engine/uConfig.h"
#include "engine/uFileIO.h"
#include "engine/uObject.h"
#include "engine/uProjectExtractor.h"
#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/ModalSeam.h"
#include "platform/PictureIO.h"

namespace {
std::atomic<uint64_t> LastDataId{0};
}  // namespace

TProject::TProject() : FExtraInfo(std::make_unique<TExtraInfo>()) { CreateData(); }

TProject::~TProject() {
  FExtraInfo.reset();
  FreeData();
}

void TProject::CreateData() {
  FActive = false;
  FThumbnail = std::make_unique<TBitmap32>();
  FImage = std::make_unique<TBitmap32>();
  FMask = std::make_unique<TBitmap32>();
  for (auto& p : FWaveParams) p = new TWaveParam();
  FWeatherParam = std::make_unique<TWeatherParam>();
  FObjects = std::make_unique<TAnimObjects>();
  FImageJpeg.clear();
  FDataId = ++LastDataId;
}

void TProject::FreeData() {
  FObjects.reset();  // ends the objects' motion threads before anything they use goes
  FWeatherParam.reset();
  FImage.reset();
  FThumbnail.reset();
  FMask.reset();
  for (auto& p : FWaveParams) {
    delete p;
    p = nullptr;
  }
}

namespace {
// A 64-bit hash of the picture's size and pixels, to tell whether it is still the picture read.
uint64_t PictureSum(const TBitmap32& picture) {
  uint64_t h = 0x9E3779B97F4A7C15u ^
               (uint64_t(uint32_t(picture.Width())) << 32 | uint32_t(picture.Height()));
  const auto mix = [&h](uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  };
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(picture.Bits());
  const size_t size = size_t(picture.Width()) * size_t(picture.Height()) * sizeof(TColor32);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    mix(word);
  }
  if (i < size) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, size - i);
    mix(word);
  }
  return h;
}

void ApplyWeatherDefaults(TWeatherParam& w) {
  if (w.WeatherType() == 1 && w.Param5() == 0) w.SetParam5(9);
  if (w.WeatherType() == 2 && w.Param5() == 0) w.SetParam5(6);
  if (w.WeatherType() == 1 && w.Param3() == 0) w.SetParam3(4);
}
}  // namespace

bool TProject::LoadFromFile(const std::string& fileName) {
  FLoadError.clear();
  FLoadDamaged = false;
  TFileLoader loader;
  try {
    FreeData();
    CreateData();
    // Taken before reading: a change made while the file is read is seen at the next save.
    const TFileStamp stamp = StampOf(fileName);
    loader.LoadFromFile(fileName);
    FSaved = true;
    loader.GetMask(*FMask);
    loader.GetImage(*FImage);
    FImageJpeg = loader.ImageBytes();
    FImageJpegSum = PictureSum(*FImage);
    loader.GetThumbnail(*FThumbnail);
    loader.GetParam(FWaveParams);
    loader.GetWeather(*FWeatherParam);
    loader.GetSoundEffect(FSoundEffect);
    FFileName = fileName;
    FFileStamp = stamp;
    FTitle = loader.Title();
    FDescription = loader.Description();
    FSoundFile = loader.SoundFileName();
    FOrgWidth = FImage->Width();
    FOrgHeight = FImage->Height();
    ApplyWeatherDefaults(*FWeatherParam);
    if (!FSoundFile.empty() && !SameText(FSoundFile, "<NO SOUND>")) {
      const int free = SoundEffectCount();
      if (free < 8) {
        TSoundRec& slot = FSoundEffect[static_cast<size_t>(free)];
        ::SetSoundFileName(slot, FSoundFile);
        slot.SoundOption = 0;
      }
    }
    FSoundFile.clear();
    FActive = true;
    FObjects->CreateObjectsFromData(loader.ObjData());
    SetExtraInfoText(loader.ExtraInfo());
    return true;
  } catch (const std::exception& e) {
    FLoadError = e.what();
    FLoadDamaged = loader.Identified();
    return false;
  }
}

bool TProject::LoadHeaderFromFile(const std::string& fileName) {
  try {
    TFileLoader loader;
    FreeData();
    CreateData();
    loader.LoadHeader(fileName);
    FSaved = true;
    loader.GetThumbnail(*FThumbnail);
    FFileName = fileName;
    FTitle = loader.Title();
    FDescription = loader.Description();
    FActive = true;
    return true;
  } catch (const std::exception& e) {
    ModalSeam().MessageDlg("File: " + fileName + "\r\n" + e.what(), TMsgDlgType::Error, mbOK);
    return false;
  }
}

void TProject::SaveToFile(const std::string& fileName) {
  TFileSaver saver;
  saver.SetMask(*FMask);
  if (!FImageJpeg.empty() && PictureSum(*FImage) == FImageJpegSum)
    saver.SetImage(*FImage, FImageJpeg);
  else
    saver.SetImage(*FImage);
  saver.SetParam(FWaveParams);
  saver.SetWeather(*FWeatherParam);
  saver.SetSoundEffect(FSoundEffect);
  saver.SetObjectsText(FObjects->SaveAsData());
  saver.SetOtherInfo(GetExtraInfoText());
  saver.SetTitle(FTitle);
  saver.SetDescription(FDescription);
  saver.SetSoundFileName(FSoundFile);
  saver.SaveToFile(fileName);
  if (fileName == FFileName) FFileStamp = StampOf(fileName);
}

void TProject::Save() {
  if (FFileName.empty()) return;
  SaveToFile(FFileName);
  FSaved = true;
  if (!FAddedToCatalog) return;
  try {
    AddToCatalog();
  } catch (const std::exception& e) {
    throw TCatalogError(e.what());
  }
}

void TProject::AddToCatalog() {
  TConfig config;
  if (!FSaved) throw Exception("Not saved yet");
  config.AddToCatalog(FFileName);
  config.Save();
}

void TProject::SetFileName(const std::string& v) {
  if (v != FFileName) FFileStamp = {};
  FFileName = v;
}

TProject::TFileStamp TProject::StampOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return {};
  return {true,
          uint64_t(st.st_dev),
          uint64_t(st.st_ino),
          int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec),
          int64_t(st.st_mtim.tv_nsec)};
}

bool TProject::FileChangedOnDisk() const {
  if (!FFileStamp.Known) return false;
  const TFileStamp now = StampOf(FFileName);
  return now.Known && !(now == FFileStamp);
}

void TProject::InsertImageFromFile(const std::string& fileName, bool resetMask) {
  FSaved = false;
  TBitmap32 picture;
  LoadPictureFromFile(fileName, picture);
  *FImage = std::move(picture);
  FImageJpeg.clear();
  FOrgWidth = FImage->Width();
  FOrgHeight = FImage->Height();
  if (resetMask) {
    FMask->SetSize(FImage->Width(), FImage->Height());
    FMask->Clear(0);
  }
  FActive = true;
}

void TProject::Swap(TProject& other) {
  std::swap(FActive, other.FActive);
  std::swap(FFileName, other.FFileName);
  std::swap(FImage, other.FImage);
  std::swap(FThumbnail, other.FThumbnail);
  std::swap(FMask, other.FMask);
  std::swap(FWaveParams, other.FWaveParams);
  std::swap(FWeatherParam, other.FWeatherParam);
  std::swap(FTitle, other.FTitle);
  std::swap(FDescription, other.FDescription);
  std::swap(FOrgWidth, other.FOrgWidth);
  std::swap(FOrgHeight, other.FOrgHeight);
  std::swap(FSaved, other.FSaved);
  std::swap(FAddedToCatalog, other.FAddedToCatalog);
  std::swap(FMasterSpeed, other.FMasterSpeed);
  std::swap(FSoundFile, other.FSoundFile);
  std::swap(FSoundEffect, other.FSoundEffect);
  std::swap(FObjects, other.FObjects);
  std::swap(FExtraInfo, other.FExtraInfo);
  std::swap(FLoadError, other.FLoadError);
  std::swap(FLoadDamaged, other.FLoadDamaged);
  std::swap(FDataId, other.FDataId);
  std::swap(FImageJpeg, other.FImageJpeg);
  std::swap(FImageJpegSum, other.FImageJpegSum);
  std::swap(FFileStamp, other.FFileStamp);
}

bool TProject::SaveAsScreenSaver(const std::string& fileName, bool includeSound, bool includeMusic,
                                 const std::string& musicFile, int musicVolume, int soundVolume,
                                 const std::string& templateFile) {
  return BuildScreenSaver(*this, fileName, includeSound, includeMusic, musicFile, musicVolume,
                          soundVolume, templateFile, [](const std::string& message) {
                            ModalSeam().MessageDlg(message, TMsgDlgType::Error, mbOK);
                          });
}

// Names behind a gap do not count: with slots 0, 1 and 3 filled the result is 2.
int TProject::SoundEffectCount() const {
  for (size_t i = 0; i < FSoundEffect.size(); ++i)
    if (FSoundEffect[i].SoundFile[0] == 0) return static_cast<int>(i);
  return 8;
}

std::string TProject::GetSoundFile(const std::string& fileName) const {
  return ResolveSoundName(fileName, GetCommonFolder() + "Sounds/");
}

std::string ResolveSoundName(const std::string& name, const std::string& soundFolder) {
  if (name.find_first_of("\\/:") == std::string::npos) return soundFolder + name;
  return name;
}

void TProject::ClearSound() {
  // Counted before the loop, because once slot 0 is emptied SoundEffectCount returns 0.
  const int n = SoundEffectCount();
  for (int i = 0; i < n; ++i) FSoundEffect[static_cast<size_t>(i)].SoundFile[0] = 0;
}

std::string TProject::GetExtraInfoText() const {
  const TExtraInfo& x = *FExtraInfo;
  const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  const auto text = [](const std::string& s) { return QuoteIniValue(SingleLine(s)); };
  return JoinLines({"[BuildScr]", "Filename=" + text(x.BuildScrFile),
                    "MusicFile=" + text(x.BuildScrMusicFile), "Music=" + flag(x.BuildScrMusic),
                    "Sound=" + flag(x.BuildScrSound), "", "[BuildExe]",
                    "Filename=" + text(x.BuildExeFile), "MusicFile=" + text(x.BuildExeMusicFile),
                    "Music=" + flag(x.BuildExeMusic), "Sound=" + flag(x.BuildExeSound), ""});
}

void TProject::SetExtraInfoText(const std::string& text) {
  TMemIniFile ini;
  ini.SetText(text);
  TExtraInfo& x = *FExtraInfo;
  x.BuildScrFile = ini.ReadExactString("BuildScr", "Filename", "");
  x.BuildScrMusicFile = ini.ReadExactString("BuildScr", "MusicFile", "");
  x.BuildScrMusic = ini.ReadBool("BuildScr", "Music", false);
  x.BuildScrSound = ini.ReadBool("BuildScr", "Sound", true);
  x.BuildExeFile = ini.ReadExactString("BuildExe", "Filename", "");
  x.BuildExeMusicFile = ini.ReadExactString("BuildExe", "MusicFile", "");
  x.BuildExeMusic = ini.ReadBool("BuildExe", "Music", false);
  x.BuildExeSound = ini.ReadBool("BuildExe", "Sound", true);
}
