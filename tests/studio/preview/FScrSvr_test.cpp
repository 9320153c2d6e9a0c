// The full-screen preview on a 1024 x 768 offscreen screen, shown through the recording seam
// and driven by real events: size modes, the pointer rule, keys, the frame-rate text, the
// error log and a show that fails.
#include "studio/preview/FScrSvr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "platform/SystemClock.h"
#include "platform/widgets/QtModalSeam.h"
#include "studio/uStudioFolders.h"
#include "tests/support/EventWait.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioHomeTest.h"
#include "tests/support/TestFiles.h"

namespace {
// The alpha byte is part of the constant because QImage::pixel returns it too and black is
// compared exactly.
constexpr QRgb Black = 0xFF000000;
// The two colours are far apart, 144 in red alone, so the tolerance in Near cannot mistake one for
// the other.
constexpr TColor32 Inner = 0xFF3080C0, Outer = 0xFFC04010;

// Compares channel by channel and leaves alpha out; the tolerance allows for small rounding
// differences in a drawn frame.
bool Near(QRgb a, TColor32 b, int tol = 6) {
  return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= tol &&
         std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= tol &&
         std::abs(qBlue(a) - int(b & 0xFF)) <= tol;
}

// A still picture without water: Inner, with a border of Outer where Border > 0.
void MakePicture(TProject& p, int w, int h, int borderX = 0, int borderY = 0) {
  // The border arguments are widths on each side. The loop paints the inside only, so Outer stays
  // visible wherever a frame is placed wrongly.
  p.Image().SetSize(w, h);
  p.Image().Clear(Outer);
  for (int y = borderY; y < h - borderY; ++y)
    for (int x = borderX; x < w - borderX; ++x) p.Image().SetPixel(x, y, Inner);
  p.Mask().SetSize(w, h);
  p.Mask().Clear(0);
  p.SetOrgWidth(w);
  p.SetOrgHeight(h);
}

// Each Play queues one driver and then shows FProject, so a test fills the project first. Drivers
// run while the window is shown and may change FProject under it.
class FullPreview : public TStudioHomeTest {
protected:
  // Plays Project through the seam; Driver acts on the shown window.
  void Play(bool stretch, bool proportional, TRecordingSeam::TModalDriver driver) {
    FSeam.FullPreviewDrivers.push_back(std::move(driver));
    ShowFullPreview(FProject, stretch, proportional);
  }
  // Looks at the middle of the 1024 x 768 screen, so the picture must cover that point and not be
  // black there. A counted frame alone would not prove that the window shows it.
  static bool FrameShown(QDialog& w) {
    return WaitUntil(
        [&] { return FullPreviewFrames() > 0 && w.grab().toImage().pixel(512, 384) != Black; });
  }
  // sendEvent delivers the move before it returns, so the caller can check at once whether the
  // window has closed.
  static void Move(QWidget& w, int x, int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }

