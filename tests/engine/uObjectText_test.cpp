// The caption codec and the objects text: what the list writes, what it rebuilds from, and
// how outside readers (Python's base64 and configparser) see it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {

// Puts a CR before every LF without looking for one already there, so callers pass text with bare
// LF only: "a\nb" becomes the bytes 61 0D 0A 62.
std::string Crlf(const std::string& text) {
  std::string r;
  for (char c : text) r += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return r;
}

// Gives 274 bytes: the values 0 to 255 in order, so NUL, a lone LF and a lone CR are among them,
// then 18 bytes with CRLF pairs, a two-byte UTF-8 letter and a single E9 that is not valid UTF-8.
std::string AllBytesWithLineBreaks() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s + "\r\nline two\r\n\xC3\xA9t\xE9\r\n";
}

// The script gets the folder as sys.argv[1] and appends file names to it with a plain +, so
// dir.Path() has to end in a separator. A failing script is reported with its output, which is
// still returned, because a function with a result cannot use ASSERT.
std::string Python(const std::string& script, const TTempDir& dir) {
  WriteFileBytes(dir.File("check.py"), script);
  const TCommandResult r = RunCommand({"python3", dir.File("check.py"), dir.Path()}, 60);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

TEST(CaptionCodec, WorkedValues) {
  // For "a", 0x61 is 011000 01: the first six bits are 24 (Y), and the last two, filled up with
  // zeros to 010000, are 16 (Q). No '=' is written.
  const std::pair<std::string, std::string> cases[] = {
      // symbol values: 24 16 / 24 22 8 / 24 22 9 35
      {"", ""},
      {"a", "YQ"},
      {"ab", "YWI"},
      {"abc", "YWJj"}};
  for (const auto& [text, symbols] : cases) {
    EXPECT_EQ(Encode64(text), symbols);
    EXPECT_EQ(Decode64(symbols), text);
  }
}

TEST(CaptionCodec, DecodingStopsAtAForeignCharacterAndDropsLeftOverBits) {
  // 30 bits hold three whole bytes; the last 6 bits are dropped.
  EXPECT_EQ(Decode64("YWJjZ"), "abc");  // five symbols, three characters
  EXPECT_EQ(Decode64("YWI jZA"), "ab");
  // The explicit length keeps the NUL and what follows it in the string. Decoding ends at the NUL,
  // and the 12 bits of "YW" give one byte.
  EXPECT_EQ(Decode64(std::string("YW\0JZ", 5)), "a");
  EXPECT_EQ(Decode64("YWJj=="), "abc");
}

TEST(CaptionCodec, EveryByteSurvivesAndMatchesStandardBase64) {
  const std::string text = AllBytesWithLineBreaks();
  const std::string symbols = Encode64(text);
  // The bit count divided by six, rounded up: 274 * 8 = 2192 bits need 366 symbols. Padded Base64
  // would have 368, which is why the script strips the '=' signs.
  EXPECT_EQ(symbols.size(), (text.size() * 8 + 5) / 6);
  EXPECT_EQ(Decode64(symbols), text);

  // The skip comes after the round trip, so that part is checked without Python too.
  if (!HaveCommand("python3")) GTEST_SKIP() << "python3 missing";
  TTempDir dir;
  WriteFileBytes(dir.File("caption.bin"), text);
  const std::string out = Python(
      "import base64, sys\n"
      "data = open(sys.argv[1] + 'caption.bin', 'rb').read()\n"
      "print(base64.b64encode(data).decode().rstrip('='), end='')\n",
      dir);
  EXPECT_EQ(out, symbols);
}

// A caption and a picture, with a few settings of their own.
void FillTwoObjects(TAnimObjects& list) {
  auto text = std::make_unique<TTextObject>();
  // An empty text loads the default settings, so it comes before the setters whose values the
  // golden text expects.
  text->SetData("");
  text->SetText({"Hi"});
  text->SetFontSize(24);
  text->SetPosition(1);
  auto pic = std::make_unique<TImgObject>();
  pic->SetData("");
  pic->SetFilename("/pics/boat.jpg");
  pic->SetMotion(mBounce);
  // The edges are a set of bits here and become letters in the text, "LR" for these two and "TBLR"
  // for all four.
  pic->SetOffScreenOpt(EdgeBit(eLeft) | EdgeBit(eRight));
  pic->SetMoveAreaRect({1, 2, 300, 200});
  list.Add(std::move(text));
  list.Add(std::move(pic));
}

// The keys common to both objects are split in two because the MoveAreaRect keys, which differ
// between them, stand in between.
constexpr const char* kBaseKeysHead = "Left=0\nTop=0\nWidth=0\nHeight=0\nScaled=1\n";
// Key names are compared letter by letter with the saved text, so the spelling of
// DIsplayDurationCycle has to match what the list writes.
constexpr const char* kBaseKeysTail =
    "WidthSize=100\nHeightSize=100\nSpeed=10\nInitialPos=0\nInitialDir=0\n"
    "PosLeftType=0\nPosTopType=0\nPosLeft=100\nPosTop=100\nObjFacing=1\nOpacity=10\n"
    "DisplaySec=0\nDisplayDurationType=0\nDisplayDurationSec=60\nDIsplayDurationCycle=10\n";

TEST(ObjectsText, TwoObjectsGolden) {
  TAnimObjects list;
  FillTwoObjects(list);
  // Fixes key order, blank lines and line ends exactly. The caption "Hi" appears as SGkNCg, which
  // decodes to "Hi" plus CRLF: a line break follows the last line too. A new key changes this text
  // and also the key counts 44, 43 and 44 in the next test.
  const std::string expected = Crlf(
      std::string("\n[Obj0]\n") + kBaseKeysHead +
      "MoveAreaRectleft=0\nMoveAreaRecttop=0\nMoveAreaRectright=0\nMoveAreaRectbottom=0\n" +
      kBaseKeysTail +
      "Motion=0\nMotionSpeed=10\nMotionAreaType=0\nDirFlip=0\nRedisplay=1\nRedisplayDelay=30\n"
      "RedisplayTimes=0\nResetPos=1\nRestrictArea=1\nOffScreenOpt=TBLR\nAppearEffect=0\n"
      "AppearEffectDur=2\nDisappearEffect=0\nDisappearEffectDur=2\n"
      "ObjType=TXT\nText=SGkNCg\nTextColor=16777215\nFontSize=24\nPosition=1\nFont=Arial\n"
      "\n"
      "\n[Obj1]\n" +
      kBaseKeysHead +
      "MoveAreaRectleft=1\nMoveAreaRecttop=2\nMoveAreaRectright=300\nMoveAreaRectbottom=200\n" +
      kBaseKeysTail +
      "Motion=2\nMotionSpeed=10\nMotionAreaType=0\nDirFlip=0\nRedisplay=1\nRedisplayDelay=30\n"
      "RedisplayTimes=0\nResetPos=1\nRestrictArea=1\nOffScreenOpt=LR\nAppearEffect=0\n"
      "AppearEffectDur=2\nDisappearEffect=0\nDisappearEffectDur=2\n"
      "ObjType=IMG\nFilename=/pics/boat.jpg\nTransparent=1\nTransparentType=1\n"
      "TransparentColor=0\n"
      "\n");
  EXPECT_EQ(list.SaveAsData(), expected);
}

TEST(ObjectsText, ConfigParserReadsWhatWeWrite) {
  if (!HaveCommand("python3")) GTEST_SKIP() << "python3 missing";
  TAnimObjects list;
  FillTwoObjects(list);
  auto caption = std::make_unique<TTextObject>();
  caption->SetData("");
  caption->SetText(SplitLines(AllBytesWithLineBreaks()));
  caption->SetFont("Odd\r\nObjType=GIF");  // would inject a key if written as it stands
  list.Add(std::move(caption));
  TTempDir dir;
  WriteFileBytes(dir.File("objects.ini"), list.SaveAsData());
  // strict=True makes a repeated key or section an error, so a second ObjType line coming from the
  // font name would fail the script. Latin-1 accepts every byte value, and the parser lowers key
  // names, hence 'objtype'. The '=' expression restores the padding: 6 symbols get 2 signs, 8 get
  // none.
  const std::string out = Python(
      "import base64, configparser, sys\n"
      "p = configparser.RawConfigParser(strict=True)\n"
      "p.read_string(open(sys.argv[1] + 'objects.ini', encoding='latin-1').read())\n"
      "print(','.join(p.sections()))\n"
      "for s in p.sections():\n"
      "    print(s, len(p[s]), p[s]['objtype'], p[s]['motion'], p[s]['offscreenopt'])\n"
      "t = p['Obj2']['text']\n"
      "print(base64.b64decode(t + '=' * (-len(t) % 4)).hex())\n"
      "print(p['Obj2']['font'])\n",
      dir);
  std::string hex;
  // The caption is held as lines, so the expected bytes are those after splitting and joining, not
  // the raw input. The unsigned type matters: with a signed char, bytes from 0x80 up would give a
  // negative index into digits.
  for (unsigned char c : JoinLines(SplitLines(AllBytesWithLineBreaks()))) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(out,
            "Obj0,Obj1,Obj2\n"
            "Obj0 44 TXT 0 TBLR\n"
            "Obj1 43 IMG 2 LR\n"
            "Obj2 44 TXT 0 TBLR\n" +
                hex + "\nOdd  ObjType=GIF\n");
}

TEST(ObjectsText, CaptionSurvivesSaveAndReload) {
  TAnimObjects list;
  auto caption = std::make_unique<TTextObject>();
  caption->SetData("");
  // The reloaded caption is compared line by line with this list, because the object stores lines
  // rather than the original text.
  const std::vector<std::string> lines = SplitLines(AllBytesWithLineBreaks());
  caption->SetText(lines);
  caption->SetFont("Odd\r\nObjType=GIF");
  list.Add(std::move(caption));
  TAnimObjects reread;
  reread.CreateObjectsFromData(list.SaveAsData());
  ASSERT_EQ(reread.Count(), 1);
  auto* text = dynamic_cast<TTextObject*>(reread[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), lines);
  EXPECT_EQ(text->Font(), "Odd  ObjType=GIF");
}

// Numbers the sections from 0 without gaps and inserts the type unchanged, so a caller can test
// its letter case.
std::string Sections(int count, const std::string& type = "TXT") {
  std::string s;
  for (int i = 0; i < count; ++i) s += "[Obj" + std::to_string(i) + "]\r\nObjType=" + type + "\r\n";
  return s;
}

TEST(ObjectsText, WhichSectionsMakeObjects) {
  // 102 sections give 101 objects, since only the indexes 0 to 100 are read. Type values are
  // case-sensitive ("gif" makes nothing), while section and key names are not, and blanks around a
  // key or value are ignored. NONE makes no object, so the fifth case counts two IMG and one GIF.
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"garbage without sections", 0},
      {Sections(102), 101},
      {Sections(3, "gif"), 0},
      {Sections(2, "IMG") + "[Obj2]\r\nObjType=GIF\r\n[Obj3]\r\nObjType=NONE\r\n", 3},
      {"[obj0]\r\n  objtype = TXT \r\n; comment\r\n", 1},
  };
  for (const auto& [text, count] : cases) {
    TAnimObjects list;
    list.CreateObjectsFromData(text);
    EXPECT_EQ(list.Count(), count) << text.substr(0, 60);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i]->ObjIndex(), i);
  }
  TAnimObjects mixed;
  mixed.CreateObjectsFromData(Sections(2, "IMG") +
                              "[Obj2]\r\nObjType=GIF\r\n[Obj3]\r\nObjType=TXT\r\n");
  EXPECT_NE(dynamic_cast<TImgObject*>(mixed[1]), nullptr);
  EXPECT_NE(dynamic_cast<TGifObject*>(mixed[2]), nullptr);
  EXPECT_NE(dynamic_cast<TTextObject*>(mixed[3]), nullptr);
}

