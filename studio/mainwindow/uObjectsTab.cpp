/*
 * Builds the texts of object rows, works out which row an edit leads to, and captures and restores
 * an object's settings. Row texts combine the object's position and motion with words supplied by
 * the caller, so no language is fixed here. The row functions only calculate indexes and leave the
 * list itself to the caller.
 */
#include "studio/mainwindow/uObjectsTab.h"

#include "platform/AnsiText.h"

std::string PositionTypeText(const TObjectWords& words, TPosition Kind, int Value) {
  switch (Kind) {
    case poCustom:
      return IntToStr(Value);
    case poMin:
      return words.Min;
    case poMax:
      return words.Max;
    case poCenter:
      return words.Center;
    case poRandom:
      return words.Random;
    case poRandomOutside:
      return words.OffScr;
  }
  return {};
}

std::string MotionText(const TObjectWords& words, TMotion motion) {
  // The cast makes a negative value huge, so one comparison guards both ends of the array.
  return size_t(motion) < words.Motions.size() ? words.Motions[size_t(motion)] : std::string();
}

std::string PositionLine(const TObjectWords& words, const TAnimObject& obj) {
  return "Pos(" + PositionTypeText(words, obj.PosLeftType(), obj.PosLeft()) + "," +
         PositionTypeText(words, obj.PosTopType(), obj.PosTop()) +
         ") M:" + MotionText(words, obj.Motion());
}

std::string CutText(const std::string& text, size_t max) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every byte but a continuation byte begins a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Cutting where the next character begins keeps all bytes of the last one: "aéb" cut to 2
    // characters ends before byte 3, after both bytes of "é".
    if (characters == max) return text.substr(0, i);
    ++characters;
  }
  return text;
}

std::vector<std::string> CaptionRowLines(const std::vector<std::string>& caption) {
  std::vector<std::string> r;
  for (size_t i = 0; i < caption.size() && i < 2; ++i) r.push_back(CutText(caption[i]));
  return r;
}

int SelectionAfterDelete(int index, int count) {
  const int last = count - 2;  // the last row's index once one is gone
  // Deleting row 2 of 3 gives row 1, the new last row; deleting row 1 keeps index 1, where the
  // following row has moved up.
  if (index > last) index = last;
  return index > 0 ? index : -1;
}

int MoveTarget(int index, int count, int direction) {
  if (index < 0 || index >= count) return -1;
  const int target = index + direction;
  return target >= 0 && target < count ? target : -1;
}

std::string ObjectSettings(TAnimObject& obj) {
  std::string r;
  for (const std::string& line : SplitLines(obj.GetData()))
    if (line.rfind("Left=", 0) != 0 && line.rfind("Top=", 0) != 0) r += line + "\n";
  return r;
}

TObjectSnapshot TakeSnapshot(TAnimObject& obj) {
  const auto* pic = dynamic_cast<const TAnimImgObject*>(&obj);
  return {ObjectSettings(obj), pic ? pic->Filename() : std::string(), obj.InitialPos()};
}

void RestoreSnapshot(TAnimObject& obj, const TObjectSnapshot& snapshot) {
  // The settings text goes in first, because reading it could replace the full file name with a
  // shortened one; the two values it cannot restore follow.
  obj.SetData(snapshot.Settings);
  if (auto* pic = dynamic_cast<TAnimImgObject*>(&obj)) pic->SetFilename(snapshot.Filename);
  obj.SetInitialPos(snapshot.InitialPos);
}
