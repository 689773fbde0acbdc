/*
 * Drives the cooperative job scheduler pass by pass and compares the order of turns with an
 * expected string. Most jobs append a tag to a shared trace each time they run, and RunPasses cuts
 * that trace at the pass boundaries. Other tests cover suspending, cancelling, reclaiming of
 * records, pool growth, deep stacks, nested managers, shutdown and threads. Jobs get raw pointers
 * to test locals, so a job must have finished before its data goes out of scope.
 */
#include "runtime/fiber_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/fiber.h"
#include "runtime/memory_manager.h"

#if defined(ZEMBROLIA_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

namespace qon {
namespace {

struct Tracer {
  std::string* trace;
  char tag;
  int rounds;  // yields before returning
  int32_t result;
};

// Takes rounds + 1 turns: the lower-case tag before each yield, then the upper-case tag in the
// turn that returns. With tag 'a' and rounds 2 it leaves a, a, A over three passes.
int32_t TraceAndYield(void* data) {
  Tracer* tracer = static_cast<Tracer*>(data);
  for (int round = 0; round < tracer->rounds; ++round) {
    *tracer->trace += tracer->tag;
    Job::Yield();
  }
  *tracer->trace += static_cast<char>(tracer->tag - 'a' + 'A');  // upper case: the function returns
  return tracer->result;
}

// Runs passes until idle, recording the trace of each pass between '|'.
std::string RunPasses(FiberManager& manager, std::string& trace, int maxPasses = 100) {
  std::string passes;
  for (int pass = 0; pass < maxPasses; ++pass) {
    trace.clear();
    const bool more = manager.RunOnce();
    passes += trace + "|";
    // The pass that finishes the last job returns false, and its trace has already been added by
    // then.
    if (!more) break;
  }
  return passes;
}

// Locals of a test body, job handles included, are destroyed before the fixture's manager, so no
// handle is left pointing at a record that the manager's destructor frees.
class FiberManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(manager.Initialize()); }
  std::string trace;  // outlives the manager, whose shutdown may still run jobs
  FiberManager manager;
};

TEST_F(FiberManagerTest, EachPassGivesEveryReadyJobOneTurnInListOrder) {
  Tracer a{&trace, 'a', 2, 10};
  Tracer b{&trace, 'b', 0, 20};
  Tracer c{&trace, 'c', 3, 30};
  JobHandle ha = manager.CreateJob("a", &TraceAndYield, &a);
  JobHandle hb = manager.CreateJob("b", &TraceAndYield, &b);
  JobHandle hc = manager.CreateJob("c", &TraceAndYield, &c);
  ASSERT_TRUE(ha.IsValid() && hb.IsValid() && hc.IsValid());
  EXPECT_EQ(ha.GetState(), Job::kReady);
  EXPECT_STREQ(hc.GetName(), "c");
  // b returns in its first turn, a in its third and c in its fourth, so the last pass holds c
  // alone.
  EXPECT_EQ(RunPasses(manager, trace), "aBc|ac|Ac|C|");
  EXPECT_TRUE(ha.IsDone() && hb.IsDone() && hc.IsDone());
  EXPECT_EQ(ha.GetResult(), 10);
  EXPECT_EQ(hb.GetResult(), 20);
  EXPECT_EQ(hc.GetResult(), 30);
  EXPECT_EQ(platform::GetCurrentFiber(), nullptr);  // the thread is a plain thread again after each pass
}

struct Spawner {
  FiberManager* manager;
  std::string* trace;
  Tracer child;
  JobHandle childHandle;
};

int32_t SpawnThenYield(void* data) {
  Spawner* spawner = static_cast<Spawner*>(data);
  *spawner->trace += 's';
  // The child is appended behind the running job, where the pass's cursor has yet to go, so it
  // gets its first turn as soon as this job yields.
  spawner->childHandle = spawner->manager->CreateJob("child", &TraceAndYield, &spawner->child);
  Job::Yield();
  *spawner->trace += 'S';
  return 0;
}

