/*
 * Pins down the small text, number, file name and clock helpers, mostly through tables of input
 * and expected result. The tables stream the failing input into the message, so one bad row can be
 * found without a debugger. Only the time source has state: a fake is installed for a scope, and
 * the real source answers again after it.
 */
#include <gtest/gtest.h>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/Rounding.h"
#include "platform/SystemClock.h"

TEST(Round, HalvesGoToTheEvenNeighbour) {
  // Values too large for 64 bits stop at the nearest limit: 1e30 gives INT64_MAX.
  const std::pair<double, int64_t> cases[] = {
      {0.5, 0},   {1.5, 2}, {2.5, 2}, {-0.5, 0},         {-1.5, -2},
      {-2.5, -2}, {2.4, 2}, {2.6, 3}, {1e30, INT64_MAX}, {-1e30, INT64_MIN}};
  for (auto [x, want] : cases) EXPECT_EQ(Round(x), want) << x;
}

TEST(StrToIntDef, FollowsTheClassLibraryForms) {
  // The default 99 also marks a refused text, so no valid row may expect 99. Hex covers the full
  // 32 bits, so $FFFFFFFF becomes -1, while decimal 2147483648 is out of range. Leading blanks are
  // skipped, trailing ones refused.
  const struct {
    const char* text;
    int32_t want;
  } cases[] = {{"12", 12},
               {"-7", -7},
               {"+7", 7},
               {"$1F", 31},
               {"0x1F", 31},
               {"0X1f", 31},
               {"x1F", 31},
               {"-$10", -16},
               {"$FFFFFFFF", -1},
               {"12abc", 99},
               {"", 99},
               {"abc", 99},
               {"2147483647", INT32_MAX},
               {"-2147483648", INT32_MIN},
               {"2147483648", 99},
               {"$100000000", 99},
               {"  5", 5},
               {"5 ", 99},
               {"1.5", 99},
               {"$", 99},
               {"-", 99}};
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, 99), c.want) << c.text;
}

TEST(AnsiText, CaseTrimAndLines) {
  EXPECT_TRUE(SameText("Config", "CONFIG"));
  EXPECT_FALSE(SameText("Config", "Configs"));
  EXPECT_EQ(UpperCase("a\xe9z"), "A\xe9Z");  // bytes above 127 stay as they are
  EXPECT_EQ(Trim(" \t x y \r"), "x y");
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A line break at the end closes the last line and opens no further one, so two breaks give two
  // lines.
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(JoinLines({"a", "b"}), "a\r\nb\r\n");
  // Each of the two break characters becomes a space of its own, hence two.
  EXPECT_EQ(SingleLine("a\r\nb"), "a  b");
}

TEST(FileNames, BothSeparatorsSplitNames) {
  const struct {
    const char* name;
    const char* path;
    const char* file;
    const char* ext;
  } cases[] = {{"/home/u/a.kvx", "/home/u/", "a.kvx", ".kvx"},
               {"C:\\Pics\\sea.JPG", "C:\\Pics\\", "sea.JPG", ".JPG"},
               {"dir.d/file", "dir.d/", "file", ""},
               {"plain", "", "plain", ""},
               {"a.tar.gz", "", "a.tar.gz", ".gz"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
  }
  EXPECT_EQ(ChangeFileExt("/a/b.scr", ".ini"), "/a/b.ini");
  // The dot belongs to the folder, so the extension is added and nothing is cut.
  EXPECT_EQ(ChangeFileExt("/a.d/b", ".ini"), "/a.d/b.ini");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
}

TEST(FileNames, PlainNamesNeverLeaveAFolder) {
  // Two dots are refused only as the whole name; "..a" and "a.." are ordinary names.
  for (const char* bad : {"", ".", "..", "../x", "/etc/x", "a\\b", "a/b"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  for (const char* good : {"a.wav", "..a", "a..", "sea lake.jpg"})
    EXPECT_TRUE(IsPlainFileName(good)) << good;
}

TEST(TimeSource, FakeReplacesTicksAndRandom) {
  TFakeTimeSource fake;
  {
    TScopedTimeSource use(fake);
    // The sum is 0x100000004, whose low 32 bits are 4.
    fake.SetTicks(0xFFFFFFFFull + 5);
    EXPECT_EQ(GetTickCount(), 4u);  // the 32-bit count wraps
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull + 5);
    // Under the fake, Sleep moves the clock on by its argument: 5 + 10 = 15.
    Sleep(10);
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull + 15);
    fake.PushRandom(7);
    // The pushed 7 is brought into the range 0 to 4 as 7 mod 5 = 2. The next call finds nothing
    // pushed and gives 0.
    EXPECT_EQ(Random(5), 2);
    EXPECT_EQ(Random(5), 0);
  }
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-3), 0);
  for (int i = 0; i < 100; ++i) {
    const int r = Random(3);
    EXPECT_TRUE(r >= 0 && r < 3);
  }
}
