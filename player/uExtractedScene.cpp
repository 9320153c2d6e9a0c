#include "player/uExtractedScene.h"

#include "engine/uBVProject.h"
#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/TempFolder.h"
#include "player/uExtractor.h"

std::string SceneTempFolder(const std::string& runningFile) {
  const std::string parent = PrivateTempFolder(), name = ExtractFileName(runningFile);
  // A killed run leaves its files behind, and a file that this scene lacks would be found
  // there: the folder is made afresh. The single-instance lock keeps out any other user of it.
  const std::string folder = MakePrivateFolder(parent, name);
  if (!RemoveFolder(folder)) throw Exception("Unable to remove directory " + folder);
  return MakePrivateFolder(parent, name);
}

bool ScenePlayable(TProject& project) {
  return !project.Image().Empty() && project.Mask().Width() == project.Image().Width() &&
         project.Mask().Height() == project.Image().Height();
}

void TExtractedScene::Load(const std::string& sceneFile, const std::string& runningFile,
                           TProject& project) {
  FTempPath = SceneTempFolder(runningFile);
  const std::string headerFile = FTempPath + "BVHeader.dat";
  ExtractFiles(sceneFile, {headerFile});
  FResFiles = PackageTargets(sceneFile, headerFile, FTempPath);
  ExtractFiles(sceneFile, FResFiles);

  TMemIniFile header(headerFile);
  FHeader.Music = header.ReadBool("Header", "Music", false);
  FHeader.MusicFile = header.ReadString("Header", "MusicFile", "");
  FHeader.MusicVolume = header.ReadInteger("Header", "MusicVolume", 100);
  FHeader.SoundVolume = header.ReadInteger("Header", "SoundVolume", 100);

  if (FResFiles.size() >= 2 && !FResFiles[1].empty()) {
    FFilename = FResFiles[1];
    project.LoadFromFile(FFilename);
  }
  for (int i = 0; i < project.SoundEffectCount(); ++i) {
    TSoundRec& slot = project.SoundEffect()[static_cast<size_t>(i)];
    SetSoundFileName(slot,
                     FTempPath + "sound" + std::to_string(i) + ExtractFileExt(SoundFileName(slot)));
  }
  TAnimObjects& objects = project.Objects();
  for (int i = 0; i < objects.Count(); ++i)
    if (auto* img = dynamic_cast<TAnimImgObject*>(objects[i]))
      img->SetFilename(FTempPath + "obj" + std::to_string(i) + ExtractFileExt(img->Filename()));
}

std::string TExtractedScene::MusicPath() const {
  return FTempPath + "music" + ExtractFileExt(FHeader.MusicFile);
}

// Removing the folder removes every file extracted into it.
bool TExtractedScene::DeleteTempFiles() { return FTempPath.empty() || RemoveFolder(FTempPath); }
