/*
 * Checks how a player and a list of files become one package, and how a project becomes a finished
 * screen saver. The AttachFiles tests work on plain files, while the BuildScreenSaver tests use a
 * fixture that holds a project, redirects the environment to temporary folders and collects the
 * reported messages. Results are unpacked with ReadPackage into a separate folder and compared
 * with the inputs byte by byte. Failing runs are judged by what stays behind: the old output must
 * be unchanged and no temporary file may be left.
 */
#include "engine/uProjectExtractor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "tests/support/PackageTool.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {
// Makes n bytes that step by 13 modulo 256; seed 1 gives 1, 14, 27 and so on. The pattern repeats
// after 256 bytes and takes in every byte value, zero and line breaks included, so a copy that
// treats the data as text or loses a piece of it shows. The marker can't turn up by chance, since
// its first two bytes are not 13 apart.
std::string Filler(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 13 + static_cast<size_t>(seed)) % 256);
  return s;
}

// The mask drops the file type, so a regular file with rwxr-xr-x gives just 0755.
unsigned Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

std::vector<std::string> Sizes(const QJsonObject& package) {
  std::vector<std::string> sizes;
  for (const auto& v : package["sizes"].toArray()) sizes.push_back(std::to_string(v.toInt()));
  return sizes;
}

// A directory iterator promises no order, hence the sort. Folders are listed by name too, but not
// entered. Comparing the full list is what reveals forgotten temporary files.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(AttachFiles, WritesThePlayerThenTheMarkerCountAndFiles) {
  // Unpacked files are named by number and go to a folder of their own, apart from the inputs.
  TTempDir dir, out;
  const std::string player = Filler(2500, 1), big = Filler(3003, 2);  // more than a block
  WriteFileBytes(dir.File("CVScr.dat"), player);
  // The mode is set explicitly because the output must take it over from the player: a screen
  // saver that isn't executable can't be started.
  chmod(dir.File("CVScr.dat").c_str(), 0755);
  WriteFileBytes(dir.File("a"), "first");
  WriteFileBytes(dir.File("empty"), "");
  WriteFileBytes(dir.File("big"), big);

  AttachFiles(dir.File("CVScr.dat"), dir.File("x.scr"),
              {dir.File("a"), dir.File("empty"), dir.File("big")});

  const auto pkg = ReadPackage(dir.File("x.scr"), out.Path());
  EXPECT_EQ(pkg["offset"].toInt(), 2500 + 13);  // the marker starts right behind the player
  EXPECT_EQ(pkg["count"].toInt(), 3);
  // An empty file still takes an entry of size 0; skipping it would shift the numbers of the files
  // behind it.
  EXPECT_EQ(Sizes(pkg), (std::vector<std::string>{"5", "0", "3003"}));
  EXPECT_EQ(pkg["rest"].toInt(), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("x.scr")).substr(0, 2500), player);
  EXPECT_EQ(ReadFileBytes(out.File("0")), "first");
  EXPECT_EQ(ReadFileBytes(out.File("2")), big);
  EXPECT_EQ(Mode(dir.File("x.scr")), 0755u);
}

TEST(AttachFiles, ReplacesTheOutputWithoutWritingIntoIt) {
  TTempDir dir, out;
  WriteFileBytes(dir.File("CVScr.dat"), "PLAYER");
  WriteFileBytes(dir.File("a"), "one");
  AttachFiles(dir.File("CVScr.dat"), dir.File("x.scr"), {dir.File("a")});
  const std::string first = ReadFileBytes(dir.File("x.scr"));
  // Both names refer to the same file on disk. Writing into x.scr would therefore change "running"
  // as well, whereas putting a new file in its place leaves the old content to the other name.
  fs::create_hard_link(dir.File("x.scr"), dir.File("running"));  // a copy that is playing

  // The same input listed twice counts as two entries. The longer package also differs from the
  // first one, so an output that was not replaced would be noticed.
  AttachFiles(dir.File("CVScr.dat"), dir.File("x.scr"), {dir.File("a"), dir.File("a")});

  const auto pkg = ReadPackage(dir.File("x.scr"), out.Path());
  EXPECT_EQ(pkg["offset"].toInt(), 6 + 13);
  EXPECT_EQ(pkg["count"].toInt(), 2);
  EXPECT_EQ(pkg["rest"].toInt(), 0);  // one package, not a second one behind the first
  EXPECT_EQ(ReadFileBytes(dir.File("running")), first);
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::vector<std::string>{"CVScr.dat", "a", "running", "x.scr"}));
}

