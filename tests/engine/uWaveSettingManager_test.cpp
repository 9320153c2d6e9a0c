/*
 * Drives the preset manager through a real WaveSetting.ini, in most tests inside a temporary
 * folder of their own. Tests either write the file by hand and load it, or save and then read the
 * raw bytes back, once through Python's configparser, so the format is judged by more than the
 * manager's own reader. Values() flattens the nine stored parameters into one string, and Enabled
 * and Mirror are checked apart because a preset does not carry them. Target layers start from a
 * filler value, so a comparison shows which values a load reached before it ended or raised.
 */
#include "engine/uWaveSettingManager.h"

#include <gtest/gtest.h>

#include "engine/uConfig.h"
#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
// The six integers all differ, so two keys swapped between save and load would show up in
// Values().
TWaveParam LakeLayer() {
  TWaveParam p;
  p.SetVertical(true);
  p.SetPerspective(false);
  p.SetHorizontal(true);
  p.SetRemainder(270);
  p.SetSpeed(20);
  p.SetFreq(30);
  p.SetAmp(12);
  p.SetDirection(4);
  p.SetDistortion(3);
  return p;
}

// Every value of the layer set to n, the Booleans to b.
TWaveParam Filled(int32_t n, bool b) {
  TWaveParam p;
  // The list is positional and must follow the order of the record's fields; two fields of the
  // same type changing places there would still compile.
  p.SetWaveParamRec({n, n, n, n, b, b, b, 0, n, n, b, b, {0, 0}});
  return p;
}

// The flags print as 1 or 0 and run together, so LakeLayer() gives "101 270 20 30 12 4 3". Enabled
// and Mirror are left out, so equal strings say nothing about those two.
std::string Values(const TWaveParam& p) {
  return std::to_string(p.Vertical()) + std::to_string(p.Perspective()) +
         std::to_string(p.Horizontal()) + " " + std::to_string(p.Remainder()) + " " +
         std::to_string(p.Speed()) + " " + std::to_string(p.Freq()) + " " +
         std::to_string(p.Amp()) + " " + std::to_string(p.Direction()) + " " +
         std::to_string(p.Distortion());
}

// Section, key and value of every entry as Python's configparser reads the file.
std::string ReadWithConfigParser(const std::string& file) {
  // The check does not end the test: on a failed run the error text is returned and the caller's
  // comparison fails as well.
  const TCommandResult r = RunCommand({"python3", FixturePath("ini_entries.py"), file});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// Pins which key holds which value: Param1 to Param3 are the vertical, perspective and horizontal
// flags, then Param4 to Param9 are remainder, speed, frequency, amplitude, direction and
// distortion.
constexpr const char* LakeSection =
    "Lake|Param1|TRUE\nLake|Param2|FALSE\nLake|Param3|TRUE\nLake|Param4|270\nLake|Param5|20\n"
    "Lake|Param6|30\nLake|Param7|12\nLake|Param8|4\nLake|Param9|3\n";
}  // namespace

TEST(TWaveSettingManager, LakeIsStoredAsTextAndLoadsBackKeepingTheLayerFlags) {
  if (!HaveCommand("python3")) GTEST_SKIP() << "python3 missing";
  TTempDir dir;
  TWaveSettingManager presets(dir.Path());
  TWaveParam saved = LakeLayer();
  // Both flags are set on the saved layer so that either one, if written, would appear as a tenth
  // entry in the file.
  saved.SetEnabled(true);
  saved.SetMirror(true);
  presets.SaveSetting("Lake", saved);
  EXPECT_EQ(ReadWithConfigParser(dir.File("WaveSetting.ini")), LakeSection);

  // The target has Mirror off while the saved layer had it on, so Mirror still being off after the
  // load shows that the target's own flag was kept.
  TWaveParam layer = Filled(7, false);
  layer.SetEnabled(true);
  presets.LoadSetting("Lake", layer);
  EXPECT_EQ(Values(layer), Values(LakeLayer()));
  EXPECT_TRUE(layer.Enabled());
  EXPECT_FALSE(layer.Mirror());
}

