#include "game/saves/save_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/saves/no_descriptors_left_for_tests.h"
#include "game/saves/platform_services_block.h"
#include "game/saves/save_file_reader.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

namespace saves {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SaveStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_storage_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    storage_.SetCompletionCallback(&OnCompletion, this);
    storage_.SetStatusCallback(&OnStatus, this);
  }
  void TearDown() override {
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    fs::remove_all(folder_);
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  template <typename Request>
  void SetPath(Request* request, const char* name) {
    std::snprintf(request->path, sizeof(request->path), "%s", Path(name).c_str());
  }
  static Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static void OnCompletion(void* self, int32_t code) {
    static_cast<SaveStorageTest*>(self)->calls_.push_back("completion " + std::to_string(code));
  }
  static void OnStatus(void* self, int32_t code, int32_t value) {
    static_cast<SaveStorageTest*>(self)->calls_.push_back("status " + std::to_string(code) + "," + std::to_string(value));
  }

  std::string folder_;
  StorageCallbacks callbacks_;
  SaveStorage storage_{&callbacks_};
  std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

TEST_F(SaveStorageTest, LoadingAMissingFileFailsThenPostsStatusSeven) {
  uint8_t buffer[16] = {};
  StorageReadRequest request;
  SetPath(&request, "global.gsv");
  request.buffer = buffer;
  request.size = sizeof(buffer);
  EXPECT_EQ(storage_.Load(&request, true), kLoadFailed);
  EXPECT_EQ(calls_, (Calls{"completion 8", "status 7,0"}));
}

TEST_F(SaveStorageTest, LoadingAnEmptyFileSucceedsAndLeavesTheBuffer) {
  WriteFile(Path("savegame.001"), {});
  uint8_t buffer[8];
  std::memset(buffer, 0xAB, sizeof(buffer));
  StorageReadRequest request;
  SetPath(&request, "savegame.001");
  request.buffer = buffer;
  request.size = sizeof(buffer);
  EXPECT_EQ(storage_.Load(&request, false), kLoadRead);
  EXPECT_EQ(calls_, (Calls{"completion 5"}));
  EXPECT_EQ(request.fileSize, 0u);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xAB);
}

TEST_F(SaveStorageTest, MissingRequestBufferOrSizeAnswersThreeAndCallsNothing) {
  uint8_t buffer[4] = {};
  StorageReadRequest read;
  SetPath(&read, "x");
  StorageWriteRequest write;
  SetPath(&write, "x");
  EXPECT_EQ(storage_.Load(nullptr, false), 3);
  EXPECT_EQ(storage_.Load(&read, false), 3);  // no buffer
  read.buffer = buffer;
  EXPECT_EQ(storage_.Load(&read, false), 3);  // size 0
  EXPECT_EQ(storage_.Save(nullptr, false), 3);
  EXPECT_EQ(storage_.Save(&write, false), 3);
  write.buffer = buffer;
  EXPECT_EQ(storage_.Save(&write, false), 3);  // size 0
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(fs::exists(Path("x")));
}

TEST_F(SaveStorageTest, SavesThenLoadsTheSameBytes) {
  const Bytes record = {7, 0, 0, 0, 1, 2, 3};
  StorageWriteRequest write;
  SetPath(&write, "savegame.010");
  write.buffer = record.data();
  write.size = record.size();
  EXPECT_EQ(storage_.Save(&write, false), kSaveWritten);
  EXPECT_EQ(ReadFile(Path("savegame.010")), record);
  uint8_t buffer[32] = {};
  StorageReadRequest read;
  SetPath(&read, "savegame.010");
  read.buffer = buffer;
  read.size = sizeof(buffer);
  EXPECT_EQ(storage_.Load(&read, false), kLoadRead);
  EXPECT_EQ(read.fileSize, record.size());
  EXPECT_EQ(0, std::memcmp(buffer, record.data(), record.size()));
  EXPECT_EQ(buffer[record.size()], 0);
  EXPECT_EQ(calls_, (Calls{"completion 5", "completion 5"}));
}

TEST_F(SaveStorageTest, AFileLongerThanItsBufferIsReadOnlyToTheBuffersEnd) {
  WriteFile(Path("global.gsv"), Bytes(20, 0x11));
  uint8_t buffer[12] = {};
  StorageReadRequest read;
  SetPath(&read, "global.gsv");
  read.buffer = buffer;
  read.size = 8;  // the last 4 bytes must stay untouched
  EXPECT_EQ(storage_.Load(&read, false), kLoadRead);
  EXPECT_EQ(read.fileSize, 20u);
  EXPECT_EQ(buffer[7], 0x11);
  EXPECT_EQ(buffer[8], 0);
}

