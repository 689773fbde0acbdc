/*
 * Checks the stream's limits on small buffers: short counts at the capacity and at the end,
 * clamped seeks, refused writes, locking from two threads, and the release of owned memory. The
 * tests use stack buffers that the stream does not own, except the last, which takes blocks from
 * the global heap and compares its free total before and after.
 */
#include "runtime/io/memory_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "runtime/heap.h"
#include "runtime/memory_manager.h"
#include "runtime/type_descriptor.h"

namespace qon {
namespace {

TEST(MemoryStreamTest, WritesGrowTheSizeUpToTheCapacityAndNoFurther) {
  char buffer[100] = {};
  MemoryStream stream;
  stream.Open(buffer, sizeof(buffer), false, true);
  // Open starts the size at the full 100 bytes, so it is cut to 10 first to leave room to grow.
  EXPECT_EQ(stream.SetSize(10), 10u);
  char bytes[100];
  std::memset(bytes, 'x', sizeof(bytes));
  EXPECT_EQ(stream.Write(bytes, 20), 20u);
  EXPECT_EQ(stream.GetSize(), 20u);
  EXPECT_EQ(stream.Write(bytes, 100), 80u);  // the caller sees the short count
  EXPECT_EQ(stream.GetSize(), 100u);
  EXPECT_EQ(stream.Tell(), 100u);
  EXPECT_EQ(stream.Write(bytes, 1), 0u);
  EXPECT_EQ(stream.SetSize(1000), 100u);
}

TEST(MemoryStreamTest, ReadOnlyStreamRefusesWritesAndSizeChanges) {
  char buffer[10] = "abcdefghi";
  // The array holds nine letters and the terminator, hence a size of 10.
  MemoryStream stream(buffer, sizeof(buffer), false);
  EXPECT_TRUE(stream.IsOpen());
  EXPECT_FALSE(stream.CanWrite());
  EXPECT_EQ(stream.Write("zz", 2), 0u);
  EXPECT_EQ(stream.SetSize(5), 10u);
  EXPECT_STREQ(buffer, "abcdefghi");
  EXPECT_EQ(stream.GetAttribute(), 1);
  EXPECT_STREQ(stream.GetTypeDescriptor().GetName(), "MemoryStream");
  EXPECT_STREQ(stream.GetTypeDescriptor().GetScope(), "qon");
  EXPECT_EQ(stream.GetTypeDescriptor().GetFlags(), 0x10002004u);
}

TEST(MemoryStreamTest, SeekClampsIntoTheStream) {
  char buffer[10] = {};
  MemoryStream stream(buffer, sizeof(buffer), false);
  struct Case {
    uint32_t from;
    int64_t offset;
    SeekOrigin origin;
    uint32_t expected;
  };
  // The cases start from position 4 in a stream of 10 bytes. INT64_MIN shows that the clamp must
  // come before the narrowing: the low 32 bits of INT64_MIN + 4 alone would give 4, not 0.
  const Case cases[] = {
      {4, -5, SeekOrigin::Begin, 0},         {4, 20, SeekOrigin::Begin, 10},
      {4, 3, SeekOrigin::Current, 7},        {4, -9, SeekOrigin::Current, 0},
      {4, 10, SeekOrigin::Current, 10},      {4, -3, SeekOrigin::End, 7},
      {4, 5, SeekOrigin::End, 10},           {4, -11, SeekOrigin::End, 0},
      {4, 2, static_cast<SeekOrigin>(9), 4},  // an unknown origin keeps the position
      {4, INT64_MIN, SeekOrigin::Current, 0}, {4, INT64_MAX, SeekOrigin::Begin, 10},
  };
  for (const Case& c : cases) {
    stream.SetPosition(c.from);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset;
    EXPECT_EQ(stream.Tell(), c.expected);
  }
  EXPECT_EQ(stream.SetPosition(1000), 10u);
}

TEST(MemoryStreamTest, ReadAtTheEndReturnsNothing) {
  char buffer[6] = "hello";
  // Length 5 leaves the terminator out, so the reads below give 3 bytes, then the remaining 2,
  // then 0.
  MemoryStream stream(buffer, 5, false);
  char out[8] = {};
  EXPECT_EQ(stream.Read(out, 3), 3u);
  EXPECT_EQ(stream.Read(out, 8), 2u);
  EXPECT_EQ(stream.Read(out, 8), 0u);
  EXPECT_EQ(stream.Tell(), 5u);
}

TEST(MemoryStreamTest, TryLockAnswersTakenOrBusy) {
  char buffer[4] = {};
  MemoryStream stream(buffer, sizeof(buffer), false);
  EXPECT_EQ(stream.TryLock(), IStream::kLockTaken);
  EXPECT_EQ(stream.TryLock(), IStream::kLockTaken);  // recursive on the same thread
  int32_t fromOther = -1;
  // Needs a second thread, as the owning thread would simply get the lock again. Joining at once
  // makes fromOther ready to read.
  std::thread([&] { fromOther = stream.TryLock(); }).join();
  EXPECT_EQ(fromOther, IStream::kLockBusy);
  // One Unlock for each successful TryLock; after a single one the other thread would still find
  // the lock busy.
  stream.Unlock();
  stream.Unlock();
  std::thread([&] {
    fromOther = stream.TryLock();
    stream.Unlock();
  }).join();
  EXPECT_EQ(fromOther, IStream::kLockTaken);
}

TEST(MemoryStreamTest, OwnedBufferIsFreedOnceAndStreamReopens) {
  Heap* heap = MemoryManager::Instance().GetGlobalHeap();
  const uint32_t freeBefore = heap->GetTotalFree();
  char* first = static_cast<char*>(heap->Allocate(4096));
  ASSERT_NE(first, nullptr);
  MemoryStream stream(first, 4096, true);
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
  stream.Close();  // a second close frees nothing
  EXPECT_EQ(heap->GetTotalFree(), freeBefore);

  char* second = static_cast<char*>(heap->Allocate(64));
  ASSERT_NE(second, nullptr);
  std::memcpy(second, "again", 6);
  stream.Open(second, 64, true);
  char out[6] = {};
  EXPECT_EQ(stream.Read(out, 6), 6u);
  EXPECT_STREQ(out, "again");
  // The stream is now open on a null buffer it does not own, so its destructor has nothing to
  // free.
  stream.Open(nullptr, 0, false);  // reopening frees the owned buffer
  EXPECT_EQ(heap->GetTotalFree(), freeBefore);
}

}  // namespace
}  // namespace qon
