// Reading archive members against the plain ways of reading the same bytes:
//   compressed member through qon::CompressedStream  vs  fread + zlib inflate (target: at least 0.9x)
//   stored member through qon::PackedFileStream      vs  fread of the same range of a plain file (target: at least 0.9x)
// Prints the speed ratios (plain CPU time / archive CPU time; above 1 means the archive is faster),
// from the medians when run with --benchmark_repetitions.
//
// Every case takes its files from the one fixture, so any case may run alone
// (--benchmark_filter) or in any order (--benchmark_enable_random_interleaving).

#include <benchmark/benchmark.h>

#include "bench/cpu_time_reporter.h"
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "runtime/io/file_stream.h"
#include "runtime/io/packed_archive.h"
#include "runtime/io/packed_archive_format.h"
#include "runtime/io/packed_file.h"
#include "runtime/io/path.h"
#include "tools/packer/packed_archive_writer.h"

namespace {

constexpr uint32_t kMemberSize = 8u << 20;
constexpr uint32_t kChunk = 0x10000;

// Opens one of the fixture's files by its full name; aborts with the name when it cannot.
std::FILE* OpenOrDie(const std::string& name, const char* mode) {
  std::FILE* file = std::fopen(name.c_str(), mode);
  if (file == nullptr) {
    std::fprintf(stderr, "packed_read: cannot open %s\n", name.c_str());
    std::abort();
  }
  return file;
}

struct Fixture {
  std::string folder;
  std::string archivePath;  // full names: the cases do not depend on the working folder
  std::string plainPath;
  uint32_t compressedStart = 0;
  uint32_t compressedSize = 0;
  uint32_t storedStart = 0;
  qon::PackedArchive archive;

  Fixture() {
    char templ[] = "/tmp/zem_bench_XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    folder = templ;
    archivePath = folder + "/bench.ant";
    plainPath = folder + "/plain.bin";
    // The archive's reader takes data names relative to the working folder.
    if (chdir(folder.c_str()) != 0) std::abort();
    std::vector<uint8_t> bytes(kMemberSize);
    uint32_t seed = 1;
    for (uint8_t& b : bytes) {  // text-like data that deflates to roughly a third
      seed = seed * 1103515245u + 12345u;
      b = static_cast<uint8_t>("the quick brown fox jumps over a lazy dog\n"[(seed >> 16) % 42]);
    }
    packer::PackedArchiveWriter writer;
    std::string error;
    if (!writer.AddMember("packed.bin", bytes, packer::Storage::kCompressed, &error) ||
        !writer.AddMember("stored.bin", bytes, packer::Storage::kStored, &error) ||
        !writer.WriteFile("bench.ant", &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    std::FILE* plain = OpenOrDie(plainPath, "wb");
    if (std::fwrite(bytes.data(), 1, bytes.size(), plain) != bytes.size() || std::fclose(plain) != 0) std::abort();

    const qon::Path path("bench.ant");
    if (!archive.Open(new qon::FileStream(path, qon::OpenExisting), path, nullptr)) std::abort();
    // Locate the compressed member's bytes for the plain inflate.
    std::vector<uint8_t> file(1 << 16);
    std::FILE* f = OpenOrDie(archivePath, "rb");
    if (std::fread(file.data(), 1, file.size(), f) == 0) std::abort();
    std::fclose(f);
    const qon::packed::Header header = qon::packed::LoadHeader(file.data());
    for (uint32_t i = 0; i < 2; ++i) {
      const qon::packed::Entry e = qon::packed::LoadEntry(file.data() + header.entryTableOffset + 20 * i);
      if (e.IsCompressed()) {
        compressedStart = header.dataOffset + e.offset;
        compressedSize = e.storedSize;
      } else {
        storedStart = header.dataOffset + e.offset;
      }
    }
  }
  ~Fixture() {
    archive.Close();
    if (chdir("/") == 0) std::system(("rm -rf " + folder).c_str());
  }
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

void ReadMember(benchmark::State& state, const char* name) {
  Fixture& fixture = GetFixture();
  std::vector<uint8_t> out(kMemberSize);
  for (auto _ : state) {
    qon::impl::PackedFile* member = fixture.archive.OpenMember(qon::Path(name), qon::OpenExisting, qon::AccessRead);
    if (member == nullptr) {
      state.SkipWithError("member not found");
      break;
    }
    uint32_t total = 0;
    for (uint32_t got; (got = member->Read(out.data() + total, kChunk)) > 0;) total += got;
    if (total != kMemberSize) state.SkipWithError("short member read");
    delete member;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberSize);
}

void BM_CompressedMember(benchmark::State& state) { ReadMember(state, "packed.bin"); }
void BM_StoredMember(benchmark::State& state) { ReadMember(state, "stored.bin"); }

void BM_PlainInflate(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  std::vector<uint8_t> in(kChunk);
  std::vector<uint8_t> out(kMemberSize);
  for (auto _ : state) {
    std::FILE* f = OpenOrDie(fixture.archivePath, "rb");
    std::fseek(f, fixture.compressedStart, SEEK_SET);
    z_stream z{};
    inflateInit(&z);
    z.next_out = out.data();
    z.avail_out = kMemberSize;
    uint32_t left = fixture.compressedSize;
    int result = Z_OK;
    while (result == Z_OK && left > 0) {
      const size_t got = std::fread(in.data(), 1, std::min<uint32_t>(kChunk, left), f);
      left -= static_cast<uint32_t>(got);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
      result = inflate(&z, Z_NO_FLUSH);
    }
    if (z.total_out != kMemberSize) state.SkipWithError("plain inflate came up short");
    inflateEnd(&z);
    std::fclose(f);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberSize);
}

void BM_PlainFile(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  std::vector<uint8_t> out(kMemberSize);
  for (auto _ : state) {
    std::FILE* f = OpenOrDie(fixture.plainPath, "rb");
    size_t total = 0;
    for (size_t got; (got = std::fread(out.data() + total, 1, kChunk, f)) > 0;) total += got;
    if (total != kMemberSize) state.SkipWithError("short plain read");
    std::fclose(f);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberSize);
}

BENCHMARK(BM_CompressedMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* plain, const char* archive) {
    const auto p = reporter.times.find(plain);
    const auto a = reporter.times.find(archive);
    if (p != reporter.times.end() && a != reporter.times.end() && a->second > 0) {
      std::printf("%s / %s speed ratio: %.2fx\n", archive, plain, p->second / a->second);
    }
  };
  ratio("BM_PlainInflate", "BM_CompressedMember");
  ratio("BM_PlainFile", "BM_StoredMember");
  return 0;
}
