#pragma once
// The sound-effect scheduler of a playing scene, shared by the player's playing window and the
// studio's full-screen preview: a slot's sound plays continuously, or again after a random or a
// fixed pause counted in whole seconds from its previous start. Ticks and random numbers come
// from the time source, so tests drive both.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/uCommonConst.h"
#include "engine/uSoundEffect.h"

// The scheduling state of one sound slot.
struct TSoundCounter {
  bool Enabled = false;   // the slot's file exists and was given to the sound-effect player
  bool Started = false;   // a continuous sound has been started
  int64_t StartTick = 0;  // tick count at the set-up or the slot's last start
  int64_t Delay = 0;      // whole seconds before the next start after a random pause
};

// The file of a slot's sound: the name as stored, or as the caller looks it up.
using TSoundFileOf = std::function<std::string(const TSoundRec& slot)>;
// Runs after each start (the player lets messages run there). False ends the pass at once: the
// window closed meanwhile, so neither the slots nor the sink are touched again.
using TSoundStarted = std::function<bool()>;

class TSoundScheduler {
public:
  // Sets up slots 0 … Count − 1 of Slots and gives every slot's file to Sink, a missing one
  // too, so that slot k always plays sound k of Sink; a slot whose file is missing or that Sink
  // refuses stays silent. Failures are dropped.
  void InitSounds(const TArrSound& slots, int count, TSoundSink& sink, const TSoundFileOf& fileOf);
  // Starts every slot that is due: a continuous one once (looping), the others one interval
  // after the set-up and then after every interval. Failures are dropped.
  void PlaySounds(const TArrSound& slots, int count, TSoundSink& sink,
                  const TSoundStarted& started = nullptr);

private:
  std::array<TSoundCounter, MaxSoundEffects> FSoundCtr{};
};