TEST_F(FiberManagerTest, JobCreatedDuringAPassRunsLaterInTheSamePass) {
  Spawner spawner{&manager, &trace, {&trace, 'x', 1, 0}, {}};
  manager.CreateJob("spawner", &SpawnThenYield, &spawner);
  EXPECT_EQ(RunPasses(manager, trace), "sx|SX|");
}

int32_t ReportCurrent(void* data) {
  *static_cast<std::string*>(data) = Job::GetCurrent().GetName();
  return 0;
}

TEST_F(FiberManagerTest, YieldAndGetCurrentOutsideAJob) {
  Job::Yield();  // returns at once
  EXPECT_FALSE(Job::GetCurrent().IsValid());
  EXPECT_FALSE(manager.RunOnce());  // no jobs: false, and the thread is not converted
  EXPECT_EQ(platform::GetCurrentFiber(), nullptr);
  std::string seen;
  manager.CreateJob("Reporter", &ReportCurrent, &seen);
  manager.RunOnce();
  EXPECT_EQ(seen, "Reporter");
  EXPECT_FALSE(Job::GetCurrent().IsValid());
}

TEST_F(FiberManagerTest, SuspendedJobIsSkippedUntilResumed) {
  Tracer a{&trace, 'a', 3, 0};
  Tracer b{&trace, 'b', 3, 0};
  JobHandle ha = manager.CreateJob("a", &TraceAndYield, &a);
  JobHandle hb = manager.CreateJob("b", &TraceAndYield, &b);
  EXPECT_FALSE(hb.Resume());  // only from suspend requested or suspended
  // The request alone keeps b out of the next pass, because PassControl picks only ready and
  // cancel-requested jobs; Pass turns it into a suspension once the round is over.
  ASSERT_TRUE(hb.Suspend());
  EXPECT_FALSE(hb.Suspend());  // only from ready
  EXPECT_EQ(hb.GetState(), Job::kSuspendRequested);
  EXPECT_FALSE(hb.IsSuspended());
  trace.clear();
  EXPECT_TRUE(manager.RunOnce());
  EXPECT_EQ(trace, "a");
  EXPECT_TRUE(hb.IsSuspended());  // the pass made the request a suspension
  trace.clear();
  manager.RunOnce();
  EXPECT_EQ(trace, "a");
  // Without this RunPasses would go on to its limit of 100: a suspended job counts as unfinished,
  // so RunOnce would keep returning true.
  ASSERT_TRUE(hb.Resume());
  EXPECT_EQ(hb.GetState(), Job::kReady);
  // a has spent two of its three yields while b has spent none, so a returns in the second pass
  // from here and b in the fourth.
  EXPECT_EQ(RunPasses(manager, trace), "ab|Ab|b|B|");
  EXPECT_FALSE(hb.Suspend());  // done
}

struct Canceller {
  JobHandle self;
  int rounds = 0;
  bool called = false;
};

// Polls its own state, because a cancelled job stays runnable and ends only when its function
// returns. rounds counts the turns that ended in a yield.
int32_t LoopUntilCancelled(void* data) {
  Canceller* canceller = static_cast<Canceller*>(data);
  canceller->called = true;
  while (Job::GetCurrent().GetState() != Job::kCancelRequested) {
    ++canceller->rounds;
    Job::Yield();
  }
  return 99;
}

TEST_F(FiberManagerTest, CancelBeforeTheFirstTurnSkipsTheFunction) {
  Canceller canceller;
  JobHandle job = manager.CreateJob("never", &LoopUntilCancelled, &canceller);
  ASSERT_TRUE(job.Cancel());
  EXPECT_FALSE(job.Cancel());  // already cancelling
  // A cancel-requested job still gets a turn; it ends there without entering its function, which
  // leaves nothing unfinished and a result of 0.
  EXPECT_FALSE(manager.RunOnce());
  EXPECT_TRUE(job.IsDone());
  EXPECT_FALSE(canceller.called);
  EXPECT_EQ(job.GetResult(), 0);
  EXPECT_FALSE(job.Cancel());  // done
}

