/*
 * Writes language files into a temporary folder and checks what TLanguageFile parses from them and
 * what TLanguageManager offers after a folder scan. Header builds the header section most of the
 * files start with, and Texts flattens the entries of one form so that a single comparison covers
 * content and order. The manager keeps state between calls: a scan fills its list, SetLanguageID
 * then picks from that list, and a further scan drops the choice. The last test runs a large parse
 * under memory and processor limits.
 */
#include "platform/LanguageFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/ChildLimits.h"
#include "tests/support/TestFiles.h"

namespace {
std::string Header(int id, const std::string& name = "Test") {
  return "[Language]\r\nID=" + std::to_string(id) + "\r\nName=" + name + "\r\n";
}

std::vector<std::string> Texts(const TLanguageFile& file, const std::string& form) {
  std::vector<std::string> out;
  for (const TLanguageEntry& e : file.Entries(form))
    out.push_back(e.Component + "|" + e.Property + "|" + e.Text);
  return out;
}
}  // namespace

TEST(LanguageFile, ReadsHeaderAndEntriesPerForm) {
  TTempDir dir;
  // The bytes mix what hand-edited files contain: a UTF-8 byte order mark, a lower-case section
  // name, a comment, blanks around the equals sign, and both CRLF and bare LF line ends.
  WriteFileBytes(dir.File("de.lng"),
                 "\xEF\xBB\xBF[language]\r\n"
                 "; translated by hand\r\n"
                 " ID = 1031 \r\n"
                 "Name=\"Deutsch \"\r\n"
                 "\r\n"
                 "[fmRes]\r\n"
                 "StrSize.Caption = Größe \r\n"
                 "StrErrorMessage.Caption=\"  Fehlermeldung: \"\r\n"
                 "StrQuote.Caption=\"\r\n"
                 "strsize.caption=second of a pair\r\n"
                 "NoProperty=skipped\r\n"
                 ".Caption=skipped\r\n"
                 "StrEmpty.Hint=\r\n"
                 "[Other]\n"
                 "Label1.Caption=Ébène ファイル\n");
  const TLanguageFile file(dir.File("de.lng"));
  EXPECT_EQ(file.ID(), 1031);
  EXPECT_EQ(file.Name(), "Deutsch ");
  EXPECT_EQ(file.FileName(), dir.File("de.lng"));
  // The form name matches without regard to case. Unquoted text loses its outer blanks, a quoted
  // one keeps them, and a lone quote mark is text because it has no partner. Of StrSize.Caption
  // and strsize.caption the first wins, keys lacking a component or a property are dropped, and an
  // empty text is kept.
  EXPECT_EQ(Texts(file, "FMRES"),
            (std::vector<std::string>{"StrSize|Caption|Größe",
                                      "StrErrorMessage|Caption|  Fehlermeldung: ",
                                      "StrQuote|Caption|\"", "StrEmpty|Hint|"}));
  EXPECT_EQ(Texts(file, "Other"), std::vector<std::string>{"Label1|Caption|Ébène ファイル"});
  // The header section is not handed out as a form, and an unknown form gives an empty list
  // instead of an exception.
  EXPECT_TRUE(file.Entries("Language").empty());
  EXPECT_TRUE(file.Entries("fmMissing").empty());
}

TEST(LanguageFile, RefusesWhatIsNoLanguageFile) {
  TTempDir dir;
  const std::string cases[] = {"",
                               "[fmRes]\r\nStrSize.Caption=x\r\n",
                               "[Language]\r\nName=No ID\r\n",
                               "[Language]\r\nID=0\r\n",
                               "[Language]\r\nID=-7\r\n",
                               "[Language]\r\nID=12abc\r\n",
                               "[Other]\r\nID=5\r\n"};
  // Together the cases pin the rule that a [Language] section must hold an ID that is a whole
  // number above zero, with nothing after the digits.
  for (const std::string& text : cases) {
    WriteFileBytes(dir.File("x.lng"), text);
    EXPECT_THROW(TLanguageFile{dir.File("x.lng")}, Exception) << text;
  }
  EXPECT_THROW(TLanguageFile{dir.File("missing.lng")}, Exception);
  EXPECT_THROW(TLanguageFile{dir.Path()}, Exception);
}

