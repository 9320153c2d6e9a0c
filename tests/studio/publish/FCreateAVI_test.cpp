// The video export dialog offscreen with real events and the modal seam scripted: sizes, speeds,
// the compressor list, the settings kept, and exports read back by ffprobe and ffmpeg and
// compared with the frames of a second renderer.
#include "studio/publish/FCreateAVI.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "engine/uConfig.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "platform/video/VideoCompressors.h"
#include "studio/FResourceString.h"
#include "studio/publish/FAVIProgress.h"
#include "studio/uStudioFolders.h"
#include "tests/support/EventWait.h"
#include "tests/support/ExportDialogTest.h"
#include "tests/support/ExportScene.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VideoProbe.h"
#include "ui_fmAVIProgress.h"
#include "ui_fmCreateAVI.h"
#include "ui_fmRes.h"

namespace {
using export_scene::RenderedFrames;

class VideoDialog : public TExportDialogTest<TfmCreateAVI> {
protected:
  void Scene(int pw, int ph, int speed = 12) { TExportDialogTest::Scene(pw, ph, speed); }
  static std::string Label(const TfmCreateAVI& d) { return FromQ(d.Form().lblImgSize->text()); }
  // Clicks Create and waits until the export has ended.
  static void Export(TfmCreateAVI& d) {
    QTest::mouseClick(d.Form().Button4, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return !d.Exporting(); }, 240000));
  }
  std::string Setting(const std::string& key) const {
    const TCommandResult r =
        RunCommand({"python3", "-c",
                    "import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
                    "print(c['AVI'][sys.argv[2]])",
                    GetStudioFolder() + "MVStudio.ini", key});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output.substr(0, r.Output.find_first_of("\r\n"));
  }
  std::string Overwrite(const std::string& file) const {
    return FormatRes(Caption(FRes.Form().StrFileSAlreadyEx), file) + "\r\n" +
           Caption(FRes.Form().StrDoYouWantToOverw);
  }
};

