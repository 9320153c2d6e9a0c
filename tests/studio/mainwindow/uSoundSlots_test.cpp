/*
 * Checks the fixed array of sound slots behind a list of sounds: which names the list shows and
 * what a delete does to the slots. The number of used slots is kept outside the array, so each
 * call receives it and the caller must lower it after a delete.
 */
#include "studio/mainwindow/uSoundSlots.h"

#include <gtest/gtest.h>

namespace {
// Every slot gets its own option and delays (slot 2 has 2, 20 and 200), so a test can tell which
// slot a record came from after a shift.
TArrSound Slots(const std::vector<std::string>& names) {
  TArrSound slots{};
  for (size_t i = 0; i < names.size(); ++i) {
    SetSoundFileName(slots[i], names[i]);
    slots[i].SoundOption = int(i);
    slots[i].MinDelay = int(10 * i);
    slots[i].MaxDelay = int(100 * i);
  }
  return slots;
}
}  // namespace

TEST(SoundSlots, TheListShowsTheUsedSlotsWithoutFolders) {
  const TArrSound slots = Slots({"/home/u/Sounds/bird.wav", "C:\\Sounds\\wave.WAV", "rain.wav"});
  EXPECT_EQ(SoundListNames(slots, 3),
            (std::vector<std::string>{"bird.wav", "wave.WAV", "rain.wav"}));
  EXPECT_EQ(SoundListNames(slots, 2).size(), 2u);
  EXPECT_TRUE(SoundListNames(slots, 0).empty());
}

TEST(SoundSlots, DeletingShiftsTheLaterSlotsAndEmptiesTheLastUsedName) {
  TArrSound slots = Slots({"a.wav", "b.wav", "c.wav"});
  const TSoundRec third = slots[2];
  // The arguments are the used count and the index; the result is the row to select next, or -1
  // for none.
  EXPECT_EQ(DeleteSoundSlot(slots, 3, 0), 0);
  EXPECT_EQ(SoundFileName(slots[0]), "b.wav");
  EXPECT_EQ(slots[0].SoundOption, 1);
  EXPECT_EQ(slots[0].MaxDelay, 100);
  EXPECT_EQ(SoundFileName(slots[1]), "c.wav");
  EXPECT_EQ(slots[1].MinDelay, 20);
  EXPECT_EQ(SoundFileName(slots[2]), "");
  // Only the name of the freed slot empties.
  EXPECT_EQ(slots[2].SoundOption, third.SoundOption);
  EXPECT_EQ(slots[2].MaxDelay, third.MaxDelay);

  EXPECT_EQ(DeleteSoundSlot(slots, 2, 1), 0);  // the last line: the one before it
  EXPECT_EQ(SoundFileName(slots[0]), "b.wav");
  EXPECT_EQ(SoundFileName(slots[1]), "");
  EXPECT_EQ(DeleteSoundSlot(slots, 1, 0), -1);  // none left
  EXPECT_EQ(SoundFileName(slots[0]), "");
}

TEST(SoundSlots, AllEightAndIndexesOutsideTheUsedSlots) {
  TArrSound slots = Slots({"1", "2", "3", "4", "5", "6", "7", "8"});
  // With all eight in use there is no later slot to move down, so the delete must not read beyond
  // the array.
  EXPECT_EQ(DeleteSoundSlot(slots, 8, 7), 6);
  EXPECT_EQ(SoundFileName(slots[6]), "7");
  EXPECT_EQ(SoundFileName(slots[7]), "");
  const TArrSound before = slots;
  // Seven slots are in use, so 7 is inside the array but unused and 8 is outside it. Both are
  // refused, and the names stay as they were.
  for (int index : {-1, 7, 8}) EXPECT_EQ(DeleteSoundSlot(slots, 7, index), -1) << index;
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(SoundFileName(slots[i]), SoundFileName(before[i]));
}
