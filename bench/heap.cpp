// Small-block allocation against glibc malloc, in the same run: global new and
// delete (the program's path: the current heap, under its lock, with exact
// per-region figures), the locked heap interface, a free through the manager's
// owner search and the region allocator alone. Two patterns: one block allocated
// and freed at once, and a batch of 64 live blocks of mixed sizes freed in a
// shuffled order. The last lines print the CPU-time ratio to malloc per pattern
// (below 1 means faster). The ratios show where the heaps stand; they are not
// the heaps' aim, which is what allocation costs within a game frame.
//
// While a process has one thread its locks need no atomic instructions (glibc's
// and ours alike); the program always has several. A heap's own lock needs none
// either for as long as one thread alone uses the heap, as the bench heap here.
// The BM_PairBesideAThread runs come last and start an idle second thread first,
// so they show the pairs as the program pays them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/cpu_time_reporter.h"
#include "runtime/heap.h"
#include "runtime/memory_manager.h"
#include "runtime/region_allocator.h"

namespace {

constexpr int kBatch = 64;

// Made before the benchmarks run, so the loops measure the calls and not the
// first-use check of a function-local static.
qon::Heap* g_heap = nullptr;
qon::RegionAllocator* g_region = nullptr;

void MakeHeaps() {
  g_heap = new qon::Heap;
  g_heap->Initialize("Bench", 64u * 1024 * 1024, 0, &qon::MemoryManager::GetSystemHeap());
  constexpr size_t kRegionSize = 64u * 1024 * 1024;
  g_region = qon::RegionAllocator::Create(std::malloc(kRegionSize), kRegionSize, false);
}

struct HeapApi {
  static void* Allocate(size_t n) { return g_heap->Allocate(n); }
  static void Free(void* p) { g_heap->Free(p); }
};
struct RoutedApi {  // what delete pays on top: finding the owning heap
  static void* Allocate(size_t n) { return g_heap->Allocate(n); }
  static void Free(void* p) { qon::MemoryManager::Instance().Free(p); }
};
struct RegionApi {  // the region allocator alone, without lock or accounting: the floor under HeapApi
  static void* Allocate(size_t n) { return g_region->Allocate(n); }
  static void Free(void* p) { g_region->Free(p); }
};
struct NewDeleteApi {
  static void* Allocate(size_t n) { return ::operator new(n); }
  static void Free(void* p) { ::operator delete(p); }
};
struct MallocApi {
  static void* Allocate(size_t n) { return std::malloc(n); }
  static void Free(void* p) { std::free(p); }
};

template <typename Api>
void BM_Pair(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = Api::Allocate(size);
    benchmark::DoNotOptimize(p);
    Api::Free(p);
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Api>
void BM_Batch(benchmark::State& state) {
  size_t sizes[kBatch];
  int order[kBatch];
  uint32_t x = 7;
  for (int i = 0; i < kBatch; ++i) {
    x = x * 1664525u + 1013904223u;
    sizes[i] = 8 + (x >> 8) % 249;  // 8..256 bytes
    order[i] = i;
  }
  for (int i = kBatch - 1; i > 0; --i) {
    x = x * 1664525u + 1013904223u;
    std::swap(order[i], order[(x >> 8) % (i + 1)]);
  }
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = Api::Allocate(sizes[i]);
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) Api::Free(blocks[order[i]]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// From its first call the process has a second thread for good; it sleeps.
template <typename Api>
void BM_PairBesideAThread(benchmark::State& state) {
  static const bool started = [] {
    std::thread([] {
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }).detach();
    return true;
  }();
  benchmark::DoNotOptimize(started);
  BM_Pair<Api>(state);
}

BENCHMARK_TEMPLATE(BM_Pair, HeapApi)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Pair, RoutedApi)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Pair, RegionApi)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Pair, NewDeleteApi)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Pair, MallocApi)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK_TEMPLATE(BM_Batch, HeapApi);
BENCHMARK_TEMPLATE(BM_Batch, RoutedApi);
BENCHMARK_TEMPLATE(BM_Batch, RegionApi);
BENCHMARK_TEMPLATE(BM_Batch, NewDeleteApi);
BENCHMARK_TEMPLATE(BM_Batch, MallocApi);
// Registered last: the runs above must see a process with one thread.
BENCHMARK_TEMPLATE(BM_PairBesideAThread, HeapApi)->Arg(64);
BENCHMARK_TEMPLATE(BM_PairBesideAThread, NewDeleteApi)->Arg(64);
BENCHMARK_TEMPLATE(BM_PairBesideAThread, MallocApi)->Arg(64);

// "BM_Pair<{}>/64" with the api's name in place of the braces.
std::string RunName(std::string pattern, const char* api) {
  pattern.replace(pattern.find("{}"), 2, api);
  return pattern;
}

void PrintRatios(const CpuTimeReporter& reporter) {
  const char* patterns[] = {"BM_Pair<{}>/16", "BM_Pair<{}>/64", "BM_Pair<{}>/256", "BM_Batch<{}>",
                            "BM_PairBesideAThread<{}>/64"};
  for (const char* pattern : patterns) {
    for (const char* api : {"NewDeleteApi", "HeapApi", "RegionApi", "RoutedApi"}) {
      const std::string ours = RunName(pattern, api);
      double ratio = 0;
      if (reporter.Ratio(ours, RunName(pattern, "MallocApi"), &ratio)) {
        std::printf("ratio %-26s / malloc: %.2f\n", ours.c_str(), ratio);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeHeaps();
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
