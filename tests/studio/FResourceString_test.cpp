#include "studio/FResourceString.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "engine/uConfig.h"
#include "platform/FileStream.h"
#include "platform/LanguageFile.h"
#include "tests/support/TestFiles.h"
#include "ui_fmRes.h"

namespace {
const std::pair<const char*, const char*> kDesignedTexts[] = {
    {"StrSize", "Size"},
    {"StrWind", "Wind"},
    {"StrMarivelProjectFiles", "Corvalis Studio Project Files"},
    {"StrYouHaveReachedMax", "You have reached maximum number of sound effects."},
    {"StrPleaseChooseMarivel", "Please choose Corvalis Studio Project files (.kvx)"},
    {"StrFileDoesNotExist", "File does not exist!"},
    {"StrYouHaveMadeSomeC", "You have made some changes in the current project"},
    {"StrYouHaveNotSavedY", "You have not saved your new project"},
    {"StrDoYouWantToSave", "Do you want to save it now?"},
    {"StrFileSAlreadyExis", "File %s already exists."},
    {"StrDoYouWantToOverw", "Do you want to overwrite it?"},
    {"StrWaterSettingSA", "Water setting '%s' already exists."},
    {"StrAreYouSureYouWan", "Are you sure you want to delete '%s' ?"},
    {"StrYouCanDropOnlyOn", "You can drop only one image file at a time!"},
    {"StrPleaseDropAJPEGO", "Please drop a JPEG or a Bitmap or a Bvq file."},
    {"StrMin", "Min"},
    {"StrMax", "Max"},
    {"StrCenter", "Center"},
    {"StrRandom", "Random"},
    {"StrOffScr", "Off-Scr"},
    {"StrStill", "Still"},
    {"StrAimless", "Aimless"},
    {"StrBounce", "Bounce"},
    {"StrHBounce", "H.Bounce"},
    {"StrVBounce", "V.Bounce"},
    {"StrEllipse", "Ellipse"},
    {"StrHorz", "Horz"},
    {"StrVert", "Vert"},
    {"StrFileSAlreadyEx", "File '%s' already exists."},
    {"StrAVICreationProcess", "AVI creation process cancelled."},
    {"StrFileTypeNotRecogn", "file type not recognised"},
    {"StrCorruptedFileOrUn", "corrupted file or unrecognized format"},
    {"StrInsufficientMemory", "insufficient memory"},
    {"StrDiskErrorWhileRea", "disk error while reading file"},
    {"StrFileIsReadonly", "file is read-only"},
    {"StrASuitableCompresso", "a suitable compressor could not be found"},
    {"StrCompressionIsNotS", "compression is not supported for this type of data"},
    {"StrInternalError", "internal error"},
    {"StrDiskErrorWhileWri", "disk error while writing file"},
    {"StrBuildingVideoFaile", "Building video failed."},
    {"StrErrorMessage", "Error message: "},
    {"StrThisErrorMayBeDu", "This error may be due to:"},
    {"StrTheResolutionTha",
     "- The resolution that you set is beyond the min and max resolution allowed by codec."},
    {"StrTheCodecThatYou", "- The codec that you choose is not compatible with the image format."},
    {"StrPleaseTryChanging",
     "Please try changing the resolution first, if the error still occurs use different codec."},
    {"StrExecutableFilese", "Executable files|*.exe"},
    {"StrBuildExecutable", "Build Executable"},
    {"StrStopMusic", "Stop Music"},
    {"StrPlayMusic", "Play Music"},
    {"StrFilenameMustNotBe", "Filename must not be empty"},
    {"StrDirectoryOfSpecifi", "Directory of specified filename does not exist"},
    {"StrFilenameIsNotVali", "Filename is not valid"},
    {"StrTheFilenameExtensi", "The filename extension must be .exe"},
    {"StrMusicFileDoesnNot", "Music file does not exist"},
    {"StrMusicFileFormatCannot",
     "Music file format cannot be played: use an mp3, midi or wav file"},
    {"StrDoYouWantToSetT", "Do you want to set the created screensaver as a default screensaver?"},
    {"StrTheFileIsNotBuilt", "The file is not built yet: Build writes it."},
    {"StrTheFileHoldsNoScene",
     "The file holds no scene that the studio built: Build writes it anew."},
    {"StrXScreenSaverIsNot", "XScreenSaver is not installed: install it to use a screensaver."},
    {"StrNoHelpPageIsSet", "No help page is set up (HELPPAGE is empty)."},
    {"StrTheHelpPageSIs", "The help page \"%s\" is neither an existing file nor a web address."},
    {"StrNoProgramIsInst", "No program is installed that can show the video '%s'."},
    {"StrSoundFileDoesNot", "Sound file does not exist."},
    {"StrUnsupportedWavFile", "Unsupported wav file format."},
    {"StrPleaseUseUncompres", "Please use uncompressed wave format(PCM)"},
    {"StrSoundFileNameIsTooLong", "Sound file name is too long."},
    {"StrProperties", "Properties"},
    {"StrNewImageSizeMust", "New image size must be the same with the current image size."},
    {"StrUnsupportedImageFo", "Unsupported image format. Please load a JPEG or a Bitmap file."},
    {"StrDirectorySDoes", "Directory '%s' does not exist."},
    {"StrPleaseCreateAFold", "Please create a folder or change to an existing one."},
    {"StrFileNameIsEmptyO", "File name is empty or not valid."},
    {"StrYouHaveToSelectA", "You have to select an image before proceed !"},
    {"StrTheNewImageSizeM", "The new image size must be the same as the current image size."},
    {"StrUnsupportedImageFi", "Unsupported image file, or not an image!"},
    {"StrClickToSetTheOb", "*Click to set the object position"},
    {"StrClickAndDragToS", "*Click and Drag to set the movement area"},
    {"StrFileSChangedSince",
     "File %s has been changed by another program since it was opened or saved here."},
    {"StrTheProjectFileIsDam", "The project file is damaged or incomplete: "},
    {"StrCannotReadFolderS", "The studio cannot read the folder %s; what it holds is left out."},
    {"StrCannotWriteFolderS",
     "The studio cannot write to the folder %s, so it cannot keep its settings, water settings, "
     "recent projects or samples there."},
};

std::string gDataFolder;
std::string DataFolder() { return gDataFolder; }

// A temporary data folder, and the language that start-up picks from it.
class MessageTexts : public ::testing::Test {
protected:
  MessageTexts() {
    gDataFolder = FData.Path();
    SetPerUserFolderRoutine(&DataFolder);
  }
  ~MessageTexts() override {
    LangManager().ScanForLangFiles(FData.File("none/"));
    SetPerUserFolderRoutine(nullptr);
  }
  void PickStartLanguage() {
    TLanguageManager& m = LangManager();
    m.ScanForLangFiles(GetCommonFolder());
    if (m.LanguageCount() > 1) m.SetLanguageID(m.LanguageIDs(1));
  }
  TTempDir FData;
};
}  // namespace

