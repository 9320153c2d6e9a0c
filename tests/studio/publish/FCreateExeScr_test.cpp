// The build dialog offscreen with the modal seam scripted: the Build checks in their order, a
// build read back by an independent package reader, Run and Install only for our builds, the
// host's list edited under a fake home, the options Close keeps, and the music preview on
// SDL's dummy driver.
#include "studio/publish/FCreateExeScr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/uBVProject.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "tests/support/DiskAudio.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/PackageTool.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"
#include "ui_fmCreateExeScr.h"
#include "ui_fmRes.h"

namespace {
TDiskAudio GDisk;  // after the screen's set-up, which would choose the dummy driver
// Being an array, its sizeof counts the closing zero byte as well, so the text itself is
// sizeof(kCancelLine) - 1 characters long.
const char kCancelLine[] = "Building screensaver/executable cancelled.";

// A file of the music picker's extension Ext holding a steady 440 Hz sound, made by outside
// tools; empty for a format that none of them writes.
std::string MakeMusic(const TTempDir& dir, const std::string& ext) {
  // ext carries its own dot, as the filter parser returns it: ".mid" gives song.mid. The sound
  // lasts 20 seconds, longer than the captures made of it.
  const std::string file = dir.File("song" + ext);
  std::vector<std::string> tool;
  if (ext == ".wav") return MakeTone(dir, "song.wav", 20, 440);
  if (ext == ".mid") tool = {"python3", FixturePath("midi_tone.py"), file, "20"};
  const std::string sine = "sine=frequency=440:duration=20";
  if (ext == ".mp3")
    tool = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", sine, "-c:a", "libmp3lame", file};
  if (ext == ".wma")
    tool = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", sine, "-c:a", "wmav2", file};
  // An extension that no branch knows ends here as an empty name, and the caller asserts on that.
  // A new format in the dialog's filter therefore fails its test until a generator is added above.
  if (tool.empty()) return {};
  const TCommandResult r = RunCommand(tool, 60);
  // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed tool
  // the name is still returned.
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return file;
}

// The extensions that a picker's first filter ("name|*.a;*.b|...") offers.
std::vector<std::string> OfferedExtensions(const std::string& filter) {
  // The text between the first and second bar is cut at the semicolons, and mid(1) drops the star:
  // "All|*.mp3;*.mid|mp3 files|*.mp3" gives ".mp3" and ".mid". Without a second bar the length is
  // huge and substr stops at the end of the text.
  const size_t from = filter.find('|') + 1;
  std::vector<std::string> exts;
  for (const QString& p : ToQ(filter.substr(from, filter.find('|', from) - from)).split(';'))
    exts.push_back(FromQ(p.mid(1)));
  return exts;
}

// Gives each test a one-picture project, a small player template, a fake home and a scripted seam.
// A test queues its answers in FSeam, prepares ExtraInfo and the host path, calls Open, then
// clicks real buttons and reads what the seam recorded. Whatever the dialog looks up at showing
// must be set before Open.
class BuildDialog : public ::testing::Test {
protected:
  BuildDialog() {
    if (const char* home = std::getenv("HOME")) FOldHome = home;
    if (const char* path = std::getenv("PATH")) FOldPath = path;
    // Install edits .xscreensaver in the home folder, so the home must be the temporary folder
    // before a dialog opens, or a test would change the real list of whoever runs it.
    setenv("HOME", FDir.Path().c_str(), 1);
    // Builds write their header and project copy under fixed names in the private temporary
    // folder: each test has its own, as tests run side by side.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) FOldRuntime = runtime;
    // The runtime folder is created with access for its owner only, as the XDG rules demand of it.
    mkdir(FDir.File("run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", FDir.File("run").c_str(), 1);
    fmRes = &FRes;
    // A real JPEG made on the spot gives the project a scene, without which there would be nothing
    // to build.
    TBitmap32 picture(64, 48);
    picture.Clear(0xFF3060A0);
    const std::string jpg = FDir.File("p.jpg");
    WriteFileBytes(jpg, EncodeJpeg(picture, 90));
    FProject.InsertImageFromFile(jpg, true);
    FProject.SetTitle("Lake");
    // The stand-alone player is 4000 bytes plus the 6 of "PLAYER", so 4006 in all.
    // EnterBuildsAndTheBuildReadsBack counts on that size.
    FTemplate = MakePackage(FDir, "CVScr.dat",
                            R"({"player_size": 4000, "player_tail": "PLAYER", "bare": true})");
  }
  ~BuildDialog() override {
    // The dialog goes first, while the resource form that fmRes points to and the project it was
    // given still exist.
    FDialog.reset();
    fmRes = nullptr;
    if (FOldHome) setenv("HOME", FOldHome->c_str(), 1);
    // An unset variable and an empty one are different states, so a variable that was missing
    // before is removed again and not set to an empty text.
    if (FOldRuntime)
      setenv("XDG_RUNTIME_DIR", FOldRuntime->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  // The dialog in a mode, shown as the build commands show it.
  TfmCreateExeScr& Open(int tag) {
    // Destroys the dialog of an earlier Open and makes a new one, so references taken from the old
    // form are dead afterwards. Only what the project holds carries over.
    FDialog.emplace();
    // The mode must be set before show: 1 builds a screensaver, 2 an executable.
    FDialog->setProperty("Tag", tag);
    FDialog->Project = &FProject;
    FDialog->TemplateFile = FTemplate;
    // The host is looked for on the path when the dialog shows.
    setenv("PATH", FHostPath.c_str(), 1);
    FDialog->show();
    // The real path comes back at once, because the tests start python3 and ffmpeg by name and the
    // host folder holds neither.
    if (FOldPath) setenv("PATH", FOldPath->c_str(), 1);
    QApplication::processEvents();
    return *FDialog;
  }
  // Always the form of the latest Open. It must not be called before the first one, when FDialog
  // is empty.
  Ui::fmCreateExeScr& F() { return FDialog->Form(); }
  // Sends a real mouse event, which a disabled button ignores. Tests use that to show that a
  // button which is off does nothing.
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void TypeName(const std::string& name) {
    // The old text has to go first, as the keys are added to what stands in the field. An empty
    // name just leaves the field cleared.
    F().txtFilename->clear();
    QTest::keyClicks(F().txtFilename, ToQ(name));
  }
  // A host stub on the path: the dialog only looks for it.
  void PutHostOnPath() {
    // Call this before Open, since the path is searched only while the dialog is being shown. The
    // stub needs its execute bit to count as a program.
    const std::string bin = FDir.File("hostbin");
    mkdir(bin.c_str(), 0755);
    WriteFileBytes(bin + "/xscreensaver", "#!/bin/sh\nexit 0\n");
    chmod((bin + "/xscreensaver").c_str(), 0755);
    FHostPath = bin;
  }
  // Parses the host's settings with a separate script, so that the dialog's writer is not checked
  // by its own reader. If the script fails, the failure is recorded and the checks go on with an
  // empty object.
  QJsonObject ReadList(const std::string& file) {
    const TCommandResult r =
        RunCommand({"python3", FixturePath("xscreensaver_list.py"), "read", file});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.Output)).object();
  }

  // Stays the first member: FHostPath's initialiser and the constructor use it, and as the last to
  // be destroyed it outlives all that works in its folder.
  TTempDir FDir;
  std::optional<std::string> FOldHome, FOldPath, FOldRuntime;
  TfmRes FRes;
  TRecordingSeam FSeam;
  TProject FProject;
  std::string FTemplate;
  std::string FHostPath = FDir.File("nohost");  // no screensaver host unless a test adds one
  // Stays the last member, so that it is destroyed before the project and the resource form it
  // uses. It is optional so that Open can replace it.
  std::optional<TfmCreateExeScr> FDialog;
};
}  // namespace

TEST_F(BuildDialog, BuildChecksTheNameInOrder) {
  // The path ends with a separator, so d + "x.scr" is a file inside the folder, while d alone is
  // the name of a folder without a file.
  const std::string d = FDir.Path();
  const Ui::fmRes& res = FRes.Form();
  struct TCase {
    const char* What;
    int Tag;
    std::string Typed;
    std::vector<std::string> Answers;  // of the save dialog; none cancels it
    std::string Message;               // empty: none
    bool Built;
  };
  // The cases share one folder and builds stay in it, so a name expected to be missing must not be
  // built by an earlier case. x.SCR and x.scr both occur, which relies on file names that
  // distinguish case.
  const TCase cases[] = {
      {"empty, cancelled", 1, "", {}, "", false},
      {"bare name, cancelled", 1, "x.scr", {}, "", false},
      {"missing folder, cancelled", 1, d + "none/x.scr", {}, "", false},
      {"missing folder, still missing",
       1,
       d + "none/x.scr",
       {d + "none/y.scr"},
       Caption(res.StrDirectoryOfSpecifi),
       false},
      {"missing folder, then a good name",
       1,
       d + "none/x.scr",
       {d + "chosen.scr"},
       "File '" + d + "chosen.scr' successfully created.",
       true},
      {"empty, then the folder alone", 1, "", {d}, Caption(res.StrFilenameIsNotVali), false},
      {"upper-case extension",
       1,
       d + "x.SCR",
       {},
       "File '" + d + "x.SCR' successfully created.",
       true},
      {"two extensions", 1, d + "name.scr.txt", {}, "The filename extension must be .scr", false},
      {"program named .scr", 2, d + "x.scr", {}, Caption(res.StrTheFilenameExtensi), false},
      {"program", 2, d + "x.exe", {}, "File '" + d + "x.exe' successfully created.", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    FSeam.Messages.clear();
    FSeam.Types.clear();
    FSeam.FileDialogs.clear();
    // The answers are queued before the click, because the save dialog runs inside it and takes
    // them there.
    for (const std::string& a : c.Answers) FSeam.FileAnswers.push_back(a);
    Open(c.Tag);
    TypeName(c.Typed);
    Click(F().BitBtn1);
    // A name that is empty, bare or in a missing folder brings up the save dialog, and a ready one
    // goes straight to the checks. The count is one at most: a bad answer ends in an error and is
    // not asked about again.
    const bool dialogFirst = !BuildNameReady(c.Typed);
    ASSERT_EQ(FSeam.FileDialogs.size(), dialogFirst ? 1u : 0u);
    if (dialogFirst) {
      EXPECT_TRUE(FSeam.FileDialogs[0].Save);
      EXPECT_EQ(FSeam.FileDialogs[0].Dialog.FileName, c.Typed);
    }
    if (c.Message.empty()) {
      EXPECT_TRUE(FSeam.Messages.empty());
    } else {
      ASSERT_EQ(FSeam.Messages.size(), 1u);
      EXPECT_EQ(FSeam.Messages[0], c.Message);
      EXPECT_EQ(FSeam.Types[0], c.Built ? TMsgDlgType::Information : TMsgDlgType::Error);
    }
    // The field keeps the last name chosen even if it was refused: after "none/x.scr" answered by
    // "none/y.scr" it shows y.scr. With the dialog cancelled, the typed text stays.
    const std::string name = c.Answers.empty() ? c.Typed : c.Answers.back();
    // For the empty name and for the folder alone this expects false, so it also relies on
    // FileExists counting files only.
    EXPECT_EQ(FileExists(name), c.Built);
    EXPECT_EQ(FromQ(F().txtFilename->text()), name);
    // A build turns Run on at once; the dialog stays open.
    EXPECT_EQ(F().btnRun->isEnabled(), c.Built);
    EXPECT_TRUE(FDialog->isVisible());
    // An answer that no dialog took would otherwise be given to the next case.
    FSeam.FileAnswers.clear();
  }
}

TEST_F(BuildDialog, TheTwoModesShowTheirHeadingFilterAndButtons) {
  Open(1);
  EXPECT_EQ(F().lblCaption->text(), "Build Screensaver");
  EXPECT_TRUE(F().imgScr->isVisible());
  EXPECT_FALSE(F().imgExe->isVisible());
  EXPECT_TRUE(F().btnSetting->isVisible());
  EXPECT_EQ(FDialog->savedlg.Filter, "Screensaver files|*.scr");
  EXPECT_EQ(FDialog->opendlg.Filter,
            "All Music Files (mp3,mid,wav)|*.mp3;*.mid;*.wav|mp3 files|*.mp3|midi files|*.mid|"
            "wav files|*.wav");
  // Being the default button is what lets Enter in the name field start a build.
  EXPECT_TRUE(F().BitBtn1->isDefault());
  EXPECT_EQ(F().btnRun->toolTip(), "Preview Screensaver");
  for (QSlider* s : {F().tbMusicVolume, F().tbSoundVolume}) {
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 100);
    EXPECT_EQ(s->tickInterval(), 10);
    EXPECT_EQ(s->value(), 100);
  }
  EXPECT_EQ(FDialog->Timer1().interval(), 100);
  // This tick is what re-examines the fields and the file on disk, so buttons can change without a
  // click. Tests that wait for a button depend on it.
  EXPECT_TRUE(FDialog->Timer1().isActive());

  Open(2);
  EXPECT_EQ(F().lblCaption->text(), "Build Executable");
  EXPECT_TRUE(F().imgExe->isVisible());
  EXPECT_FALSE(F().imgScr->isVisible());
  EXPECT_FALSE(F().btnSetting->isVisible());
  // No answer is queued, so the dialog is recorded and counts as cancelled.
  Click(F().txtFilenameButton);
  ASSERT_EQ(FSeam.FileDialogs.size(), 1u);
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.Filter, "Executable files|*.exe");
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.DefaultExt, ".exe");
  EXPECT_EQ(NameFilters(FSeam.FileDialogs[0].Dialog.Filter),
            std::vector<std::string>{"Executable files (*.exe)"});
}