TEST_F(VideoDialog, SizesSpeedsAndTheSettingsKept) {
  Scene(1000, 748);
  Show([&](TfmCreateAVI& d) {
    auto& f = d.Form();
    // The stored default is the 320x240 preset; the odd height is written as 240.
    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_EQ(Label(d), "Video Resolution : 320x239");
    EXPECT_EQ(d.AviWidth, 320);
    EXPECT_EQ(d.AviHeight, 240);
    EXPECT_FALSE(f.Edit1->isEnabled());
    QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    EXPECT_EQ(Label(d), "Video Resolution : 640x479");
    EXPECT_EQ(d.AviHeight, 480);

    QTest::mouseClick(f.RadioButton4, Qt::LeftButton);
    EXPECT_TRUE(f.Edit1->isEnabled());
    EXPECT_EQ(Label(d), "Video Resolution : 320x240");
    Type(f.Edit1, "5x0!1");  // letters are refused
    EXPECT_EQ(f.Edit1->text(), "501");
    EXPECT_EQ(f.Edit2->text(), "375");  // Round(501 × 748 / 1000) = 374.748
    EXPECT_EQ(Label(d), "Video Resolution : 501x375");
    EXPECT_EQ(d.AviWidth, 502);
    Type(f.Edit2, "748");
    EXPECT_EQ(f.Edit1->text(), "1000");
    QTest::mouseClick(f.cbProportional, Qt::LeftButton);
    Type(f.Edit2, "100");
    EXPECT_EQ(f.Edit1->text(), "1000");
    EXPECT_EQ(Label(d), "Video Resolution : 1000x100");
    Type(f.Edit2, "0");
    EXPECT_FALSE(f.Button4->isEnabled());  // nothing to build at a side of 0
    Type(f.Edit2, "100");
    EXPECT_TRUE(f.Button4->isEnabled());

    // Position 0 at 10 frames a second: Round(30 / 10 × 100 × 0.3) = 90.
    EXPECT_FALSE(d.FWaveGenerator->UseTimer());
    f.tbSpeed->setValue(0);
    f.spFPS->SetValue(10);
    ASSERT_TRUE(WaitUntil([&] { return d.FWaveGenerator->MasterSpeed() == 90; }));
    f.spLength->SetValue(77);
    QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(d.FWaveGenerator->ObjectEnabled());
    QTest::mouseClick(f.cbView, Qt::LeftButton);
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
  EXPECT_FALSE(FDialog->isVisible());
  EXPECT_TRUE(FEngine.UseTimer());
  EXPECT_TRUE(FEngine.ObjectEnabled());
  const std::pair<const char*, const char*> stored[] = {
      {"Width", "1000"}, {"Height", "100"}, {"SizeIdx", "2"},  {"WaterSpeed", "0"},   {"FPS", "10"},
      {"Length", "77"},  {"Weather", "0"},  {"AutoView", "0"}, {"Proportional", "0"},
  };
  for (const auto& [key, value] : stored) EXPECT_EQ(Setting(key), value) << key;

  // Shown again, the dialog starts from what was stored.
  Show([&](TfmCreateAVI& d) {
    EXPECT_TRUE(d.Form().RadioButton4->isChecked());
    EXPECT_EQ(d.Form().Edit1->text(), "1000");
    EXPECT_EQ(d.Form().spLength->value(), 77);
    EXPECT_FALSE(d.Form().cbView->isChecked());
    EXPECT_EQ(Label(d), "Video Resolution : 1000x100");
  });
}

// A new user's video shows the scene's snow; a tick kept from before keeps it off from the start.
TEST_F(VideoDialog, WeatherBoxAppliesFromTheStart) {
  TExportDialogTest::Scene(200, 150, 12, 1);
  Show([&](TfmCreateAVI& d) {
    EXPECT_FALSE(d.Form().CheckBox2->isChecked());
    EXPECT_TRUE(d.FWaveGenerator->WeatherActive());
    QTest::mouseClick(d.Form().CheckBox2, Qt::LeftButton);
    EXPECT_FALSE(d.FWaveGenerator->WeatherActive());
  });
  Show([&](TfmCreateAVI& d) {
    EXPECT_TRUE(d.Form().CheckBox2->isChecked());
    EXPECT_FALSE(d.FWaveGenerator->WeatherActive());
  });
}

TEST_F(VideoDialog, CompressorsAreListedOnceAndTheStoredOneIsSelected) {
  Scene(320, 240);
  TMVConfig(GetStudioFolder() + "MVStudio.ini").SetCodec("MJPG");
  Show([&](TfmCreateAVI& d) {
    auto& box = *d.Form().cbbCodec;
    ASSERT_EQ(size_t(box.count()), d.Codecs.size());
    std::set<std::string> fourCCs;
    for (size_t i = 0; i < d.Codecs.size(); ++i) {
      EXPECT_TRUE(fourCCs.insert(d.Codecs[i].FourCC).second) << d.Codecs[i].FourCC;
      EXPECT_EQ(FromQ(box.itemText(int(i))), d.Codecs[i].Description);
    }
    EXPECT_EQ(box.itemText(0), "(Don't use compressor)");
    ASSERT_GT(box.currentIndex(), 0);
    EXPECT_EQ(d.Codecs[size_t(box.currentIndex())].FourCC, "MJPG");
    box.setCurrentIndex(0);
  });
  // Only an export stores the choice.
  EXPECT_EQ(Setting("Codec"), "MJPG");
}

// 30 frames a second for 10 seconds, "Fit to 320x240" of 1000 x 748, no compressor: 300 frames,
// each the frame a second renderer gives in the export's order, every one a key frame.
TEST_F(VideoDialog, ExportWritesTheRenderedFramesAndOpensTheVideo) {
  Scene(1000, 748);
  const std::string file = FOut.File("lake.avi");
  FSeam.FileAnswers.push_back(FOut.File("lake"));  // the default extension is added
  Show([&](TfmCreateAVI& d) {
    EXPECT_EQ(d.SaveDialog1.Filter, "AVI Files|*.avi");
    Export(d);
    EXPECT_TRUE(d.Timer2.isActive());  // the preview runs again
    QTest::mouseClick(d.Form().Button2, Qt::LeftButton);
  });
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{});
  EXPECT_EQ(FSeam.Documents, std::vector<std::string>{file});
  EXPECT_EQ(Setting("Codec"), "DIB");
  EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{"lake.avi"});
  EXPECT_EQ(Probe(file, "stream=width,height,r_frame_rate,nb_read_frames", {"-count_frames"}),
            "320,240,30/1,300\n");
  for (const std::string& flags : Lines(Probe(file, "packet=flags"))) EXPECT_EQ(flags[0], 'K');
  const std::vector<TBitmap32> decoded = DecodeVideo(FOut, file, 320, 240);
  const std::vector<TBitmap32> rendered = RenderedFrames(FProject, 100, 3, 300, 320, 240);
  ASSERT_EQ(decoded.size(), rendered.size());
  for (size_t i = 0; i < decoded.size(); ++i)
    ASSERT_EQ(Psnr(decoded[i], rendered[i]), std::numeric_limits<double>::infinity()) << i;
}

