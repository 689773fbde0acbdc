// Table::FindRow, which decodes the rows it visits from their packed words,
// against std::lower_bound over the keys already decoded into a vector.
// Aim: FindRow within 10 times the plain search, over a 2,000-row table
// shaped like the overlay's object table (key, nine condition cells, a verb).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time_reporter.h"
#include "scene/table.h"
#include "tools/remaster/table_writer.h"

namespace {

constexpr int kRows = 2000;

std::vector<int32_t> Keys() {
  std::vector<int32_t> keys;
  for (int i = 0; i < kRows; ++i) keys.push_back(17 + i * 3);
  return keys;
}

std::unique_ptr<Table> MakeTable() {
  std::string csv = "id,look:condition,open:condition,close:condition,give:condition,pick:condition,"
                    "use:condition,talk:condition,push:condition,pull:condition,verb\n";
  for (int32_t key : Keys()) {
    csv += std::to_string(key) + ",state " + std::to_string(key) + ",,true,,and (state 3) (script 4),,,,var 9," +
           std::to_string(key % 9) + "\n";
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!WriteTableFromCsv(csv, &bytes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  return Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "bench.table", &error);
}

// A fixed walk over the keys that never asks for the same row twice in a row.
std::vector<int32_t> Queries() {
  std::vector<int32_t> keys = Keys();
  std::vector<int32_t> queries;
  for (int i = 0; i < kRows; ++i) queries.push_back(keys[(i * 7919) % kRows]);
  return queries;
}

void BM_TableFindRow(benchmark::State& state) {
  std::unique_ptr<Table> table = MakeTable();
  const std::vector<int32_t> queries = Queries();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table->FindRow(queries[i]));
    i = i + 1 == queries.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_TableFindRow);

void BM_LowerBoundDecodedKeys(benchmark::State& state) {
  const std::vector<int32_t> keys = Keys();
  const std::vector<int32_t> queries = Queries();
  size_t i = 0;
  for (auto _ : state) {
    const auto found = std::lower_bound(keys.begin(), keys.end(), queries[i]);
    benchmark::DoNotOptimize(found != keys.end() && *found == queries[i] ? found - keys.begin() : -1);
    i = i + 1 == queries.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_LowerBoundDecodedKeys);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto table = reporter.times.find("BM_TableFindRow");
  const auto plain = reporter.times.find("BM_LowerBoundDecodedKeys");
  if (table != reporter.times.end() && plain != reporter.times.end() && plain->second > 0) {
    std::printf("FindRow / lower_bound time ratio: %.2fx (aim <= 10x)\n", table->second / plain->second);
  }
  return 0;
}