TEST(ObjectsText, ReloadReplacesTheList) {
  TAnimObjects list;
  FillTwoObjects(list);
  // Adding to the two existing objects instead of replacing them would give 3.
  list.CreateObjectsFromData(Sections(1));
  EXPECT_EQ(list.Count(), 1);
}

// Each object keeps the settings of the section in which its type was found.
TEST(ObjectsText, SectionsWithGapsKeepTheirSettings) {
  TAnimObjects list;
  // Obj1 is absent, so the object from [Obj2] moves up to index 1. Reading its settings by that
  // new index would find no section and leave FontSize at the default 20 instead of 33.
  list.CreateObjectsFromData(
      "[Obj0]\r\nObjType=TXT\r\nFontSize=11\r\n"
      "[Obj2]\r\nObjType=TXT\r\nFontSize=33\r\nMotion=7\r\n");
  ASSERT_EQ(list.Count(), 2);
  auto* second = dynamic_cast<TTextObject*>(list[1]);
  EXPECT_EQ(second->ObjIndex(), 1);
  EXPECT_EQ(second->FontSize(), 33);
  EXPECT_EQ(second->Motion(), mEllipse);
  EXPECT_NE(list.SaveAsData().find("[Obj1]"), std::string::npos);  // written without the gap
}

TEST(ObjectsText, OffScreenEdges) {
  // A missing key means all edges, but an empty value means none. Only capital letters count; they
  // may stand anywhere in the value, and other characters are skipped, so "xRxT" gives right and
  // top.
  const std::pair<std::string, TSetEdge> cases[] = {
      {"OffScreenOpt=LR\r\n", EdgeBit(eLeft) | EdgeBit(eRight)},
      {"OffScreenOpt=\r\n", 0},
      {"", AllEdges},
      {"OffScreenOpt=t\r\n", 0},
      {"OffScreenOpt=xRxT\r\n", EdgeBit(eRight) | EdgeBit(eTop)},
  };
  for (const auto& [line, edges] : cases) {
    TTextObject obj;
    obj.SetData("[Obj0]\r\n" + line);
    EXPECT_EQ(obj.OffScreenOpt(), edges) << line;
  }
}

