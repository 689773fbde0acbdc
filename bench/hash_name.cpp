// The name hash against zlib's crc32 over the same bytes; the speed ratios are
// printed at the end. What counts are names (tens of bytes): there the name hash
// aims to be faster than zlib. Long buffers are not names; zlib's wide tables win
// there, and the 4 KB line is printed only to show by how much.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <time.h>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/hash_name.h"

namespace {

std::vector<uint8_t> MakeBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 214013u + 2531011u;
    b = static_cast<uint8_t>('a' + ((state >> 16) % 26));
  }
  return bytes;
}

void BM_HashNameBytes(benchmark::State& state) {
  const auto bytes = MakeBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qon::HashNameBytes(bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HashNameText(benchmark::State& state) {
  const auto bytes = MakeBytes(static_cast<size_t>(state.range(0)));
  const std::string text(bytes.begin(), bytes.end());
  for (auto _ : state) benchmark::DoNotOptimize(qon::HashName(text.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const auto bytes = MakeBytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_HashNameBytes)->Arg(16)->Arg(64)->Arg(4096);
BENCHMARK(BM_HashNameText)->Arg(16)->Arg(64)->Arg(4096);
BENCHMARK(BM_ZlibCrc32)->Arg(16)->Arg(64)->Arg(4096);

// CPU seconds of the calling thread: other work on the machine does not count.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds for `rounds` passes of `hash` over the same bytes.
template <typename Hash>
double TimeRounds(const std::vector<uint8_t>& bytes, int rounds, Hash hash) {
  uint32_t sink = 0;
  const double start = ThreadCpuSeconds();
  for (int i = 0; i < rounds; ++i) sink ^= hash(bytes);
  const double stop = ThreadCpuSeconds();
  benchmark::DoNotOptimize(sink);
  return stop - start;
}

void PrintRatio() {
  struct Case {
    size_t size;
    const char* aim;
  };
  for (const Case& c : {Case{16, "aim: >= 1.00, a name"}, Case{64, "aim: >= 1.00, a name"},
                        Case{4096, "no aim, not a name"}}) {
    const size_t size = c.size;
    const auto bytes = MakeBytes(size);
    const int rounds = static_cast<int>((64u << 20) / size);
    const double ours = TimeRounds(bytes, rounds, [](const std::vector<uint8_t>& b) {
      return qon::HashNameBytes(b.data(), b.size());
    });
    const double zlib = TimeRounds(bytes, rounds, [](const std::vector<uint8_t>& b) {
      return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
    });
    std::printf("%5zu bytes: name hash speed / zlib crc32 speed = %.2f (%s)\n", size, zlib / ours, c.aim);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatio();
  return 0;
}
