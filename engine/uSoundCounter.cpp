/*
 * Decides on each pass which sound slots are due and tells the sink to play them. InitSounds has
 * to run first: it resets one counter per slot and hands the files over in slot order, and
 * PlaySounds then works from those counters and the slots' current settings.
 */
#include "engine/uSoundCounter.h"

#include <algorithm>

#include "platform/FileNames.h"
#include "platform/SystemClock.h"

namespace {
enum TSoundOption { soContinuous = 0, soRandomPause = 1, soFixedPause = 2 };

// A random whole number from the range of two delays, the smaller included, the larger not.
int64_t RandomDelay(int32_t a, int32_t b) {
  const int64_t lo = std::min(a, b), hi = std::max(a, b);
  // The difference is taken in 64 bits, as two 32-bit delays can lie further apart than an int
  // holds. Delays 10 and 4 give 4 to 9.
  return lo + Random(static_cast<int>(std::min<int64_t>(hi - lo, INT32_MAX)));
}

int SlotCount(int count) { return std::clamp(count, 0, MaxSoundEffects); }
}  // namespace

void TSoundScheduler::InitSounds(const TArrSound& slots, int count, TSoundSink& sink,
                                 const TSoundFileOf& fileOf) {
  try {
    for (int i = 0; i < SlotCount(count); ++i) {
      TSoundCounter& c = FSoundCtr[static_cast<size_t>(i)];
      const TSoundRec& slot = slots[static_cast<size_t>(i)];
      c = TSoundCounter{};
      c.StartTick = static_cast<int64_t>(GetTickCount64());
      // Outside the inner try: an error here ends the whole set-up, with this slot already reset
      // to silent.
      const std::string file = fileOf(slot);
      try {
        c.Enabled = FileExists(file);
        sink.AddSound(file);
        if (slot.SoundOption == soRandomPause) c.Delay = RandomDelay(slot.MinDelay, slot.MaxDelay);
        if (slot.SoundOption == soFixedPause) c.Delay = slot.MinDelay;
      } catch (...) {
        c.Enabled = false;
      }
    }
  } catch (...) {
  }
}

void TSoundScheduler::PlaySounds(const TArrSound& slots, int count, TSoundSink& sink,
                                 const TSoundStarted& started) {
  try {
    for (int i = 0; i < SlotCount(count); ++i) {
      TSoundCounter& c = FSoundCtr[static_cast<size_t>(i)];
      const TSoundRec& slot = slots[static_cast<size_t>(i)];
      if (!c.Enabled) continue;
      const int64_t now = static_cast<int64_t>(GetTickCount64());
      // Whole seconds, rounded down: a delay of 5 is not reached at 4999 ms.
      const int64_t elapsed = (now - c.StartTick) / 1000;
      bool start = false;
      if (slot.SoundOption == soContinuous && !c.Started) {
        c.Started = true;
        start = true;
      } else if (slot.SoundOption == soRandomPause && elapsed >= c.Delay) {
        // Counts from now rather than from the due time, so a late pass starts the sound once and
        // does not catch up.
        c.StartTick = now;
        c.Delay = RandomDelay(slot.MinDelay, slot.MaxDelay);
        start = true;
      } else if (slot.SoundOption == soFixedPause && elapsed >= slot.MinDelay) {
        c.StartTick = now;
        start = true;
      }
      if (!start) continue;
      // The counter is updated before this call, so a slot whose Play throws is not tried again on
      // the next pass.
      sink.Play(i, slot.SoundOption == soContinuous);
      if (started && !started()) return;
    }
  } catch (...) {
  }
}