TEST_F(BuildDialog, EnterBuildsAndTheBuildReadsBack) {
  const std::string music = MakeTone(FDir, "song.wav", 0.2, 440);
  // The options are put into the project before Open, which fills the form from them. The sliders
  // are moved afterwards, because each opening sets them to 100.
  FProject.ExtraInfo().BuildScrFile = FDir.File("Lake.scr");
  FProject.ExtraInfo().BuildScrMusicFile = music;
  FProject.ExtraInfo().BuildScrMusic = true;
  FProject.ExtraInfo().BuildScrSound = true;
  Open(1);
  F().tbMusicVolume->setValue(40);
  F().tbSoundVolume->setValue(70);
  F().txtFilename->setFocus();
  QTest::keyClick(F().txtFilename, Qt::Key_Return);
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], "File '" + FDir.File("Lake.scr") + "' successfully created.");
  EXPECT_TRUE(F().btnRun->isEnabled());
  EXPECT_FALSE(F().btnSetting->isEnabled());  // no host

  const std::string out = FDir.File("out");
  mkdir(out.c_str(), 0755);
  const QJsonObject package = ReadPackage(FDir.File("Lake.scr"), out);
  // The first 4006 bytes are the player, which the check below compares with the template byte by
  // byte.
  EXPECT_EQ(package["offset"].toInt(), 4006 + 13);
  // Entry 0 is the header, entry 1 the project and entry 2 the music.
  ASSERT_EQ(package["count"].toInt(), 3);
  EXPECT_EQ(package["rest"].toInt(), 0);
  EXPECT_EQ(ReadFileBytes(FDir.File("Lake.scr")).substr(0, 4006), ReadFileBytes(FTemplate));
  const std::string header = ReadFileBytes(out + "/0");
  // The music is stored under a fixed name with the source's extension, so song.wav appears as
  // music.wav. The volumes are the slider positions unchanged.
  for (const char* line :
       {"Sound=1", "Music=1", "MusicVolume=40", "SoundVolume=70", "Res2=music.wav", "ResCount=3"})
    EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
  EXPECT_EQ(ReadFileBytes(out + "/1").substr(0, 8), "BV060697");
  EXPECT_EQ(ReadFileBytes(out + "/2"), ReadFileBytes(music));
}

