// ctest-labels: asan
// The sound scheduler on a clock that moves only when told and a sink that records.
#include "engine/uSoundCounter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/SystemClock.h"
#include "tests/support/TestFiles.h"

namespace {
class TRecordingSink : public TSoundSink {
public:
  void AddSound(const std::string& fileName) override {
    Added.push_back(fileName);
    if (Refused.count(fileName)) throw Exception("Cannot load " + fileName);
  }
  void Play(int idx, bool loop) override { Played.emplace_back(idx, loop); }

  std::set<std::string> Refused;
  std::vector<std::string> Added;
  std::vector<std::pair<int, bool>> Played;
};

struct TSlot {
  int Option, MinDelay = 0, MaxDelay = 0;
  bool Exists = true;
};

class SoundScheduler : public ::testing::Test {
protected:
  // Slots whose sound files exist unless told otherwise.
  TArrSound Slots(std::initializer_list<TSlot> slots) {
    TArrSound arr{};
    size_t i = 0;
    for (const TSlot& s : slots) {
      const std::string file = FDir.File("sound" + std::to_string(i) + ".wav");
      if (s.Exists)
        WriteFileBytes(file, "RIFF");
      else
        std::filesystem::remove(file);
      SetSoundFileName(arr[i], file);
      arr[i].SoundOption = s.Option;
      arr[i].MinDelay = s.MinDelay;
      arr[i].MaxDelay = s.MaxDelay;
      ++i;
    }
    return arr;
  }

  TTempDir FDir;
  TFakeTimeSource FClock;
  TScopedTimeSource FScope{FClock};
  TRecordingSink FSink;
  TSoundScheduler FScheduler;
};
}  // namespace

// Passes every 250 ms for 20 s after the set-up at 0: the ticks at which the slot starts.
TEST_F(SoundScheduler, StartsAfterWholeSecondsFromThePreviousStart) {
  const struct {
    const char* what;
    TSlot slot;
    std::vector<int> randoms;
    std::vector<uint64_t> starts;
    bool loop;
  } cases[] = {
      {"continuous: once, looping", {0}, {}, {0}, true},
      {"fixed pause of 3 s", {2, 3, 99}, {}, {3000, 6000, 9000, 12000, 15000, 18000}, false},
      // the range 5 … 9: draws 4, 0 and 7 give pauses of 9, 5 and 7 s
      {"random pause with the bounds the wrong way round",
       {1, 10, 5},
       {4, 0, 7},
       {9000, 14000},
       false},
      {"random pause with equal bounds", {1, 6, 6}, {}, {6000, 12000, 18000}, false},
      {"an unknown option never starts", {3, 1, 1}, {}, {}, false},
      {"a missing file never starts", {2, 1, 1, false}, {}, {}, false},
  };
  for (const auto& c : cases) {
    FClock.SetTicks(0);
    for (int r : c.randoms) FClock.PushRandom(r);
    TRecordingSink sink;
    TSoundScheduler scheduler;
    const TArrSound slots = Slots({c.slot});
    scheduler.InitSounds(slots, 1, sink, SoundFileName);
    std::vector<uint64_t> starts;
    for (uint64_t t = 0; t <= 20000; t += 250) {
      FClock.SetTicks(t);
      scheduler.PlaySounds(slots, 1, sink);
      if (sink.Played.size() > starts.size()) starts.push_back(t);
    }
    EXPECT_EQ(starts, c.starts) << c.what;
    for (const auto& [idx, loop] : sink.Played) {
      EXPECT_EQ(idx, 0) << c.what;
      EXPECT_EQ(loop, c.loop) << c.what;
    }
  }
}

TEST_F(SoundScheduler, FixedPauseOfNothingStartsOnEveryPass) {
  const TArrSound slots = Slots({{2, 0}});
  FScheduler.InitSounds(slots, 1, FSink, SoundFileName);
  for (int i = 0; i < 4; ++i) FScheduler.PlaySounds(slots, 1, FSink);
  EXPECT_EQ(FSink.Played.size(), 4u);
}

// Every slot hands its file to the sink, so slot k always plays sound k.
TEST_F(SoundScheduler, SlotsPlayTheirOwnSoundAfterAMissingOrRefusedOne) {
  const TArrSound slots = Slots({{0}, {0, 0, 0, false}, {0}, {0}, {0}});
  FSink.Refused = {SoundFileName(slots[2])};
  FScheduler.InitSounds(slots, 4, FSink, SoundFileName);  // slot 4 is not counted
  FScheduler.PlaySounds(slots, 4, FSink);
  std::vector<std::string> files;
  for (size_t i = 0; i < 4; ++i) files.push_back(SoundFileName(slots[i]));
  EXPECT_EQ(FSink.Added, files);
  EXPECT_EQ(FSink.Played, (std::vector<std::pair<int, bool>>{{0, true}, {3, true}}));
}

TEST_F(SoundScheduler, FileNamesComeFromTheCaller) {
  const TArrSound slots = Slots({{0, 0, 0, false}});
  const std::string elsewhere = FDir.File("elsewhere.wav");
  WriteFileBytes(elsewhere, "RIFF");
  FScheduler.InitSounds(slots, 1, FSink, [&](const TSoundRec&) { return elsewhere; });
  FScheduler.PlaySounds(slots, 1, FSink);
  EXPECT_EQ(FSink.Added, std::vector<std::string>{elsewhere});
  EXPECT_EQ(FSink.Played.size(), 1u);
}

// The player lets messages run after a start; when its window closed there, the project and
// the sound player are gone, and the pass must not touch them again.
TEST_F(SoundScheduler, AFalseFromTheStartCallbackEndsThePassAtOnce) {
  auto slots = std::make_unique<TArrSound>(Slots({{0}, {0}, {0}}));
  auto sink = std::make_unique<TRecordingSink>();
  FScheduler.InitSounds(*slots, 3, *sink, SoundFileName);
  int calls = 0;
  FScheduler.PlaySounds(*slots, 3, *sink, [&] {
    ++calls;
    return calls > 1;
  });
  EXPECT_EQ(calls, 1);
  FScheduler.PlaySounds(*slots, 3, *sink, [&] { return ++calls < 0; });  // slot 1 starts
  EXPECT_EQ(sink->Played, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}}));

  FScheduler.PlaySounds(*slots, 3, *sink, [&] {
    slots.reset();
    sink.reset();
    return false;
  });
  EXPECT_FALSE(slots || sink);
}

TEST_F(SoundScheduler, ACountBeyondTheSlotsStopsAtTheLastSlot) {
  const TArrSound slots = Slots({{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}});
  FScheduler.InitSounds(slots, 100, FSink, SoundFileName);
  FScheduler.PlaySounds(slots, 100, FSink);
  EXPECT_EQ(FSink.Added.size(), 8u);
  EXPECT_EQ(FSink.Played.size(), 8u);
}
