#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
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
  const struct {
    const char* section;
    const char* key;
    int32_t want;
  } ints[] = {{"config", "SPEED", 12}, {"Config", "Hex", 31},     {"Config", "CHex", 31},
              {"Config", "Bad", -1},   {"Config", "Missing", -1}, {"Nowhere", "Speed", -1},
              {"Config", "Name", -1}};
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.want) << c.key;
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
  ini.WriteInteger("CONFIG", "speed", 40);
  ini.WriteBool("Config", "NewFlag", true);
  ini.WriteString("Fresh", "Key", "Value");
  const std::string text = ini.Text();
  EXPECT_NE(text.find("; leading comment\r\n[Config]\r\nspeed=40\r\nHex=$1F\r\n"),
            std::string::npos);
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
