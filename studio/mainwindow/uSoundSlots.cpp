/*
 * Lists the used sound slots by file name and closes the gap when one is deleted, so that list
 * lines and slot indexes stay equal.
 */
#include "studio/mainwindow/uSoundSlots.h"

#include "platform/FileNames.h"

std::string SoundListName(const TSoundRec& slot) { return ExtractFileName(SoundFileName(slot)); }

std::vector<std::string> SoundListNames(const TArrSound& slots, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count && i < int(slots.size()); ++i)
    names.push_back(SoundListName(slots[size_t(i)]));
  return names;
}

int DeleteSoundSlot(TArrSound& slots, int count, int index) {
  if (count > int(slots.size())) count = int(slots.size());
  // This also stops a count of 0, so count - 1 below is a valid index.
  if (index < 0 || index >= count) return -1;
  for (int j = index; j < count - 1; ++j) slots[size_t(j)] = slots[size_t(j) + 1];
  SetSoundFileName(slots[size_t(count) - 1], "");
  const int left = count - 1;
  return index < left ? index : index - 1;
}