TEST_F(SaveStorageTest, EachFailingWriteStepKeepsTheOldFileAndReportsFailure) {
  const Bytes oldRecord(kSettingsBlockSize, 0x01);
  const Bytes newRecord(kSettingsBlockSize, 0x02);
  const platform::AtomicWriteStep steps[] = {
      platform::AtomicWriteStep::kCreateTemporary, platform::AtomicWriteStep::kWrite,
      platform::AtomicWriteStep::kFlush, platform::AtomicWriteStep::kClose, platform::AtomicWriteStep::kRename};
  for (platform::AtomicWriteStep step : steps) {
    WriteFile(Path("global.gsv"), oldRecord);
    calls_.clear();
    platform::SetAtomicWriteFaultForTesting(step);
    StorageWriteRequest write;
    SetPath(&write, "global.gsv");
    write.buffer = newRecord.data();
    write.size = newRecord.size();
    EXPECT_EQ(storage_.Save(&write, false), kSaveFailed) << static_cast<int>(step);
    EXPECT_EQ(calls_, (Calls{"completion 8"})) << static_cast<int>(step);
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    EXPECT_EQ(ReadFile(Path("global.gsv")), oldRecord) << static_cast<int>(step);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1u) << "no temporary file stays behind";
  }
}

// The folder's flush comes after the rename: the name already holds the whole
// new record, so the save is reported as written, never as "left as it was".
TEST_F(SaveStorageTest, AFailedFlushOfTheFolderAfterTheRenameIsAWrittenSave) {
  WriteFile(Path("global.gsv"), Bytes(kSettingsBlockSize, 0x01));
  const Bytes newRecord(kSettingsBlockSize, 0x02);
  calls_.clear();
  platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kFlushFolder);
  StorageWriteRequest write;
  SetPath(&write, "global.gsv");
  write.buffer = newRecord.data();
  write.size = newRecord.size();
  const auto result = storage_.Save(&write, false);
  platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
  EXPECT_EQ(result, kSaveWritten);
  EXPECT_EQ(calls_, (Calls{"completion 5"}));
  EXPECT_EQ(ReadFile(Path("global.gsv")), newRecord);
}

TEST_F(SaveStorageTest, ProbeReadsTheFirst344BytesWithoutCallbacks) {
  Bytes file(kGameSlotSize, 0);
  for (size_t i = 0; i < 400; ++i) file[i] = static_cast<uint8_t>(i);
  WriteFile(Path("savegame.004"), file);
  StorageProbeRequest probe;
  SetPath(&probe, "savegame.004");
  ASSERT_TRUE(storage_.ReadProbe(&probe));
  EXPECT_EQ(probe.bytes[343], static_cast<uint8_t>(343));
  StorageProbeRequest missing;
  SetPath(&missing, "savegame.005");
  EXPECT_FALSE(storage_.ReadProbe(&missing));
  // A file shorter than the probe is read whole, not taken for one that cannot be read.
  WriteFile(Path("savegame.104"), Bytes(file.begin(), file.begin() + 100));
  StorageProbeRequest shorter;
  SetPath(&shorter, "savegame.104");
  ASSERT_TRUE(storage_.ReadProbe(&shorter));
  EXPECT_FALSE(shorter.unreadable);
  EXPECT_EQ(shorter.bytes[99], 99);
  EXPECT_TRUE(calls_.empty());
}

