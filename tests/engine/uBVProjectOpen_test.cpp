#include <gtest/gtest.h>

#include "engine/uBVProject.h"
#include "engine/uFileIO.h"
#include "engine/uObject.h"
#include "tests/support/ChildLimits.h"
#include "tests/support/TestFiles.h"

namespace {
// A project file whose objects text holds 101 captions, each section padded with unused
// short keys to about 10 MB in all.
std::string CraftedProject(const TTempDir& dir) {
  std::string text;
  for (int i = 0; i < 101; ++i) {
    text += "\r\n[Obj" + std::to_string(i) +
            "]\r\nObjType=TXT\r\nText=SGk\r\nFontSize=" + std::to_string(10 + i) + "\r\n";
    for (int k = 0; text.size() < size_t(i + 1) * 100 * 1024; ++k)
      text += "Unused" + std::to_string(k) + "=1\r\n";
  }
  TBitmap32 picture(64, 48);
  picture.Clear(0xFF336699);
  TBitmap32 mask(64, 48);
  mask.Clear(0xFF000000);
  TFileSaver saver;
  saver.SetMask(mask);
  saver.SetImage(picture);
  saver.SetObjectsText(text);
  const std::string file = dir.File("crafted.kvx");
  saver.SaveToFile(file);
  return file;
}

// The independent writer's 64 x 48 project with these options.
std::string WrittenProject(const TTempDir& dir, const std::vector<std::string>& options) {
  const std::string file = dir.File("written.kvx");
  std::vector<std::string> args = {"python3", FixturePath("project_writer.py"), file};
  args.insert(args.end(), options.begin(), options.end());
  const TCommandResult r = RunCommand(args);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return file;
}
}  // namespace

// Every object reads its own section: opening costs a few times the text, not the text once
// per object (which needed gigabytes here).
TEST(ProjectOpen, ACraftedObjectsTextOpensInAFewTimesItsSize) {
  if (!VANTAPLAY_ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "no address limit under the sanitizer";
  const TTempDir dir;
  const std::string file = CraftedProject(dir);
  const int result = RunWithLimits({.GrowthBytes = 400 * kMiB}, [&] {
    TProject project;
    if (!project.LoadFromFile(file)) return 1;
    const TAnimObjects& objects = project.Objects();
    if (objects.Count() != 101) return 2;
    for (int i = 0; i < objects.Count(); ++i) {
      const auto* caption = dynamic_cast<const TTextObject*>(objects[i]);
      if (!caption || caption->Text() != std::vector<std::string>{"Hi"} ||
          caption->FontSize() != 10 + i)
        return 3;
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
}

// The mask has the picture's size. A mask of another size was decoded as it announced itself:
// 16384 x 8192 from a 3 KB file took 512 MB (1.5 GB by the time the studio showed it), and a
// mask a pixel wider than the picture reached the work area. Both are damaged files, refused
// before any mask pixel is made.
TEST(ProjectOpen, AMaskOfAnotherSizeThanThePictureIsRefusedBeforeItsPixelsAreMade) {
  const TTempDir dir;
  for (const auto& [w, h] : {std::pair{16384, 8192}, {65, 48}, {64, 47}, {48, 64}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const std::string file =
        WrittenProject(dir, {"--mask-size", std::to_string(w), std::to_string(h)});
    const int result = RunWithLimits({.GrowthBytes = 256 * kMiB}, [&] {
      TProject project;
      if (project.LoadFromFile(file)) return 1;
      if (!project.LoadDamaged() || project.LoadError() != "Invalid mask size") return 2;
      return 0;
    });
    EXPECT_EQ(result, 0);
  }
}