TEST(TWaveSettingManager, SavingAnyCaseOfAStoredNameOverwritesItsValuesAndKeepsOtherKeys) {
  TTempDir dir;
  const std::string file = dir.File("WaveSetting.ini");
  // Lake already has a foreign key and an outdated Param5, but none of the other eight. The save
  // must change Param5 where it stands, append the missing keys at the end of the section, and
  // leave the comment, Pond and the stored spelling "Lake" as they are.
  const std::string before =
      "; mine\r\n[Pond]\r\nParam1=true\r\n\r\n[Lake]\r\nNote=hand\r\nParam5=99\r\n";
  WriteFileBytes(file, before);
  TWaveSettingManager presets(dir.Path());
  presets.SaveSetting("lake", LakeLayer());
  EXPECT_EQ(ReadFileBytes(file),
            "; mine\r\n[Pond]\r\nParam1=true\r\n\r\n[Lake]\r\nNote=hand\r\nParam5=20\r\n"
            "Param1=TRUE\r\nParam2=FALSE\r\nParam3=TRUE\r\nParam4=270\r\nParam6=30\r\n"
            "Param7=12\r\nParam8=4\r\nParam9=3\r\n");
  // A third spelling must again hit the same section; a new one would show as a third name in the
  // list.
  presets.SaveSetting("LAKE", Filled(5, false));
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Pond", "Lake"}));
  TWaveParam layer;
  presets.LoadSetting("Lake", layer);
  EXPECT_EQ(Values(layer), Values(Filled(5, false)));
}

// As for ASCII letters, a name that differs only in the case of accented or other letters is
// the same preset: saved over, loaded, found and deleted as it is stored.
TEST(TWaveSettingManager, EveryCaseOfEveryLetterNamesTheSamePreset) {
  TTempDir dir;
  TWaveSettingManager presets(dir.Path());
  presets.SaveSetting("Étang", LakeLayer());
  // Overwrites the values only: the list below still shows the spelling that was stored first.
  presets.SaveSetting("ÉTANG", Filled(5, false));
  presets.SaveSetting("Озеро", LakeLayer());
  presets.SaveSetting("Etang", Filled(6, true));  // no accent: another name
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Étang", "Озеро", "Etang"}));
  EXPECT_TRUE(presets.SettingExists(" étang "));
  EXPECT_TRUE(presets.SettingExists("озеро"));
  // The whole name has to match, not just its beginning.
  EXPECT_FALSE(presets.SettingExists("etangx"));
  TWaveParam layer;
  presets.LoadSetting("étang", layer);
  EXPECT_EQ(Values(layer), Values(Filled(5, false)));
  presets.LoadSetting("ОЗЕРО", layer);
  EXPECT_EQ(Values(layer), Values(LakeLayer()));
  presets.DeleteSetting("éTANG");
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Озеро", "Etang"}));
  // Bytes that are no UTF-8 keep the ASCII rule.
  presets.SaveSetting("\xC9tang", LakeLayer());
  // A lone C9 or E9 byte followed by "t" is not valid UTF-8, so the two names are not folded
  // together. With the two presets left from above that makes four. The hex escape ends at "t"
  // because that is no hex digit.
  presets.SaveSetting("\xE9tang", LakeLayer());
  EXPECT_EQ(presets.GetSettings().size(), 4u);
}