TEST(ObjectsText, MissingOrBrokenValuesTakeTheDefaults) {
  TImgObject obj;
  obj.SetScaled(false);
  obj.SetWidth(7);
  // "abc" is no number and 99999999999 does not fit in 32 bits, so Opacity and PosLeft fall back
  // to 10 and 100, while the negative PosTop is accepted. Motion 258 is 0x102, whose low byte is
  // 2.
  obj.SetData(
      "[Obj0]\r\nScaled=0\r\nOpacity=abc\r\nPosLeft=99999999999\r\nMotion=258\r\n"
      "PosTop=-5\r\n");
  EXPECT_TRUE(obj.Scaled());
  EXPECT_EQ(obj.Width(), 7);  // its current value
  EXPECT_EQ(obj.Opacity(), 10);
  EXPECT_EQ(obj.PosLeft(), 100);
  EXPECT_EQ(obj.PosTop(), -5);
  EXPECT_EQ(obj.Motion(), mBounce);  // the low 8 bits
  EXPECT_EQ(obj.DisplayDurationType(), ddForever);
  EXPECT_EQ(obj.ObjFacing(), fcRight);
  EXPECT_EQ(obj.MotionAreaType(), maUseImage);
  EXPECT_TRUE(obj.RestrictArea());
  EXPECT_TRUE(obj.Transparent());
  EXPECT_TRUE(obj.Redisplay());
  EXPECT_TRUE(obj.ResetPos());
  EXPECT_EQ(obj.RedisplayDelay(), 30);
  EXPECT_EQ(obj.DisplayDurationSec(), 60);
  EXPECT_EQ(obj.DIsplayDurationCycle(), 10);
  EXPECT_EQ(obj.Speed(), 10);
  EXPECT_EQ(obj.MotionSpeed(), 10);
  EXPECT_EQ(obj.WidthSize(), 100);
  EXPECT_EQ(obj.AppearEffectDur(), 2);

  TTextObject text;
  text.SetData("");
  EXPECT_TRUE(text.Text().empty());
  EXPECT_EQ(text.Font(), "Arial");
  EXPECT_EQ(text.Color(), 0xFFFFFF);
  EXPECT_EQ(text.FontSize(), 20);

  TGifObject gif;
  gif.SetData("");
  EXPECT_EQ(gif.AnimSpeed(), 10);
  EXPECT_EQ(gif.TransparentType(), ttGif);
  EXPECT_FALSE(gif.RefreshFrame());
}

