/*
 * Exercises the process-wide thread manager from the outside: adoption, creation, start, stop,
 * join, reclaiming of records and shutdown. The worker entries report through a struct on the
 * test's own stack, so a test that starts a worker has to see it end before the struct goes out of
 * scope. Where a stop or shutdown must hit a worker that is already in its loop, the test first
 * spins on an atomic that the worker sets.
 */
#include "runtime/thread_manager.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "runtime/hash_name.h"
#include "runtime/semaphore.h"

namespace qon {
namespace {

// The manager is a singleton, so its table carries over from test to test. Initialize clears it
// and adopts the test thread as "Main", which is why the live counts below start at 1 and not 0.
class ThreadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(manager.Initialize()); }
  void TearDown() override { manager.Deinitialize(); }

  ThreadManager& manager = ThreadManager::Instance();
};

// The atomics are polled while the worker runs. The plain fields are read only after Join, which
// orders the worker's writes before the reads.
struct Probe {
  int32_t exitCode = 0;
  char systemName[16] = {};
  // Outside the system's range of -20 to 19, so a failed query cannot pass for a real niceness.
  int32_t nice = 1000;
  std::atomic<int> rounds{0};
  std::atomic<bool> leftLoop{false};
};

// Runs on the new thread, so both queries describe the worker and not the thread that created it.
int32_t ReportAndExit(void* data) {
  Probe* probe = static_cast<Probe*>(data);
  pthread_getname_np(pthread_self(), probe->systemName, sizeof(probe->systemName));
  platform::GetThreadNice(platform::GetCurrentThreadId(), &probe->nice);
  return probe->exitCode;
}

// Leaves the loop only once CheckPoint returns false. The 7 differs from the exit code 0 that a
// thread reports before it has run.
int32_t LoopUntilStopped(void* data) {
  Probe* probe = static_cast<Probe*>(data);
  while (Thread::CheckPoint()) {
    ++probe->rounds;
  }
  probe->leftLoop = true;
  return 7;
}

TEST_F(ThreadManagerTest, AdoptsTheStartUpThreadAsMain) {
  ThreadHandle main = Thread::GetCurrent();
  ASSERT_TRUE(main.IsValid());
  EXPECT_STREQ(main.GetName(), "Main");
  EXPECT_EQ(main.GetId(), HashName("Main"));
  EXPECT_EQ(main.GetState(), Thread::kRunning);
  EXPECT_EQ(main.GetSystemThreadId(), platform::GetCurrentThreadId());
  EXPECT_EQ(manager.GetLiveCount(), 1u);
  EXPECT_FALSE(main.Join());  // never waits for itself
  EXPECT_FALSE(main.Start());
  // A second lookup must find the same record and not adopt the thread again.
  EXPECT_EQ(Thread::GetCurrent().Get(), main.Get());
}

TEST_F(ThreadManagerTest, ThreadsCarryTheirNamesAndExitCodes) {
  struct Case {
    const char* name;
    const char* systemName;  // what the system keeps (15 characters)
    int32_t exitCode;
  };
  // "TextureCache Worker" has 19 characters, so the system keeps the first 15 while the handle
  // still returns the full name. The exit codes cover zero, a negative value and the largest
  // int32, so a code narrowed on its way through the system would show.
  const Case cases[] = {
      {"Async IO", "Async IO", 0},
      {"TextureCache Worker", "TextureCache Wo", -3},
      {"SaveLoadThread", "SaveLoadThread", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    Probe probe;
    probe.exitCode = c.exitCode;
    ThreadHandle thread = manager.CreateThread(c.name, &ReportAndExit, &probe);
    ASSERT_TRUE(thread.IsValid());
    EXPECT_EQ(thread.GetState(), Thread::kCreated);
    EXPECT_EQ(thread.GetId(), HashName(c.name));
    EXPECT_EQ(thread.GetPriority(), Thread::kPriorityNormal);
    EXPECT_EQ(thread.GetAffinity(), platform::GetProcessAffinityMask());
    EXPECT_EQ(thread.GetExitCode(), 0);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());  // only from "created"
    ASSERT_TRUE(thread.Join());
    EXPECT_TRUE(thread.Join());    // a later join reports the end again
    EXPECT_EQ(thread.GetState(), Thread::kFinished);
    EXPECT_EQ(thread.GetExitCode(), c.exitCode);
    EXPECT_STREQ(probe.systemName, c.systemName);
    EXPECT_STREQ(thread.GetName(), c.name);
    EXPECT_EQ(probe.nice, 0);  // normal level
  }
}