// Each listed compressor through the dialog: two seconds at 30 frames a second of a 3:2
// picture fitted to 320x240 (320x213, so 320x214), read whole by ffmpeg at the size the
// dialog shows, its key frames as the codec sets them, its pictures close to the rendered ones.
struct TCodecCase {
  const char* FourCC;
  bool EveryKey;     // else key frames on 0, 30, 60 …, or where the codec finds them cheaper
  bool Interval;     // key frames exactly on every second
  double MinPsnr;    // infinity: the frames as rendered
  int Height = 214;  // Cinepak's sides are multiples of 4
};
const double Exact = std::numeric_limits<double>::infinity();
const TCodecCase CodecCases[] = {
    {"MJPG", true, false, 40},    {"FFV1", false, true, Exact}, {"HFYU", true, false, Exact},
    {"FMP4", false, true, 30},    {"H264", false, true, 38},    {"CVID", false, false, 30, 216},
    {"XVID", false, false, 34},   {"DIV3", false, true, 36},    {"MP42", false, true, 36},
    {"ULRG", true, false, Exact}, {"MAGY", true, false, Exact},
};

class VideoDialogCodec : public VideoDialog, public testing::WithParamInterface<TCodecCase> {};

TEST_P(VideoDialogCodec, ExportReadsBackCloseToTheRenderedFrames) {
  const TCodecCase& c = GetParam();
  Scene(480, 320);
  TMVConfig config(GetStudioFolder() + "MVStudio.ini");
  config.SetCodec(c.FourCC);
  config.SetAVILength(2);
  const std::string file = FOut.File("v.avi");
  FSeam.FileAnswers.push_back(file);
  const int h = c.Height;
  Show([&](TfmCreateAVI& d) {
    ASSERT_EQ(d.Codecs[size_t(d.Form().cbbCodec->currentIndex())].FourCC, c.FourCC);
    EXPECT_EQ(Label(d), h == 214 ? "Video Resolution : 320x213"
                                 : "Video Resolution : 320x213 (320x" + std::to_string(h) + ")");
    EXPECT_EQ(d.Form().lblImgSize->toolTip().isEmpty(), h == 214);
    Export(d);
  });
  ASSERT_EQ(FSeam.Messages, std::vector<std::string>{});
  EXPECT_EQ(Probe(file, "stream=width,height,r_frame_rate,nb_read_frames", {"-count_frames"}),
            "320," + std::to_string(h) + ",30/1,60\n");
  const std::vector<std::string> flags = Lines(Probe(file, "packet=flags"));
  ASSERT_EQ(flags.size(), 60u);
  int lastKey = -30;
  for (int i = 0; i < 60; ++i) {
    const bool key = flags[size_t(i)][0] == 'K';
    if (c.EveryKey)
      EXPECT_TRUE(key) << i;
    else if (c.Interval)
      EXPECT_EQ(key, i % 30 == 0) << i;
    else
      EXPECT_TRUE(key || i - lastKey < 30) << i;
    if (key) lastKey = i;
  }
  const std::vector<TBitmap32> decoded = DecodeVideo(FOut, file, 320, h);
  const std::vector<TBitmap32> rendered = RenderedFrames(FProject, 100, 3, 60, 320, h);
  ASSERT_EQ(decoded.size(), rendered.size());
  double worst = Exact;
  for (size_t i = 0; i < decoded.size(); ++i)
    worst = std::min(worst, Psnr(decoded[i], rendered[i]));
  RecordProperty("worst_psnr", std::to_string(worst));
  EXPECT_GE(worst, c.MinPsnr) << c.FourCC;
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoDialogCodec, testing::ValuesIn(CodecCases),
                         [](const auto& info) { return std::string(info.param.FourCC); });