TEST_F(BuildDialog, MissingMusicStopsTheBuildAndFocusesItsField) {
  Open(1);
  TypeName(FDir.File("x.scr"));
  F().cbMusic->setChecked(true);
  // The output name is valid, so the build gets past the name checks and the music is the only
  // thing left to stop it.
  F().txtMusic->setText(ToQ(FDir.File("none.mp3")));
  Click(F().BitBtn1);
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], Caption(FRes.Form().StrMusicFileDoesnNot));
  EXPECT_EQ(FDialog->focusWidget(), F().txtMusic);
  EXPECT_FALSE(FileExists(FDir.File("x.scr")));

  // Unticked, the missing file is ignored and no music goes in.
  F().cbMusic->setChecked(false);
  Click(F().BitBtn1);
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Types[1], TMsgDlgType::Information);
  const std::string out = FDir.File("out");
  mkdir(out.c_str(), 0755);
  // Just the header and the project: one entry fewer than a build with music.
  EXPECT_EQ(ReadPackage(FDir.File("x.scr"), out)["count"].toInt(), 2);
}

TEST_F(BuildDialog, MusicOfAFormatThatBuildsCannotPlayStopsTheBuild) {
  // The file is real and readable, so the check for a missing file passes and only the format can
  // be the reason for the refusal.
  const std::string wma = FDir.File("song.wma");
  const TCommandResult r = RunCommand({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                                       "sine=frequency=440:duration=1", "-c:a", "wmav2", wma});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  Open(1);
  TypeName(FDir.File("x.scr"));
  F().cbMusic->setChecked(true);
  F().txtMusic->setText(ToQ(wma));
  Click(F().BitBtn1);
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], Caption(FRes.Form().StrMusicFileFormatCannot));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
  EXPECT_EQ(FDialog->focusWidget(), F().txtMusic);
  EXPECT_FALSE(FileExists(FDir.File("x.scr")));
}