// Something under the name that is no file (a folder, a named pipe) is not
// missing: the probe and the load fail at once, saying it is there but could
// not be read, while a missing file is only missing.
TEST_F(SaveStorageTest, AnEntryThatIsNoFileIsThereButCannotBeRead) {
  ASSERT_TRUE(fs::create_directory(Path("savegame.001")));
  ASSERT_EQ(mkfifo(Path("savegame.002").c_str(), 0600), 0);
  WriteFile(Path("plain"), {1});
  const struct {
    const char* name;
    bool unreadable;
  } cases[] = {{"savegame.001", true},
               {"savegame.002", true},
               {"savegame.003", false},
               {"plain/savegame.004", false}};  // through a file: nothing is there
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    StorageProbeRequest probe;
    SetPath(&probe, c.name);
    EXPECT_FALSE(storage_.ReadProbe(&probe));
    EXPECT_EQ(probe.unreadable, c.unreadable);
    uint8_t buffer[16] = {};
    StorageReadRequest read;
    SetPath(&read, c.name);
    read.buffer = buffer;
    read.size = sizeof(buffer);
    EXPECT_EQ(storage_.Load(&read, false), kLoadFailed);
    EXPECT_EQ(read.unreadable, c.unreadable);
    EXPECT_FALSE(probe.notLooked || read.notLooked);
    EXPECT_EQ(calls_, (Calls{"completion 8", "status 7,0"}));
  }
}

