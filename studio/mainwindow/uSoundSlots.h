#pragma once
// The Sound tab's slot rules that need no widgets.
#include <string>
#include <vector>

#include "engine/uCommonConst.h"

// The file name without folder of a slot, as the sound list shows it.
std::string SoundListName(const TSoundRec& slot);
// The list's lines: one per used slot (the first count), in slot order.
std::vector<std::string> SoundListNames(const TArrSound& slots, int count);
// Removes used slot index of the first count: the later ones move up a place and the last used
// slot's name empties (its other fields stay). Returns the list line to select afterwards:
// index while one is left there, else the one before (-1 when none is left). An index outside
// the used slots changes nothing and returns -1.
int DeleteSoundSlot(TArrSound& slots, int count, int index);
