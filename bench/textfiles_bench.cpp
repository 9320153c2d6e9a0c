// Reading the studio's text files at growing sizes: a language file of one large section, a
// settings file of short lines and an objects text of 101 captions among unused keys. Every
// reader is linear, so bytes per second stay level as the size doubles (a quadratic one falls
// by half with each step).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchFolder.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/FileStream.h"
#include "platform/LanguageFile.h"

namespace {
// A language file of keys entries in its [fmRes] section, 29 bytes each.
std::string LanguageText(int keys) {
  std::string text = "[Language]\r\nID=1031\r\nName=Bench\r\n\r\n[fmRes]\r\n";
  for (int i = 0; i < keys; ++i)
    text += "S" + std::to_string(i) + ".Caption=Text " + std::to_string(i) + "\r\n";
  return text;
}

// A settings file of about bytes bytes of short lines, the store's own keys first.
std::string SettingsText(size_t bytes) {
  std::string text = "[AVI]\r\nWidth=640\r\n[General]\r\nSkin=Athen\r\n";
  for (int i = 0; text.size() < bytes; ++i) text += "[" + std::to_string(i % 7) + "]\r\na=1\r\n";
  return text;
}

// 101 captions, each section padded with unused keys to about bytes in all.
std::string ObjectsText(size_t bytes) {
  std::string text;
  for (size_t i = 0; i < 101; ++i) {
    text += "\r\n[Obj" + std::to_string(i) + "]\r\nObjType=TXT\r\nText=SGk\r\n";
    for (int k = 0; text.size() < (i + 1) * bytes / 101; ++k)
      text += "Unused" + std::to_string(k) + "=1\r\n";
  }
  return text;
}

void BM_LanguageFile(benchmark::State& state) {
  const TBenchFolder folder;
  const std::string file = folder.File("big.lng");
  const std::string text = LanguageText(int(state.range(0)));
  WriteFileBytes(file, text);
  for (auto _ : state) {
    const TLanguageFile language(file);
    benchmark::DoNotOptimize(language.Entries("fmRes").size());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_LanguageFile)->RangeMultiplier(2)->Range(47500, 380000)->Unit(benchmark::kMillisecond);

void BM_SettingsFile(benchmark::State& state) {
  const TBenchFolder folder;
  const std::string file = folder.File("MVStudio.ini");
  WriteFileBytes(file, SettingsText(size_t(state.range(0)) << 20));
  for (auto _ : state) {
    const TMVConfig settings(file);
    benchmark::DoNotOptimize(settings.Skin());
    benchmark::DoNotOptimize(settings.AVIWidth());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_SettingsFile)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond);

void BM_ObjectsText(benchmark::State& state) {
  const std::string text = ObjectsText(size_t(state.range(0)) << 20);
  for (auto _ : state) {
    TAnimObjects objects;
    objects.CreateObjectsFromData(text);
    benchmark::DoNotOptimize(objects.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjectsText)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
