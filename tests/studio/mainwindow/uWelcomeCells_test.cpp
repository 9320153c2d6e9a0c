#include "studio/mainwindow/uWelcomeCells.h"

#include <gtest/gtest.h>

namespace {
// Ten pixels a character, UTF-8 sequences counting once.
int Width(const std::string& s) {
  int chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  return 10 * chars;
}

TEST(WelcomeCells, LongTextsAreCutByWholeCharactersAndEndInDots) {
  struct TCase {
    std::string Text;
    int Max;
    std::string Fitted;
  } const cases[] = {
      {"short", 90, "short"},
      {"ninechars", 90, "ninechars"},   // exactly fits
      {"tencharsxx", 90, "tencha..."},  // 60, and 30 for the dots
      {"ääääääääää", 90, "ääääää..."},  // characters, not bytes
      {"abc", 20, "..."},               // nothing of it fits beside the dots
      {"", 0, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(FitTextToWidth(Width, c.Text, c.Max), c.Fitted) << c.Text;
}

TEST(WelcomeCells, ACellTextIsAPathAndACaptionOrABarePath) {
  EXPECT_EQ(SplitCellText("/f/a.kvx|A|b").Path, "/f/a.kvx");
  EXPECT_EQ(SplitCellText("/f/a.kvx|A|b").Caption, "A|b");
  EXPECT_EQ(SplitCellText("/f/a.kvx").Path, "/f/a.kvx");
  EXPECT_EQ(SplitCellText("/f/a.kvx").Caption, "");
  const auto samples = SampleCellTexts("/data/");
  EXPECT_EQ(samples[0], "/data/Files/Waterfall.kvx|Waterfall");
  EXPECT_EQ(samples[4], "/data/Files/Beautiful Lake.kvx|Beautiful Lake");
  EXPECT_EQ(WelcomeLabelLeft(100, 100, 41), 129);
}
}  // namespace