TEST_F(ThreadManagerTest, StopRequestEndsACheckPointLoop) {
  Probe probe;
  ThreadHandle worker = manager.CreateThread("Worker", &LoopUntilStopped, &probe);
  EXPECT_FALSE(worker.RequestStop());  // not started
  EXPECT_FALSE(worker.Join());         // nothing to wait for yet
  ASSERT_TRUE(worker.Start());
  while (probe.rounds < 3) Thread::YieldTimeSlice();
  // Three completed rounds prove that the worker is inside its loop, so the stop request below
  // reaches a running thread.
  EXPECT_EQ(worker.GetState(), Thread::kRunning);
  ASSERT_TRUE(worker.RequestStop());
  ASSERT_TRUE(worker.Join());
  EXPECT_TRUE(probe.leftLoop);
  EXPECT_EQ(worker.GetState(), Thread::kFinished);
  EXPECT_EQ(worker.GetExitCode(), 7);
  EXPECT_FALSE(worker.RequestStop());  // finished
  EXPECT_FALSE(worker.SetPriority(Thread::kPriorityIdle));
}

TEST_F(ThreadManagerTest, PriorityStoredBeforeStartIsAppliedByStart) {
  Probe probe;
  ThreadHandle thread = manager.CreateThread("Idle", &ReportAndExit, &probe);
  ASSERT_TRUE(thread.SetPriority(Thread::kPriorityIdle));
  EXPECT_EQ(thread.GetPriority(), Thread::kPriorityIdle);
  // Levels run from 0 to 4. The refused 5 must leave the stored idle level in place, which the
  // niceness check at the end confirms.
  EXPECT_FALSE(thread.SetPriority(5));
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.Join());
  EXPECT_EQ(probe.nice, Thread::LevelToNice(Thread::kPriorityIdle));  // in force before the entry ran
}

TEST_F(ThreadManagerTest, RunningThreadTakesANewLevel) {
  Probe probe;
  ThreadHandle worker = manager.CreateThread("Worker", &LoopUntilStopped, &probe);
  ASSERT_TRUE(worker.Start());
  // Nothing waits for the worker's first round here, so the new level has to take effect as soon
  // as Start has returned. The result is then read back from the system, not just from the record.
  ASSERT_TRUE(worker.SetPriority(Thread::kPriorityBelowNormal));
  int32_t nice = 0;
  ASSERT_TRUE(platform::GetThreadNice(worker.GetSystemThreadId(), &nice));
  EXPECT_EQ(nice, Thread::LevelToNice(Thread::kPriorityBelowNormal));
  EXPECT_EQ(worker.GetPriority(), Thread::kPriorityBelowNormal);
  worker.RequestStop();
  worker.Join();
}