TEST(TWaveSettingManager, ListsInFileOrderAndDeletesOnlyWhatIsStored) {
  TTempDir dir;
  const std::string file = dir.File("WaveSetting.ini");
  TWaveSettingManager presets(dir.Path());
  // A file that does not exist counts as an empty list, not as an error.
  EXPECT_TRUE(presets.GetSettings().empty());
  presets.DeleteSetting("Lake");
  EXPECT_FALSE(FileExists(file)) << "deleting from a missing file created it";

  // LF line ends: a rewrite would show as CR LF.
  const std::string before = "[Zeta]\nParam1=TRUE\n[alpha]\nParam1=FALSE\n[Mid]\n";
  WriteFileBytes(file, before);
  // Deleting an unknown name must not write the file at all, which the unchanged line ends prove.
  presets.DeleteSetting("Lake");
  EXPECT_EQ(ReadFileBytes(file), before);
  // Mid has no keys, yet its section header alone makes it a preset.
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  presets.SaveSetting("Beta", LakeLayer());
  presets.DeleteSetting("ALPHA");
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Zeta", "Mid", "Beta"}));
}

TEST(TWaveSettingManager, BooleansAreTrueOnlyForTheWordTrue) {
  TTempDir dir;
  TWaveSettingManager presets(dir.Path());
  const struct {
    const char* line;  // Param1 as written by hand
    bool vertical;
  } cases[] = {{"Param1=TRUE", true}, {"Param1=true", true},
               {"Param1=True", true}, {"Param1 =  TRUE ", true},
               {"Param1=yes", false}, {"Param1=1", false},
               {"Param1=", false},    {"", false}};
  for (const auto& c : cases) {
    // Param2 and Param3 are left out because a missing Boolean reads as false, but Param4 to
    // Param9 have to be present and numeric or the load would raise. The last case leaves a blank
    // line, so Param1 itself is missing.
    WriteFileBytes(dir.File("WaveSetting.ini"), std::string("[Lake]\r\n") + c.line +
                                                    "\r\nParam4=1\r\nParam5=1\r\nParam6=1\r\n"
                                                    "Param7=1\r\nParam8=1\r\nParam9=1\r\n");
    // Starts from the opposite of the expected flag, so a load that left the flag alone would
    // fail.
    TWaveParam layer = Filled(0, !c.vertical);
    presets.LoadSetting("Lake", layer);
    EXPECT_EQ(layer.Vertical(), c.vertical) << c.line;
  }
}

TEST(TWaveSettingManager, AnIntegerThatDoesNotConvertStopsTheLoadThere) {
  TTempDir dir;
  const std::string file = dir.File("WaveSetting.ini");
  TWaveSettingManager presets(dir.Path());
  const struct {
    const char* param4;
    const char* param5;  // nullptr: the key is missing
    const char* error;   // nullptr: loads
    // What Remainder holds afterwards. The filler 7 means that Param4 itself failed, and the test
    // uses that below to choose the expected string.
    int32_t remainder;
  } cases[] = {{"270", "20", nullptr, 270},
               {"$10", "20", nullptr, 16},
               {"-5", "20", nullptr, -5},
               {"270", nullptr, "Param5: '' is not a valid integer value", 270},
               {"270", "fast", "Param5: 'fast' is not a valid integer value", 270},
               {"abc", "20", "Param4: 'abc' is not a valid integer value", 7},
               {"99999999999", "20", "Param4: '99999999999' is not a valid integer value", 7}};
  for (const auto& c : cases) {
    std::string text = "[Lake]\r\nParam1=TRUE\r\nParam2=TRUE\r\nParam3=TRUE\r\n";
    text += std::string("Param4=") + c.param4 + "\r\n";
    if (c.param5) text += std::string("Param5=") + c.param5 + "\r\n";
    text += "Param6=30\r\nParam7=12\r\nParam8=4\r\nParam9=3\r\n";
    WriteFileBytes(file, text);
    // The flags start as false, so "111" in the result shows that Param1 to Param3 were assigned
    // before the failing key.
    TWaveParam layer = Filled(7, false);
    if (!c.error) {
      presets.LoadSetting("Lake", layer);
      // A leading "$" marks hexadecimal, so "$10" must give "111 16 20 30 12 4 3".
      EXPECT_EQ(Values(layer), "111 " + std::to_string(c.remainder) + " 20 30 12 4 3") << c.param4;
      continue;
    }
    try {
      presets.LoadSetting("Lake", layer);
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Cannot load the water setting 'Lake': ") + c.error);
    }
    // Nothing is rolled back: values before the failing key are the loaded ones and those from it
    // onwards keep the filler. A bad Param5 leaves "270 7 7 7 7 7", a bad Param4 six sevens.
    const std::string rest = c.remainder == 7 ? "7 7 7 7 7 7" : "270 7 7 7 7 7";
    EXPECT_EQ(Values(layer), "111 " + rest) << c.error;
  }
}

