// ctest-labels: asan
// Text measured and drawn with the bitmap's font, against Qt's metrics of the same font.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <climits>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/QtText.h"

namespace {

QFontMetrics Metrics(const char* family, int pixels) {
  QFont f(family);
  f.setPixelSize(pixels);
  return QFontMetrics(f);
}

struct TInk {
  int Left = INT_MAX, Top = INT_MAX, Right = -1, Bottom = -1;  // inclusive bounds
  int MaxRed = 0;
};

TInk InkOf(const TBitmap32& b, TColor32 background) {
  TInk ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != background) {
        ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y);
        ink.MaxRed = std::max<int>(ink.MaxRed, (b.Pixel(x, y) >> 16) & 0xFF);
      }
  return ink;
}

TEST(Text, MeasuresAsQtDoesForTheSameFontAtNinetySixDpi) {
  for (const char* family : {"DejaVu Sans", "Liberation Serif"})
    for (auto [points, pixels] : {std::pair{9, 12}, {12, 16}, {20, 27}}) {
      TBitmap32 b(1, 1);
      b.Font = {family, points};
      const QFontMetrics m = Metrics(family, pixels);
      EXPECT_EQ(b.TextHeight("Hg"), m.height()) << family << " " << points;
      EXPECT_EQ(b.TextWidth("Water, 12:30"), m.horizontalAdvance("Water, 12:30"));
      EXPECT_EQ(b.TextWidth(""), 0);
      EXPECT_GT(b.TextWidth("Water"), b.TextWidth("Wat"));
    }
}

TEST(Text, EightBitTextIsReadInTheMachinesCodePage) {
  TBitmap32 b(1, 1);
  b.Font = {"DejaVu Sans", 12};
  const QFontMetrics m = Metrics("DejaVu Sans", 16);
  EXPECT_EQ(b.TextWidth("\xE2\x82\xAC"), m.horizontalAdvance(QString(QChar(0x20AC))));  // euro
  EXPECT_EQ(b.TextWidth("caf\xC3\xA9"), m.horizontalAdvance(ToQ("caf\u00E9")));
}

TEST(Text, DrawsInsideItsCellInTheColour) {
  const TColor32 bg = 0xFF000000;
  TBitmap32 b(120, 60);
  b.Clear(bg);
  b.Font = {"DejaVu Sans", 15};  // 20 pixels
  const QFontMetrics m = Metrics("DejaVu Sans", 20);
  b.Textout(10, 20, "HHH", 0xFFFFFFFF);
  const TInk ink = InkOf(b, bg);
  ASSERT_GE(ink.Right, 0) << "nothing drawn";
  // Capital H stands on the baseline, at most its ascent above it.
  const int baseline = 20 + m.ascent();
  EXPECT_NEAR(ink.Bottom, baseline - 1, 1);
  EXPECT_NEAR(ink.Top, baseline - m.capHeight(), 1);
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 10 + b.TextWidth("HHH"));
  EXPECT_EQ(ink.MaxRed, 255);  // the stems are fully covered
  // Anti-aliased: partly covered pixels blend part of the colour.
  bool partial = false;
  for (int i = 0; i < 120 * 60; ++i) {
    const int red = (b.Bits()[i] >> 16) & 0xFF;
    partial |= red > 0 && red < 255;
  }
  EXPECT_TRUE(partial);
}

TEST(Text, ColourAlphaScalesTheCoverage) {
  TBitmap32 b(80, 40);
  b.Clear(0xFF000000);
  b.Font = {"DejaVu Sans", 15};
  b.Textout(5, 5, "HH", 0x80FFFFFF);
  EXPECT_EQ(InkOf(b, 0xFF000000).MaxRed, 128);
  TBitmap32 none(80, 40);
  none.Textout(5, 5, "HH", 0x00FFFFFF);
  EXPECT_EQ(InkOf(none, 0).Right, -1);
}

// What was drawn before is kept for the next frame; each call must still draw what a thread
// that never drew anything draws for it, whatever changed in between.
TEST(Text, DrawsAsAFreshThreadAfterEveryChange) {
  struct TCall {
    const char* Text;
    int X, Y, Points;
    TColor32 Color;
  } calls[] = {
      {"Water", 5, 4, 15, 0xFFFFFFFF},  {"Water", 5, 4, 15, 0xFFFFFFFF},
      {"Waves", 5, 4, 15, 0xFFFFFFFF},  {"Water", 6, 4, 15, 0xFFFFFFFF},
      {"Water", 5, 9, 15, 0xFFFFFFFF},  {"Water", -9, -6, 15, 0xFFFFFFFF},
      {"Water", 60, 4, 15, 0xFFFFFFFF}, {"Water", 5, 4, 18, 0xFFFFFFFF},
      {"Water", 5, 4, 15, 0x80FF2040},
  };
  const auto draw = [](const TCall& c) {
    TBitmap32 b(70, 30);
    b.Clear(0xFF102030);
    b.Font = {"DejaVu Sans", c.Points};
    b.Textout(c.X, c.Y, c.Text, c.Color);
    return std::pair{std::vector<TColor32>(b.Bits(), b.Bits() + 70 * 30), b.TextWidth(c.Text)};
  };
  for (const TCall& c : calls) {
    const auto kept = draw(c);
    std::pair<std::vector<TColor32>, int> fresh;
    std::thread([&] { fresh = draw(c); }).join();
    EXPECT_EQ(kept.first, fresh.first) << c.Text << " at " << c.X << "," << c.Y;
    EXPECT_EQ(kept.second, fresh.second);
  }
}

TEST(Text, ClipsAtTheEdgesAndFarOutside) {
  TBitmap32 b(30, 10);
  b.Clear(0xFF000000);
  b.Font = {"DejaVu Sans", 20};
  b.Textout(-15, -12, "HHHH", 0xFFFFFFFF);  // cut at the top left
  EXPECT_GE(InkOf(b, 0xFF000000).Right, 0);
  TBitmap32 c(30, 10);
  c.Font = {"DejaVu Sans", 1000000};  // sizes from files are kept within reason
  c.Textout(INT_MIN, INT_MIN, "far", 0xFFFFFFFF);
  c.Textout(INT_MAX, INT_MAX, "far", 0xFFFFFFFF);
  c.Textout(0, 0, "", 0xFFFFFFFF);
  c.Font.Size = -3;
  EXPECT_GE(c.TextHeight("x"), 1);
}

}  // namespace
