/*
 * Drives the service end to end: requests enter through the streams' ReadAsync and WriteAsync, and
 * the tests compare end states, byte counts and the order of stream calls. JournalStream logs its
 * reads and writes in the fixture's Journal and can hold the calling thread inside one, so a test
 * can arrange the queue while the worker is stuck and then let it run. Completions collects what
 * the dispatcher reports. The fixture starts the one shared AsyncIO instance before each test and
 * shuts it down afterwards.
 */
#include "runtime/io/async_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/io/io_test_support.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/path.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"

namespace qon {
namespace {

// What the streams of one test did, in the order they did it.
struct Journal {
  // Needed because the worker adds entries while the test thread may add or read them.
  std::mutex mutex;
  std::vector<std::string> entries;
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> hold(mutex);
    entries.push_back(entry);
  }
  // Returns a copy and clears nothing, so a second call would give the earlier entries again.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(mutex);
    return entries;
  }
};

// A memory stream that notes every read and write in a journal and, while its
// gate is closed, stops inside a transfer until the test opens it.
class JournalStream : public MemoryStream {
 public:
  JournalStream(const char* name, Journal* journal, uint32_t size, bool writable = false)
      : name_(name), journal_(journal), bytes_(size) {
    for (uint32_t i = 0; i < size; ++i) {
      // Neighbouring bytes differ by 7 (byte 20 is built from 140, byte 21 from 147), so data from
      // a slightly wrong offset fails the comparison.
      bytes_[i] = static_cast<char>(i * 7);
    }
    Open(bytes_.data(), size, false, writable);
  }
  // Closes while bytes_ and the gate's members still exist; by the time a base class destructor
  // runs they are gone.
  ~JournalStream() override { DoClose(); }

  // Logs the requested count before the bytes move, so a read of 100 that yields only 40 still
  // appears as 100.
  uint32_t Read(void* buffer, uint32_t count) override {
    journal_->Add(name_ + ":" + std::to_string(count));
    Pass();
    return MemoryStream::Read(buffer, count);
  }
  uint32_t Write(const void* buffer, uint32_t count) override {
    journal_->Add(name_ + ":w" + std::to_string(count));
    Pass();
    return MemoryStream::Write(buffer, count);
  }

  // Clears entered_ too, so that WaitUntilInside waits for the next transfer and not for an
  // earlier one. Call it before queueing the request that should be held.
  void CloseGate() {
    std::lock_guard<std::mutex> hold(mutex_);
    closed_ = true;
    entered_ = false;
  }
  void OpenGate() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      closed_ = false;
    }
    changed_.notify_all();
  }
  void WaitUntilInside() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return entered_; });
  }
  const std::vector<char>& Bytes() const { return bytes_; }

 private:
  // Announces the arrival, then waits for the gate. Both directions share one condition variable,
  // and the wait releases the mutex so that OpenGate can take it.
  void Pass() {
    std::unique_lock<std::mutex> hold(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(hold, [&] { return !closed_; });
  }

  std::string name_;
  Journal* journal_;
  std::vector<char> bytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool entered_ = false;
};

// A stream that cannot be locked at all.
class UnlockableStream : public MemoryStream {
 public:
  UnlockableStream() { Open(buffer_, sizeof(buffer_), false); }
  // This answer is neither taken nor busy, so TakeRequest ends the request as failed and does not
  // keep it for another pass.
  int32_t TryLock() override { return kLockUnsupported; }

 private:
  char buffer_[8] = {};
};

// Entries with the same index come from the same call. The dispatcher writes here, so the object
// must outlive the expected callbacks, and readers take the mutex.
struct Completions {
  std::mutex mutex;
  std::vector<int32_t> states;
  std::vector<uint32_t> transferred;
};

// Runs on the dispatcher thread. The request's user data must point to a Completions object, as
// the cast does not check it.
void NoteCompletion(AsyncReadRef* request) {
  auto* completions = static_cast<Completions*>(request->GetRequestData());
  std::lock_guard<std::mutex> hold(completions->mutex);
  completions->states.push_back(request->GetState());
  completions->transferred.push_back(request->BytesTransferred());
}

// Waits (bounded, so a fault shows as a failure and not a hang) for a condition.
template <typename Condition>
bool Eventually(Condition condition) {
  // Allows at least 20 seconds in steps of 1 ms, then tests once more after the last sleep.
  for (int i = 0; i < 20000; ++i) {
    if (condition()) {
      return true;
    }
    platform::SleepMilliseconds(1);
  }
  return condition();
}

