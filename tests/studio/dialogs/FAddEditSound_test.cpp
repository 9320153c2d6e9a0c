// The sound-effect dialog offscreen with the modal seam scripted: the list, the names OK takes
// or refuses, the options kept between showings, the delay boxes and the wave check (on SDL's
// dummy driver, so the test channel loads files).
#include "studio/dialogs/FAddEditSound.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <optional>

#include "engine/uConfig.h"
#include "platform/AudioDevice.h"
#include "platform/FileStream.h"
#include "platform/LanguageFile.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "studio/uStudioFolders.h"
#include "tests/support/DiskAudio.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioHomeTest.h"
#include "tests/support/TextsFit.h"
#include "ui_fmAddEditSound.h"
#include "ui_fmRes.h"

namespace {
// Builds the dialog in the constructor and keeps it in an optional, so one instance serves several
// showings in a test and can also be rebuilt, as the translation test does.
class SoundDialog : public TStudioFormTest {
protected:
  SoundDialog() { FDialog.emplace(); }
  ~SoundDialog() override { FDialog.reset(); }

  std::string Sounds() const { return GetCommonFolder() + "Sounds/"; }
  // Makes the tone in a folder of its own, then copies its bytes into the Sounds folder under the
  // same name, replacing an earlier file. Returns the full path; the default format is 16-bit
  // mono.
  std::string Tone(const std::string& name,
                   std::vector<std::string> format = {"-r", "44100", "-b", "16", "-c", "1"}) {
    const std::string file = MakeTone(FTones, name, 0.1, 440, 0.3, std::move(format));
    WriteFileBytes(Sounds() + name, ReadFileBytes(file));
    return Sounds() + name;
  }
  Ui::fmAddEditSound& Ui() { return FDialog->Form(); }
  // Shows the dialog on slot in the mode, runs drive on it and returns the result.
  TModalResult Show(TSoundRec& slot, int tag, std::function<void(TfmAddEditSound&)> drive) {
    // Slot and mode have to be set before the dialog shows. Tag 1 edits the slot and shows its
    // values; tag 0 adds, with an empty name and the options last used.
    FDialog->SoundEffect = &slot;
    FDialog->setProperty("Tag", tag);
    // Queued first, because ShowModal does not return until the driver has run. Capturing drive by
    // reference is fine, since it outlives that call. A driver that leaves the dialog open ends in
    // mrCancel.
    FSeam.ModalDrivers.push_back([&](QDialog&) { drive(*FDialog); });
    return FSeam.ShowModal(*FDialog);
  }
  // Sends real key presses, so the dialog sees each partial name on the way, as it would from a
  // user.
  void Type(const std::string& text) {
    QLineEdit* edit = Ui().cbFileName->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, ToQ(text));
  }
  static void SetText(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  std::string SoundFileDoesNot() { return Caption(FRes.Form().StrSoundFileDoesNot); }
  // The dialog shows both captions as one message of two lines, so they are joined here in the
  // same way.
  std::string Unsupported() {
    return Caption(FRes.Form().StrUnsupportedWavFile) + "\r\n" +
           Caption(FRes.Form().StrPleaseUseUncompres);
  }

  TTempDir FTones;
  TRecordingSeam FSeam;
  std::optional<TfmAddEditSound> FDialog;
};

TEST_F(SoundDialog, ListsTheWaveFilesAndAChoiceIsStoredBareWithTheOption) {
  Tone("b.wav");
  // Made second and with an upper-case extension: the list must find it and put it before "b.wav"
  // by name, not by age. The text file made next must stay out, which leaves two entries.
  Tone("A.WAV");
  WriteFileBytes(Sounds() + "notes.txt", "x");
  TSoundRec slot;
  EXPECT_EQ(Show(slot, 0,
                 [&](TfmAddEditSound&) {
                   ASSERT_EQ(Ui().cbFileName->count(), 2);
                   EXPECT_EQ(Ui().cbFileName->itemText(0), "A.WAV");
                   EXPECT_EQ(Ui().cbFileName->itemText(1), "b.wav");
                   EXPECT_EQ(Ui().cbFileName->currentText(), "");
                   Ui().cbFileName->setFocus();
                   QTest::keyClick(Ui().cbFileName, Qt::Key_Down);  // activates "A.WAV"
                   EXPECT_EQ(Ui().cbFileName->currentText(), "A.WAV");
                   QTest::mouseClick(Ui().rbRandom, Qt::LeftButton);
                   QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
                 }),
            TModalResult::mrOk);
  EXPECT_TRUE(FSeam.Messages.empty());
  // A name chosen from the list is stored without its folder.
  EXPECT_EQ(SoundFileName(slot), "A.WAV");
  EXPECT_EQ(slot.SoundOption, 1);
  // The slot starts with zeros, so 1 and 20 come from the delay boxes, which nobody has touched.
  EXPECT_EQ(slot.MinDelay, 1);
  EXPECT_EQ(slot.MaxDelay, 20);
}

TEST_F(SoundDialog, NamesOkStoresAsTypedOrRefusesWithTheSlotUntouched) {
  const std::string full = Tone("surf.wav");
  // The file name alone has 254 characters and the folder comes on top. The file is really
  // written, so the refusal is for the length and not for a missing file.
  const std::string longName = FTones.File(std::string(250, 'n') + ".wav");
  WriteFileBytes(longName, ReadFileBytes(full));
  const struct {
    std::string typed;
    bool accepted;
    std::string message;
  } cases[] = {{"surf.wav", true, ""},
               {full, true, ""},
               {"other.wav", false, SoundFileDoesNot()},
               {"", false, SoundFileDoesNot()},
               {longName, false, Caption(FRes.Form().StrSoundFileNameIsTooLong)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    FSeam.Messages.clear();
    TSoundRec slot;
    // A name is put in beforehand so that a refused OK can be seen to leave it alone.
    SetSoundFileName(slot, "before.wav");
    bool open = false;
    const TModalResult result = Show(slot, 0, [&](TfmAddEditSound& d) {
      Type(c.typed);
      QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
      // Read right after the click, because the dialog is closed by the time Show returns, whether
      // the name was taken or not.
      open = d.isVisible();
    });
    EXPECT_EQ(result, c.accepted ? TModalResult::mrOk : TModalResult::mrCancel);
    EXPECT_EQ(open, !c.accepted);
    // Both the bare name and the full path are stored exactly as typed; neither is turned into the
    // other.
    EXPECT_EQ(SoundFileName(slot), c.accepted ? c.typed : "before.wav");
    EXPECT_EQ(FSeam.Messages,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

TEST_F(SoundDialog, EditShowsTheSlotAndAddKeepsTheLastOptions) {
  Tone("surf.wav");
  TSoundRec slot;
  SetSoundFileName(slot, "surf.wav");
  slot.SoundOption = 1;
  slot.MinDelay = 3;
  slot.MaxDelay = 9;
  Show(slot, 1, [&](TfmAddEditSound&) {
    EXPECT_TRUE(Ui().rbRandom->isChecked());
    EXPECT_EQ(Ui().txtMinDelay->text(), "3");
    EXPECT_EQ(Ui().txtMaxDelay->text(), "9");
    EXPECT_EQ(Ui().cbFileName->currentText(), "surf.wav");
    QTest::mouseClick(Ui().rbDelay, Qt::LeftButton);
    SetText(Ui().txtDelay, "7");
    QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
  });
  // The fixed delay shares MinDelay with the random range: 7 replaces the 3, while MaxDelay keeps
  // its 9.
  EXPECT_EQ(slot.SoundOption, 2);
  EXPECT_EQ(slot.MinDelay, 7);
  EXPECT_EQ(slot.MaxDelay, 9);

  TSoundRec empty;
  // The new slot holds zeros, yet the dialog shows the delay option and the 7 from the last OK.
  // The name is not carried over, and without an OK the slot stays empty.
  Show(empty, 0, [&](TfmAddEditSound&) {
    EXPECT_TRUE(Ui().rbDelay->isChecked());
    EXPECT_EQ(Ui().txtDelay->text(), "7");
    EXPECT_EQ(Ui().cbFileName->currentText(), "");
  });
  EXPECT_EQ(SoundFileName(empty), "");
}

TEST_F(SoundDialog, DelaysAreStoredAsEnteredAndABadOneWritesNothing) {
  Tone("surf.wav");
  TSoundRec slot;
  Show(slot, 0, [&](TfmAddEditSound&) {
    Type("surf.wav");
    QTest::mouseClick(Ui().rbRandom, Qt::LeftButton);
    SetText(Ui().txtMinDelay, "30");
    SetText(Ui().txtMaxDelay, "10");
    QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
  });
  // A minimum above the maximum is neither refused nor swapped.
  EXPECT_EQ(slot.MinDelay, 30);
  EXPECT_EQ(slot.MaxDelay, 10);

  TSoundRec unused;
  bool open = false;
  EXPECT_EQ(Show(unused, 0,
                 [&](TfmAddEditSound& d) {
                   Type("surf.wav");
                   // The random option is still on from the first showing, so this box is the one
                   // being read.
                   SetText(Ui().txtMaxDelay, "abc");
                   QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
                   open = d.isVisible();
                   QTest::mouseClick(Ui().BitBtn2, Qt::LeftButton);
                 }),
            TModalResult::mrCancel);
  EXPECT_TRUE(open);
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{"'abc' is not a valid integer value"});
  // The name was good, but nothing of the slot has been written: the numbers have to be converted
  // before the first field is stored.
  EXPECT_EQ(SoundFileName(unused), "");
  EXPECT_EQ(unused.SoundOption, 0);
  EXPECT_EQ(unused.MinDelay, 0);
}

TEST_F(SoundDialog, TheArrowsStepWithinRangeWithoutGrouping) {
  Tone("surf.wav");
  TSoundRec slot;
  Show(slot, 0, [&](TfmAddEditSound&) {
    Type("surf.wav");
    QTest::mouseClick(Ui().rbDelay, Qt::LeftButton);
    QScrollBar* upDown = Ui().UpDown3;
    // Points just inside the top and bottom ends of the scroll bar, where its two arrows are.
    const QPoint up(upDown->width() / 2, 2), down(upDown->width() / 2, upDown->height() - 3);
    SetText(Ui().txtDelay, "999");
    QTest::mouseClick(upDown, Qt::LeftButton, {}, up);
    // One step up from 999, shown without a thousands separator, which would make the text
    // unreadable as a number.
    EXPECT_EQ(Ui().txtDelay->text(), "1000");
    SetText(Ui().txtDelay, "0");
    QTest::mouseClick(upDown, Qt::LeftButton, {}, down);
    // At the ends of the range, 0 and 32000, a step outwards leaves the number as it is.
    EXPECT_EQ(Ui().txtDelay->text(), "0");
    SetText(Ui().txtDelay, "32000");
    QTest::mouseClick(upDown, Qt::LeftButton, {}, up);
    EXPECT_EQ(Ui().txtDelay->text(), "32000");
    QTest::mouseClick(upDown, Qt::LeftButton, {}, down);
    EXPECT_EQ(Ui().txtDelay->text(), "31999");
    SetText(Ui().txtDelay, "1000");
    QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
  });
  EXPECT_EQ(slot.MinDelay, 1000);
}

TEST_F(SoundDialog, TheWaveCheckClearsACompressedFileButNeverAPartialName) {
  // Without a working audio device the channel could not load a file, and the check would have
  // nothing to go by.
  ASSERT_TRUE(FDialog->TestSound().Initialized());
  Tone("surf.wav");
  Tone("adpcm.wav", {"-r", "44100", "-e", "ima-adpcm", "-c", "1"});
  TSoundRec slot;
  Show(slot, 0, [&](TfmAddEditSound&) {
    Type("surf.wav");
    EXPECT_EQ(Ui().cbFileName->currentText(), "surf.wav");
    // Typing went through "s", "su" and so on, which name no file, and none of them brought a
    // message or cleared the box.
    EXPECT_TRUE(FSeam.Messages.empty());
    Ui().cbFileName->setFocus();
    // Takes the selection away, so that Down lands on the first entry, which is "adpcm.wav" by
    // name.
    Ui().cbFileName->setCurrentIndex(-1);
    QTest::keyClick(Ui().cbFileName, Qt::Key_Down);  // activates "adpcm.wav"
    EXPECT_EQ(Ui().cbFileName->currentText(), "");
    EXPECT_EQ(FSeam.Messages, std::vector<std::string>{Unsupported()});

    FSeam.FileAnswers.push_back(Sounds() + "adpcm.wav");
    QTest::mouseClick(Ui().SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(Ui().cbFileName->currentText(), "");
    // Messages are not cleared in between: one came from the list and one from browsing.
    EXPECT_EQ(FSeam.Messages.size(), 2u);
    ASSERT_EQ(FSeam.FileDialogs.size(), 1u);
    EXPECT_EQ(FSeam.FileDialogs[0].Dialog.Filter, "Sound Files (*.wav)|*.wav|All Files|*.*");

    FSeam.FileAnswers.push_back(Sounds() + "surf.wav");
    QTest::mouseClick(Ui().SpeedButton2, Qt::LeftButton);
    // Browsing puts in the full path, unlike a choice from the list, and a good file adds no third
    // message.
    EXPECT_EQ(FromQ(Ui().cbFileName->currentText()), Sounds() + "surf.wav");
    EXPECT_EQ(FSeam.Messages.size(), 2u);
  });
}

TEST_F(SoundDialog, TwentyFourAndThirtyTwoBitFilesPassTheWaveCheck) {
  ASSERT_TRUE(FDialog->TestSound().Initialized());
  const std::vector<std::string> formats[] = {
      {"-r", "44100", "-b", "24", "-c", "2"},
      {"-r", "48000", "-e", "signed", "-b", "32", "-c", "1"},
      {"-r", "44100", "-e", "floating-point", "-b", "32", "-c", "2"},
  };
  for (const auto& format : formats) {
    // The same name is written again for each format, so the check has to read the new contents
    // and not remember the old.
    Tone("deep.wav", format);
    TSoundRec slot;
    EXPECT_EQ(Show(slot, 0,
                   [&](TfmAddEditSound&) {
                     Type("deep.wav");
                     // The file is already loaded once the last letter is typed, before OK.
                     EXPECT_TRUE(FDialog->TestSound().Loaded());
                     QTest::mouseClick(Ui().BitBtn1, Qt::LeftButton);
                   }),
              TModalResult::mrOk);
    EXPECT_EQ(SoundFileName(slot), "deep.wav");
  }
  EXPECT_TRUE(FSeam.Messages.empty());
}
TEST_F(SoundDialog, ItsTextsFitBothShippedAndLongerTranslated) {
  TSoundRec slot;
  Show(slot, 0, [&](TfmAddEditSound& d) {
    // CutTexts lists the texts that do not fit their widgets, so an empty list is the good result.
    EXPECT_EQ(CutTexts(d), std::vector<std::string>{});
    d.reject();
  });
  WriteFileBytes(FHome.File("de.lng"),
                 "[Language]\r\nID=3\r\n[fmAddEditSound]\r\n"
                 "rbLoops.Caption=Hintergrundklang (wird ohne Unterbrechung wiederholt)\r\n"
                 "rbRandom.Caption=Zufällig (der Klang ertönt immer wieder nach einer Pause "
                 "zwischen den angegebenen Zeiten)\r\n"
                 "Label1.Caption=Mindestens\r\nLabel5.Caption=Sekunde(n)\r\n"
                 "BitBtn2.Caption=Abbrechen und schließen\r\n");
  LangManager().ScanForLangFiles(FHome.Path());
  LangManager().SetLanguageID(3);
  // The dialog takes its language when it is built, so the old one is replaced after the language
  // is set. It keeps those texts when the manager then scans a folder without language files.
  FDialog.emplace();
  LangManager().ScanForLangFiles(FHome.File("none/"));
  // Makes sure the translation arrived; otherwise the check below would pass on the shipped texts.
  ASSERT_EQ(Ui().Label1->text(), "Mindestens");
  Show(slot, 0, [&](TfmAddEditSound& d) {
    EXPECT_EQ(CutTexts(d), std::vector<std::string>{});
    d.reject();
  });
}
}  // namespace
