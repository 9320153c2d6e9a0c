#pragma once
// The scene of a player file, extracted into the private temporary folder named after the
// running file, loaded into a project, with the package header's options. The playing window,
// the settings dialog and the preview share it.
#include <string>
#include <vector>

class TProject;

struct TPackageHeader {
  bool Music = false;
  std::string MusicFile;  // as the studio named it; only its extension is used
  int MusicVolume = 100;
  int SoundVolume = 100;
};

class TExtractedScene {
public:
  // Extracts the package of SceneFile into the folder for RunningFile, loads its project into
  // Project (a failed load is not reported) and points the project's sound slots and object
  // pictures at the extracted files. Raises when the folder cannot be made empty.
  void Load(const std::string& sceneFile, const std::string& runningFile, TProject& project);
  // Deletes the extracted files and the folder; false when the folder remains.
  bool DeleteTempFiles();

  const std::string& TempPath() const { return FTempPath; }
  const std::vector<std::string>& ResFiles() const { return FResFiles; }
  const std::string& ProjectFile() const { return FFilename; }
  const TPackageHeader& Header() const { return FHeader; }
  std::string MusicPath() const;  // TempPath + "music" + the music name's extension

private:
  std::string FTempPath;
  std::vector<std::string> FResFiles;
  std::string FFilename;
  TPackageHeader FHeader;
};

// The folder into which the scene of RunningFile is extracted: the private temporary folder
// + the running file's name + "/", made empty (nothing of an earlier run is kept). Raises when
// it cannot be made or emptied.
std::string SceneTempFolder(const std::string& runningFile);

// A scene plays when it has a picture and a mask of the picture's size.
bool ScenePlayable(TProject& project);