class AsyncIOTest : public testing::Test {
 protected:
  void SetUp() override {
    // The thread manager is left running from test to test, but one test deinitializes it, so each
    // test checks before starting the service.
    if (!ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(ThreadManager::Instance().Initialize());
    }
    ASSERT_TRUE(io_.Initialize(MemoryManager::Instance().GetGlobalHeap()));
  }
  void TearDown() override {
    // Joins the service's threads first, so that they count as finished when the manager releases
    // such threads.
    io_.Shutdown();
    ThreadManager::Instance().ReleaseFinishedThreads();
  }

  AsyncIO& io_ = AsyncIO::Instance();
  Journal journal_;
};

TEST_F(AsyncIOTest, LargeReadGoesInChunks) {
  JournalStream stream("s", &journal_, 1000000);
  std::vector<char> out(1000000);
  AsyncReadRef read = stream.ReadAsync(out.data(), 1000000, 0, 5, nullptr, nullptr);
  ASSERT_FALSE(read.IsNull());
  ASSERT_TRUE(Eventually([&] { return !read.IsPending(); }));
  EXPECT_EQ(read.GetState(), AsyncRequest::kDone);
  EXPECT_EQ(read.BytesTransferred(), 1000000u);
  // 1000000 bytes make three chunks of 262144, together 786432, and a rest of 213568.
  EXPECT_EQ(journal_.Take(), (std::vector<std::string>{"s:262144", "s:262144", "s:262144", "s:213568"}));
  EXPECT_EQ(std::memcmp(out.data(), stream.Bytes().data(), out.size()), 0);
}

TEST_F(AsyncIOTest, MixedPrioritiesKeepChunkingAndOrder) {
  // The worker is held inside the first chunk of a big, unimportant read while
  // more urgent reads arrive; it finishes that chunk, serves them by priority
  // (equal priorities in queue order), then goes on with the big read.
  JournalStream big("big", &journal_, 1000000);
  JournalStream a("a", &journal_, 100), b("b", &journal_, 100), c("c", &journal_, 100), d("d", &journal_, 100);
  std::vector<char> out(1000000);
  char small[4][100];
  // Closed before the read is queued; otherwise the worker could run through the first chunk
  // before the urgent reads arrive.
  big.CloseGate();
  AsyncReadRef bigRead = big.ReadAsync(out.data(), 1000000, 0, 1, nullptr, nullptr);
  big.WaitUntilInside();
  AsyncReadRef reads[] = {
      a.ReadAsync(small[0], 100, 0, 5, nullptr, nullptr),
      b.ReadAsync(small[1], 100, 0, 9, nullptr, nullptr),
      c.ReadAsync(small[2], 100, 0, 7, nullptr, nullptr),
      d.ReadAsync(small[3], 100, 0, 7, nullptr, nullptr),
  };
  // Queueing 5 and then 9 raised the watermark from 1; the two reads of priority 7 cannot lower
  // it.
  EXPECT_EQ(io_.GetWatermark(), 9u);
  big.OpenGate();
  ASSERT_TRUE(Eventually([&] { return !bigRead.IsPending(); }));
  for (AsyncReadRef& r : reads) {
    ASSERT_TRUE(Eventually([&] { return !r.IsPending(); }));
    EXPECT_EQ(r.GetState(), AsyncRequest::kDone);
  }
  // The big read stops after one chunk because 1 < 9. Then come b (9), c and d (both 7, in queue
  // order) and a (5). With only the big read left the watermark falls to 1, so its remaining three
  // chunks follow without a break.
  EXPECT_EQ(journal_.Take(), (std::vector<std::string>{"big:262144", "b:100", "c:100", "d:100", "a:100",
                                                       "big:262144", "big:262144", "big:213568"}));
  EXPECT_EQ(bigRead.BytesTransferred(), 1000000u);
  EXPECT_EQ(std::memcmp(out.data(), big.Bytes().data(), out.size()), 0);
}