TEST_F(FiberManagerTest, CancelledJobKeepsRunningUntilItNoticesAndReturns) {
  Canceller canceller;
  canceller.self = manager.CreateJob("loop", &LoopUntilCancelled, &canceller);
  JobHandle job = canceller.self;
  EXPECT_TRUE(manager.RunOnce());
  EXPECT_TRUE(manager.RunOnce());
  ASSERT_TRUE(job.Suspend());
  manager.RunOnce();
  ASSERT_TRUE(job.IsSuspended());
  ASSERT_TRUE(job.Cancel());  // a suspended job can be cancelled and is scheduled again
  EXPECT_FALSE(manager.RunOnce());
  EXPECT_TRUE(job.IsDone());
  EXPECT_EQ(job.GetResult(), 99);
  // The first two passes each counted once, the third skipped the job, and in the last turn the
  // loop condition saw the request before counting again.
  EXPECT_EQ(canceller.rounds, 2);
  canceller.self.Reset();
}

TEST_F(FiberManagerTest, DoneJobStaysListedWhileAHandleHoldsIt) {
  Tracer a{&trace, 'a', 0, 5};
  JobHandle held = manager.CreateJob("held", &TraceAndYield, &a);
  manager.CreateJob("dropped", &TraceAndYield, &a);  // handle dropped at once
  EXPECT_FALSE(manager.RunOnce());  // both done: none counted
  EXPECT_EQ(manager.GetJobCount(), 1u);  // the unreferenced one was reclaimed
  EXPECT_EQ(held.GetResult(), 5);
  Tracer b{&trace, 'b', 1, 0};
  manager.CreateJob("other", &TraceAndYield, &b);
  held.Reset();
  manager.RunOnce();
  EXPECT_EQ(manager.GetJobCount(), 1u);  // "held" reclaimed by the next pass
  // "other" has yielded once and still points at the local b, so it must return before the test
  // body ends.
  manager.RunUntilIdle();
}

// A job record (with its finished event) lives in the manager's pool; while the
// job is alive nothing of it may look leaked to the leak checker.
TEST_F(FiberManagerTest, LiveJobsAreNotReportedAsLeaks) {
#if defined(ZEMBROLIA_SANITIZE)
  Tracer a{&trace, 'a', 3, 0};
  JobHandle job = manager.CreateJob("alive", &TraceAndYield, &a);
  ASSERT_TRUE(manager.RunOnce());  // suspended inside its function
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  manager.RunUntilIdle();
  EXPECT_TRUE(job.IsDone());
#else
  GTEST_SKIP() << "only meaningful under the leak checker";
#endif
}

TEST_F(FiberManagerTest, PoolGrowsPastItsFirstReservation) {
  EXPECT_EQ(manager.GetPoolCapacity(), FiberManager::kInitialJobRecords);
  // Sized once, before pointers to its elements go to the jobs; growing it later could move the
  // elements from under them.
  std::vector<Tracer> tracers(300, Tracer{&trace, 'a', 1, 0});
  std::vector<JobHandle> jobs;
  for (size_t i = 0; i < tracers.size(); ++i) {
    jobs.push_back(manager.CreateJob("many", &TraceAndYield, &tracers[i]));
    ASSERT_TRUE(jobs.back().IsValid()) << i;
    if (i == FiberManager::kInitialJobRecords - 2) {
      EXPECT_EQ(manager.GetPoolCapacity(), FiberManager::kInitialJobRecords);  // 31 jobs + "Main"
    }
    // The 32nd job is the 33rd record once "Main" is counted, so the pool grows to 32 + 255 = 287.
    if (i == FiberManager::kInitialJobRecords - 1) {
      EXPECT_EQ(manager.GetPoolCapacity(), FiberManager::kInitialJobRecords + 255);  // one chunk more
    }
  }
  trace.clear();
  manager.RunUntilIdle();
  // Each of the 300 jobs writes one letter before its yield and one when it returns: 300 * 2 =
  // 600.
  EXPECT_EQ(trace.size(), 600u);
  for (const JobHandle& job : jobs) EXPECT_TRUE(job.IsDone());
}