// Here x.scr itself supplies the player: its six bytes stay in front and the 13 marker bytes
// follow, which puts the count at 19.
TEST(AttachFiles, WithoutATemplateAppendsToTheOutput) {
  TTempDir dir, out;
  WriteFileBytes(dir.File("x.scr"), "PLAYER");
  WriteFileBytes(dir.File("a"), "one");
  AttachFiles("", dir.File("x.scr"), {dir.File("a")});
  EXPECT_EQ(ReadPackage(dir.File("x.scr"), out.Path())["offset"].toInt(), 6 + 13);
  EXPECT_EQ(ReadFileBytes(dir.File("x.scr")).substr(0, 6), "PLAYER");
}

TEST(AttachFiles, AFailureRaisesAndLeavesTheOutputAsItWas) {
  TTempDir dir;
  WriteFileBytes(dir.File("CVScr.dat"), "PLAYER");
  WriteFileBytes(dir.File("a"), "one");
  fs::create_directory(dir.File("folder"));
  // In the last case a good file comes before the missing one, so the template and the first file
  // are no reason to fail.
  const struct {
    const char* what;
    std::string templateFile;
    std::vector<std::string> files;
  } cases[] = {
      {"missing template", dir.File("none.dat"), {dir.File("a")}},
      {"template is a folder", dir.File("folder"), {dir.File("a")}},
      {"missing file", dir.File("CVScr.dat"), {dir.File("a"), dir.File("none")}},
  };
  for (const auto& c : cases) {
    // Written anew for every case, so that damage done by one case can't carry over into the next.
    WriteFileBytes(dir.File("x.scr"), "OLD");
    EXPECT_THROW(AttachFiles(c.templateFile, dir.File("x.scr"), c.files), Exception) << c.what;
    EXPECT_EQ(ReadFileBytes(dir.File("x.scr")), "OLD") << c.what;
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"CVScr.dat", "a", "folder", "x.scr"}))
        << c.what;
  }
  // With a good template and no files to attach, the missing output folder is the only cause left
  // for the exception.
  EXPECT_THROW(AttachFiles(dir.File("CVScr.dat"), dir.File("no/folder/x.scr"), {}), Exception);
}

// Each test gets a fresh fixture, with its own folders, project and message list. FDir holds the
// inputs and the built file, FTemp the temporary files of a build, FHome the user's data, and FOut
// what ReadPackage unpacks.
class BuildScreenSaverTest : public ::testing::Test {
protected:
  // The variables must be set before a test asks for the data folder or builds anything, or the
  // real folders of the user would be used. They belong to the process and are not restored
  // afterwards; the next test of this fixture overwrites them.
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", FTemp.Path().c_str(), 1);
    setenv("HOME", FHome.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", FHome.File("config").c_str(), 1);
    WriteFileBytes(FDir.File("CVScr.dat"), "PLAYER");
    FProject.Image().SetSize(4, 3);  // a project file needs a picture
    FProject.Mask().SetSize(4, 3);
  }

  // Clears the messages first, so FMessages describes the latest build alone. The volumes, 80 for
  // music and 60 for sound, differ so that a mix-up shows in the header.
  bool Build(bool sound, bool music, const std::string& musicFile) {
    FMessages.clear();
    return BuildScreenSaver(FProject, FDir.File("x.scr"), sound, music, musicFile, 80, 60,
                            FDir.File("CVScr.dat"),
                            [this](const std::string& m) { FMessages.push_back(m); });
  }

  // The slot is not checked, so it must be a valid index into the project's sound effects.
  void UseSound(int slot, const std::string& name) {
    SetSoundFileName(FProject.SoundEffect()[static_cast<size_t>(slot)], name);
  }

  // The built file as the independent reader sees it, with the header read as an ini.
  QJsonObject Package(TMemIniFile& header) {
    // File 0 of a package is the header, so unpacking has to come before the header is parsed.
    const auto pkg = ReadPackage(FDir.File("x.scr"), FOut.Path());
    header.SetText(ReadFileBytes(FOut.File("0")));
    return pkg;
  }

