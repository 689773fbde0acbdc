/*
 * Checks who closes a stream when a ScopedStream replaces it, releases it or goes out of scope. A
 * stub stream counts its Close calls, and one holder is taken through owned, borrowed and owned
 * streams in turn, with the counts compared after each change.
 */
#include "runtime/io/stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qon {
namespace {

// A stream that only counts how often it was closed and where it was sought.
class CountingStream : public IStream {
 public:
  // Aborting here and in the async calls ends the test at once if the holder ever reaches them.
  TypeDescriptor& GetTypeDescriptor() const override { std::abort(); }
  uint32_t Read(void*, uint32_t) override { return 0; }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  // Echoes the offset, so a forwarded call (7 gives 7) can be told from a holder without a stream,
  // which gives 0.
  uint32_t Seek(int64_t offset, SeekOrigin) override { return static_cast<uint32_t>(offset); }
  AsyncReadRef ReadAsync(void*, uint32_t, uint32_t, uint32_t, void*, AsyncCompletion) override { std::abort(); }
  AsyncReadRef WriteAsync(const void*, uint32_t, uint32_t, uint32_t, void*, AsyncCompletion) override {
    std::abort();
  }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return false; }
  bool CanSeek() const override { return true; }
  uint32_t Tell() override { return 0; }
  uint32_t SetPosition(uint32_t p) override { return p; }
  uint32_t GetSize() override { return 0; }
  uint32_t SetSize(uint32_t) override { return 0; }
  int32_t GetAttribute() override { return 1; }
  void SetAttribute(int32_t) override {}
  void Flush() override {}
  void Lock() override {}
  int32_t TryLock() override { return kLockTaken; }
  void Unlock() override {}
  void Close() override { ++closes; }
  bool IsOpen() const override { return true; }

  int closes = 0;
};

TEST(ScopedStreamTest, ClosesOwnedStreamsAndForgetsBorrowedOnes) {
  // Declared outside the block so that the streams outlive the holder and their counts can be read
  // afterwards.
  CountingStream owned, borrowed, next;
  {
    ScopedStream holder;
    EXPECT_TRUE(holder.Attach(&owned, false));
    EXPECT_EQ(holder.Seek(7, SeekOrigin::Begin), 7u);
    EXPECT_TRUE(holder.Attach(&borrowed, true));  // replacing an owned stream closes it
    EXPECT_EQ(owned.closes, 1);
    EXPECT_TRUE(holder.Attach(&next, false));  // replacing a borrowed one does not
    EXPECT_EQ(borrowed.closes, 0);
    holder.Release();
    EXPECT_EQ(next.closes, 1);
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(holder.Seek(3, SeekOrigin::Begin), 0u);
    holder.Attach(&borrowed, true);
  }  // leaving scope releases: the borrowed stream stays untouched
  EXPECT_EQ(borrowed.closes, 0);
  // Still 1: neither the later attachments nor the holder's destructor closed it again.
  EXPECT_EQ(owned.closes, 1);
}

}  // namespace
}  // namespace qon