// Returns levels + 1 when no frame was altered: the bottom call gives 1 and each frame above adds
// 1 if its marker byte is intact. noinline and volatile keep a real kilobyte per level on the
// stack. The level is cut to a byte in both the write and the comparison, so level 400 is stored
// and matched as 144.
__attribute__((noinline)) uint64_t Recurse(size_t levels) {
  volatile unsigned char frame[1024];
  for (size_t i = 0; i < sizeof(frame); i += 64) frame[i] = static_cast<unsigned char>(levels);
  if (levels == 0) return 1;
  const uint64_t below = Recurse(levels - 1);
  // Runs on the way back up, at levels 384, 320, 256, 192, 128 and 64, so the job yields six
  // times; at the last one 337 frames are still live on its stack.
  if (levels % 64 == 0) Job::Yield();  // switching away from deep inside keeps the frames intact
  return below + (frame[64] == static_cast<unsigned char>(levels) ? 1 : 0);
}

int32_t DeepJob(void* data) {
  *static_cast<uint64_t*>(data) = Recurse(400);  // about 400 KB of frames
  return 1;
}

TEST(FiberManagerStack, JobStackHoldsDeepRecursion) {
  FiberManager manager;
  // 401 frames of at least 1024 bytes need 410624 bytes, more than the default stack of 256 KB,
  // hence the 1 MB asked for here.
  ASSERT_TRUE(manager.Initialize(MemoryManager::Instance().GetGlobalHeap(), "Deep", 1024 * 1024));
  EXPECT_EQ(manager.GetStackSize(), 1024u * 1024u);
  uint64_t sum = 0;
  JobHandle job = manager.CreateJob("deep", &DeepJob, &sum);
  manager.RunUntilIdle();
  EXPECT_EQ(job.GetResult(), 1);
  EXPECT_EQ(sum, 401u);  // every frame still held its own bytes on the way back up
}

TEST(FiberManagerStack, SmallStacksAreRaisedToTheMinimum) {
  FiberManager manager;
  // Initialize takes the larger of the requested 0x10000 (65536) bytes and the platform minimum.
  ASSERT_TRUE(manager.Initialize(MemoryManager::Instance().GetGlobalHeap(), "Async Resources Fiber Manager", 0x10000));
  EXPECT_EQ(manager.GetStackSize(), platform::kMinimumFiberStackSize);
  EXPECT_STREQ(manager.GetName(), "Async Resources Fiber Manager");
  FiberManager defaults;
  ASSERT_TRUE(defaults.Initialize());
  EXPECT_STREQ(defaults.GetName(), "<unnamed>");
  EXPECT_GE(defaults.GetStackSize(), 256u * 1024u);
}

struct Nested {
  FiberManager* inner;
  std::string* trace;
  Tracer innerTracer;
  std::string currentAfter;
};

int32_t RunInnerPassThenYield(void* data) {
  Nested* nested = static_cast<Nested*>(data);
  *nested->trace += '1';
  nested->inner->CreateJob("inner", &TraceAndYield, &nested->innerTracer);
  // The thread is already on this job's fiber, so the inner pass borrows it instead of converting
  // the thread, and must make this job current again before it returns.
  nested->inner->RunOnce();  // a pass of another manager, inside this job
  nested->currentAfter = Job::GetCurrent().GetName();
  Job::Yield();  // must still reach this job's own manager
  *nested->trace += '2';
  nested->inner->RunOnce();
  Job::Yield();
  *nested->trace += '3';
  return 0;
}

TEST_F(FiberManagerTest, NestedPassRestoresTheOuterJob) {
  FiberManager inner;
  ASSERT_TRUE(inner.Initialize());
  Nested nested{&inner, &trace, {&trace, 'i', 1, 0}, {}};
  JobHandle outer = manager.CreateJob("outer", &RunInnerPassThenYield, &nested);
  EXPECT_EQ(RunPasses(manager, trace), "1i|2I|3|");
  EXPECT_EQ(nested.currentAfter, "outer");
  EXPECT_TRUE(outer.IsDone());
  EXPECT_FALSE(Job::GetCurrent().IsValid());
}

