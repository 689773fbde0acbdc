// Archives written by the packer, mounted through the file system and read
// back through file streams: the writer and the reader agree on every field.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/io/async_io.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"
#include "tools/packer/packed_archive_writer.h"

namespace packer {
namespace {

namespace fs = std::filesystem;

// Makes text that looks random but is the same for the same seed, so an expected value can be
// built again at will. It draws from just the 18 characters of the literal, so it compresses well.
// The index comes from the upper bits because the low bits of such a generator repeat after a few
// steps.
std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>("lorem ipsum dolor\n"[(seed >> 16) % 18]);
  }
  return s;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the caller goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads a whole file in pieces of at most chunk bytes, so that callers can choose how reads fall
// across the data.
std::string ReadMember(const char* name, uint32_t chunk) {
  qon::FileStream stream(qon::Path(name), qon::OpenExisting);
  // A marker instead of an empty string keeps a missing file apart from an empty one.
  if (!stream.IsOpen()) return "<missing>";
  std::string out;
  std::vector<char> buffer(chunk);
  // The last piece may be short, so only the bytes really read are appended; a read of 0 bytes
  // ends the loop.
  for (uint32_t got; (got = stream.Read(buffer.data(), chunk)) > 0;) out.append(buffer.data(), got);
  return out;
}

// Gives a test a scratch folder of its own and makes its data folder the working folder, so
// relative names such as "quorb.ant" land there.
class PackedArchiveRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zem_roundtrip_" + std::to_string(getpid()));
    // Process numbers are reused, so a run that broke off may have left a folder of this name.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    previous_ = fs::current_path();
    fs::current_path(root_ / "data");
    qon::FileSystem::Instance().Initialize(nullptr, true);
  }
  void TearDown() override {
    // The result is ignored because a test may already have unmounted the archive itself.
    qon::FileSystem::Instance().Unmount(qon::FileSystem::RootMountPoint());
    // The working folder lies inside root_, so it is left before root_ is removed.
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  fs::path root_;
  fs::path previous_;
};

TEST_F(PackedArchiveRoundTrip, MountedAtTheRootWithLooseFilesTakingPrecedence) {
  const std::string big = Pattern(200000, 1);
  // The packer's source lies beside the data folder, not in it, so these files cannot be picked up
  // as loose ones.
  const fs::path source = root_ / "source";
  WriteFile(source / "UI" / "Font.png", "packed font");
  WriteFile(source / "ui" / "x.png", "packed x");
  WriteFile(source / "rooms" / "big.bin", big);
  WriteFile(source / "tiny.txt", "t");

  PackedArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.AddFolder(source.string(), Storage::kAuto, &error)) << error;
  ASSERT_TRUE(writer.WriteFile((root_ / "data" / "quorb.ant").string(), &error)) << error;
  // Written after the packing and with other contents, so the bytes read tell which of the two
  // files answered.
  WriteFile(root_ / "data" / "ui" / "x.png", "loose x");

  ASSERT_TRUE(qon::FileSystem::Instance().Mount(qon::Path("quorb.ant"), qon::FileSystem::RootMountPoint()));
  // The mount point is already taken, so a second mount must be refused.
  EXPECT_FALSE(qon::FileSystem::Instance().Mount(qon::Path("quorb.ant"), qon::FileSystem::RootMountPoint()));

  EXPECT_EQ(ReadMember("ui/font.png", 64), "packed font");
  // Member names are found whatever their case and with backslashes as separators.
  EXPECT_EQ(ReadMember("UI\\FONT.PNG", 64), "packed font");
  EXPECT_EQ(ReadMember("ui/x.png", 64), "loose x");  // the loose file wins
  EXPECT_EQ(ReadMember("tiny.txt", 64), "t");         // zlib would grow it: stored
  EXPECT_EQ(ReadMember("missing.txt", 64), "<missing>");

  // A compressed member read in one call and in 10-byte reads gives the same bytes.
  {
    qon::FileStream stream(qon::Path("rooms/big.bin"), qon::OpenExisting);
    ASSERT_TRUE(stream.IsOpen());
    // The size reported is that of the unpacked data.
    EXPECT_EQ(stream.GetSize(), 200000u);
    std::string once(200000, '\0');
    EXPECT_EQ(stream.Read(once.data(), 200000), 200000u);
    EXPECT_EQ(once, big);
  }
  // Takes 20000 reads of 10 bytes, so unpacking has to resume correctly between calls.
  EXPECT_EQ(ReadMember("rooms/big.bin", 10), big);

  EXPECT_TRUE(qon::FileSystem::Instance().Unmount(qon::FileSystem::RootMountPoint()));
  // Without the archive the packed name is gone, while the loose file can still be read.
  EXPECT_EQ(ReadMember("ui/font.png", 64), "<missing>");
  EXPECT_EQ(ReadMember("ui/x.png", 64), "loose x");
}