TEST_F(MessageTexts, WithoutLanguageFileTheFormHoldsTheDesignedTexts) {
  WriteFileBytes(FData.File("fmRes.ini"), "[Language]\r\nID=5\r\n[fmRes]\r\nStrSize.Caption=x\r\n");
  PickStartLanguage();
  const TfmRes form;
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "fmRes");
  EXPECT_EQ(form.size(), QSize(713, 540));
  EXPECT_EQ(form.findChildren<QLabel*>().size(), std::size(kDesignedTexts));
  for (const auto& [name, text] : kDesignedTexts) {
    const QLabel* label = form.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(Caption(label), text) << name;
    EXPECT_EQ(label->pos(), QPoint(0, 0)) << name;
  }
  EXPECT_EQ(Caption(form.Form().StrExecutableFilese), "Executable files|*.exe");
}

TEST_F(MessageTexts, TheFirstLanguageFileByNameTranslatesTheForm) {
  WriteFileBytes(FData.File("b.lng"),
                 "[Language]\r\nID=2\r\nName=B\r\n[fmRes]\r\nStrSize.Caption=from b\r\n");
  WriteFileBytes(FData.File("a.lng"),
                 "[Language]\r\nID=7\r\nName=Deutsch\r\n"
                 "[fmRes]\r\n"
                 "fmRes.Caption=Meldungen\r\n"
                 "StrSize.Caption=Größe\r\n"
                 "StrFileSAlreadyExis.Caption=Le fichier %s existe déjà.\r\n"
                 "StrErrorMessage.Caption=\"Fehlermeldung: \"\r\n"
                 "[fmStudio]\r\n"
                 "Label5.Caption=übersetzt\r\n");
  PickStartLanguage();
  // A form without a language controller, made before one with a controller, stays as designed.
  QWidget plain;
  plain.setObjectName("fmStudio");
  auto* label5 = new QLabel("Corvalis Studio", &plain);
  label5->setObjectName("Label5");

  const TfmRes form;
  EXPECT_EQ(label5->text(), "Corvalis Studio");
  EXPECT_EQ(form.windowTitle(), "Meldungen");
  EXPECT_EQ(form.Form().StrSize->text(), QString::fromUtf16(u"Gr\u00f6\u00dfe"));
  EXPECT_EQ(Caption(form.Form().StrSize),
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(Caption(form.Form().StrErrorMessage), "Fehlermeldung: ");
  EXPECT_EQ(FormatRes(Caption(form.Form().StrFileSAlreadyExis), "Lac %s.kvx"),
            "Le fichier Lac %s.kvx existe déjà.");
  EXPECT_EQ(Caption(form.Form().StrWind), "Wind");
}

TEST(FormatRes, FillsTheFirstPlaceholderOnly) {
  const struct {
    const char *fmt, *arg, *want;
  } cases[] = {
      {"File %s already exists.", "a.kvx", "File a.kvx already exists."},
      {"File '%s' already exists.", "a.kvx", "File 'a.kvx' already exists."},
      {"%s and %s", "one", "one and %s"},
      {"File %s", "50%s %d %%", "File 50%s %d %%"},
      {"100%% %d %1s", "x", "100%% %d %1s"},
      {"ends in %", "x", "ends in %"},
      {"%s", "", ""},
      {"", "x", ""},
      {"Größe %s", "überall", "Größe überall"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRes(c.fmt, c.arg), c.want) << c.fmt;
}
