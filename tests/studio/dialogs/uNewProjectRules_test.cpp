/*
 * Exercises the new project dialog's rules as plain functions: proposing and checking file names,
 * accepting pictures, placing the preview and shortening text. The file name tests use a temporary
 * folder, because their answers depend on what exists on disk. The rest compare results with fixed
 * tables.
 */
#include "studio/dialogs/uNewProjectRules.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "tests/support/TestFiles.h"

TEST(NonameProposal, TakesTheFirstFreeNumber) {
  TTempDir dir;
  std::ofstream(dir.File("Noname1.kvx")) << "x";
  std::ofstream(dir.File("Noname2.kvx")) << "x";
  // With 4 taken as well, the gap at 3 tells the first free number from the highest plus one.
  std::ofstream(dir.File("Noname4.kvx")) << "x";
  const TNonameProposal p = ProposeNoname(dir.Path());
  EXPECT_EQ(p.Number, 3);
  EXPECT_EQ(p.FileName, dir.File("Noname3.kvx"));
  EXPECT_EQ(p.Title, "Noname3");

  // A folder that does not exist holds no names, so counting starts at 1 and nothing is raised.
  const std::string missing = dir.File("Files/");
  EXPECT_EQ(ProposeNoname(missing).FileName, missing + "Noname1.kvx");
}

TEST(ValidFileName, NeedsAnExistingFolderAndANonBlankName) {
  TTempDir dir;
  // A name must bring its folder: a.kvx alone fails, as does one under the missing folder "no".
  // Blanks alone are no name, but blanks around a letter pass.
  const struct {
    std::string Name;
    bool Valid;
  } cases[] = {
      {dir.File("a.kvx"), true}, {dir.File("  "), false},       {dir.Path(), false},
      {"a.kvx", false},          {dir.File("no/a.kvx"), false}, {dir.File(" b "), true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidFileName(c.Name), c.Valid) << c.Name;
}

TEST(LoadablePicture, JpegOnlyFromTheButton) {
  const struct {
    std::string Name;
    bool ByButton, ByDrop;
  } cases[] = {
      {"a.bmp", true, true},       {"a.JPG", true, true},   {"a.jpeg", true, false},
      {"a.JPEG", true, false},     {"a.png", false, false}, {"jpg", false, false},
      {"dir.jpg/a", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLoadablePicture(c.Name, false), c.ByButton) << c.Name;
    EXPECT_EQ(IsLoadablePicture(c.Name, true), c.ByDrop) << c.Name;
  }
}

TEST(FitPreview, BothRulesCentreInThePanel) {
  const struct {
    // Wide pictures get width 166: 400x280 gives 280 x 166 / 400 = 116.2, so 116. Tall ones get
    // height 149: 320x300 gives 158.9, so 159. A negative Top means the picture is higher than the
    // panel.
    int W, H;
    bool AfterLoad;
    int Left, Top, Width, Height;
  } cases[] = {
      {400, 280, true, 2, 18, 166, 116},   // 400 > 311: wide
      {320, 300, true, 5, 2, 159, 149},    // 320 <= 333: tall after loading
      {320, 300, false, 2, -1, 166, 156},  // but wide when handed in
      {198, 178, true, 2, 2, 166, 149},    // the bound itself is tall
      {199, 178, true, 2, 2, 166, 148},    // one beyond is wide
      {300, 300, false, 10, 2, 149, 149},  // square is tall
      {298, 1, true, 2, 76, 166, 1},       // 0.557 rounds up
      {0, 100, true, 0, 0, 0, 0},          // nothing to fit
      {100, 0, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TPreviewRect r = FitPreview(c.W, c.H, c.AfterLoad);
    EXPECT_EQ((std::array{r.Left, r.Top, r.Width, r.Height}),
              (std::array{c.Left, c.Top, c.Width, c.Height}))
        << c.W << "x" << c.H << " " << c.AfterLoad;
  }
}

TEST(FitPreview, HalvesRoundToEven) {
  // 149 / 298 x 5 = 2.5 and 149 / 298 x 7 = 3.5
  EXPECT_EQ(FitPreview(5, 298, false).Width, 2);
  // Rounding halves up would give 3 and 4, rounding them down 2 and 3; only half to even gives 2
  // and 4.
  EXPECT_EQ(FitPreview(7, 298, false).Width, 4);
}

TEST(FirstThreeLines, CutsFromTheFourthLine) {
  // The break after the third line goes too, so four bare breaks leave two, which is three empty
  // lines.
  const struct {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"a\nb\nc", "a\nb\nc"},
      {"a\nb\nc\n", "a\nb\nc"},
      {"a\nb\nc\nd\ne", "a\nb\nc"},
      {"one line", "one line"},
      {"\n\n\n\n", "\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstThreeLines(c.In), c.Out) << c.In;
}