TEST_F(AsyncIOTest, ShortReadIsDoneWithItsCountAndShortWriteFails) {
  JournalStream stream("s", &journal_, 1000, true);
  Completions completions;
  char out[100];
  // The stream holds 1000 bytes: from offset 960 only 40 can be read, and from 950 only 50 can be
  // written.
  AsyncReadRef read = stream.ReadAsync(out, 100, 960, 3, &completions, &NoteCompletion);
  char in[100] = {};
  AsyncReadRef write = stream.WriteAsync(in, 100, 950, 3, &completions, &NoteCompletion);
  ASSERT_TRUE(Eventually([&] { return !read.IsPending() && !write.IsPending(); }));
  EXPECT_EQ(read.GetState(), AsyncRequest::kDone);
  EXPECT_EQ(read.BytesTransferred(), 40u);
  EXPECT_EQ(write.GetState(), AsyncRequest::kFailed);  // only 50 of 100 bytes fit
  EXPECT_EQ(write.BytesTransferred(), 50u);
  // Waited for separately, because a request stops being pending before the dispatcher has called
  // its completion function.
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> hold(completions.mutex);
    return completions.states.size() == 2;
  }));

  // The same rules on the immediate path.
  AsyncReadRef now = stream.ReadAsync(out, 100, 990, kAsyncImmediate, nullptr, nullptr);
  // No waiting is needed, as the transfer ran inside ReadAsync; 10 bytes lie between offset 990
  // and the end.
  EXPECT_EQ(now.GetState(), AsyncRequest::kDone);
  EXPECT_EQ(now.BytesTransferred(), 10u);
  AsyncReadRef nowWrite = stream.WriteAsync(in, 100, 990, kAsyncImmediate, nullptr, nullptr);
  EXPECT_EQ(nowWrite.GetState(), AsyncRequest::kFailed);
  EXPECT_EQ(nowWrite.BytesTransferred(), 10u);
}

TEST_F(AsyncIOTest, ImmediateRequestKeepsThePositionAndCallsNoCompletion) {
  JournalStream stream("s", &journal_, 64);
  // A position away from both 0 and the read's offset 20, so that a missing seek back would show.
  stream.SetPosition(7);
  Completions completions;
  char out[16];
  AsyncReadRef read = stream.ReadAsync(out, 16, 20, kAsyncImmediate, &completions, &NoteCompletion);
  EXPECT_EQ(read.GetState(), AsyncRequest::kDone);  // before ReadAsync returned
  EXPECT_EQ(read.BytesTransferred(), 16u);
  EXPECT_EQ(stream.Tell(), 7u);
  EXPECT_EQ(std::memcmp(out, stream.Bytes().data() + 20, 16), 0);
  // The absence of a call cannot be waited for, so the pause gives an unwanted one time to arrive.
  platform::SleepMilliseconds(20);
  std::lock_guard<std::mutex> hold(completions.mutex);
  EXPECT_TRUE(completions.states.empty());
}

TEST_F(AsyncIOTest, CancelledAndClosedRequestsReportTheirState) {
  JournalStream gate("gate", &journal_, 16);
  gate.CloseGate();
  char sink[16];
  // Occupies the worker, so that the requests queued next are still untouched when they are
  // cancelled.
  AsyncReadRef blocker = gate.ReadAsync(sink, 16, 0, 100, nullptr, nullptr);
  gate.WaitUntilInside();

  Completions completions;
  // Allocated on the heap so that the stream can be deleted while its cancelled requests are still
  // in the queue. The worker may then only unlink them and must not use their stream pointers.
  auto* closing = new JournalStream("closing", &journal_, 32);
  char out[3][32];
  AsyncReadRef cancelled = closing->ReadAsync(out[0], 32, 0, 5, &completions, &NoteCompletion);
  AsyncReadRef closed1 = closing->ReadAsync(out[1], 32, 0, 5, &completions, &NoteCompletion);
  AsyncReadRef closed2 = closing->ReadAsync(out[2], 32, 0, 5, &completions, &NoteCompletion);
  EXPECT_TRUE(cancelled.Cancel());
  // The state is no longer a pending one, so neither exchange in CancelRequest succeeds.
  EXPECT_FALSE(cancelled.Cancel());  // already cancelled
  closing->Close();
  delete closing;
  gate.OpenGate();
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> hold(completions.mutex);
    return completions.states.size() == 3;
  }));
  std::lock_guard<std::mutex> hold(completions.mutex);
  // Both ways of cancelling end in the same state, kCancelled, written here as 4.
  EXPECT_EQ(completions.states, (std::vector<int32_t>{4, 4, 4}));
  EXPECT_EQ(completions.transferred, (std::vector<uint32_t>{0, 0, 0}));
  // Only the blocker reached a stream; nothing was read from the closed one.
  EXPECT_EQ(journal_.Take(), (std::vector<std::string>{"gate:16"}));
}

