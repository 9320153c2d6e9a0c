/*
 * Checks the private temp folder functions against a real file system, with each test working
 * inside its own TTempDir. The environment variables that choose the place are swapped by
 * TScopedEnv, so PrivateTempFolder looks into the test's directory and the old values return at
 * scope end. Results are then judged from outside, through Mode and std::filesystem. Refusals show
 * up as Exception, except in RemoveFolder, which answers with a bool.
 */
#include "platform/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {
// Sets a variable, or unsets it for a null value, until the scope ends. FName keeps only the
// pointer, so the name must outlive the object; string literals do. Several of them unwind in
// reverse order, which makes nesting on one variable work.
class TScopedEnv {
public:
  TScopedEnv(const char* name, const char* value) : FName(name) {
    // Copied before the change, because setenv may invalidate what getenv returned. An empty FOld
    // means the variable was not set, which differs from set but empty.
    if (const char* old = std::getenv(name)) FOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~TScopedEnv() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

private:
  const char* FName;
  std::optional<std::string> FOld;
};

unsigned Mode(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link would report its own mode and not that of its target.
  lstat(path.c_str(), &st);
  return st.st_mode & 0777;
}
}  // namespace

TEST(PrivateTempFolder, RuntimeFolderFirstElseAPrivateFolderOfOurs) {
  TTempDir dir;
  {
    TScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    EXPECT_EQ(PrivateTempFolder(), dir.Path());
  }
  TScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  TScopedEnv tmp("TMPDIR", dir.Path().c_str());
  const std::string want = dir.Path() + "vantaplay-" + std::to_string(geteuid()) + "/";
  EXPECT_EQ(PrivateTempFolder(), want);
  EXPECT_EQ(Mode(want), 0700u);
  chmod(want.c_str(), 0777);  // opened up by someone: made private again
  EXPECT_EQ(PrivateTempFolder(), want);
  EXPECT_EQ(Mode(want), 0700u);
}

TEST(PrivateTempFolder, RefusesLinksFilesAndForeignFolders) {
  TTempDir dir;
  TScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  TScopedEnv tmp("TMPDIR", dir.Path().c_str());
  const std::string name = dir.Path() + "vantaplay-" + std::to_string(geteuid());
  fs::create_directory(dir.File("elsewhere"));
  // An explicit chmod, since the umask would cut the mode given at creation.
  chmod(dir.File("elsewhere").c_str(), 0777);

  fs::create_directory_symlink(dir.File("elsewhere"), name);
  EXPECT_THROW(PrivateTempFolder(), Exception);
  // Still 0777: the refused call did not change the mode through the link.
  EXPECT_EQ(Mode(dir.File("elsewhere")), 0777u);
  fs::remove(name);

  WriteFileBytes(name, "");
  EXPECT_THROW(PrivateTempFolder(), Exception);
  fs::remove(name);

  if (geteuid() == 0) {  // only root can hand a folder to another user
    fs::create_directory(name);
    ASSERT_EQ(chown(name.c_str(), 54321, 54321), 0);
    EXPECT_THROW(PrivateTempFolder(), Exception);
  }
  // The link is created after the variable names it, but before the call that reads it.
  TScopedEnv linkedRuntime("XDG_RUNTIME_DIR", (dir.File("link")).c_str());
  fs::create_directory_symlink(dir.File("elsewhere"), dir.File("link"));
  EXPECT_THROW(PrivateTempFolder(), Exception);
}

TEST(MakePrivateFolder, MakesPlainSubFoldersOnly) {
  TTempDir dir;
  EXPECT_EQ(MakePrivateFolder(dir.Path(), "player.scr"), dir.Path() + "player.scr/");
  EXPECT_EQ(Mode(dir.Path() + "player.scr"), 0700u);
  EXPECT_EQ(MakePrivateFolder(dir.Path(), "player.scr"), dir.Path() + "player.scr/");
  for (const char* bad : {"", "..", "a/b", "../x"})
    EXPECT_THROW(MakePrivateFolder(dir.Path(), bad), Exception) << bad;
}

TEST(RemoveFolder, RemovesFilesAndLinksButNotWhatLinksPointTo) {
  TTempDir dir;
  const std::string folder = MakePrivateFolder(dir.Path(), "x");
  WriteFileBytes(dir.File("outside"), "keep");
  CreatePrivateFile(folder + "a")->WriteBuffer("abc", 3);
  fs::create_symlink(dir.File("outside"), folder + "link");
  EXPECT_TRUE(RemoveFolder(folder));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ReadFileBytes(dir.File("outside")), "keep");
  // The folder is already gone, so a second removal reports false.
  EXPECT_FALSE(RemoveFolder(folder));
}

TEST(PrivateTempFile, EachIsNewAndPrivateAndGoesWithItsObject) {
  TTempDir dir;
  const TScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
  std::string first;
  {
    // Both get the same prefix and extension, so only the part between can tell them apart.
    const TPrivateTempFile a("~Pre", ".KVX"), b("~Pre", ".KVX");
    first = a.Name();
    EXPECT_NE(a.Name(), b.Name());
    for (const TPrivateTempFile* f : {&a, &b}) {
      EXPECT_EQ(fs::path(f->Name()).parent_path().string() + "/", dir.Path());
      EXPECT_EQ(fs::path(f->Name()).filename().string().rfind("~Pre", 0), 0u);
      EXPECT_EQ(fs::path(f->Name()).extension().string(), ".KVX");
      EXPECT_EQ(fs::file_size(f->Name()), 0u);
      EXPECT_EQ(Mode(f->Name()), 0600u);
    }
  }
  // Both objects ended with the block; only the copied name is left to look up.
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}
