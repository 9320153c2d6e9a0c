// The Objects tab's rules: row texts, the caption cut, selection after a delete, moves, the
// object limit and the settings compare.
#include "studio/mainwindow/uObjectsTab.h"

#include <gtest/gtest.h>

#include "engine/uConfig.h"

namespace {
// Motions is looked up by the motion's number, so the order of these ten words matters. The blank
// one is the text mDiagonal gets in the MotionWords test below.
TObjectWords Words() {
  TObjectWords w;
  w.Min = "Min";
  w.Max = "Max";
  w.Center = "Center";
  w.Random = "Random";
  w.OffScr = "Off-Scr";
  w.Motions = {"Still", "Aimless", "Bounce",  "H.Bounce", "V.Bounce",
               "Horz",  "Vert",    "Ellipse", "",         "Random"};
  return w;
}

TEST(ObjectRowTexts, PositionKinds) {
  const TObjectWords w = Words();
  EXPECT_EQ(PositionTypeText(w, poCustom, 120), "120");
  EXPECT_EQ(PositionTypeText(w, poCustom, -7), "-7");
  // From here on the coordinate 5 is passed but must not appear: only poCustom shows the number,
  // the other kinds show their word.
  EXPECT_EQ(PositionTypeText(w, poMin, 5), "Min");
  EXPECT_EQ(PositionTypeText(w, poMax, 5), "Max");
  EXPECT_EQ(PositionTypeText(w, poCenter, 5), "Center");
  EXPECT_EQ(PositionTypeText(w, poRandom, 5), "Random");
  EXPECT_EQ(PositionTypeText(w, poRandomOutside, 5), "Off-Scr");
  // A value outside the enumeration, as a cast can produce, gives an empty text and no exception.
  EXPECT_EQ(PositionTypeText(w, static_cast<TPosition>(200), 5), "");
}

TEST(ObjectRowTexts, MotionWords) {
  const TObjectWords w = Words();
  EXPECT_EQ(MotionText(w, mBounce), "Bounce");
  EXPECT_EQ(MotionText(w, mHMove), "Horz");
  EXPECT_EQ(MotionText(w, mDiagonal), "");
  EXPECT_EQ(MotionText(w, mRandom), "Random");
  // 77 lies far beyond the ten motion words, so the lookup has to check the range before it
  // indexes the vector.
  EXPECT_EQ(MotionText(w, static_cast<TMotion>(77)), "");
}

TEST(ObjectRowTexts, PositionLineOfAPicture) {
  TImgObject obj;
  obj.SetPosLeftType(poCustom);
  obj.SetPosLeft(120);
  obj.SetPosTopType(poCenter);
  obj.SetMotion(mBounce);
  // Each axis is worded by its own kind: left is poCustom and shows 120, top is poCenter and shows
  // its word.
  EXPECT_EQ(PositionLine(Words(), obj), "Pos(120,Center) M:Bounce");
}

TEST(ObjectRowTexts, CaptionLinesAreCutAtCharactersNeverInsideOne) {
  const std::vector<std::string> three = {"abcdefghijklmnopqrstuvwxyz", "0123456789012345678901234",
                                          "third"};
  // A row has room for two lines of 23 characters: the 26 letters end at "w", the 25 digits lose
  // their last two, and "third" is dropped.
  EXPECT_EQ(CaptionRowLines(three),
            (std::vector<std::string>{"abcdefghijklmnopqrstuvw", "01234567890123456789012"}));
  EXPECT_EQ(CaptionRowLines({"one"}), std::vector<std::string>{"one"});
  EXPECT_TRUE(CaptionRowLines({}).empty());
  // Lines of 30 characters of one, two, three and four bytes each keep their first 23.
  const std::string e = "\xC3\xA9", zhe = "\xD0\xB6", euro = "\xE2\x82\xAC",
                    clef = "\xF0\x9D\x84\x9E";
  const auto times = [](const std::string& c, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += c;
    return r;
  };
  // The limit counts characters, not bytes: 30 of the four-byte sign are 120 bytes, and the 23
  // that stay are 92. A cut at a fixed byte would split a sequence and leave invalid UTF-8.
  for (const std::string& c : {std::string("a"), e, zhe, euro, clef})
    EXPECT_EQ(CutText(times(c, 30)), times(c, 23)) << c;
  // Mixed widths, and a line of exactly 23 characters, which stays whole.
  EXPECT_EQ(CutText("caf" + e + " " + times(zhe, 20) + "xyz"), "caf" + e + " " + times(zhe, 18));
  // 23 euro signs take 69 bytes, yet nothing is cut because the count of characters is exactly at
  // the limit.
  EXPECT_EQ(CutText(times(euro, 23)), times(euro, 23));
}

TEST(ObjectRowSelection, AfterADelete) {
  // The arguments are the deleted row and the number of rows before the delete. Deleting row 1 of
  // 3 keeps 1 selected, which is then the row that moved up.
  EXPECT_EQ(SelectionAfterDelete(0, 3), -1);  // the first: no row
  EXPECT_EQ(SelectionAfterDelete(1, 3), 1);
  EXPECT_EQ(SelectionAfterDelete(2, 3), 1);  // the last: the one before
  EXPECT_EQ(SelectionAfterDelete(0, 1), -1);
}

TEST(ObjectRowSelection, MovesStopAtTheEnds) {
  EXPECT_EQ(MoveTarget(0, 3, -1), -1);
  EXPECT_EQ(MoveTarget(2, 3, 1), -1);
  // With no row selected, -1 + 1 would give 0, a valid row, so the missing selection needs a check
  // of its own besides the range check on the target.
  EXPECT_EQ(MoveTarget(-1, 3, 1), -1);
  EXPECT_EQ(MoveTarget(-1, 3, -1), -1);
  EXPECT_EQ(MoveTarget(1, 3, -1), 0);
  EXPECT_EQ(MoveTarget(1, 3, 1), 2);
}

TEST(ObjectRowSelection, ObjectLimit) {
  EXPECT_TRUE(CanAddObject(0));
  // The argument is the number of objects already there: at 100 one more is still accepted, so a
  // list can reach 101 but not pass it.
  EXPECT_TRUE(CanAddObject(100));
  EXPECT_FALSE(CanAddObject(101));
}

TEST(ObjectSettings, IgnoresTheDrawingPositionOnly) {
  TImgObject obj;
  obj.SetData("");
  const std::string before = ObjectSettings(obj);
  obj.SetDblLeft(333);
  obj.SetDblTop(44);
  EXPECT_EQ(ObjectSettings(obj), before);
  // The counter-check: without it a compare that ignored every field would pass. SetData("")
  // leaves the left position at 100, as the snapshot test below shows, so 101 is a real change.
  obj.SetPosLeft(101);
  EXPECT_NE(ObjectSettings(obj), before);
}
TEST(ObjectSettings, ASnapshotPutsBackWhatTheDialogChanges) {
  TImgObject pic;
  const std::string boat = GetCommonFolder() + "images/boat.png";  // written as "boat.png"
  pic.SetFilename(boat);
  pic.SetData("");
  pic.SetInitialPos(ipcenter);
  TTextObject text;
  text.SetData("");
  text.SetText({"one", "two"});
  for (TAnimObject* obj : std::initializer_list<TAnimObject*>{&pic, &text}) {
    // The snapshot has to be taken before the setters run. Both kinds of object go through the
    // base class here, so the loop covers the settings they share.
    const TObjectSnapshot snapshot = TakeSnapshot(*obj);
    obj->SetPosLeft(7);
    obj->SetPosTopType(poMax);
    obj->SetMotion(mEllipse);
    obj->SetOpacity(3);
    obj->SetMoveAreaRect({1, 2, 3, 4});
    obj->SetInitialPos(ipCustom);
    obj->SetOffScreenOpt(0);
    RestoreSnapshot(*obj, snapshot);
    EXPECT_EQ(ObjectSettings(*obj), snapshot.Settings);
    // 100 and mStill are what SetData("") had set. Checking them directly catches a restore that
    // leaves the object and its settings text wrong in the same way.
    EXPECT_EQ(obj->PosLeft(), 100);
    EXPECT_EQ(obj->Motion(), mStill);
  }
  // The settings text holds only the short name, so equal settings would not prove that the full
  // path came back.
  EXPECT_EQ(pic.Filename(), boat);
  // ipcenter was chosen before the snapshot and the loop changed it to ipCustom, so this value can
  // only come from the restore.
  EXPECT_EQ(pic.InitialPos(), ipcenter);
  // A picture's transparency and a caption's own settings as well.
  const TObjectSnapshot picture = TakeSnapshot(pic), caption = TakeSnapshot(text);
  // The second round changes what only one of the two types has, which the loop over base class
  // pointers could not reach.
  pic.SetTransparent(false);
  pic.SetTransparentType(ttManual);
  text.SetText({"other"});
  text.SetFontSize(50);
  text.SetColor(0x123456);
  RestoreSnapshot(pic, picture);
  RestoreSnapshot(text, caption);
  EXPECT_TRUE(pic.Transparent());
  EXPECT_EQ(pic.TransparentType(), ttGif);
  EXPECT_EQ(text.Text(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(text.FontSize(), 20);
  EXPECT_EQ(text.Color(), 0xFFFFFF);
}
}  // namespace