TEST(TWaveSettingManager, LoadingAMissingPresetRaises) {
  TTempDir dir;
  TWaveSettingManager presets(dir.Path());
  TWaveParam layer = Filled(7, true);
  EXPECT_THROW(presets.LoadSetting("Lake", layer), Exception);
  // The flags started as true and end as false, so a caller that catches the error is left with a
  // partly changed layer, just as with a bad Param4.
  EXPECT_EQ(Values(layer), "000 7 7 7 7 7 7");
}

TEST(TWaveSettingManager, AWriteToAMissingFolderRaises) {
  TTempDir dir;
  // The folder is never created, and saving must report the full file path instead of creating it.
  TWaveSettingManager presets(dir.File("missing/"));
  try {
    presets.SaveSetting("Lake", LakeLayer());
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + dir.File("missing/WaveSetting.ini"));
  }
}

TEST(TWaveSettingManager, NamesAreTrimmedAndANameThatCannotBeASectionIsRefused) {
  TTempDir dir;
  const std::string file = dir.File("WaveSetting.ini");
  TWaveSettingManager presets(dir.Path());
  // A line break or square bracket inside the name would garble the "[name]" header. The last two
  // are empty once trimmed.
  for (const char* bad : {"La\rke", "La\nke", "[Lake", "La]ke", "Lake]", "", " \t "}) {
    try {
      presets.SaveSetting(bad, LakeLayer());
      ADD_FAILURE() << "saved " << SingleLine(bad);
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("cannot name a water setting"), std::string::npos) << e.Message();
    }
    // The name has to be refused before anything is written, so not even an empty file may appear.
    EXPECT_FALSE(FileExists(file)) << SingleLine(bad);
  }

  presets.SaveSetting("  Lake\t", LakeLayer());
  // Line breaks at the end are trimmed away, while one inside the name is refused as above.
  presets.SaveSetting("Pond\r\n", Filled(5, true));
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Lake", "Pond"}));
  TWaveParam layer;
  presets.LoadSetting(" Lake ", layer);
  EXPECT_EQ(Values(layer), Values(LakeLayer()));
  presets.DeleteSetting("Lake  ");
  EXPECT_EQ(presets.GetSettings(), (std::vector<std::string>{"Pond"}));
}

TEST(TWaveSettingManager, DefaultsAreTheNewLayerValues) {
  // The filler differs from each default number and has Horizontal on, so SetDefault must write
  // the numbers and turn that flag off.
  TWaveParam layer = Filled(9, true);
  TWaveSettingManager::SetDefault(layer);
  EXPECT_EQ(Values(layer), "110 360 15 17 6 1 0");
  EXPECT_TRUE(layer.Enabled());
  EXPECT_TRUE(layer.Mirror());
}

TEST(TWaveSettingManager, LivesInTheStudioFolderWhateverThePerUserFolder) {
  // Installs a folder that the file name would start with if the manager looked there.
  SetPerUserFolderRoutine([] { return std::string("/player/folder/"); });
  EXPECT_EQ(TWaveSettingManager().FileName(), GetStudioFolder() + "WaveSetting.ini");
  // The routine is global, so it is removed again for tests that run later in the same process.
  SetPerUserFolderRoutine(nullptr);
}
