/*
 * Exercises FileStream against real files in a scratch folder, through the process-wide FileSystem
 * that the fixture brings up and shuts down around a test. The tests write a file with the folder
 * helper, open it by a data name and compare what the stream reports with bytes worked out by
 * hand. They cover sizes and positions, ranges, seeking, refused names, the per-user folder and
 * the lock. The last test goes below the stream to the file object, to show which limits belong to
 * the stream alone.
 */
#include "runtime/io/file_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "runtime/io/file_system.h"
#include "runtime/io/io_test_support.h"
#include "runtime/io/path.h"
#include "runtime/io/regular_file.h"
#include "runtime/memory_manager.h"
#include "runtime/type_descriptor.h"

namespace qon {
namespace {

// The folder is a member, so it is constructed before SetUp and destroyed after TearDown, when the
// file system is already down.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override { FileSystem::Instance().Initialize(MemoryManager::Instance().GetGlobalHeap(), true); }
  void TearDown() override { FileSystem::Instance().Shutdown(); }

  ScratchFolder data_;
};

TEST_F(FileStreamTest, LooseFileIsFoundReadWrittenSizedAndTruncated) {
  data_.WriteFile("ui/font.png", "0123456789");
  // The file was written as "ui/font.png"; case and the backslash must not matter to the lookup.
  EXPECT_TRUE(FileSystem::Instance().Exists(Path("UI\\Font.PNG")));
  EXPECT_FALSE(FileSystem::Instance().Exists(Path("ui/other.png")));

  FileStream reader(Path("\\UI\\Font.png"), OpenExisting);
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.GetSize(), 10u);
  EXPECT_EQ(reader.GetAttribute(), 1);
  EXPECT_STREQ(reader.GetTypeDescriptor().GetName(), "FileStream");
  char bytes[16] = {};
  EXPECT_EQ(reader.Read(bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "0123");
  EXPECT_EQ(reader.Write("x", 1), 0u);  // no write access
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());

  FileStream writer;
  // CreateAlways makes the file but not the folder it would lie in.
  ASSERT_TRUE(writer.Open(Path("out/Save.bin"), CreateAlways, AccessReadWrite) == false);  // no folder "out"
  ASSERT_TRUE(writer.Open(Path("Save.BIN"), CreateAlways, AccessReadWrite));
  EXPECT_EQ(writer.Write("abcdefgh", 8), 8u);
  EXPECT_EQ(writer.GetSize(), 8u);
  EXPECT_EQ(writer.SetSize(3), 3u);
  // The write left the position at 8, so the read needs this seek to see the three bytes that
  // remain.
  EXPECT_EQ(writer.Seek(0, SeekOrigin::Begin), 0u);
  EXPECT_EQ(writer.Read(bytes, 16), 3u);
  writer.Close();
  EXPECT_EQ(data_.ReadFile("save.bin"), "abc");  // data names are written lower case
}

TEST_F(FileStreamTest, OpenAlwaysAppendsAndMissingFileFails) {
  data_.WriteFile("log.txt", "0123456789");
  FileStream stream;
  ASSERT_TRUE(stream.Open(Path("log.txt"), OpenAlways, AccessReadWrite));
  // OpenAlways starts at the end of the existing 10 bytes, so the writes below extend the file to
  // 12 and then 13.
  EXPECT_EQ(stream.Tell(), 10u);
  EXPECT_EQ(stream.Write("ab", 2), 2u);
  EXPECT_EQ(stream.GetSize(), 12u);
  EXPECT_EQ(stream.Write("c", 1), 1u);
  EXPECT_EQ(stream.GetSize(), 13u);
  stream.Close();
  EXPECT_EQ(data_.ReadFile("log.txt"), "0123456789abc");

  EXPECT_FALSE(stream.Open(Path("missing.txt"), OpenExisting));
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_FALSE(stream.Open(Path("log.txt"), 7));  // unknown open mode
}

TEST_F(FileStreamTest, RangeStreamsShowTheirSliceOnly) {
  std::string bytes;
  for (int i = 0; i < 120; ++i) {
    // The byte at position i has the value i, so a byte read back tells where it came from; values
    // up to 119 also fit a signed char.
    bytes.push_back(static_cast<char>(i));
  }
  data_.WriteFile("pack.bin", bytes);
  FileStream range;
  ASSERT_TRUE(range.OpenRange(Path("pack.bin"), 100, 50));
  // 50 bytes were asked for from 100, but the file ends at 120, which leaves 20.
  EXPECT_EQ(range.GetSize(), 20u);
  EXPECT_EQ(range.Seek(0, SeekOrigin::End), 20u);
  EXPECT_EQ(range.Seek(0, SeekOrigin::Begin), 0u);
  char out[64] = {};
  ASSERT_EQ(range.Read(out, 64), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(out[i]), 100 + i);
  }
  EXPECT_EQ(range.SetSize(5), 20u);  // a range keeps its size

  ASSERT_TRUE(range.OpenRange(Path("pack.bin"), 10, 0));  // 0 = to the end
  EXPECT_EQ(range.GetSize(), 110u);
  // A start past the end is pulled back to 120, so the open succeeds with an empty window.
  ASSERT_TRUE(range.OpenRange(Path("pack.bin"), 500, 10));
  EXPECT_EQ(range.GetSize(), 0u);
  EXPECT_EQ(range.Read(out, 4), 0u);
}

