#pragma once
// The Objects tab's rules, without widgets: the texts of a row, the caption cut, where the
// selection goes after a delete or a move, and when an object can be added.
#include <array>
#include <string>
#include <vector>

#include "engine/uObject.h"

// The most objects a project file keeps.
inline constexpr int MaxObjects = 101;
inline bool CanAddObject(int count) { return count < MaxObjects; }

// The characters of a row line.
inline constexpr size_t MaxRowText = 23;

// The words a row uses, in the current language.
struct TObjectWords {
  std::string Min, Max, Center, Random, OffScr;
  // By TMotion: Still, Aimless, Bounce, H.Bounce, V.Bounce, Horz, Vert, Ellipse, (none), Random.
  std::array<std::string, 10> Motions;
};

// poCustom gives the number, the other kinds their word; a kind read from a file beyond the
// names gives the empty text.
std::string PositionTypeText(const TObjectWords& words, TPosition Kind, int Value);
// The motion's word; empty for mDiagonal and for values beyond the names.
std::string MotionText(const TObjectWords& words, TMotion motion);
// "Pos(<left>,<top>) M:<motion>", the second line of a picture object's row.
std::string PositionLine(const TObjectWords& words, const TAnimObject& obj);

// The first max characters (code points) of a UTF-8 text; a character is never split.
std::string CutText(const std::string& text, size_t max = MaxRowText);
// The lines a caption's row shows: its first two lines, each cut.
std::vector<std::string> CaptionRowLines(const std::vector<std::string>& caption);

// The row selected after row index of count rows (before the delete) is deleted; -1 for none.
int SelectionAfterDelete(int index, int count);
// The row that row index swaps with when moved up (-1) or down (+1), or -1 when it cannot
// move: nothing selected, or already at that end.
int MoveTarget(int index, int count, int direction);

// An object's settings as Save writes them, without the drawing position that its motion
// changes: equal texts mean nothing was changed.
std::string ObjectSettings(TAnimObject& obj);

// An object's settings taken to be put back: its objects text, and what reading that text back
// would not restore.
struct TObjectSnapshot {
  std::string Settings;
  std::string Filename;    // a picture's name as given; the text may shorten it
  TInitialPos InitialPos;  // written, never read back
};
TObjectSnapshot TakeSnapshot(TAnimObject& obj);
void RestoreSnapshot(TAnimObject& obj, const TObjectSnapshot& snapshot);