TEST_F(BuildDialog, WithoutThePlayerTemplateTheWriterSaysWhyAndNothingElseShows) {
  Open(1);
  // Set after Open, which assigns the good template. The build reads the path when the button is
  // clicked, so the change still takes effect.
  FDialog->TemplateFile = FDir.File("missing/CVScr.dat");
  TypeName(FDir.File("x.scr"));
  Click(F().BitBtn1);
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
  const std::string& m = FSeam.Messages[0];
  // Compares the end of the message only, as the reason in front of it comes from the writer.
  // sizeof includes the zero byte, hence the + 1 to reach the first character of the line.
  EXPECT_EQ(m.substr(m.size() - sizeof(kCancelLine) + 1), kCancelLine);
  EXPECT_FALSE(FileExists(FDir.File("x.scr")));
  EXPECT_FALSE(F().btnRun->isEnabled());
}

// A disk that fills up while the build is written (a file-size limit just below the build's
// size): the message names the file chosen and the system's reason, and nothing is left.
TEST_F(BuildDialog, AFullDiskNamesTheFileAndTheReason) {
  // A first build without a limit shows how large the file gets. The second has the same content
  // under another name, so a limit 10 bytes lower fails near the end, with most of the file
  // already written.
  Open(1);
  TypeName(FDir.File("sized.scr"));
  Click(F().BitBtn1);
  ASSERT_EQ(FSeam.Types.size(), 1u);
  ASSERT_EQ(FSeam.Types[0], TMsgDlgType::Information);
  const std::string target = FDir.File("full.scr");
  TypeName(target);
  {
    // The size is read before the limit starts, and the braces end the limit before the checks
    // run.
    const TFileSizeLimit limit(rlim_t(ReadFileBytes(FDir.File("sized.scr")).size() - 10));
    Click(F().BitBtn1);
  }
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Types[1], TMsgDlgType::Error);
  EXPECT_EQ(FSeam.Messages[1],
            "Cannot write file \"" + target + "\". " + std::strerror(EFBIG) + "\r\n" + kCancelLine);
  // rfind with position 0 matches only at the start of the name, so a partial file such as
  // full.scr.tmp would be found as well as full.scr itself.
  for (const auto& entry : std::filesystem::directory_iterator(FDir.Path()))
    EXPECT_NE(entry.path().filename().string().rfind("full.scr", 0), 0u) << entry.path();
}