TEST(LanguageManager, OffersTheFolderLanguagesByName) {
  TTempDir dir;
  // The files are created out of name order, and B is upper case: a plain byte comparison would
  // put B.lng before a.lng and give 2, 1, 3.
  WriteFileBytes(dir.File("B.lng"), Header(2));
  WriteFileBytes(dir.File("c.LNG"), Header(3));
  WriteFileBytes(dir.File("a.lng"), Header(1));
  WriteFileBytes(dir.File("ab.lng"), Header(1, "same ID as a.lng"));
  WriteFileBytes(dir.File("broken.lng"), "no header");
  WriteFileBytes(dir.File("builtin.lng"), Header(TLanguageManager::BuiltInLanguageID));
  WriteFileBytes(dir.File("notes.txt"), Header(7));
  WriteFileBytes(dir.File("a.lng.bak"), Header(8));
  std::filesystem::create_directories(dir.File("folder.lng"));
  std::filesystem::create_directories(dir.File("sub"));
  WriteFileBytes(dir.File("sub/0.lng"), Header(9));

  TLanguageManager manager;
  manager.ScanForLangFiles(dir.Path());
  ASSERT_EQ(manager.LanguageCount(), 4);
  std::vector<int> ids;
  // The loop runs one index past each end. Indexes -1 and 4 are out of range and give 0; index 0
  // gives 0 too, and 1 to 3 are the files a.lng, B.lng and c.LNG.
  for (int i = -1; i <= manager.LanguageCount(); ++i) ids.push_back(manager.LanguageIDs(i));
  EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 2, 3, 0}));

  EXPECT_EQ(manager.Current(), nullptr);
  EXPECT_EQ(manager.LanguageID(), TLanguageManager::BuiltInLanguageID);
  manager.SetLanguageID(manager.LanguageIDs(2));
  ASSERT_NE(manager.Current(), nullptr);
  EXPECT_EQ(manager.Current()->FileName(), dir.File("B.lng"));
  EXPECT_EQ(manager.LanguageID(), 2);
  // An ID that no scanned file has selects the built-in language, for which Current() is null, so
  // callers must test the pointer.
  manager.SetLanguageID(42);
  EXPECT_EQ(manager.Current(), nullptr);

  // Language 3 is still in the folder at the second scan, yet the choice is reset; a caller that
  // wants to keep it has to set it again after scanning.
  manager.SetLanguageID(3);
  manager.ScanForLangFiles(dir.Path());
  EXPECT_EQ(manager.LanguageID(), TLanguageManager::BuiltInLanguageID);
  // A missing folder is no error: the list shrinks to the one entry that needs no file.
  manager.ScanForLangFiles(dir.File("missing/"));
  EXPECT_EQ(manager.LanguageCount(), 1);
}

// A section of 380,000 short keys (11 MB): finding each key in its section is a search, not a
// walk through the section, so the entries take well under a second of processor time rather
// than minutes. The limit counts processor time, which a busy machine does not stretch.
TEST(LanguageFile, ALargeSectionReadsInLinearTime) {
  TTempDir dir;
  std::string text = Header(1031) + "[fmRes]\r\n";
  constexpr int kKeys = 380000;
  for (int i = 0; i < kKeys; ++i)
    text += "S" + std::to_string(i) + ".Caption=Text " + std::to_string(i) + "\r\n";
  // Differs from the very first key in case alone, so it has to be recognised as a duplicate
  // across the whole section. If it got in, there would be 380,001 entries.
  text += "s0.caption=second of a pair\r\n";
  WriteFileBytes(dir.File("big.lng"), text);
  // The callback reports through its return value: 1 for a wrong number of entries, 2 for a wrong
  // first or last entry, 0 for success.
  const int result = RunWithLimits({.GrowthBytes = 400 * kMiB, .CpuSeconds = 30}, [&] {
    const TLanguageFile file(dir.File("big.lng"));
    const std::vector<TLanguageEntry> entries = file.Entries("fmRes");
    if (entries.size() != kKeys) return 1;
    return entries.front().Text == "Text 0" && entries.back().Component == "S379999" ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}