TEST(ThreadPriority, LevelsMapToNicenessAndBack) {
  struct Case {
    int32_t nice;
    uint32_t level;
  };
  // The values sit on the edges of the bands: 15 to 19 is level 0, 1 to 14 is level 1, 0 alone is
  // level 2, -1 to -14 is level 3 and -15 to -20 is level 4.
  const Case cases[] = {{19, 0}, {15, 0}, {14, 1}, {5, 1}, {1, 1}, {0, 2}, {-1, 3}, {-5, 3}, {-14, 3}, {-15, 4}, {-20, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(Thread::NiceToLevel(c.nice), c.level) << c.nice;
  }
  for (uint32_t level = 0; level < 5; ++level) {
    EXPECT_EQ(Thread::NiceToLevel(Thread::LevelToNice(level)), level);
  }
}

TEST_F(ThreadManagerTest, TableHoldsThirtyTwoRecordsUntilFinishedOnesAreReleased) {
  // One probe can serve all the fillers because only the first of them is ever started.
  Probe probe;
  std::vector<ThreadHandle> handles;
  for (uint32_t i = 1; i < ThreadManager::kMaxThreads; ++i) {  // "Main" holds the first record
    handles.push_back(manager.CreateThread("Filler", &ReportAndExit, &probe));
    ASSERT_TRUE(handles.back().IsValid()) << i;
  }
  EXPECT_FALSE(manager.CreateThread("One too many", &ReportAndExit, &probe).IsValid());
  manager.ReleaseFinishedThreads();  // every record is still referenced
  EXPECT_FALSE(manager.CreateThread("One too many", &ReportAndExit, &probe).IsValid());

  ASSERT_TRUE(handles[0].Start());
  ASSERT_TRUE(handles[0].Join());
  handles[0].Reset();  // finished and unreferenced
  handles[1].Reset();  // never started and unreferenced
  manager.ReleaseFinishedThreads();
  // "Main" and 31 fillers make 32 records, and the two unreferenced ones were reclaimed, which
  // leaves 30. Resetting a handle only drops a reference; the slot comes back with
  // ReleaseFinishedThreads.
  EXPECT_EQ(manager.GetLiveCount(), ThreadManager::kMaxThreads - 2);
  EXPECT_TRUE(manager.CreateThread("Again", &ReportAndExit, &probe).IsValid());
}

TEST_F(ThreadManagerTest, RunningThreadKeepsItsRecordWithoutAHandle) {
  Probe probe;
  ThreadHandle worker = manager.CreateThread("Worker", &LoopUntilStopped, &probe);
  ASSERT_TRUE(worker.Start());
  // The raw pointer stays usable after the Reset only because the running thread's own reference
  // keeps the record from being reclaimed.
  Thread* record = worker.Get();
  worker.Reset();
  manager.ReleaseFinishedThreads();
  EXPECT_EQ(manager.GetLiveCount(), 2u);  // the running thread holds its own reference
  ThreadHandle again(record);
  again.RequestStop();
  again.Join();
  again.Reset();
  manager.ReleaseFinishedThreads();
  EXPECT_EQ(manager.GetLiveCount(), 1u);
}

TEST_F(ThreadManagerTest, DeinitializeStopsAndJoinsThreadsStillRunning) {
  Probe probe;
  ThreadHandle worker = manager.CreateThread("Forgotten", &LoopUntilStopped, &probe);
  ASSERT_TRUE(worker.Start());
  while (probe.rounds < 1) Thread::YieldTimeSlice();
  worker.Reset();
  // Has to join the worker, not merely ask it to stop, since the probe it writes to lives on this
  // stack.
  manager.Deinitialize();
  EXPECT_TRUE(probe.leftLoop);  // the thread ended before its record was dropped
  EXPECT_FALSE(manager.IsInitialized());
  EXPECT_EQ(manager.GetLiveCount(), 0u);
  ASSERT_TRUE(manager.Initialize());
  EXPECT_EQ(manager.GetLiveCount(), 1u);
}

TEST_F(ThreadManagerTest, AdoptedThreadsAreUnnamedAndReclaimedWhenTheyEnd) {
  uint32_t id = 0;
  uint32_t systemId = 0;
  std::string name;
  // A plain std::thread has no record until its first GetCurrent call adopts it. The captured
  // locals are read only after the join.
  std::thread foreign([&] {
    ThreadHandle self = Thread::GetCurrent();
    id = self.GetId();
    name = self.GetName();
    systemId = platform::GetCurrentThreadId();
    EXPECT_EQ(Thread::GetCurrent().Get(), self.Get());
    EXPECT_TRUE(Thread::CheckPoint());
  });
  foreign.join();
  EXPECT_EQ(name, "unnamed");
  // With no name to hash, the system thread id serves as the id.
  EXPECT_EQ(id, systemId);
  EXPECT_EQ(manager.GetLiveCount(), 2u);
  manager.ReleaseFinishedThreads();
  EXPECT_EQ(manager.GetLiveCount(), 1u);  // the ended thread's record went back to the table
}

// The waiting flag is set just before the wait, so the test may see it before the worker has
// really blocked. A release in that gap is not lost, because the semaphore counts it.
struct WaitingWorker {
  Semaphore work;
  std::atomic<bool> waiting{false};
  std::atomic<bool> leftLoop{false};
};

// Waits for work without a time limit, as the I/O and texture workers do.
int32_t WaitForWorkUntilStopped(void* data) {
  WaitingWorker* worker = static_cast<WaitingWorker*>(data);
  while (Thread::CheckPoint()) {
    worker->waiting = true;
    // A return from Wait does not tell work from a stop; the CheckPoint at the top of the loop
    // decides.
    worker->work.Wait();
  }
  worker->leftLoop = true;
  return 0;
}

TEST_F(ThreadManagerTest, StopWakesAWorkerWaitingForWork) {
  WaitingWorker state;
  ASSERT_TRUE(state.work.Create(0, 200));
  ThreadHandle worker = manager.CreateThread("Waiter", &WaitForWorkUntilStopped, &state);
  // Ties the semaphore to the stop request. Without it the worker would stay blocked in Wait and
  // never reach the CheckPoint that ends its loop.
  worker.WakeOnStop(&state.work);
  ASSERT_TRUE(worker.Start());
  while (!state.waiting) Thread::YieldTimeSlice();
  worker.Reset();
  manager.Deinitialize(10.0);
  EXPECT_TRUE(state.leftLoop);
  EXPECT_EQ(manager.GetLiveCount(), 0u);
}

TEST_F(ThreadManagerTest, DeinitializeLeavesAThreadThatDoesNotAnswerRunningOnItsRecord) {
  WaitingWorker state;  // no WakeOnStop: the stop cannot reach the wait
  ASSERT_TRUE(state.work.Create(0, 200));
  ThreadHandle worker = manager.CreateThread("Deaf", &WaitForWorkUntilStopped, &state);
  ASSERT_TRUE(worker.Start());
  while (!state.waiting) Thread::YieldTimeSlice();
  Thread* record = worker.Get();
  worker.Reset();
  // The short limit runs out while the worker is still blocked, because nothing has released its
  // semaphore.
  manager.Deinitialize(0.05);  // returns although the thread is still waiting
  EXPECT_FALSE(state.leftLoop);
  EXPECT_FALSE(manager.IsInitialized());
  EXPECT_EQ(manager.GetLiveCount(), 1u);  // the record it runs on stays taken
  ASSERT_TRUE(manager.Initialize());
  // The abandoned record plus the newly adopted "Main", which must have been given a different
  // slot.
  EXPECT_EQ(manager.GetLiveCount(), 2u);
  EXPECT_NE(Thread::GetCurrent().Get(), record);
  state.work.Release();  // its stop was requested: it leaves at the next CheckPoint
  // The count falls only when a finished record is reclaimed, so each round has to call
  // ReleaseFinishedThreads. The 20000 rounds of at least 1 ms bound the wait to 20 seconds or
  // somewhat more instead of hanging the test.
  for (int i = 0; i < 20000 && manager.GetLiveCount() != 1u; ++i) {
    platform::SleepMilliseconds(1);
    manager.ReleaseFinishedThreads();
  }
  EXPECT_TRUE(state.leftLoop);
  EXPECT_EQ(manager.GetLiveCount(), 1u);
}

TEST_F(ThreadManagerTest, HandleKeptOverDeinitializeDoesNotReleaseTheNextThread) {
  Probe probe;
  ThreadHandle old = manager.CreateThread("Old", &ReportAndExit, &probe);
  ASSERT_TRUE(old.Start());
  ASSERT_TRUE(old.Join());
  manager.Deinitialize();
  ASSERT_TRUE(manager.Initialize());
  ThreadHandle fresh = manager.CreateThread("Fresh", &ReportAndExit, &probe);
  ASSERT_TRUE(fresh.IsValid());
  // The old handle still refers to its record, so that slot must not be handed to the new thread.
  EXPECT_NE(fresh.Get(), old.Get());
  old.Reset();
  manager.ReleaseFinishedThreads();
  // "Main" and "Fresh" remain: dropping the old handle must touch neither of them.
  EXPECT_EQ(manager.GetLiveCount(), 2u);
  EXPECT_EQ(fresh.GetState(), Thread::kCreated);
  // 96 rounds on a table of 32: if each Initialize left one record behind, the table would fill up
  // and the call would fail well before the end.
  for (int i = 0; i < 3 * static_cast<int>(ThreadManager::kMaxThreads); ++i) {
    ASSERT_TRUE(manager.Initialize()) << i;  // "Main"'s old records come back
  }
}

TEST(Thread, SleepReportsTheTimeSlept) {
  // Allows one millisecond for clock granularity.
  EXPECT_GE(Thread::Sleep(0.02), 0.019);
  EXPECT_GE(Thread::Sleep(-1.0), 0.0);
}

}  // namespace
}  // namespace qon