TEST_F(BuildDialog, RunAndInstallStayOffWithAReasonForFilesThatAreNotOurBuilds) {
  PutHostOnPath();
  // A runnable script with a package behind it, but the package holds no project. Being able to
  // start and having entries is not enough to pass as a build.
  const std::string script = MakePackage(
      FDir, "script.scr", R"({"player_tail": "#!/bin/sh\nexit 0\n", "entries": [{"data": "x"}]})");
  // The player's tail differs from the template's in its last letter only, and there is no scene.
  const std::string other =
      MakePackage(FDir, "other.scr", R"({"player_size": 4000, "player_tail": "PLAYEr"})");
  const std::string notBuilt = Caption(FRes.Form().StrTheFileIsNotBuilt);
  const std::string noScene = Caption(FRes.Form().StrTheFileHoldsNoScene);
  // A file that exists without a scene gets one reason, and an empty or missing name the other.
  // late.scr must stay last, because the dialog left open by the loop is used again below.
  const std::pair<std::string, std::string> cases[] = {
      {"/bin/true", noScene}, {script, noScene}, {other, noScene},
      {FTemplate, noScene},   {"", notBuilt},    {FDir.File("late.scr"), notBuilt},
  };
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file);
    FProject.ExtraInfo().BuildScrFile = file;
    Open(1);
    EXPECT_FALSE(F().btnRun->isEnabled());
    EXPECT_FALSE(F().btnSetting->isEnabled());
    EXPECT_TRUE(F().lblRunNote->isVisible());
    EXPECT_EQ(FromQ(F().lblRunNote->text()), why);
    Click(F().btnRun);
    Click(F().btnSetting);
    EXPECT_TRUE(FSeam.Programs.empty());
    EXPECT_TRUE(FSeam.Messages.empty());
  }
  // The same name, once built, turns both on at the next tick, and the reason goes.
  ASSERT_TRUE(
      FProject.SaveAsScreenSaver(FDir.File("late.scr"), false, false, "", 100, 100, FTemplate));
  EXPECT_TRUE(WaitUntil([&] { return F().btnRun->isEnabled() && F().btnSetting->isEnabled(); }));
  EXPECT_FALSE(F().lblRunNote->isVisible());
}

TEST_F(BuildDialog, ABuildOfAnotherVersionCanBeRunAndInstalled) {
  PutHostOnPath();
  const std::string old = FDir.File("old.scr");
  ASSERT_TRUE(FProject.SaveAsScreenSaver(old, false, false, "", 100, 100, FTemplate));
  // The player of today differs from the one the file carries.
  MakePackage(FDir, "CVScr.dat", R"({"player_size": 4100, "player_tail": "NEWER", "bare": true})");
  FProject.ExtraInfo().BuildScrFile = old;
  Open(1);
  EXPECT_TRUE(F().btnRun->isEnabled());
  EXPECT_TRUE(F().btnSetting->isEnabled());
  EXPECT_FALSE(F().lblRunNote->isVisible());
  Click(F().btnRun);
  ASSERT_EQ(FSeam.Programs.size(), 1u);
  EXPECT_EQ(FSeam.Programs[0], old);
  FSeam.Answers = {TModalResult::mrYes};
  Click(F().btnSetting);
  const QJsonArray programs = ReadList(FDir.File(".xscreensaver"))["programs"].toArray();
  ASSERT_EQ(programs.size(), 1);
  // The list shows the file's name without folder and extension.
  EXPECT_EQ(programs[0]["name"].toString(), "old");
}

TEST_F(BuildDialog, RunStartsTheBuildWithAnArgumentList) {
  // The first name holds a blank, a semicolon and a dollar sign, which a shell would split or
  // expand. It must arrive as one unchanged program name. Only a screensaver is started with /S.
  for (const char* name : {"a b;$x.scr", "prog.exe"}) {
    SCOPED_TRACE(name);
    FSeam.Programs.clear();
    FSeam.ProgramArgs.clear();
    const bool scr = std::string(name).ends_with(".scr");
    Open(scr ? 1 : 2);
    TypeName(FDir.File(name));
    Click(F().BitBtn1);
    Click(F().btnRun);
    ASSERT_EQ(FSeam.Programs.size(), 1u);
    EXPECT_EQ(FSeam.Programs[0], FDir.File(name));
    EXPECT_EQ(FSeam.ProgramArgs[0],
              scr ? std::vector<std::string>{"/S"} : std::vector<std::string>{});
  }
}