TEST_F(FileStreamTest, SeekClampsToTheSize) {
  data_.WriteFile("ten.bin", "0123456789");
  FileStream stream(Path("ten.bin"), OpenExisting);
  struct Case {
    int64_t offset;
    SeekOrigin origin;
    uint32_t expected;
  };
  // The cases share one stream and their order matters: -4 from the end leaves 6, from which 2
  // onward gives 8, and -20 from there stops at 0. In the last case the origin is not a usable
  // one; offset 3 is dropped and the answer is 0.
  const Case cases[] = {{-1, SeekOrigin::Begin, 0},  {5, SeekOrigin::End, 10},     {-4, SeekOrigin::End, 6},
                        {2, SeekOrigin::Current, 8}, {-20, SeekOrigin::Current, 0}, {99, SeekOrigin::Begin, 10},
                        {3, static_cast<SeekOrigin>(0), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset;
  }
  char out[4];
  stream.Seek(0, SeekOrigin::End);
  EXPECT_EQ(stream.Read(out, 4), 0u);
  EXPECT_EQ(stream.Tell(), 10u);
}

TEST_F(FileStreamTest, RefusedNamesOpenNothing) {
  data_.WriteFile("inside/file.txt", "x");
  // This names the file just written, by way of the folder's own name, so a failure to open it
  // comes from the form of the name and not from a missing file.
  const std::string outside = data_.Name() + "/inside/file.txt";
  const char* names[] = {"../outside.txt", "inside/../../x", "//tmp/x", outside.c_str()};
  for (const char* name : names) {
    FileStream stream;
    EXPECT_FALSE(stream.Open(Path(name), OpenExisting)) << name;
    // CreateAlways needs no existing file, so its failure shows that the name itself was refused.
    EXPECT_FALSE(stream.Open(Path(name), CreateAlways)) << name;
    EXPECT_FALSE(FileSystem::Instance().Exists(Path(name))) << name;
  }
  EXPECT_TRUE(FileSystem::Instance().Exists(Path("inside/file.txt")));
}

TEST_F(FileStreamTest, UserFilesGoToThePerUserFolder) {
  FileStream stream;
  // The last Path argument is 0 with a bare name and 1 below with a full path; both must reach the
  // same file.
  ASSERT_TRUE(stream.Open(Path("Settings.ini", Path::kUserFolder, 0), CreateAlways));
  EXPECT_EQ(stream.Write("[a]", 3), 3u);
  stream.Close();
  const std::string full = TestUserFolder() + "/settings.ini";
  ASSERT_TRUE(stream.Open(Path(full.c_str(), Path::kUserFolder, 1), OpenExisting));
  EXPECT_EQ(stream.GetSize(), 3u);
  EXPECT_TRUE(data_.ReadFile("settings.ini").empty());  // nothing in the data folder
}

TEST_F(FileStreamTest, TryLockAnswersTakenOrBusy) {
  data_.WriteFile("lock.bin", "1");
  FileStream stream(Path("lock.bin"), OpenExisting);
  stream.Lock();
  int32_t fromOther = -1;
  // The lock is recursive, so a try from this thread would succeed; a second thread is needed to
  // see it busy. The join makes the result ready to read.
  std::thread([&] { fromOther = stream.TryLock(); }).join();
  EXPECT_EQ(fromOther, IStream::kLockBusy);
  stream.Unlock();
  std::thread([&] {
    fromOther = stream.TryLock();
    if (fromOther == IStream::kLockTaken) {
      // The thread that took the lock has to release it before it ends.
      stream.Unlock();
    }
  }).join();
  EXPECT_EQ(fromOther, IStream::kLockTaken);
}

TEST_F(FileStreamTest, RegularFilePositionsPastTheEndWithoutClamp) {
  data_.WriteFile("hundred.bin", std::string(100, 'h'));
  impl::IFile* file = FileSystem::Instance().OpenFile(Path("hundred.bin"), OpenExisting, AccessRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetOpenMode(), OpenExisting);
  // FileStream would clamp this to 100. From 110, going back 200 gives -90, which the file raises
  // to 0.
  EXPECT_EQ(file->Seek(10, SeekOrigin::End), 110u);
  EXPECT_EQ(file->Seek(-200, SeekOrigin::Current), 0u);
  EXPECT_EQ(file->SetSize(5), 100u);  // read-only: unchanged
  file->Close();
  EXPECT_EQ(file->Tell(), 0xFFFFFFFFu);
  // OpenFile hands ownership to the caller, and Close does not free the object.
  delete file;
}

}  // namespace
}  // namespace qon
