/*
 * Sets up and frees the data one scene owns, keeps its sound slots, and turns the options of the
 * last builds into ini text and back. CreateData makes everything except the build options, which
 * the constructor makes and the destructor frees apart from FreeData. The sound methods share one
 * rule: the first slot with an empty name ends the list.
 */
#include "engine/uBVProject.h"

#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"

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
  // These are raw owning pointers: a second CreateData without FreeData between would leak them,
  // while the smart pointers free what they held.
  for (auto& p : FWaveParams) p = new TWaveParam();
  FWeatherParam = std::make_unique<TWeatherParam>();
  FObjects = std::make_unique<TAnimObjects>();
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

// Names behind a gap do not count: with slots 0, 1 and 3 filled the result is 2.
int TProject::SoundEffectCount() const {
  for (size_t i = 0; i < FSoundEffect.size(); ++i)
    if (FSoundEffect[i].SoundFile[0] == 0) return static_cast<int>(i);
  return 8;
}

std::string TProject::GetSoundFile(const std::string& fileName) const {
  if (fileName.find_first_of("\\/:") == std::string::npos)
    return GetCommonFolder() + "Sounds/" + fileName;
  return fileName;
}

void TProject::ClearSound() {
  // Counted before the loop, because once slot 0 is emptied SoundEffectCount returns 0.
  const int n = SoundEffectCount();
  for (int i = 0; i < n; ++i) FSoundEffect[static_cast<size_t>(i)].SoundFile[0] = 0;
}

std::string TProject::GetExtraInfoText() const {
  const TExtraInfo& x = *FExtraInfo;
  const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  return JoinLines({"[BuildScr]", "Filename=" + SingleLine(x.BuildScrFile),
                    "MusicFile=" + SingleLine(x.BuildScrMusicFile), "Music=" + flag(x.BuildScrMusic),
                    "Sound=" + flag(x.BuildScrSound), "", "[BuildExe]",
                    "Filename=" + SingleLine(x.BuildExeFile),
                    "MusicFile=" + SingleLine(x.BuildExeMusicFile), "Music=" + flag(x.BuildExeMusic),
                    "Sound=" + flag(x.BuildExeSound), ""});
}

// Every option is overwritten. A missing key gives an empty name, music off and sound on, although
// a new TExtraInfo starts with sound off.
void TProject::SetExtraInfoText(const std::string& text) {
  TMemIniFile ini;
  ini.SetText(text);
  TExtraInfo& x = *FExtraInfo;
  x.BuildScrFile = ini.ReadString("BuildScr", "Filename", "");
  x.BuildScrMusicFile = ini.ReadString("BuildScr", "MusicFile", "");
  x.BuildScrMusic = ini.ReadBool("BuildScr", "Music", false);
  x.BuildScrSound = ini.ReadBool("BuildScr", "Sound", true);
  x.BuildExeFile = ini.ReadString("BuildExe", "Filename", "");
  x.BuildExeMusicFile = ini.ReadString("BuildExe", "MusicFile", "");
  x.BuildExeMusic = ini.ReadBool("BuildExe", "Music", false);
  x.BuildExeSound = ini.ReadBool("BuildExe", "Sound", true);
}
