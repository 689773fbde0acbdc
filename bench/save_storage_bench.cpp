// The cost of the save path against doing the same by hand, in one run:
//   a game slot encoded and written through the storage service (atomic
//   writer) against a hand-made write, fsync and rename of the same bytes
//   (aim: 1.2x or less), and against the same hand-made write followed by the
//   folder's fsync that makes the rename itself last (the atomic writer does
//   it): that ratio is the storage's own cost;
//   a version-4 slot read through the storage and migrated to version 7
//   against a raw read of the same file (aim: 1.5x or less).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time_reporter.h"
#include "game/saves/save_file_reader.h"
#include "game/saves/save_storage.h"
#include "runtime/byte_order.h"

namespace {

std::string& Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/zem_save_bench_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return folder;
}

std::unique_ptr<saves::GameSlotRecord> SampleSlot() {
  auto record = std::make_unique<saves::GameSlotRecord>();
  saves::ResetGameSlot(record.get());
  record->info.valid = 1;
  record->info.room = 12;
  for (size_t i = 0; i < saves::kEngineImageSize; ++i) record->engineImage[i] = static_cast<uint8_t>(i * 7);
  return record;
}

// A write, fsync and rename by hand of an encoded slot into `name`; with
// `syncFolder`, the folder's fsync after the rename too.
void HandWriteSlot(benchmark::State& state, const char* name, bool syncFolder) {
  const auto record = SampleSlot();
  std::vector<uint8_t> bytes(saves::kGameSlotSize);
  saves::EncodeGameSlot(*record, bytes.data());
  const std::string path = Folder() + "/" + name;
  const std::string temporary = path + ".tmp";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("hand-made write failed");
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) state.SkipWithError("rename failed");
    if (!syncFolder) continue;
    const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0) state.SkipWithError("folder fsync failed");
    ::close(folder);
  }
}

void BM_HandWrittenSlot(benchmark::State& state) { HandWriteSlot(state, "hand.000", false); }
BENCHMARK(BM_HandWrittenSlot)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenSlotWithFolderSync(benchmark::State& state) { HandWriteSlot(state, "hand.001", true); }
BENCHMARK(BM_HandWrittenSlotWithFolderSync)->Unit(benchmark::kMicrosecond);

void BM_StorageWrittenSlot(benchmark::State& state) {
  const auto record = SampleSlot();
  std::vector<uint8_t> bytes(saves::kGameSlotSize);
  saves::StorageCallbacks callbacks;
  saves::SaveStorage storage(&callbacks);
  saves::StorageWriteRequest request;
  std::snprintf(request.path, sizeof(request.path), "%s/savegame.000", Folder().c_str());
  for (auto _ : state) {
    saves::EncodeGameSlot(*record, bytes.data());
    request.buffer = bytes.data();
    request.size = bytes.size();
    if (storage.Save(&request, false) != saves::kSaveWritten) state.SkipWithError("storage write failed");
  }
}
BENCHMARK(BM_StorageWrittenSlot)->Unit(benchmark::kMicrosecond);

// A version-4 slot file on disk, made once.
std::string VersionFourSlot() {
  static std::string path = [] {
    std::vector<uint8_t> file(saves::kGameSlotV4Size, 0);
    qon::StoreLE32(file.data(), 4);
    file[4] = 1;
    file[7] = 12;
    for (size_t i = saves::kSlotEngineImage; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13);
    const std::string name = Folder() + "/savegame.004";
    FILE* out = std::fopen(name.c_str(), "wb");
    if (out != nullptr) {
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
    }
    return name;
  }();
  return path;
}

void BM_RawSlotRead(benchmark::State& state) {
  const std::string path = VersionFourSlot();
  std::vector<uint8_t> buffer(saves::kSlotReadBufferSize);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(saves::kGameSlotV4Size)) state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_RawSlotRead)->Unit(benchmark::kMicrosecond);

void BM_StorageReadAndMigrateV4Slot(benchmark::State& state) {
  saves::StorageCallbacks callbacks;
  saves::SaveStorage storage(&callbacks);
  auto buffers = std::make_unique<saves::SlotReadBuffers>();
  auto record = std::make_unique<saves::GameSlotRecord>();
  auto zindle = std::make_unique<saves::ZindleSlotRecord>();
  saves::StorageReadRequest request;
  std::snprintf(request.path, sizeof(request.path), "%s", VersionFourSlot().c_str());
  for (auto _ : state) {
    request.buffer = buffers->file;
    request.size = sizeof(buffers->file);
    if (storage.Load(&request, false) != saves::kLoadRead) state.SkipWithError("storage read failed");
    // The buffer reads as zeroed first: the storage wrote exactly the file's bytes.
    const uint64_t got = request.fileSize < request.size ? request.fileSize : request.size;
    std::memset(buffers->file + got, 0, request.size - got);
    zindle->image[0] = 0;  // the Zindle slot is empty again, so the old slot's part fills it
    if (saves::ReadGameSlotBuffer(buffers.get(), request.fileSize, record.get(), zindle.get()).outcome !=
        saves::ReadOutcome::kMigrated) {
      state.SkipWithError("migration failed");
    }
    benchmark::DoNotOptimize(record.get());
  }
}
BENCHMARK(BM_StorageReadAndMigrateV4Slot)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* plain, const char* ours, double aim) {
    const auto p = reporter.times.find(plain);
    const auto o = reporter.times.find(ours);
    if (p != reporter.times.end() && o != reporter.times.end() && p->second > 0) {
      std::printf("%s / %s: %.2fx (aim %.1fx or less)\n", ours, plain, o->second / p->second, aim);
    }
  };
  ratio("BM_HandWrittenSlot", "BM_StorageWrittenSlot", 1.2);
  ratio("BM_HandWrittenSlotWithFolderSync", "BM_StorageWrittenSlot", 1.2);
  ratio("BM_RawSlotRead", "BM_StorageReadAndMigrateV4Slot", 1.5);
  std::filesystem::remove_all(Folder());
  return 0;
}