// The folder is kept in a global because the routine is registered as a plain function, which
// cannot carry a path of its own.
std::string gDataFolder;
std::string DataFolder() { return gDataFolder; }

// Points the data folder at a temporary folder with an "images/" inside.
struct TDataFolder {
  TTempDir Dir;
  TDataFolder() {
    gDataFolder = Dir.Path();
    std::filesystem::create_directories(Dir.File("images"));
    SetPerUserFolderRoutine(&DataFolder);
  }
  // Runs before Dir is destroyed, so the routine is unregistered while the folder it names still
  // exists, and later tests do not inherit it.
  ~TDataFolder() { SetPerUserFolderRoutine(nullptr); }
  std::string Images(const std::string& name) const { return Dir.File("images/" + name); }
};

TEST(ObjectsText, PicturesOfTheImagesFolderAreStoredByName) {
  TDataFolder data;
  WriteFileBytes(data.Images("logo.png"), "not really a picture");
  TAnimObjects list;
  auto pic = std::make_unique<TImgObject>();
  pic->SetFilename(data.Images("logo.png"));
  list.Add(std::move(pic));
  const std::string text = list.SaveAsData();
  // The line breaks on both sides make this match the whole line, so a name stored with its folder
  // would fail.
  EXPECT_NE(text.find("\r\nFilename=logo.png\r\n"), std::string::npos);

  TAnimObjects reread;
  reread.CreateObjectsFromData(text);
  auto* img = dynamic_cast<TImgObject*>(reread[0]);
  EXPECT_EQ(img->Filename(), "logo.png");
  EXPECT_EQ(img->PictureFile(), data.Images("logo.png"));
  EXPECT_EQ(img->TransparentType(), ttGif);  // the default of a PNG

  // The stored name stays, so that a save writes it back; a missing picture is shown from the
  // images folder by its name only.
  const std::pair<std::string, std::string> cases[] = {
      {data.Dir.File("elsewhere.jpg"), data.Dir.File("elsewhere.jpg")},
      {"C:\\Pictures\\logo.png", data.Images("logo.png")},
      {"/gone/missing.bmp", data.Images("missing.bmp")},
      {"/gone/..", "/gone/.."},
      {"", ""},
  };
  // This file exists, so its full path is used as it is. The Windows path is cut at the backslash
  // and leads to images/logo.png; missing.bmp is mapped to the images folder though it is not
  // there either. A last part of ".." and an empty name are left unchanged.
  WriteFileBytes(data.Dir.File("elsewhere.jpg"), "x");
  for (const auto& [stored, found] : cases) {
    TImgObject obj;
    const std::string section = "[Obj0]\r\nFilename=" + stored + "\r\n";
    obj.SetData(section);
    EXPECT_EQ(obj.Filename(), stored);
    EXPECT_EQ(obj.PictureFile(), found) << stored;
    EXPECT_NE(obj.GetData().find("\r\nFilename=" + stored + "\r\n"), std::string::npos) << stored;
  }
}