  TTempDir FDir, FTemp, FHome, FOut;
  TProject FProject;
  std::vector<std::string> FMessages;
};

TEST_F(BuildScreenSaverTest, ASceneAloneGivesHeaderAndProject) {
  FProject.SetTitle("Lake");
  // The music path is passed with music switched off: the header still records it, but the file is
  // neither needed nor packed.
  ASSERT_TRUE(Build(false, false, "/music/x.mp3"));
  EXPECT_TRUE(FMessages.empty());
  TMemIniFile header;
  const auto pkg = Package(header);
  EXPECT_EQ(pkg["offset"].toInt(), 6 + 13);
  EXPECT_EQ(pkg["count"].toInt(), 2);
  // ResCount includes the header itself and so equals the count behind the marker.
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"Sound", "0"},         {"Music", "0"},        {"MusicFile", "/music/x.mp3"},
      {"MusicVolume", "80"},  {"SoundVolume", "60"}, {"Res0", "BVHeader.dat"},
      {"Res1", "BVTemp.bvq"}, {"ResCount", "2"}};
  // The default "?" is none of the expected values, so a missing key fails the comparison.
  for (auto [key, value] : keys) EXPECT_EQ(header.ReadString("Header", key, "?"), value) << key;
  EXPECT_FALSE(header.ValueExists("Header", "Res2"));
  FProject.SaveToFile(FDir.File("direct.bvq"));
  EXPECT_EQ(ReadFileBytes(FOut.File("1")), ReadFileBytes(FDir.File("direct.bvq")));
  EXPECT_EQ(FolderEntries(FTemp.Path()), std::vector<std::string>{});  // temporary files gone
}

// The number in the name is the index in the object list, while the Res number runs on without
// gaps. The text object at index 1 has no file, so obj0 is followed by obj2, yet they are Res2 and
// Res3.
TEST_F(BuildScreenSaverTest, ObjectPicturesAreNamedAfterTheirPlaceInTheList) {
  WriteFileBytes(FDir.File("boat.png"), "PNG");
  WriteFileBytes(FDir.File("gull.gif"), "GIF");
  auto picture = std::make_unique<TImgObject>();
  picture->SetFilename(FDir.File("boat.png"));
  auto gif = std::make_unique<TGifObject>();
  gif->SetFilename(FDir.File("gull.gif"));
  FProject.Objects().Add(std::move(picture));
  FProject.Objects().Add(std::make_unique<TTextObject>());
  FProject.Objects().Add(std::move(gif));
  // Stored where it no longer is: the data folder's copy of the name goes in.
  fs::create_directories(GetCommonFolder() + "images");
  // Just the file name, sun.jpg, is shared with the stored path; the folder /media/away plays no
  // part in finding this copy.
  WriteFileBytes(GetCommonFolder() + "images/sun.jpg", "JPG");
  auto away = std::make_unique<TImgObject>();
  away->SetFilename("/media/away/sun.jpg");
  FProject.Objects().Add(std::move(away));
  ASSERT_TRUE(Build(false, false, "")) << (FMessages.empty() ? "" : FMessages[0]);
  TMemIniFile header;
  const auto pkg = Package(header);
  EXPECT_EQ(header.ReadString("Header", "Res2", ""), "obj0.png");
  EXPECT_EQ(header.ReadString("Header", "Res3", ""), "obj2.gif");
  EXPECT_EQ(header.ReadString("Header", "Res4", ""), "obj3.jpg");
  // Header, project and three pictures make 5.
  EXPECT_EQ(header.ReadInteger("Header", "ResCount", 0), 5);
  EXPECT_EQ(ReadFileBytes(FOut.File("2")), "PNG");
  EXPECT_EQ(ReadFileBytes(FOut.File("3")), "GIF");
  EXPECT_EQ(ReadFileBytes(FOut.File("4")), "JPG");

  // No copy of gull.gif lies in the images folder, so nothing can stand in for the removed file
  // and the build has to stop.
  std::filesystem::remove(FDir.File("gull.gif"));
  EXPECT_FALSE(Build(false, false, ""));
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0], "Object file '" + FDir.File("gull.gif") +
                              "' doesn't exist\r\nBuilding screensaver/executable cancelled.");
}