TEST_F(AsyncIOTest, CancelAndCloseWaitForATransferInProgress) {
  for (const bool closeInstead : {false, true}) {
    JournalStream stream("s", &journal_, 4096);
    std::vector<char> out(4096);
    stream.CloseGate();
    AsyncReadRef read = stream.ReadAsync(out.data(), 4096, 0, 5, nullptr, nullptr);
    stream.WaitUntilInside();  // the worker is now moving bytes into `out`
    std::atomic<bool> returned{false};
    // Runs on its own thread because the call is expected to block until the test opens the gate.
    std::thread canceller([&] {
      if (closeInstead) {
        stream.Close();
      } else {
        read.Cancel();
      }
      returned = true;
    });
    // Leaves a cancel or close that does not wait enough time to return and be caught by the next
    // check.
    platform::SleepMilliseconds(50);
    EXPECT_FALSE(returned.load()) << (closeInstead ? "close" : "cancel") << " returned during the transfer";
    stream.OpenGate();
    canceller.join();
    EXPECT_TRUE(returned.load());
    ASSERT_TRUE(Eventually([&] { return !read.IsPending(); }));
  }
}

TEST_F(AsyncIOTest, BusyStreamIsSkippedAndUnlockableStreamFails) {
  JournalStream held("held", &journal_, 8), free("free", &journal_, 8);
  UnlockableStream unlockable;
  // The lock belongs to the test thread, so the worker's TryLock finds the stream busy.
  held.Lock();
  char out[3][8];
  AsyncReadRef waiting = held.ReadAsync(out[0], 8, 0, 9, nullptr, nullptr);
  AsyncReadRef failing = unlockable.ReadAsync(out[1], 8, 0, 8, nullptr, nullptr);
  // The least urgent of the three, yet it must be served while the request of priority 9 waits for
  // its stream.
  AsyncReadRef served = free.ReadAsync(out[2], 8, 0, 1, nullptr, nullptr);
  ASSERT_TRUE(Eventually([&] { return !served.IsPending() && !failing.IsPending(); }));
  EXPECT_EQ(served.GetState(), AsyncRequest::kDone);
  EXPECT_EQ(failing.GetState(), AsyncRequest::kFailed);
  EXPECT_TRUE(waiting.IsPending());
  held.Unlock();
  // No new request is queued here; the worker finds the free lock when its back-off wait runs out.
  ASSERT_TRUE(Eventually([&] { return !waiting.IsPending(); }));
  EXPECT_EQ(waiting.GetState(), AsyncRequest::kDone);
}

TEST_F(AsyncIOTest, PoolGrowsAndFinishedRequestsReturn) {
  JournalStream stream("s", &journal_, 4);
  char out[4];
  std::vector<AsyncReadRef> kept;
  // One more than kReservedRequests, so the last request makes the pool grow. Immediate requests
  // have ended when they return, which leaves the handles as their only references.
  for (int i = 0; i < 257; ++i) {
    kept.push_back(stream.ReadAsync(out, 4, 0, kAsyncImmediate, nullptr, nullptr));
    ASSERT_FALSE(kept.back().IsNull()) << i;
  }
  EXPECT_EQ(io_.GetLiveRequestCount(), 257u);
  io_.ReleaseCompletedRequests();
  EXPECT_EQ(io_.GetLiveRequestCount(), 257u);  // every one still has a handle
  kept.clear();
  io_.ReleaseCompletedRequests();
  EXPECT_EQ(io_.GetLiveRequestCount(), 0u);
}

TEST_F(AsyncIOTest, RaisedPriorityOvertakesAndStoppedServiceRefuses) {
  JournalStream gate("gate", &journal_, 4), a("a", &journal_, 4), b("b", &journal_, 4);
  char out[3][4];
  gate.CloseGate();
  AsyncReadRef blocker = gate.ReadAsync(out[0], 4, 0, 50, nullptr, nullptr);
  gate.WaitUntilInside();
  AsyncReadRef first = a.ReadAsync(out[1], 4, 0, 2, nullptr, nullptr);
  AsyncReadRef second = b.ReadAsync(out[2], 4, 0, 1, nullptr, nullptr);
  // Lifts b from 1 to 3, past the 2 of a. The worker is still held, so the new order takes effect
  // at the Refresh after the gate's read.
  EXPECT_TRUE(second.SetPriority(3));
  EXPECT_EQ(second.GetPriority(), 3u);
  gate.OpenGate();
  ASSERT_TRUE(Eventually([&] { return !first.IsPending() && !second.IsPending(); }));
  EXPECT_EQ(journal_.Take(), (std::vector<std::string>{"gate:4", "b:4", "a:4"}));

  // With the handles gone no request is referenced any more, so Shutdown can return the records
  // and shut the pool down.
  blocker.Reset();
  first.Reset();
  second.Reset();
  io_.Shutdown();
  EXPECT_TRUE(a.ReadAsync(out[1], 4, 0, 2, nullptr, nullptr).IsNull());
  // An immediate request needs no worker but is refused as well, since Queue checks running_
  // first.
  EXPECT_TRUE(a.ReadAsync(out[1], 4, 0, kAsyncImmediate, nullptr, nullptr).IsNull());
}