TEST(ObjectsText, NamesWithBlanksAtEitherEndSurviveSaveAndReload) {
  TDataFolder data;
  WriteFileBytes(data.Images(" y.png"), "x");
  WriteFileBytes(data.Dir.File("y.png "), "x");
  TAnimObjects list;
  // One file lies in the images folder and is saved by name; the other lies outside it and keeps
  // its full path, with the blank at the end.
  for (const std::string& name : {data.Images(" y.png"), data.Dir.File("y.png ")}) {
    auto pic = std::make_unique<TImgObject>();
    pic->SetFilename(name);
    // Loading a text without a Filename key leaves the name set above in place.
    pic->SetData("");
    list.Add(std::move(pic));
  }
  auto gif = std::make_unique<TGifObject>();
  gif->SetFilename(" gone.gif ");
  gif->SetData("");
  list.Add(std::move(gif));
  auto caption = std::make_unique<TTextObject>();
  caption->SetData("");
  caption->SetFont(" Odd Font ");
  list.Add(std::move(caption));
  const std::string first = list.SaveAsData();
  // Blanks around a value are dropped on reading, so a name that begins or ends with one is
  // written in quotes.
  EXPECT_NE(first.find("\r\nFilename=\" y.png\"\r\n"), std::string::npos) << first;

  TAnimObjects reread;
  reread.CreateObjectsFromData(first);
  ASSERT_EQ(reread.Count(), 4);
  EXPECT_EQ(dynamic_cast<TAnimImgObject*>(reread[0])->Filename(), " y.png");
  EXPECT_EQ(dynamic_cast<TAnimImgObject*>(reread[0])->PictureFile(), data.Images(" y.png"));
  EXPECT_EQ(dynamic_cast<TAnimImgObject*>(reread[1])->Filename(), data.Dir.File("y.png "));
  // A missing picture is looked for in the images folder by its whole name.
  EXPECT_EQ(dynamic_cast<TAnimImgObject*>(reread[2])->PictureFile(), data.Images(" gone.gif "));
  EXPECT_EQ(dynamic_cast<TTextObject*>(reread[3])->Font(), " Odd Font ");
  // A second save has to equal the first, which shows that the quotes are removed on loading and
  // do not pile up.
  EXPECT_EQ(reread.SaveAsData(), first);
}

}  // namespace