TEST_F(BuildScreenSaverTest, MusicAndSoundEffectsFollowTheProject) {
  WriteFileBytes(FDir.File("song.mp3"), "MUSIC");
  WriteFileBytes(FDir.File("rain.wav"), "RAIN");
  fs::create_directories(GetCommonFolder() + "Sounds");
  WriteFileBytes(GetCommonFolder() + "Sounds/bird.ogg", "BIRD");
  UseSound(0, FDir.File("rain.wav"));
  UseSound(1, "bird.ogg");  // a bare name lies in the data folder
  ASSERT_TRUE(Build(true, true, FDir.File("song.mp3"))) << FMessages[0];
  TMemIniFile header;
  const auto pkg = Package(header);
  // Header, project, music and two sound effects. The music comes before the sounds, and the
  // packed names are built from the kind, the number and the extension, so song.mp3 becomes
  // music.mp3.
  EXPECT_EQ(pkg["count"].toInt(), 5);
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"Sound", "1"},         {"Music", "1"},         {"Res2", "music.mp3"},
      {"Res3", "sound0.wav"}, {"Res4", "sound1.ogg"}, {"ResCount", "5"}};
  for (auto [key, value] : keys) EXPECT_EQ(header.ReadString("Header", key, "?"), value) << key;
  EXPECT_EQ(ReadFileBytes(FOut.File("2")), "MUSIC");
  EXPECT_EQ(ReadFileBytes(FOut.File("4")), "BIRD");
}

TEST_F(BuildScreenSaverTest, FailuresAreReportedAndLeaveTheOutputAlone) {
  WriteFileBytes(FDir.File("rain.wav"), "RAIN");
  const std::string cancelled = "\r\nBuilding screensaver/executable cancelled.";
  // An empty message means that the text is checked only by its beginning and its end.
  const struct {
    const char* what;
    bool sound, music;
    std::string musicFile, templateFile, message;
  } cases[] = {
      {"missing sound effect", true, false, "", "CVScr.dat",
       "Sound effects file '" + FProject.GetSoundFile("gone.wav") + "' doesn't exist" + cancelled},
      {"missing music", false, true, FDir.File("none.mp3"), "CVScr.dat", ""},
      {"missing template", false, false, "", "none.dat", ""},
  };
  // The missing gone.wav stands between two good slots and stays there for all cases. The second
  // and third switch sound off, so it can't be the cause of their failure.
  UseSound(0, FDir.File("rain.wav"));
  UseSound(1, "gone.wav");
  UseSound(2, FDir.File("rain.wav"));
  // Another build's file of the old fixed name: a build neither uses nor removes it.
  WriteFileBytes(FTemp.File("BVHeader.dat"), "OTHER");
  for (const auto& c : cases) {
    WriteFileBytes(FDir.File("x.scr"), "OLD");
    // Called directly because Build always passes the existing CVScr.dat, and one case needs a
    // template that is missing.
    EXPECT_FALSE(BuildScreenSaver(FProject, FDir.File("x.scr"), c.sound, c.music, c.musicFile, 100,
                                  100, FDir.File(c.templateFile),
                                  [&](const std::string& m) { FMessages = {m}; }))
        << c.what;
    ASSERT_EQ(FMessages.size(), 1u) << c.what;
    if (!c.message.empty())
      EXPECT_EQ(FMessages[0], c.message);
    else
      EXPECT_TRUE(FMessages[0].starts_with("Cannot open file") && FMessages[0].ends_with(cancelled))
          << FMessages[0];
    EXPECT_EQ(ReadFileBytes(FDir.File("x.scr")), "OLD") << c.what;
    // The foreign file must be the only one left, even when the build fails.
    EXPECT_EQ(FolderEntries(FTemp.Path()), std::vector<std::string>{"BVHeader.dat"}) << c.what;
  }
  EXPECT_EQ(ReadFileBytes(FTemp.File("BVHeader.dat")), "OTHER");
  // A build that succeeds has to respect the foreign file too, although it packs a header under
  // the very same name.
  EXPECT_TRUE(Build(false, false, ""));
  EXPECT_EQ(FolderEntries(FTemp.Path()), std::vector<std::string>{"BVHeader.dat"});
  EXPECT_EQ(ReadFileBytes(FTemp.File("BVHeader.dat")), "OTHER");
}
