/*
 * Pins down how INI text is parsed, edited and stored. TMemIniFile and TIniDocument work on text
 * handed in by SetText and give it back through Text, while TIniFile works on a path and has each
 * changing write on disk when the call returns. Most expectations compare exact bytes, because an
 * edit must not disturb its surroundings. The interoperability test hands a written file to
 * Python, and the last test loads a large file under a memory limit.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/ChildLimits.h"
#include "tests/support/TestFiles.h"

namespace {
// Shared by three tests. The write test expects exact runs of these lines, so a line added or
// moved here can break it.
const char* kSample =
    "; leading comment\r\n"
    "[Config]\r\n"
    "  Speed = 12  \r\n"
    "Hex=$1F\r\n"
    "CHex=0x1F\r\n"
    "Bad=12abc\r\n"
    "On=1\r\n"
    "Off=0\r\n"
    "Two=2\r\n"
    "Name= a b \r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[Other]\r\n"
    "odd line without equals\r\n"
    "k=v\r\n";
}

TEST(IniFile, ReadsByTheProfileRules) {
  TMemIniFile ini;
  ini.SetText(kSample);
  // The default of -1 shows which values are rejected: 12abc yields -1 and not 12, so a number
  // must fill the whole value. Both $1F and 0x1F are hexadecimal, 1 * 16 + 15 = 31.
  const struct {
    const char* section;
    const char* key;
    int32_t want;
  } ints[] = {{"config", "SPEED", 12}, {"Config", "Hex", 31},     {"Config", "CHex", 31},
              {"Config", "Bad", -1},   {"Config", "Missing", -1}, {"Nowhere", "Speed", -1},
              {"Config", "Name", -1}};
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.want) << c.key;
  // For keys that are present the default is the opposite of the expected result, so falling back
  // to it would fail the test. Two=2 shows that a number other than 1 also counts as true.
  EXPECT_TRUE(ini.ReadBool("Config", "On", false));
  EXPECT_FALSE(ini.ReadBool("Config", "Off", true));
  EXPECT_TRUE(ini.ReadBool("Config", "Two", false));
  EXPECT_TRUE(ini.ReadBool("Config", "Missing", true));
  EXPECT_EQ(ini.ReadString("Config", "Name", ""), "a b");
  EXPECT_EQ(ini.ReadString("Config", "DUP", ""), "first");
  EXPECT_EQ(ini.ReadString("Config", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Config", "Other"}));
  EXPECT_EQ(ini.ReadSection("other"), (std::vector<std::string>{"k"}));
}

TEST(IniFile, WritesKeepUntouchedLinesAndUseCrLf) {
  TMemIniFile ini;
  ini.SetText(kSample);
  // The key is matched without regard to case, but the line is rewritten with the caller's
  // spelling and without the old padding, while the header keeps its own spelling.
  ini.WriteInteger("CONFIG", "speed", 40);
  ini.WriteBool("Config", "NewFlag", true);
  ini.WriteString("Fresh", "Key", "Value");
  const std::string text = ini.Text();
  EXPECT_NE(text.find("; leading comment\r\n[Config]\r\nspeed=40\r\nHex=$1F\r\n"),
            std::string::npos);
  // A new key goes after the last non-blank line of its section, ahead of the blank separator. A
  // new section goes to the end with a blank line before it.
  EXPECT_NE(text.find("dup=second\r\nNewFlag=1\r\n\r\n[Other]\r\nodd line without equals\r\nk=v\r\n"
                      "\r\n[Fresh]\r\nKey=Value\r\n"),
            std::string::npos)
      << text;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r');
    }
  }
}

TEST(IniFile, ExactStringsComeBackAsWritten) {
  // Quotes are added when the value starts or ends with whitespace, or is already enclosed in a
  // pair of quotes. Reading strips one pair, so "q" must be stored as ""q"" to come back whole. A
  // lone quote or "a has no pair to strip and is stored bare.
  const struct {
    std::string Value, Line;
  } cases[] = {
      {" y.png", "k=\" y.png\""},
      {"y.png ", "k=\"y.png \""},
      {"\t", "k=\"\t\""},
      {"\"q\"", "k=\"\"q\"\""},
      {" \"q\" ", "k=\" \"q\" \""},
      {"\"", "k=\""},
      {"\"a", "k=\"a"},
      {"a b", "k=a b"},
      {"", "k="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    TMemIniFile written;
    written.WriteExactString("S", "k", c.Value);
    EXPECT_EQ(written.Text(), "[S]\r\n" + c.Line + "\r\n");
    TMemIniFile read;
    read.SetText(written.Text());
    EXPECT_EQ(read.ReadExactString("s", "K", "def"), c.Value);
  }
  // Values written without quotes read as ever; a missing key gives the default as it is.
  TMemIniFile ini;
  ini.SetText(kSample);
  EXPECT_EQ(ini.ReadExactString("Config", "Name", ""), "a b");
  EXPECT_EQ(ini.ReadExactString("Config", "Missing", "\"d\""), "\"d\"");
}

TEST(IniFile, DirectFileWritesAtOnceAndReportsFailure) {
  TTempDir dir;
  TIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadInteger("S", "k", 5), 5);
  ini.WriteInteger("S", "k", 7);
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini")), "[S]\r\nk=7\r\n");
  // A second object on the same path sees the value while the first is still alive, so nothing
  // waits for a destructor.
  TIniFile other(dir.File("a.ini"));
  EXPECT_EQ(other.ReadInteger("s", "K", 0), 7);
  const std::string missing = dir.File("no/such/folder/b.ini");
  TIniFile bad(missing);
  try {
    bad.WriteString("S", "k", "v");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + missing);
  }
}

TEST(IniFile, PythonConfigParserReadsWhatWeWrite) {
  TTempDir dir;
  const std::string file = dir.File("out.ini");
  {
    TIniFile ini(file);
    ini.WriteString("AVI", "Codec", "DIB");
    ini.WriteInteger("AVI", "Width", -320);
    ini.WriteBool("AVI", "AutoView", true);
    ini.WriteString("General", "Skin", "Athen Blue");
  }
  // Setting optionxform to str stops configparser from lowercasing the keys, and
  // interpolation=None makes it take percent signs literally.
  const std::string script =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1])\n"
      "for s in c.sections():\n"
      "  for k,v in c.items(s): print(f'{s}|{k}|{v}')\n";
  const auto r = RunCommand({"python3", "-c", script, file});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output, "AVI|Codec|DIB\nAVI|Width|-320\nAVI|AutoView|1\nGeneral|Skin|Athen Blue\n");
}

// Every byte that an edit does not touch stays, line breaks of every kind included; new lines
// end in CR LF.
TEST(IniFile, EditsKeepEveryOtherByte) {
  // The cases mix LF, CR and CR LF, and some lack a final line break. In that case an added line
  // first completes the old last line with CR LF. A blank line already at the end serves as the
  // separator before a new section, so no second one is added.
  const struct {
    const char* Text;
    std::function<bool(TIniDocument&)> Edit;
    const char* Want;
  } cases[] = {
      {"a\n[S]\rk=1\r\n\n  \n", [](TIniDocument& d) { return d.WriteValue("s", "K", "2"); },
       "a\n[S]\rK=2\r\n\n  \n"},
      {"a\n[S]\rk=1\r\n\n  \n", [](TIniDocument& d) { return d.WriteValue("S", "new", "x"); },
       "a\n[S]\rk=1\r\nnew=x\r\n\n  \n"},
      {"[S]\nk=1", [](TIniDocument& d) { return d.WriteValue("S", "j", "2"); },
       "[S]\nk=1\r\nj=2\r\n"},
      {"[S]", [](TIniDocument& d) { return d.WriteValue("S", "j", "2"); }, "[S]\r\nj=2\r\n"},
      {"x=1", [](TIniDocument& d) { return d.WriteValue("N", "k", "v"); },
       "x=1\r\n\r\n[N]\r\nk=v\r\n"},
      {"x=1\n\n", [](TIniDocument& d) { return d.WriteValue("N", "k", "v"); },
       "x=1\n\n[N]\r\nk=v\r\n"},
      {"[S]\nk=1\nj=2\n", [](TIniDocument& d) { return d.DeleteKey("S", "k"); }, "[S]\nj=2\n"},
      {"[A]\na=1\r[B]\nb=1", [](TIniDocument& d) { return d.EraseSection("a"); }, "[B]\nb=1"},
      // Writing the value a key already has, or removing what is not there, changes nothing.
      {"[S]\n k = v \n", [](TIniDocument& d) { return !d.WriteValue("S", "K", "v"); },
       "[S]\n k = v \n"},
      {"[S]\nk=v\n", [](TIniDocument& d) { return !d.DeleteKey("S", "j") && !d.EraseSection("T"); },
       "[S]\nk=v\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TIniDocument doc;
    doc.SetText(c.Text);
    // The edit calls return whether the text changed. The cases that expect no change negate that
    // result, so true means success for all of them.
    EXPECT_TRUE(c.Edit(doc));
    EXPECT_EQ(doc.Text(), c.Want);
  }
}

// Of two sections or keys of one name the first counts, for reading and writing alike; lines
// before the first header belong to no section.
TEST(IniFile, TheFirstOfTwoNamesCounts) {
  TIniDocument doc;
  doc.SetText("k=0\n[S]\nk=1\nK=2\n[s]\nk=3\nj=4\n[T]\n");
  std::string v;
  EXPECT_TRUE(doc.ReadValue("S", "k", v));
  EXPECT_EQ(v, "1");
  // The key j exists only in the second [s], which is hidden behind [S]; the write below therefore
  // adds a new j to the first section.
  EXPECT_FALSE(doc.ReadValue("s", "j", v));
  // The name lists keep duplicates in their original spelling, unlike ForEachValue, which visits
  // only the first k.
  EXPECT_EQ(doc.KeyNames("S"), (std::vector<std::string>{"k", "K"}));
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"S", "s", "T"}));
  std::vector<std::string> visited;
  doc.ForEachValue("s", [&](std::string_view key, std::string_view value) {
    visited.push_back(std::string(key) + "=" + std::string(value));
  });
  EXPECT_EQ(visited, std::vector<std::string>{"k=1"});
  EXPECT_EQ(doc.SectionText("s"), "[S]\nk=1\nK=2\n");
  EXPECT_EQ(doc.SectionText("T"), "[T]\n");
  EXPECT_EQ(doc.SectionText("U"), "");
  doc.WriteValue("s", "j", "5");
  EXPECT_EQ(doc.Text(), "k=0\n[S]\nk=1\nK=2\nj=5\r\n[s]\nk=3\nj=4\n[T]\n");
}

// A garbage file: reading it leaves it as it is, a store's write adds its key and nothing else,
// and writing the same value again does not touch the file at all.
TEST(IniFile, ADirectFileIsWrittenOnlyWhenItChanges) {
  TTempDir dir;
  const std::string file = dir.File("garbage.ini");
  std::string garbage;
  uint32_t seed = 12345;
  const char alphabet[] = "\r\n[]=; \tab\0\xff";
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The fixed seed gives the same bytes on each run. The shift takes the higher bits, as the low
    // bits of such a generator repeat quickly. Subtracting 1 drops only the terminator, so the
    // embedded zero byte stays in use.
    garbage += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
  }
  WriteFileBytes(file, garbage);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("General", "Skin", "Athen"), "Athen");
  ini.WriteString("General", "Skin", "Athen");
  const std::string written = ReadFileBytes(file);
  // The only letters in the garbage are a and b, so it cannot contain a General section; the write
  // has to append one and leave everything before it intact.
  ASSERT_EQ(written.substr(0, garbage.size()), garbage);
  EXPECT_EQ(ini.ReadString("General", "Skin", ""), "Athen");

  // Backdating the file makes a rewrite visible even when it would store identical bytes.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(file, old);
  ini.WriteString("General", "Skin", "Athen");
  EXPECT_EQ(ReadFileBytes(file), written);
  EXPECT_EQ(std::filesystem::last_write_time(file), old);
}

// A 10 MB file of short lines: reading costs a few times the file, not tens of times.
TEST(IniFile, ALargeFileReadsInAFewTimesItsSize) {
  TTempDir dir;
  const std::string file = dir.File("large.ini");
  std::string text = "[AVI]\r\nWidth=640\r\n";
  // Each round adds ten bytes, so 10 MiB holds slightly more than a million sections, enough for
  // the count checked below. The seven names repeat, and ReadSections lists each occurrence.
  for (int i = 0; text.size() < 10 * kMiB; ++i)
    text += "[" + std::to_string(i % 7) + "]\r\na=1\r\n";
  WriteFileBytes(file, text);
  // Loading happens inside the callback, so its memory falls under the limit of 80 MiB, eight
  // times the file size. The callback returns 0 for success.
  const int result = RunWithLimits({.GrowthBytes = 80 * kMiB}, [&] {
    TIniFile ini(file);
    return ini.ReadInteger("avi", "width", 0) == 640 && ini.ReadSections().size() > 1000000 ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}