TEST_F(BuildDialog, InstallPutsTheBuildFirstInTheHostsList) {
  PutHostOnPath();
  const std::string settings = FDir.File(".xscreensaver");
  // A list with two entries, the second switched off by its leading dash, and with settings before
  // and after it. Both the entries and the settings that Install does not own have to survive.
  const std::string fixture =
      "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t2\nprograms:\t\\\n"
      "\t\t\t\tmaze -root\t\\n\\\n-\t\t\t\t\"Qix\" qix -root\t\\n\\\n\n\nfade:\t\tTrue\n";
  WriteFileBytes(settings, fixture);
  // The player is a script that records how it was started and stops before the package.
  const std::string record = FDir.File("argv.txt");
  // Written before the build, which copies the template to the front of its file. The result is
  // therefore itself a shell script, and exit 0 keeps the shell from reading on into the package
  // bytes.
  WriteFileBytes(FTemplate,
                 "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                     "'\nexit 0\n");
  chmod(FTemplate.c_str(), 0755);
  // Apostrophe, blanks, dollar sign, semicolon and double quotes all mean something to a shell, so
  // the command in the list works only if the path is quoted correctly.
  const std::string folder = FDir.File("my saver's $HOME; \"x\"");
  mkdir(folder.c_str(), 0755);
  const std::string file = folder + "/Lake.scr";
  FProject.ExtraInfo().BuildScrFile = file;
  Open(1);
  EXPECT_FALSE(F().lblInstallNote->isVisible());
  Click(F().BitBtn1);
  ASSERT_TRUE(F().btnSetting->isEnabled());
  // Installing twice must leave one entry: the list checked below has three programs, Lake and the
  // two old ones, and not four.
  for (int i = 0; i < 2; ++i) {
    FSeam.Answers.push_back(TModalResult::mrYes);
    Click(F().btnSetting);
  }
  // A No changes nothing.
  const std::string before = ReadFileBytes(settings);
  FSeam.Answers.push_back(TModalResult::mrNo);
  Click(F().btnSetting);
  EXPECT_EQ(ReadFileBytes(settings), before);
  ASSERT_EQ(FSeam.Messages.size(), 4u);  // the success box and three questions
  EXPECT_EQ(FSeam.Messages[1], Caption(FRes.Form().StrDoYouWantToSetT));
  EXPECT_EQ(FSeam.Types[1], TMsgDlgType::Confirmation);
  EXPECT_EQ(FSeam.Buttons[1], unsigned(mbYes | mbNo));

  const QJsonObject list = ReadList(settings);
  // Random choice becomes the single saver at index 0, which is where the new entry stands.
  // Without both changes the host would not be sure to show it.
  EXPECT_EQ(list["mode"].toString(), "one");
  EXPECT_EQ(list["selected"].toInt(), 0);
  const QJsonArray programs = list["programs"].toArray();
  ASSERT_EQ(programs.size(), 3);
  EXPECT_EQ(programs[0]["name"].toString(), "Lake");
  EXPECT_EQ(programs[1]["command"].toString(), "maze -root");
  EXPECT_EQ(programs[2]["name"].toString(), "Qix");
  const QJsonArray other = list["other"].toArray();
  ASSERT_EQ(other.size(), 4);  // the blank line behind the list and the file's end
  EXPECT_EQ(other[0].toString(), "timeout:\t0:10:00");
  EXPECT_EQ(other[2].toString(), "fade:\t\tTrue");

  const TCommandResult r =
      RunCommand({"python3", FixturePath("xscreensaver_list.py"), "run", settings});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The recorded first line is the path the script was started under and the second its only
  // argument, so the odd folder name came through the list and the shell unchanged.
  EXPECT_EQ(ReadFileBytes(record), file + "\n/S\n");
}

TEST_F(BuildDialog, InstallRefusesAPathTheListWouldChange) {
  PutHostOnPath();
  // A tab is legal in a file name, so the build succeeds and only Install has to refuse.
  const std::string folder = FDir.File("tab\there");
  mkdir(folder.c_str(), 0755);
  FProject.ExtraInfo().BuildScrFile = folder + "/x.scr";
  Open(1);
  Click(F().BitBtn1);
  ASSERT_TRUE(F().btnSetting->isEnabled());
  Click(F().btnSetting);
  // The success box and the refusal. No question comes between them, so the path is checked before
  // the user is asked, and no settings file is made.
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Messages[1], Caption(FRes.Form().StrFilenameIsNotVali));
  EXPECT_FALSE(FileExists(FDir.File(".xscreensaver")));
}

