// The localization tables against the plain ways of doing the same work:
//   Load of a 20,000-pair interface-text table  vs  reading the same file whole (aim: at most 1.5x)
//   Lookup of every key                         vs  a hash-map lookup of the same keys (aim: at most 2x)
// Prints the cost ratios (our CPU time / plain CPU time; below the aim is good),
// from the medians when run with --benchmark_repetitions.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/cpu_time_reporter.h"
#include "game/text/localization.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/memory_manager.h"
#include "tools/localization/localization_writer.h"

namespace {

constexpr int kPairs = 20000;
// Relative to the working folder, so it resolves to the scratch file only after Fixture has
// changed folder.
constexpr char kTablePath[] = "localization/en.uitext.info";

struct Fixture {
  std::string folder;
  std::vector<std::string> keys;
  std::vector<std::string> texts;

  // The steps depend on each other: enter the scratch folder, write and close the table, start the
  // file system, then load the table back.
  Fixture() {
    // This is a writable array because mkdtemp replaces the X characters in place with the real
    // name.
    char templ[] = "/tmp/zem_bench_localization_XXXXXX";
    if (mkdtemp(templ) == nullptr || chdir(templ) != 0) std::abort();
    folder = templ;
    mkdir("localization", 0700);
    std::vector<localization_builder::TextPair> pairs;
    for (int i = 0; i < kPairs; ++i) {
      char key[40], text[96];
      // The longest result is 25 characters plus the terminator, well inside 40. The index makes
      // keys unique: i = 19999 gives MENU_SECTION19_ITEM_19999, since 19999 % 37 = 19.
      std::snprintf(key, sizeof(key), "MENU_SECTION%02d_ITEM_%05d", i % 37, i);
      // The doubled backslash puts a backslash and the letter n into the text, two characters and
      // not a line break.
      std::snprintf(text, sizeof(text), "The text of item %d,\\nwith a `quoted` word and a second line.", i);
      pairs.push_back({key, text});
      keys.push_back(key);
    }
    const std::vector<uint8_t> bytes = localization_builder::WriteTextTable(pairs);
    std::FILE* file = std::fopen(kTablePath, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffered bytes, which must be on disk before Load reads the file.
    std::fclose(file);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    Localization loaded;
    loaded.Load(0, nullptr);
    // The texts are copied into strings, so they outlive the local table. The hash map then serves
    // the same texts that Lookup returned.
    for (const std::string& key : keys) texts.push_back(loaded.Lookup(key.c_str()));
  }
  // rmdir removes only empty folders, so the order is file, inner folder, outer folder. Full names
  // keep this independent of the working folder at exit.
  ~Fixture() {
    std::remove((folder + "/" + kTablePath).c_str());
    rmdir((folder + "/localization").c_str());
    rmdir(folder.c_str());
  }
};

// Built on the first call and destroyed at program exit. Each benchmark calls it before its loop,
// which keeps the setup out of the timings.
Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_LocalizationLoad(benchmark::State& state) {
  GetFixture();
  for (auto _ : state) {
    // A new object per iteration makes each Load start from nothing. Its destruction is part of
    // the measured time too.
    Localization texts;
    if (!texts.Load(0, nullptr)) std::abort();
    benchmark::DoNotOptimize(texts.GetPairCount());
  }
}

void BM_ReadFileWhole(benchmark::State& state) {
  GetFixture();
  for (auto _ : state) {
    qon::FileStream file;
    if (!file.Open(qon::Path(kTablePath), qon::OpenExisting, qon::AccessRead)) std::abort();
    const uint32_t size = file.GetSize();
    // A plain new[] leaves the bytes unset, where std::make_unique would zero them first and add
    // work to the baseline.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (file.Read(bytes.get(), size) != size) std::abort();
    benchmark::DoNotOptimize(bytes.get());
  }
}

void BM_LocalizationLookupEveryKey(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  Localization texts;
  texts.Load(0, nullptr);
  texts.Lookup("warm up");  // the index is built on the first lookup
  for (auto _ : state) {
    for (const std::string& key : fixture.keys) benchmark::DoNotOptimize(texts.Lookup(key.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_HashMapLookupEveryKey(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  std::unordered_map<std::string_view, const char*> map;
  // The map owns no text: its keys view fixture.keys and its values point into fixture.texts.
  // Neither vector may change while the map is in use.
  for (size_t i = 0; i < fixture.keys.size(); ++i) map.emplace(fixture.keys[i], fixture.texts[i].c_str());
  for (auto _ : state) {
    for (const std::string& key : fixture.keys) {
      // Going through c_str() makes the view measure the key's length on each lookup, the same
      // bare C string that Lookup is handed.
      const auto found = map.find(std::string_view(key.c_str()));
      benchmark::DoNotOptimize(found == map.end() ? key.c_str() : found->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK(BM_LocalizationLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFileWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalizationLookupEveryKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HashMapLookupEveryKey)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* plain, double aim) {
    const auto o = reporter.times.find(ours);
    const auto p = reporter.times.find(plain);
    // A filtered run may lack one of the two names, and a zero baseline cannot be divided by; in
    // both cases no line is printed. Times of 3.0 and 2.0 print 1.50x.
    if (o != reporter.times.end() && p != reporter.times.end() && p->second > 0) {
      std::printf("%s / %s cost ratio: %.2fx (aim: at most %.1fx)\n", ours, plain, o->second / p->second, aim);
    }
  };
  ratio("BM_LocalizationLoad", "BM_ReadFileWhole", 1.5);
  ratio("BM_LocalizationLookupEveryKey", "BM_HashMapLookupEveryKey", 2.0);
  return 0;
}