// The size shown follows the chosen compressor's rule; a size no rounding helps is refused
// before anything is asked or written, naming the rule.
TEST_F(VideoDialog, TheCompressorsSizeRuleIsShownOrNamedWhenItRefuses) {
  Scene(320, 240);
  TMVConfig(GetStudioFolder() + "MVStudio.ini").SetCodec("FMP4");
  Show([&](TfmCreateAVI& d) {
    auto& f = d.Form();
    QTest::mouseClick(f.RadioButton4, Qt::LeftButton);
    QTest::mouseClick(f.cbProportional, Qt::LeftButton);
    Type(f.Edit1, "322");
    Type(f.Edit2, "202");
    EXPECT_EQ(Label(d), "Video Resolution : 322x202");
    const auto choose = [&](const std::string& fourCC) {
      f.cbbCodec->setCurrentIndex(CodecIndex(d.Codecs, fourCC));
    };
    choose("CVID");
    EXPECT_EQ(Label(d), "Video Resolution : 322x202 (324x204)");
    EXPECT_EQ(f.lblImgSize->toolTip(), "Cinepak takes sides in multiples of 4");
    EXPECT_EQ(d.AviWidth, 324);
    EXPECT_EQ(d.AviHeight, 204);
    choose("DIB");
    EXPECT_EQ(Label(d), "Video Resolution : 322x202");
    EXPECT_EQ(d.AviWidth, 322);

    choose("FMP4");
    Type(f.Edit1, "8200");
    QTest::mouseClick(f.Button4, Qt::LeftButton);
    EXPECT_FALSE(d.Exporting());
    EXPECT_TRUE(d.Timer2.isActive());
  });
  EXPECT_EQ(FSeam.Messages,
            std::vector<std::string>{"MPEG-4 Part 2 takes at most 8191 pixels a side"});
  EXPECT_TRUE(FSeam.FileDialogs.empty());
}

TEST_F(VideoDialog, EveryListedCompressorHasAnExportCase) {
  ICINFO info;
  for (uint32_t i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) {
    const std::string fourCC = FourCCToText(info.fccHandler);
    const bool tested = std::any_of(std::begin(CodecCases), std::end(CodecCases),
                                    [&](const TCodecCase& c) { return fourCC == c.FourCC; });
    EXPECT_TRUE(tested || fourCC == "DIB ") << fourCC;
  }
}

// "View video when finish" on a desktop that has no program for the video says so.
TEST_F(VideoDialog, AVideoThatNothingCanShowIsReported) {
  Scene(320, 240);
  const std::string file = FOut.File("short.avi");
  FSeam.FileAnswers.push_back(file);
  FSeam.DocumentsOpen = false;
  Show([&](TfmCreateAVI& d) {
    d.Form().spLength->SetValue(1);
    Export(d);
  });
  EXPECT_EQ(FSeam.Documents, std::vector<std::string>{file});
  EXPECT_EQ(FSeam.Messages,
            std::vector<std::string>{FormatRes(Caption(FRes.Form().StrNoProgramIsInst), file)});
  EXPECT_EQ(FSeam.Types, std::vector<TMsgDlgType>{TMsgDlgType::Information});
  EXPECT_TRUE(FileExists(file));
}

TEST_F(VideoDialog, DeclinedOverwriteKeepsTheFileAndThePreview) {
  Scene(320, 240);
  const std::string file = FOut.File("old.avi");
  WriteFileBytes(file, "previous video");
  FSeam.FileAnswers.push_back(file);
  FSeam.Answers.push_back(TModalResult::mrNo);
  Show([&](TfmCreateAVI& d) {
    QTest::mouseClick(d.Form().Button4, Qt::LeftButton);
    EXPECT_FALSE(d.Exporting());
    EXPECT_TRUE(d.Timer2.isActive());
  });
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{Overwrite(file)});
  EXPECT_EQ(FSeam.Types, std::vector<TMsgDlgType>{TMsgDlgType::Confirmation});
  EXPECT_EQ(FSeam.Buttons, std::vector<unsigned>{mbYes | mbNo});
  EXPECT_EQ(ReadFileBytes(file), "previous video");
  EXPECT_TRUE(FSeam.Documents.empty());
}

