// The containers against their standard counterparts. Targets: a SortedMap
// lookup by 32-bit key within twice the time of std::lower_bound over a plain
// sorted vector (the map adds only the index indirection), and Array appends
// amortised constant time like std::vector's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/array.h"
#include "runtime/keyed_pool.h"
#include "runtime/sorted_map.h"

namespace {

// Benchmarks for lookup, append and keyed create/remove, all single-threaded. The lookup and pool
// runs draw their keys from this generator, whose fixed seed gives the same sequence on each call,
// so the map and the sorted vector answer the same queries. Its 32-bit wraparound recurrence has
// full period, so no key repeats within a run.
std::vector<uint32_t> MakeKeys(uint32_t n) {
  std::vector<uint32_t> keys(n);
  uint32_t x = 12345;
  for (uint32_t& k : keys) {
    x = x * 1664525u + 1013904223u;
    k = x;
  }
  return keys;
}

void BM_SortedMapFind(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::vector<uint32_t> keys = MakeKeys(n);
  qon::SortedMap<uint32_t, uint32_t> map;
  for (uint32_t k : keys) map.Insert(k, k);
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.FindValue(keys[i]));
    // Wraps without a division: with n = 64, index 63 goes back to 0. Each key looked up was
    // inserted, so only hits are timed.
    i = i + 1 == n ? 0 : i + 1;
  }
}
BENCHMARK(BM_SortedMapFind)->Arg(64)->Arg(4096)->Arg(65535);

void BM_SortedVectorLowerBound(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::vector<uint32_t> keys = MakeKeys(n);
  // Only the copy is sorted; keys stays in generated order, so the searches jump about as they do
  // in the map benchmark.
  std::vector<uint32_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), keys[i]));
    i = i + 1 == n ? 0 : i + 1;
  }
}
BENCHMARK(BM_SortedVectorLowerBound)->Arg(64)->Arg(4096)->Arg(65535);

void BM_ArrayPushBack(benchmark::State& state) {
  for (auto _ : state) {
    // Built anew in each iteration, so growth from empty and destruction are timed too.
    qon::Array<uint32_t> a;
    for (uint32_t i = 0; i < 10000; ++i) a.PushBack(i);
    benchmark::DoNotOptimize(a.Data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ArrayPushBack);

void BM_VectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 10000; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_VectorPushBack);

struct Entry {
  uint32_t key = 0;
  void* object = nullptr;
};

void BM_KeyedPoolCreateAndRemove(benchmark::State& state) {
  const std::vector<uint32_t> keys = MakeKeys(4096);
  for (auto _ : state) {
    qon::KeyedPool<uint32_t, Entry> pool;
    pool.Initialize(256, nullptr);
    for (uint32_t k : keys) benchmark::DoNotOptimize(pool.FindOrCreate(k));
    for (uint32_t k : keys) pool.Remove(k);
  }
  // One item is a create plus its remove; pool setup and teardown are also in the time.
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_KeyedPoolCreateAndRemove);

}  // namespace

BENCHMARK_MAIN();