// What a failed open says of the name: an error that comes from what lies
// there (no permission to read it, a link loop) is a file that is there but
// cannot be read; one that says nothing is there is a missing file; one that
// says the system could not look tells nothing either way.
TEST_F(SaveStorageTest, EachOpenErrorTellsWhetherAFileIsThere) {
  WriteFile(Path("savegame.004"), Bytes(kGameSlotSize, 7));
  const struct {
    int error;
    bool unreadable;
    bool notLooked;
  } cases[] = {{EACCES, true, false}, {EPERM, true, false},  {ELOOP, true, false},  {EISDIR, true, false},
               {ENOENT, false, false}, {ENOTDIR, false, false}, {ENOMEM, false, true}, {EINTR, false, true},
               {EIO, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    StorageProbeRequest probe;
    SetPath(&probe, "savegame.004");
    uint8_t buffer[16] = {};
    StorageReadRequest read;
    SetPath(&read, "savegame.004");
    read.buffer = buffer;
    read.size = sizeof(buffer);
    platform::SetFileOpenFaultForTesting(c.error);
    const bool probed = storage_.ReadProbe(&probe);
    const int32_t loaded = storage_.Load(&read, false);
    platform::SetFileOpenFaultForTesting(0);
    EXPECT_FALSE(probed);
    EXPECT_EQ(loaded, kLoadFailed);
    EXPECT_EQ(probe.unreadable, c.unreadable);
    EXPECT_EQ(read.unreadable, c.unreadable);
    EXPECT_EQ(probe.notLooked, c.notLooked);
    EXPECT_EQ(read.notLooked, c.notLooked);
  }
}

// With no file descriptor left the system cannot look: a file that is there
// and a missing one are neither taken for damaged nor for missing.
TEST_F(SaveStorageTest, WithNoDescriptorLeftNothingIsKnownOfAName) {
  WriteFile(Path("savegame.004"), Bytes(kGameSlotSize, 7));
  for (const char* name : {"savegame.004", "savegame.005"}) {
    SCOPED_TRACE(name);
    calls_.clear();
    StorageProbeRequest probe;
    SetPath(&probe, name);
    uint8_t buffer[16] = {};
    StorageReadRequest read;
    SetPath(&read, name);
    read.buffer = buffer;
    read.size = sizeof(buffer);
    {
      FileOpensFail exhausted;
      EXPECT_FALSE(storage_.ReadProbe(&probe));
      EXPECT_EQ(storage_.Load(&read, false), kLoadFailed);
    }
    EXPECT_TRUE(probe.notLooked && read.notLooked);
    EXPECT_FALSE(probe.unreadable || read.unreadable) << "taken for a file that is there";
    EXPECT_EQ(calls_, (Calls{"completion 8", "status 7,0"}));
  }
}

// A file whose read brings fewer bytes than its size at the open said (a
// kernel attribute file: 4096 bytes by its size, a few when read, as a file
// that shrank would) could not be read whole: the probe and the load say it
// is there but unreadable, never a record with a hole in it.
TEST_F(SaveStorageTest, AReadThatFallsShortAfterTheOpenMarksTheFileUnreadable) {
  const char* shorter = "/sys/devices/system/cpu/online";
  struct stat info {};
  if (stat(shorter, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 400) {
    GTEST_SKIP() << "no kernel attribute file to read short";
  }
  StorageProbeRequest probe;
  std::snprintf(probe.path, sizeof(probe.path), "%s", shorter);
  EXPECT_FALSE(storage_.ReadProbe(&probe));
  EXPECT_TRUE(probe.unreadable);
  std::vector<uint8_t> buffer(static_cast<size_t>(info.st_size));
  StorageReadRequest read;
  std::snprintf(read.path, sizeof(read.path), "%s", shorter);
  read.buffer = buffer.data();
  read.size = static_cast<uint32_t>(buffer.size());
  EXPECT_EQ(storage_.Load(&read, false), kLoadFailed);
  EXPECT_TRUE(read.unreadable);
  EXPECT_EQ(calls_, (Calls{"completion 8", "status 7,0"}));
}

// A child process saves two records in turn until it is killed at some point
// of a write; the file then reads as one record or the other, whole.
TEST_F(SaveStorageTest, AKilledWriterLeavesTheOldOrTheNewRecord) {
  const std::string path = Path("savegame.002");
  Bytes first(kGameSlotSize, 0);
  Bytes second(kGameSlotSize, 0);
  first[0] = second[0] = 7;
  std::memset(first.data() + 352, 0x11, kEngineImageSize);
  std::memset(second.data() + 352, 0x22, kEngineImageSize);
  WriteFile(path, first);
  unsigned seed = 12345;
  for (int round = 0; round < 12; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      StorageCallbacks callbacks;
      SaveStorage storage(&callbacks);
      StorageWriteRequest request;
      std::snprintf(request.path, sizeof(request.path), "%s", path.c_str());
      request.size = kGameSlotSize;
      for (uint32_t n = 0;; ++n) {
        request.buffer = (n % 2 == 0 ? second : first).data();
        storage.Save(&request, false);
        const char tick = 1;
        if (write(pipeEnds[1], &tick, 1) != 1) _exit(0);
      }
    }
    close(pipeEnds[1]);
    // Let the child finish a random number of saves, then kill it mid-way
    // through the next one (or between two).
    seed = seed * 1103515245u + 12345u;
    const int saves = 1 + static_cast<int>((seed >> 16) % 5);
    char tick;
    for (int i = 0; i < saves; ++i) ASSERT_EQ(read(pipeEnds[0], &tick, 1), 1);
    const int spin = static_cast<int>((seed >> 8) % 20000);
    volatile int sink = 0;
    for (int i = 0; i < spin; ++i) sink = sink + i;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    const Bytes now = ReadFile(path);
    EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
  }
}

// --- The block ---

TEST(PlatformServicesBlock, LaysOutServicesInFlagOrder) {
  const struct { uint32_t flags; size_t size; ptrdiff_t storageAt; } cases[] = {
      {4, 256, 0}, {7, 768, 512}, {15, 1024, 512}, {5, 512, 256}, {12, 512, 0}};
  for (const auto& c : cases) {
    PlatformServicesBlock block;
    ASSERT_TRUE(block.Create(c.flags));
    EXPECT_EQ(block.GetBlockSize(), c.size) << c.flags;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetBlock()) % 128, 0u) << c.flags;
    const auto* base = static_cast<const uint8_t*>(block.GetBlock());
    ASSERT_NE(block.GetStorage(), nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(block.GetStorage()) - base, c.storageAt) << c.flags;
    for (uint32_t flag = 1; flag <= 8; flag <<= 1) {
      const void* service = block.GetService(flag);
      EXPECT_EQ(service != nullptr, (c.flags & flag) != 0) << c.flags << " flag " << flag;
      if (service == nullptr) continue;
      // Each service's first word points at the second half of its own area.
      const uint8_t* firstWord;
      std::memcpy(&firstWord, service, sizeof(firstWord));
      EXPECT_EQ(firstWord, static_cast<const uint8_t*>(service) + 128) << c.flags << " flag " << flag;
    }
  }
}

TEST(PlatformServicesBlock, OnlyStorageWorksAndAchievementsAreNeverSet) {
  PlatformServicesBlock block;
  ASSERT_TRUE(block.Create(7));
  EXPECT_FALSE(block.AchievementCall(3, 0));
  EXPECT_FALSE(block.AchievementCall(3, 0));  // asking again after "setting" it
  EXPECT_FALSE(block.IsBusy());
  block.Update(16.0f);
  block.Destroy();
  EXPECT_EQ(block.GetStorage(), nullptr);
  EXPECT_EQ(block.GetBlockSize(), 0u);
  ASSERT_TRUE(block.Create(3));
  EXPECT_EQ(block.GetStorage(), nullptr);
}

}  // namespace
}  // namespace saves