int32_t RunOwnManager(void* data) {
  return static_cast<FiberManager*>(data)->RunOnce() ? 1 : 2;  // refused from inside its own pass
}

TEST_F(FiberManagerTest, PassOfTheSameManagerInsideItsOwnPassIsRefused) {
  JobHandle job = manager.CreateJob("self", &RunOwnManager, &manager);
  manager.RunOnce();
  // The manager is marked as being in a pass while the job runs, so the inner RunOnce returns
  // false at once, which the job reports as 2.
  EXPECT_EQ(job.GetResult(), 2);
}

TEST_F(FiberManagerTest, ShutdownEndsEveryUnfinishedJob) {
  Canceller looping;
  looping.self = manager.CreateJob("loop", &LoopUntilCancelled, &looping);
  Canceller suspended;
  suspended.self = manager.CreateJob("suspended", &LoopUntilCancelled, &suspended);
  manager.RunOnce();
  suspended.self.Suspend();
  manager.RunOnce();
  ASSERT_TRUE(suspended.self.IsSuspended());
  // This copy keeps the first record referenced, while the second job ends up with no handle, so
  // the shutdown has to keep one record and free the other.
  JobHandle kept = looping.self;
  looping.self.Reset();
  suspended.self.Reset();
  // Marks both jobs cancel-requested, the suspended one included, before running passes; otherwise
  // the suspended job would never get a turn and the wait for idle would not end.
  manager.Shutdown();
  EXPECT_FALSE(manager.IsInitialized());
  EXPECT_TRUE(kept.IsDone());  // still readable: a referenced record outlives the shutdown
  EXPECT_EQ(kept.GetResult(), 99);
  kept.Reset();
  // The list still holds the done record, so Initialize goes on with the existing pool instead of
  // setting it up anew; the next pass frees that record.
  ASSERT_TRUE(manager.Initialize());  // the leftover record is reclaimed, the manager usable again
  Tracer a{&trace, 'a', 0, 0};
  manager.CreateJob("after", &TraceAndYield, &a);
  manager.RunUntilIdle();
  EXPECT_EQ(trace, "A");
}

TEST_F(FiberManagerTest, AnotherThreadCanWaitForAJob) {
  Tracer a{&trace, 'a', 3, 0};
  JobHandle job = manager.CreateJob("a", &TraceAndYield, &a);
  // No pass has run yet, so polling with a zero timeout finds the job unfinished.
  EXPECT_EQ(job.Wait(0), kWaitTimedOut);
  int32_t waited = -1;
  // The thread may reach its wait only after the job is done; the handle held by this test keeps
  // the record in place for it.
  std::thread waiter([&] { waited = job.Wait(10.0); });
  manager.RunUntilIdle();
  waiter.join();
  EXPECT_EQ(waited, kWaitSignalled);
}

TEST(FiberManagerThreads, EachThreadDrivesItsOwnManager) {
  std::string traces[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    // t is captured by value because the loop changes it while the thread runs. The manager is
    // created, driven and destroyed on this one thread, and each thread writes only its own trace.
    threads[t] = std::thread([&traces, t] {
      FiberManager manager;
      ASSERT_TRUE(manager.Initialize());
      Tracer a{&traces[t], 'a', 50, 0};
      Tracer b{&traces[t], 'b', 50, 0};
      manager.CreateJob("a", &TraceAndYield, &a);
      manager.CreateJob("b", &TraceAndYield, &b);
      manager.RunUntilIdle();
    });
  }
  for (auto& thread : threads) thread.join();
  std::string expected;
  // Both jobs yield 50 times, giving 50 passes of "ab"; in pass 51 both return.
  for (int i = 0; i < 50; ++i) expected += "ab";
  expected += "AB";
  EXPECT_EQ(traces[0], expected);
  EXPECT_EQ(traces[1], expected);
}

}  // namespace
}  // namespace qon