TEST_F(BuildDialog, AFailedInstallShowsWhy) {
  PutHostOnPath();
  // A folder under that name cannot be opened for writing, whatever rights the user running the
  // test has.
  mkdir(FDir.File(".xscreensaver").c_str(), 0755);  // a folder where the list should be
  FProject.ExtraInfo().BuildScrFile = FDir.File("x.scr");
  Open(1);
  Click(F().BitBtn1);
  FSeam.Answers = {TModalResult::mrYes};
  Click(F().btnSetting);
  // The success box, the question and then the error, which has to name the settings file.
  ASSERT_EQ(FSeam.Messages.size(), 3u);
  EXPECT_EQ(FSeam.Types[2], TMsgDlgType::Error);
  EXPECT_NE(FSeam.Messages[2].find(FDir.File(".xscreensaver")), std::string::npos)
      << FSeam.Messages[2];
  // The failed attempt must not have replaced or removed what stood there.
  EXPECT_TRUE(DirectoryExists(FDir.File(".xscreensaver")));
}

TEST_F(BuildDialog, WithoutAHostInstallStaysOffWithANote) {
  FProject.ExtraInfo().BuildScrFile = FDir.File("x.scr");
  Open(1);
  Click(F().BitBtn1);
  EXPECT_TRUE(F().btnRun->isEnabled());
  EXPECT_FALSE(F().btnSetting->isEnabled());
  EXPECT_TRUE(F().lblInstallNote->isVisible());
  EXPECT_EQ(FromQ(F().lblInstallNote->text()), Caption(FRes.Form().StrXScreenSaverIsNot));
}

TEST_F(BuildDialog, CloseKeepsTheOptionsAndTheTitleBarsCloseDoesNot) {
  // Refers to the current dialog through F(), so it can be used again after each Open. Neither
  // file exists, which does not matter because closing does not check the names.
  const auto fill = [&] {
    F().txtFilename->setText(ToQ(FDir.File("kept.scr")));
    F().txtMusic->setText("song.mp3");
    F().cbMusic->setChecked(true);
    F().cbSound->setChecked(false);
  };
  Open(1);
  fill();
  FDialog->close();
  EXPECT_FALSE(FDialog->isVisible());
  EXPECT_EQ(FProject.ExtraInfo().BuildScrFile, "");
  EXPECT_TRUE(FProject.ExtraInfo().BuildScrSound == false && !FProject.ExtraInfo().BuildScrMusic);

  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Close");
    // Start from defaults with the sound on, so that finding it off afterwards proves that the
    // unticked box was stored and is not just a default.
    FProject.ExtraInfo() = TExtraInfo{};
    FProject.ExtraInfo().BuildScrSound = true;
    Open(1);
    fill();
    if (escape)
      QTest::keyClick(FDialog.operator->(), Qt::Key_Escape);
    else
      Click(F().Button2);
    EXPECT_FALSE(FDialog->isVisible());
    EXPECT_EQ(FDialog->result(), QDialog::Rejected);
    const TExtraInfo& x = FProject.ExtraInfo();
    EXPECT_EQ(x.BuildScrFile, FDir.File("kept.scr"));
    EXPECT_EQ(x.BuildScrMusicFile, "song.mp3");
    EXPECT_TRUE(x.BuildScrMusic);
    EXPECT_FALSE(x.BuildScrSound);
  }

  // A program keeps its name only; the screensaver's options stay.
  FProject.ExtraInfo() = TExtraInfo{};
  Open(2);
  fill();
  Click(F().Button2);
  // The name is kept as typed, although .scr would be refused when building a program.
  EXPECT_EQ(FProject.ExtraInfo().BuildExeFile, FDir.File("kept.scr"));
  EXPECT_EQ(FProject.ExtraInfo().BuildScrFile, "");
  EXPECT_FALSE(FProject.ExtraInfo().BuildScrMusic);

  // The next opening shows what was kept, and both volumes at 100 again.
  FProject.ExtraInfo().BuildScrMusicFile = "other.mp3";
  FProject.ExtraInfo().BuildScrMusic = true;
  Open(2);
  EXPECT_EQ(FromQ(F().txtFilename->text()), FDir.File("kept.scr"));
  EXPECT_EQ(F().txtMusic->text(), "other.mp3");
  EXPECT_TRUE(F().cbMusic->isChecked());
  EXPECT_EQ(F().tbMusicVolume->value(), 100);
}