TEST_F(AsyncIOTest, WorkerAndAnotherReaderShareOneFileStream) {
  ScratchFolder data;
  std::string bytes(3000000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i * 131) >> 3);
  }
  data.WriteFile("shared.bin", bytes);
  FileSystem::Instance().Initialize(MemoryManager::Instance().GetGlobalHeap(), true);
  {
    // The inner block ends the stream's life before the file system is shut down.
    FileStream stream(Path("shared.bin"), OpenExisting);
    ASSERT_TRUE(stream.IsOpen());
    std::vector<char> out(2000000);
    AsyncReadRef read = stream.ReadAsync(out.data(), 2000000, 1000000, 5, nullptr, nullptr);
    // Meanwhile this thread reads other parts of the same stream, keeping each
    // seek and read together under the stream's lock.
    char piece[4096];
    uint32_t rounds = 0;
    // Runs at least 50 rounds even if the asynchronous read ends early, and goes on for as long as
    // it is pending.
    while (read.IsPending() || rounds < 50) {
      // Steps through the file by 7919 bytes and wraps at 2995904, so a piece of 4096 bytes always
      // fits before the end.
      const uint32_t at = (rounds * 7919u) % (3000000u - sizeof(piece));
      stream.Lock();
      ASSERT_EQ(stream.Seek(at, SeekOrigin::Begin), at);
      ASSERT_EQ(stream.Read(piece, sizeof(piece)), sizeof(piece));
      stream.Unlock();
      ASSERT_EQ(std::memcmp(piece, bytes.data() + at, sizeof(piece)), 0) << at;
      ++rounds;
    }
    EXPECT_EQ(read.GetState(), AsyncRequest::kDone);
    EXPECT_EQ(read.BytesTransferred(), 2000000u);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 1000000, out.size()), 0);
  }
  FileSystem::Instance().Shutdown();
}

// The worker and the dispatcher wait for work without a time limit; a stop from
// the thread manager (its Deinitialize, which also runs at process exit) must
// wake them. Left waiting, the manager gives up on them only after its bound.
TEST_F(AsyncIOTest, ThreadManagerStopsTheWaitingThreadsAndTheServiceComesBack) {
  // Stops the threads behind the service's back. running_ stays true, and it is workerGone_ that
  // makes the next request come back empty.
  ThreadManager::Instance().Deinitialize(10.0);
  char buffer[16] = {};
  MemoryStream stream(buffer, sizeof(buffer), false);
  char out[16];
  EXPECT_TRUE(stream.ReadAsync(out, 16, 0, 5, nullptr, nullptr).IsNull()) << "a request nobody would serve was taken";
  ASSERT_TRUE(ThreadManager::Instance().Initialize());
  // Start calls Shutdown first, which only lets go of the stopped threads, and then clears
  // workerGone_. The thread manager must be up again by then, because it creates the new threads.
  ASSERT_TRUE(io_.Initialize(MemoryManager::Instance().GetGlobalHeap()));
  AsyncReadRef read = stream.ReadAsync(out, 16, 0, 5, nullptr, nullptr);
  ASSERT_FALSE(read.IsNull());
  ASSERT_TRUE(Eventually([&] { return !read.IsPending(); }));
  EXPECT_EQ(read.GetState(), AsyncRequest::kDone);
}

// An exit() while the service idles (libX11's IO-error handler calls it from a
// frame) runs the thread manager's destructor, which stops and joins the
// threads. The alarm fires well before the manager would give up on a thread
// that does not answer, so a worker deaf to the stop kills the child.
TEST_F(AsyncIOTest, ExitWhileTheWorkerWaitsReturns) {
  // In this style the child runs the test binary afresh up to the statement below, so SetUp gives
  // it a worker and a dispatcher of its own. A plain fork would copy only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static_assert(ThreadManager::kStopWaitSeconds > 4.0);
        alarm(4);
        platform::SleepMilliseconds(20);  // both threads are in their waits
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace qon