// Cancel from the progress window, and a close asked for during the export, end it with the
// previous file as it was; the controls are locked meanwhile.
TEST_F(VideoDialog, CancelKeepsThePreviousFile) {
  Scene(320, 240);
  const std::string file = FOut.File("old.avi");
  for (const bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "close" : "cancel");
    WriteFileBytes(file, "previous video");
    FSeam.FileAnswers.push_back(file);
    FSeam.Answers.push_back(TModalResult::mrYes);
    FSeam.Messages.clear();
    Show([&](TfmCreateAVI& d) {
      d.Form().spLength->SetValue(600);
      QTest::mouseClick(d.Form().Button4, Qt::LeftButton);
      ASSERT_TRUE(d.Exporting());
      TfmAVIProgress* progress = d.Progress();
      ASSERT_TRUE(progress && progress->isVisible());
      EXPECT_EQ(FromQ(progress->Form().lblFile->text()), file);
      EXPECT_EQ(progress->ProgressBar().maximum(), 18000);
      ASSERT_TRUE(WaitUntil([&] { return progress->ProgressBar().value() >= 5; }));
      EXPECT_FALSE(d.Form().Button4->isEnabled() && d.Form().pnlControls->isEnabled());
      if (byClose) {
        d.close();
        EXPECT_TRUE(d.isVisible());
      } else {
        QTest::mouseClick(progress->Form().btnCancel, Qt::LeftButton);
      }
      ASSERT_TRUE(WaitUntil([&] { return !d.Exporting(); }));
      EXPECT_EQ(d.Progress(), nullptr);
      EXPECT_TRUE(d.Form().pnlControls->isEnabled());
      EXPECT_TRUE(d.Timer2.isActive());
    });
    EXPECT_EQ(FSeam.Messages.back(), Caption(FRes.Form().StrAVICreationProcess));
    EXPECT_EQ(FSeam.Types.back(), TMsgDlgType::Information);
    EXPECT_EQ(ReadFileBytes(file), "previous video");
    EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{"old.avi"});
  }
}

std::string ErrorReport(const TfmRes& res, HRESULT code) {
  const auto& f = res.Form();
  return Caption(f.StrBuildingVideoFaile) + "\r\n" + Caption(f.StrErrorMessage) +
         AVIErrorText(code) + "\r\n" + Caption(f.StrThisErrorMayBeDu) + "\r\n" +
         Caption(f.StrTheResolutionTha) + "\r\n" + Caption(f.StrTheCodecThatYou) + "\r\n" +
         Caption(f.StrPleaseTryChanging);
}

// A disk that fills up during the export (a file-size limit) ends it with the error report and
// keeps the previous file.
TEST_F(VideoDialog, FailingWriteKeepsThePreviousFileWithTheReport) {
  Scene(320, 240);
  const std::string file = FOut.File("old.avi");
  WriteFileBytes(file, "previous video");
  FSeam.FileAnswers.push_back(file);
  FSeam.Answers.push_back(TModalResult::mrYes);
  Show([&](TfmCreateAVI& d) {
    const TFileSizeLimit limit(1000000);
    Export(d);
  });
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Messages[1], ErrorReport(FRes, AVIERR_FILEWRITE));
  EXPECT_EQ(FSeam.Types[1], TMsgDlgType::Error);
  EXPECT_EQ(ReadFileBytes(file), "previous video");
  EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{"old.avi"});
  EXPECT_TRUE(FSeam.Documents.empty());
}

TEST_F(VideoDialog, TargetInAMissingFolderIsReported) {
  Scene(320, 240);
  FSeam.FileAnswers.push_back(FOut.File("missing/v.avi"));
  Show([&](TfmCreateAVI& d) {
    QTest::mouseClick(d.Form().Button4, Qt::LeftButton);
    EXPECT_FALSE(d.Exporting());
    EXPECT_TRUE(d.Timer2.isActive());
  });
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{ErrorReport(FRes, AVIERR_FILEOPEN)});
}
}  // namespace