TEST_F(PackedArchiveRoundTrip, TheIOWorkerAndAnotherThreadReadOneArchiveAtOnce) {
  // The manager is a singleton shared by the tests of the process, so another one may have started
  // it already.
  if (!qon::ThreadManager::Instance().IsInitialized()) {
    ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
  }
  ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
  // Both members are 1 MiB but come from different seeds, so bytes delivered from the wrong member
  // would show.
  const std::string first = Pattern(1 << 20, 21);
  const std::string second = Pattern(1 << 20, 22);
  PackedArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.AddMember("first.bin", std::vector<uint8_t>(first.begin(), first.end()), Storage::kStored,
                               &error));
  ASSERT_TRUE(writer.AddMember("second.bin", std::vector<uint8_t>(second.begin(), second.end()),
                               Storage::kStored, &error));
  ASSERT_TRUE(writer.WriteFile("quorb.ant", &error)) << error;
  ASSERT_TRUE(qon::FileSystem::Instance().Mount(qon::Path("quorb.ant"), qon::FileSystem::RootMountPoint()));

  // A clash between two threads depends on timing, so the reads are repeated to give it more
  // chances to appear.
  for (int round = 0; round < 4; ++round) {
    qon::FileStream async(qon::Path("first.bin"), qon::OpenExisting);
    ASSERT_TRUE(async.IsOpen());
    // The worker writes into this buffer while the test goes on, so it has to live until the
    // request is no longer pending.
    std::string viaWorker(first.size(), '\0');
    qon::AsyncReadRef request = async.ReadAsync(viaWorker.data(), static_cast<uint32_t>(first.size()), 0, 10,
                                                nullptr, nullptr);
    ASSERT_FALSE(request.IsNull());
    // Meanwhile this thread reads the other member in small pieces through the same archive stream.
    EXPECT_EQ(ReadMember("second.bin", 777), second);
    while (request.IsPending()) std::this_thread::yield();
    // The loop above has no time limit, so a request that never finishes hangs the test. Checking
    // the count first tells a short read from wrong bytes.
    EXPECT_EQ(request.BytesTransferred(), first.size());
    EXPECT_EQ(viaWorker, first);
  }
  qon::AsyncIO::Instance().Shutdown();
  qon::ThreadManager::Instance().ReleaseFinishedThreads();
}

// A cut archive still mounts: its intact member reads whole, the cut one
// delivers what is left of it. A broken header is not mounted at all.
TEST_F(PackedArchiveRoundTrip, ACutArchiveMountsAndABrokenHeaderDoesNot) {
  PackedArchiveWriter writer;
  std::string error;
  // Both members are stored uncompressed, so a byte cut from the file is exactly one byte of
  // contents.
  ASSERT_TRUE(writer.AddMember("a.txt", std::vector<uint8_t>(100, 'a'), Storage::kStored, &error));
  ASSERT_TRUE(writer.AddMember("b.txt", std::vector<uint8_t>(100, 'b'), Storage::kStored, &error));
  std::vector<uint8_t> archive;
  ASSERT_TRUE(writer.Build(&archive, &error));
  archive.resize(archive.size() - 1);  // the member stored last now passes the end of the file
  // The stream is a temporary and closes with this statement, so the file is complete before it is
  // mounted.
  std::ofstream("quorb.ant", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                    static_cast<std::streamsize>(archive.size()));
  ASSERT_TRUE(qon::FileSystem::Instance().Mount(qon::Path("quorb.ant"), qon::FileSystem::RootMountPoint()));
  const std::string a = ReadMember("a.txt", 64);
  const std::string b = ReadMember("b.txt", 64);
  // One of the two is whole, the other (stored last) lost its last byte.
  EXPECT_EQ(a.size() + b.size(), 199u);
  // Comparing with a string of the same length shows that no byte of the other member slipped in.
  EXPECT_EQ(a, std::string(a.size(), 'a'));
  EXPECT_EQ(b, std::string(b.size(), 'b'));
  // The sum alone would also accept a split such as 150 and 49; one member has to be complete.
  EXPECT_TRUE(a.size() == 100 || b.size() == 100);
  // The point must be free before the next attempt. Otherwise the mount below would be refused for
  // being occupied, and the broken header would go untested.
  qon::FileSystem::Instance().Unmount(qon::FileSystem::RootMountPoint());

  archive[0] = 'X';  // no longer "KAPQ"
  std::ofstream("quorb.ant", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  EXPECT_FALSE(qon::FileSystem::Instance().Mount(qon::Path("quorb.ant"), qon::FileSystem::RootMountPoint()));
  // A refused mount must leave the mount point free.
  EXPECT_FALSE(qon::FileSystem::Instance().IsMounted(qon::FileSystem::RootMountPoint()));
}

}  // namespace
}  // namespace packer