  TRecordingSeam FSeam;
  TProject FProject;
};

TEST_F(FullPreview, SizeModesPlaceTheFrameOnBlack) {
  struct TPoint {
    int X, Y;
    std::optional<TColor32> Colour;  // none: black
  };
  // The points lie on both sides of each edge. 640 x 480 starts at (1024 - 640) / 2 = 192 and (768
  // - 480) / 2 = 144. With aspect, 800 x 400 becomes 1024 x 512 and starts at (768 - 512) / 2 =
  // 128, so its last row is 639.
  const struct {
    const char* What;
    int W, H, BorderX, BorderY;
    bool Stretch, Proportional;
    std::vector<TPoint> Points;
  } cases[] = {
      {"smaller, own size: centred",
       640,
       480,
       0,
       0,
       false,
       false,
       {{191, 144, {}},
        {192, 143, {}},
        {192, 144, Inner},
        {831, 623, Inner},
        {832, 623, {}},
        {831, 624, {}},
        {0, 0, {}},
        {1023, 767, {}}}},
      {"larger, own size: its middle",
       1280,
       960,
       128,
       96,
       false,
       false,
       {{0, 0, Inner}, {1023, 767, Inner}, {0, 767, Inner}, {1023, 0, Inner}}},
      {"stretched: fills from the corner",
       800,
       400,
       0,
       0,
       true,
       false,
       {{0, 0, Inner}, {1023, 767, Inner}, {0, 767, Inner}}},
      {"stretched with aspect: centred on the height",
       800,
       400,
       0,
       0,
       true,
       true,
       {{0, 127, {}}, {0, 128, Inner}, {1023, 639, Inner}, {1023, 640, {}}, {512, 0, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // For the larger picture the border leaves an inside of 1280 - 2 * 128 = 1024 by 960 - 2 * 96
    // = 768, just the screen. A cut one pixel off would bring Outer into a corner.
    MakePicture(FProject, c.W, c.H, c.BorderX, c.BorderY);
    Play(c.Stretch, c.Proportional, [&](QDialog& w) {
      // A failed ASSERT returns from the lambda only, so the preview still ends and the next case
      // is played.
      ASSERT_TRUE(FrameShown(w));
      EXPECT_EQ(w.geometry(), QRect(0, 0, OffscreenWidth, OffscreenHeight));
      const QImage shot = w.grab().toImage();
      for (const TPoint& p : c.Points) {
        const QRgb px = shot.pixel(p.X, p.Y);
        if (p.Colour) {
          EXPECT_TRUE(Near(px, *p.Colour)) << p.X << "," << p.Y << " " << std::hex << px;
        } else {
          EXPECT_EQ(px, Black) << p.X << "," << p.Y;
        }
      }
    });
  }
  // One show for each case; a preview that bypassed the seam would never run its checks.
  EXPECT_EQ(FSeam.FullPreviews.size(), 4u);
}

TEST_F(FullPreview, TheWindowIsNamedAfterTheProjectOrTheStudio) {
  TApplication::Instance().SetTitle("Corvalis Studio");
  MakePicture(FProject, 320, 240);
  // The first title has two-byte UTF-8 characters, which must survive the conversion; the empty
  // one makes the window fall back to the application's title.
  for (const char* title : {"Snowy Alps \xC3\xA9t\xC3\xA9", ""}) {
    FProject.SetTitle(title);
    Play(false, false,
         [&](QDialog& w) { EXPECT_EQ(w.windowTitle(), *title ? ToQ(title) : "Corvalis Studio"); });
  }
}

// The skipped moves start again after every close, so the same rule holds in each preview.
TEST_F(FullPreview, TheSeventhMoveClosesWhenMoreThanTwoPixelsAway) {
  MakePicture(FProject, 320, 240);
  for (int preview = 0; preview < 2; ++preview) {
    Play(false, false, [&](QDialog& w) {
      ASSERT_TRUE(FrameShown(w));
      for (int i = 1; i <= 5; ++i) {
        Move(w, 100 * i, 50 * i);  // far apart, and ignored
        ASSERT_TRUE(w.isVisible()) << i;
      }
      Move(w, 500, 500);  // the sixth only records
      ASSERT_TRUE(w.isVisible());
      // Three pixels from the recorded place, one more than is tolerated.
      Move(w, 503, 500);
      EXPECT_FALSE(w.isVisible());
    });
  }
}

TEST_F(FullPreview, SlowMovesAndKeysNeverCloseAndAButtonDoes) {
  MakePicture(FProject, 320, 240);
  Play(false, false, [&](QDialog& w) {
    ASSERT_TRUE(FrameShown(w));
    // Each move goes 2 pixels in x and 2 in y from the one before, 78 in x altogether. The window
    // stays because the distance is taken from the previous move and for each axis alone; the
    // diagonal, about 2.8, would already be too far.
    for (int i = 0; i < 40; ++i) Move(w, 300 + 2 * i, 300 - 2 * (i % 2));
    EXPECT_TRUE(w.isVisible());
    for (Qt::Key key :
         {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A, Qt::Key_Q}) {
      // A plain QDialog closes on Escape, so the window has to keep that key from reaching the
      // default handling.
      QTest::keyClick(&w, key);
      EXPECT_TRUE(w.isVisible()) << key;
    }
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(w.isVisible());
  });
}

// The frame-rate text as the window draws it: white on black, 11 pixels high, at the bottom.
QImage FpsText(const QString& text, const QFont& windowFont) {
  // Starts from the window's own font so that family and rendering agree, since the result is
  // compared pixel by pixel.
  QFont font = windowFont;
  font.setPixelSize(11);
  const QSize size = QFontMetrics(font).size(0, text);
  // QImage's comparison treats different formats as unequal, so this one must match the format of
  // the window's grab.
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, text);
  return img;
}

// A 320 x 240 picture ends at row 503 of 768, so the last 20 rows are black unless the text is
// drawn there. Only pure white counts, which antialiased edges alone may not reach.
bool WhiteInBottomRows(const QImage& shot) {
  for (int y = shot.height() - 20; y < shot.height(); ++y)
    for (int x = 0; x < 100; ++x)
      if (shot.pixel(x, y) == 0xFFFFFFFF) return true;
  return false;
}

// With time standing still while a frame works, e is 1 and every pause is the whole 32 ms.
TEST_F(FullPreview, F4ShowsTheRateOfAFrameBeforeItsPauseAndTheChoiceCarriesOver) {
  MakePicture(FProject, 320, 240);
  TFakeTimeSource clock;
  clock.SetTicks(5000);
  // Declared after the clock so that it is destroyed first and the clock outlives its use as the
  // time source.
  const TScopedTimeSource scope(clock);
  Play(false, false, [&](QDialog& w) {
    ASSERT_TRUE(FrameShown(w));
    EXPECT_FALSE(WhiteInBottomRows(w.grab().toImage()));
    QTest::keyClick(&w, Qt::Key_F4);
    const int frames = FullPreviewFrames();
    const uint64_t ticks = clock.TickCount64();
    // Waits for frames drawn after the key press, as the text appears with a frame and not with
    // the key itself.
    ASSERT_TRUE(WaitUntil([&] { return FullPreviewFrames() >= frames + 3; }));
    // Only the pauses move the fake clock, so three frames add 96 ticks. The rate shown is 1000 /
    // 1, which leaves the pause out.
    EXPECT_EQ(clock.TickCount64() - ticks, 32u * uint64_t(FullPreviewFrames() - frames));
    const QImage shot = w.grab().toImage();
    const QImage expected = FpsText("1000 FPS", w.font());
    EXPECT_EQ(shot.copy(QRect(QPoint(0, OffscreenHeight - 20), expected.size())), expected);
  });
  // No key is pressed before the first check: the text is there because the choice outlives the
  // window. The second F4 turns it off again, so later previews start without it.
  Play(false, false, [&](QDialog& w) {
    ASSERT_TRUE(FrameShown(w));
    EXPECT_TRUE(WhiteInBottomRows(w.grab().toImage()));
    QTest::keyClick(&w, Qt::Key_F4);
    const int frames = FullPreviewFrames();
    ASSERT_TRUE(WaitUntil([&] { return FullPreviewFrames() > frames + 1; }));
    EXPECT_FALSE(WhiteInBottomRows(w.grab().toImage()));
  });
}

// Every frame fails once the picture changes size under the renderer: the log holds the last
// failure only, and the failing frames keep the pace.
TEST_F(FullPreview, AFailingFrameIsLoggedAndPaced) {
  MakePicture(FProject, 320, 240);
  const std::string log = GetCommonFolder() + "error.txt";
  // An old line that must be gone at the end, which shows that a failure replaces the log and does
  // not append to it.
  WriteFileBytes(log, "an older line\r\n");
  QElapsedTimer played;
  int frames = 0;
  played.start();
  const int before = FullPreviewFrames();
  Play(false, false, [&](QDialog& w) {
    ASSERT_TRUE(FrameShown(w));
    // Changes the size behind the renderer's back, so each later frame raises while the window
    // stays open.
    FProject.Image().SetSize(100, 100);
    const int failingFrom = FullPreviewFrames();
    ASSERT_TRUE(WaitUntil([&] { return FullPreviewFrames() > failingFrom + 10; }));
    EXPECT_TRUE(w.isVisible());
  });
  frames = FullPreviewFrames() - before;
  // Real time runs here. With a pause of 32 ms, 640 ms allow 20 frames and two to spare; failing
  // frames that skipped the pause would far exceed that.
  EXPECT_LE(frames, played.elapsed() / 32 + 2);
  EXPECT_EQ(ReadFileBytes(log), "The renderer is not initialised for the current picture  5\r\n");
}

TEST_F(FullPreview, WriteLogAppendsOrCreatesAndSwallowsErrors) {
  const std::string file = FHome.File("log.txt");
  // The last argument chooses between appending (false) and starting the file anew (true).
  WriteLog(file, "one", false);
  WriteLog(file, "two", false);
  EXPECT_EQ(ReadFileBytes(file), "one\r\ntwo\r\n");
  WriteLog(file, "three", true);
  EXPECT_EQ(ReadFileBytes(file), "three\r\n");
  // Neither call may raise, as an exception that escaped would fail the test: first the folder is
  // missing, then the name is itself a folder.
  WriteLog(FHome.File("missing/log.txt"), "x", true);
  WriteLog(FHome.Path(), "x", true);  // a folder
  EXPECT_FALSE(FileExists(FHome.File("missing/log.txt")));
}

// The modal show really ends, through the program's own seam, and nothing keeps playing.
TEST_F(FullPreview, AShowThatFailsRaisesAndLeavesNothingPlaying) {
  TQtModalSeam qt;
  // Replaces the recording seam for this one show, so that a real modal loop has to end; FSeam is
  // put back before the last preview.
  SetModalSeam(&qt);
  QTimer rescue;  // a show that never ended would hang the test
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  rescue.start(20000);
  const int frames = FullPreviewFrames();
  EXPECT_THROW(
      {
        try {
          // The project's picture has no size, and stretching divides by it, so the error arises
          // while the window is being shown.
          ShowFullPreview(FProject, true, false);  // no picture
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Division by zero");
          // Thrown on so that EXPECT_THROW sees it after the message has been checked.
          throw;
        }
      },
      Exception);
  // A single-shot timer is inactive once it has fired, so this proves that the show ended by
  // itself and was not closed by the rescue.
  EXPECT_TRUE(rescue.isActive());
  SetModalSeam(&FSeam);
  // Lets events run for about three frame pauses; a timer left over from the failed show would
  // raise the count.
  QTest::qWait(100);
  EXPECT_EQ(FullPreviewFrames(), frames);
  // The next preview plays.
  MakePicture(FProject, 64, 48);
  Play(false, false, [&](QDialog& w) { EXPECT_TRUE(FrameShown(w)); });
}
}  // namespace