TEST_F(BuildDialog, PlayPreviewsTheMusicAtTheMusicVolumeUntilStoppedOrClosed) {
  // Thirty seconds, so that the sound cannot end by itself while the test expects it to play.
  const std::string music = MakeTone(FDir, "song.wav", 30, 440);
  Open(1);
  // The button needs both a file and the tick. Waiting for it to go off first makes sure that the
  // later change comes from the tick.
  F().cbMusic->setChecked(false);
  F().txtMusic->setText(ToQ(music));
  ASSERT_TRUE(WaitUntil([&] { return !F().btnPlayMusic->isEnabled(); }));
  F().cbMusic->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return F().btnPlayMusic->isEnabled(); }));
  F().tbMusicVolume->setValue(60);
  Click(F().btnPlayMusic);
  ASSERT_TRUE(FDialog->MPlayer().Playing());
  EXPECT_EQ(F().btnPlayMusic->text(), "Stop Music");
  // The player's scale is ten times the slider's: 60 gives 600, and 1000 is full volume.
  EXPECT_EQ(FDialog->MPlayer().AudioVolume(), 600);
  F().tbMusicVolume->setValue(30);
  EXPECT_EQ(FDialog->MPlayer().AudioVolume(), 300);
  // The sound slider only applies the music volume again.
  FDialog->MPlayer().SetAudioVolume(1000);
  F().tbSoundVolume->setValue(20);
  EXPECT_EQ(FDialog->MPlayer().AudioVolume(), 300);

  Click(F().btnPlayMusic);
  EXPECT_FALSE(FDialog->MPlayer().Playing());
  EXPECT_EQ(F().btnPlayMusic->text(), "Play Music");
  Click(F().btnPlayMusic);
  ASSERT_TRUE(FDialog->MPlayer().Playing());
  FDialog->close();
  EXPECT_FALSE(FDialog->MPlayer().Playing());
  EXPECT_FALSE(FDialog->MPlayer().IsOpen());
  EXPECT_FALSE(FDialog->Timer1().isActive());
}

TEST_F(BuildDialog, EveryMusicFormatOnOfferPlaysInThePreviewAtTheMusicVolume) {
  Open(1);
  // The list comes from the dialog's own filter, so a format added there is tested without a
  // change here.
  const std::vector<std::string> offered = OfferedExtensions(FDialog->opendlg.Filter);
  ASSERT_GE(offered.size(), 3u);
  for (const std::string& ext : offered) {
    SCOPED_TRACE(ext);
    const std::string music = MakeMusic(FDir, ext);
    ASSERT_FALSE(music.empty()) << "no fixture for this format";
    // A new dialog for each format puts the volume back to 100, which the first capture needs as
    // its full level.
    Open(1);
    F().cbMusic->setChecked(true);
    F().txtMusic->setText(ToQ(music));
    ASSERT_TRUE(WaitUntil([&] { return F().btnPlayMusic->isEnabled(); }));
    Click(F().btnPlayMusic);
    // The message is read only if the check fails, when the list has at least one.
    ASSERT_TRUE(FSeam.Messages.empty()) << FSeam.Messages[0];
    ASSERT_TRUE(FDialog->MPlayer().Playing());
    GDisk.Capture(200);  // past the sound's start
    const std::vector<int16_t> full = GDisk.Capture(400);
    EXPECT_GT(LoudWindows(full), 35);
    // A sine crosses zero twice in each period, so 440 Hz gives 880 crossings a second. This shows
    // that the right sound is playing and not just noise.
    EXPECT_NEAR(ZeroCrossingsPerSecond(full), 880, 40);
    F().tbMusicVolume->setValue(40);
    // Thrown away, because sound already on its way still has the old volume.
    GDisk.Capture(60);
    // The level must follow the slider in proportion: 40 of 100 gives 0.4 of the full level, with
    // a tolerance of 0.04.
    EXPECT_NEAR(Level(GDisk.Capture(400)) / Level(full), 0.4, 0.04);
    FDialog->close();
    GDisk.Capture(60);
    EXPECT_EQ(LoudWindows(GDisk.Capture(100)), 0);
  }
}

TEST_F(BuildDialog, TheBrowseButtonsPutTheChosenNamesIntoTheirFields) {
  Open(1);
  TypeName("typed.scr");
  // The answer has no extension, and the field must show it with .scr added.
  FSeam.FileAnswers = {FDir.File("chosen")};
  Click(F().txtFilenameButton);
  EXPECT_EQ(FromQ(F().txtFilename->text()), FDir.File("chosen.scr"));
  F().txtMusic->setText("old.mp3");
  FSeam.FileAnswers = {FDir.File("new.mp3")};
  Click(F().txtMusicButton);
  EXPECT_EQ(FromQ(F().txtMusic->text()), FDir.File("new.mp3"));
  Click(F().txtMusicButton);  // cancelled
  EXPECT_EQ(FromQ(F().txtMusic->text()), FDir.File("new.mp3"));
  ASSERT_EQ(FSeam.FileDialogs.size(), 3u);
  // Each dialog starts from the text that stood in its field, here the typed name and below
  // old.mp3.
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.FileName, "typed.scr");
  EXPECT_FALSE(FSeam.FileDialogs[1].Save);
  EXPECT_EQ(FSeam.FileDialogs[1].Dialog.FileName, "old.mp3");
}
