/*
 * Checks the stack's call order, reference handling and queue by comparing what recording tasks
 * write to a log with the expected sequence. Tests push or queue tasks, clear the log, perform one
 * step and read the log, where a "deleted" entry shows that the last reference went. The fixture
 * supplies a started, active stack that runs its whole queue at each update; the one-step variant
 * builds its own stack.
 */
#include "game/tasks/task_stack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tasks/recording_task_for_tests.h"
#include "game/tasks/task_list.h"

namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

struct StackFixture : ::testing::Test {
  StackFixture() : stack(new TaskStack("Menu State", false)) {
    stack->Start();
    stack->Activate();
  }
  // This body runs before the members are destroyed, so the log still exists when the remaining
  // tasks record their stop and deletion. Release also frees tasks that are still queued, which
  // Stop leaves alone.
  ~StackFixture() override {
    stack->Stop();
    stack->Release();
  }
  RecordingTask* Make(const char* name) { return new RecordingTask(name, &log); }
  // The reference from new passes to the stack, so tests use the returned pointer only while the
  // stack holds the task.
  RecordingTask* PushNew(const char* name) {
    RecordingTask* task = Make(name);
    EXPECT_EQ(stack->Push(task), 0);
    return task;
  }

  Log log;
  TaskStack* stack;
};

TEST_F(StackFixture, OnlyTheTopIsUpdatedAndSeeThroughTopsDrawWhatLiesBeneathBottomFirst) {
  struct Case {
    bool seeThrough[3];  // bottom, middle, top
    Log rendered;
  };
  const Case cases[] = {
      {{false, true, true}, {"A.render", "B.render", "C.render"}},
      {{true, true, true}, {"A.render", "B.render", "C.render"}},  // the bottom is drawn whatever it says
      {{false, false, true}, {"B.render", "C.render"}},
      {{false, true, false}, {"C.render"}},
  };
  for (const Case& c : cases) {
    RecordingTask* tasks[3] = {PushNew("A"), PushNew("B"), PushNew("C")};
    for (int i = 0; i < 3; ++i) tasks[i]->seeThrough = c.seeThrough[i];
    log.clear();
    stack->Update(16);
    Log expected = {"C.update"};
    expected.insert(expected.end(), c.rendered.begin(), c.rendered.end());
    EXPECT_EQ(log, expected);
    stack->Clear();
    // Clear left the stack inactive; without this the next case's tasks would be started but not
    // activated.
    stack->Activate();
  }
}

TEST_F(StackFixture, PushDeactivatesThePreviousTopAndStartsThenActivatesTheNewOne) {
  PushNew("A");
  log.clear();
  PushNew("B");
  EXPECT_THAT(log, ElementsAre("A.deactivate", "B.start", "B.activate"));
}

// B is still drawn in its last update because the finished check follows rendering. A is activated
// by the pop but gets its first update only in the next pass.
TEST_F(StackFixture, AFinishedTopIsPoppedInTheSameUpdateAndTheTaskBeneathActivated) {
  PushNew("A");
  RecordingTask* b = PushNew("B");
  b->finished = true;
  log.clear();
  stack->Update(16);
  EXPECT_THAT(log, ElementsAre("B.update", "B.render", "B.deactivate", "B.stop", "B.deleted", "A.activate"));
  EXPECT_EQ(stack->GetCount(), 1u);
}

TEST_F(StackFixture, QueuedPushAndPopToOfOneTaskBothRunAtTheNextUpdateEachFollowedByTheHook) {
  int hookCalls = 0;
  stack->SetAfterOperation([](void* calls) { ++*static_cast<int*>(calls); }, &hookCalls);
  PushNew("A");
  RecordingTask* b = Make("B");
  // The count goes to 2: the push hands one reference to the stack, and the pop-to gives the other
  // back after it has run, which leaves 1.
  b->AddRef();  // the pop-to finds it on the stack, so it takes a reference of its own
  ASSERT_TRUE(stack->QueuePush(b));
  ASSERT_TRUE(stack->QueuePopTo(b));
  EXPECT_EQ(stack->GetCount(), 1u);  // nothing happens before the update
  log.clear();
  stack->Update(16);
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(stack->GetTop(), b);
  EXPECT_EQ(b->GetReferenceCount(), 1);  // only the stack's
  // The pop-to finds B already on top, yet still deactivates and activates it once.
  EXPECT_THAT(log, ElementsAre("A.deactivate", "B.start", "B.activate", "B.deactivate", "B.activate", "B.update",
                               "B.render"));
}

TEST_F(StackFixture, PopToATaskNotOnTheStackEmptiesItAndPushesTheTask) {
  PushNew("A");
  PushNew("B");
  RecordingTask* c = Make("C");
  log.clear();
  EXPECT_EQ(stack->PopTo(c), 0);
  // Only B is deactivated: A lost its activation when B was pushed over it, so it goes straight to
  // Stop.
  EXPECT_THAT(log, ElementsAre("B.deactivate", "B.stop", "B.deleted", "A.stop", "A.deleted", "C.start",
                               "C.activate"));
  ASSERT_EQ(stack->GetCount(), 1u);
  EXPECT_EQ(stack->GetTop(), c);
}

TEST_F(StackFixture, PopToATaskInsideTheStackStopsOnlyTheTasksAboveIt) {
  RecordingTask* a = PushNew("A");
  PushNew("B");
  PushNew("C");
  log.clear();
  EXPECT_EQ(stack->PopTo(a), 0);
  EXPECT_THAT(log, ElementsAre("C.deactivate", "C.stop", "C.deleted", "B.stop", "B.deleted", "A.activate"));
}

TEST_F(StackFixture, ASeventeenthQueuedOperationIsDroppedAndItsTaskReleased) {
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(stack->QueuePush(Make("Q")));
  log.clear();
  EXPECT_FALSE(stack->QueuePush(Make("X")));
  // The dropped task was never started, so it is deleted without a stop entry.
  EXPECT_THAT(log, ElementsAre("X.deleted"));
  EXPECT_EQ(stack->GetQueuedCount(), 16u);
}

TEST_F(StackFixture, ARefusedQueuedTaskIsReleasedAndStoppedOnlyWhenItHadStarted) {
  PushNew("A");
  RecordingTask* startRefused = Make("S");
  startRefused->startResult = 1;
  RecordingTask* activateRefused = Make("T");
  activateRefused->activateResult = 2;
  stack->QueuePush(startRefused);
  stack->QueuePush(activateRefused);
  log.clear();
  stack->Update(16);
  // S refuses in Start, so A is woken and S is deleted without Stop. T starts but refuses in
  // Activate, so A is woken inside the push before the queue stops and releases T. A is then the
  // top that this same update runs.
  EXPECT_THAT(log, ElementsAre("A.deactivate", "S.start", "A.activate", "S.deleted",  //
                               "A.deactivate", "T.start", "T.activate", "A.activate", "T.stop", "T.deleted",
                               "A.update", "A.render"));
  EXPECT_EQ(stack->GetCount(), 1u);
}

TEST_F(StackFixture, ARefusedDirectPushLeavesTheTaskWithTheCaller) {
  PushNew("A");
  RecordingTask* b = Make("B");
  b->startResult = 3;
  EXPECT_EQ(stack->Push(b), 3);
  EXPECT_EQ(stack->GetCount(), 1u);
  EXPECT_EQ(b->GetReferenceCount(), 1);
  // The refused push took no reference, so the test must give back the one it got from new.
  b->Release();
}

TEST_F(StackFixture, ARefusedPushOnAnInactiveStackWakesNothing) {
  PushNew("A");
  stack->Deactivate();
  RecordingTask* b = Make("B");
  b->startResult = 1;
  log.clear();
  EXPECT_EQ(stack->Push(b), 1);
  // A was already deactivated with the stack, so the refusal must not activate it: the log holds
  // nothing but B's start.
  EXPECT_THAT(log, ElementsAre("B.start"));
  b->Release();
}

// The queue is looked at only at the start of an update and only when the stack is empty. The
// update that pops A therefore began with A still present and ran nothing; the following one
// pushes B, calls the hook once and leaves C queued.
TEST(TaskStackOneStep, HoldsItsQueueWhileATaskRunsThenRunsOneOperationPerUpdate) {
  Log log;
  TaskStack* stack = new TaskStack("Native Menu State", true);
  stack->Start();
  stack->Activate();
  int hookCalls = 0;
  stack->SetAfterOperation([](void* calls) { ++*static_cast<int*>(calls); }, &hookCalls);
  RecordingTask* first = new RecordingTask("A", &log);
  stack->Push(first);
  stack->QueuePush(new RecordingTask("B", &log));
  stack->QueuePush(new RecordingTask("C", &log));
  stack->Update(16);
  stack->Update(16);
  EXPECT_EQ(stack->GetTop(), first);
  EXPECT_EQ(hookCalls, 0);
  first->finished = true;
  stack->Update(16);  // A is popped; the queue still waits for the next update
  EXPECT_TRUE(stack->IsEmpty());
  stack->Update(16);
  ASSERT_EQ(stack->GetCount(), 1u);
  EXPECT_STREQ(stack->GetTop()->GetName().CStr(), "B");
  EXPECT_EQ(stack->GetQueuedCount(), 1u);
  EXPECT_EQ(hookCalls, 1);
  // Stop clears the stack but not the queue, so C keeps its reference until the destructor runs.
  stack->Stop();
  stack->Release();
  EXPECT_EQ(std::count(log.begin(), log.end(), "C.deleted"), 1);  // the destructor frees what stayed queued
}

TEST_F(StackFixture, FindByNameReturnsTheLowestOfSeveralTasksOfThatName) {
  RecordingTask* low = PushNew("Message Box");
  PushNew("Other");
  PushNew("Message Box");
  EXPECT_EQ(stack->FindByName("Message Box"), low);
  // The comparison is case-sensitive.
  EXPECT_EQ(stack->FindByName("message box"), nullptr);
  EXPECT_TRUE(stack->HasTaskNamed("Other"));
}

TEST_F(StackFixture, ContainsLooksIntoTheChildContainersOfStackedTasks) {
  RecordingTask* holder = PushNew("Holder");
  TaskList* inner = new TaskList("Inner");
  RecordingTask* deep = new RecordingTask("Deep", &log);
  inner->Add(deep);
  // The list itself is never pushed, so the stack can find the inner task only through the
  // holder's child container.
  holder->SetChildContainer(inner);
  RecordingTask* stranger = Make("Stranger");
  EXPECT_TRUE(stack->Contains(holder));
  EXPECT_TRUE(stack->Contains(deep));
  EXPECT_FALSE(stack->Contains(stranger));
  // Detached before the list is released, so the holder is not left pointing at a deleted
  // container.
  holder->SetChildContainer(nullptr);
  inner->Stop();
  inner->Release();
  stranger->Release();
}

TEST_F(StackFixture, RemoveOfTheTopActivatesTheNewTopAndOfAnotherTaskOnlyStopsIt) {
  RecordingTask* a = PushNew("A");
  RecordingTask* b = PushNew("B");
  RecordingTask* c = PushNew("C");
  log.clear();
  stack->Remove(b);
  // C stays on top, so taking out B neither deactivates nor activates a task.
  EXPECT_THAT(log, ElementsAre("B.stop", "B.deleted"));
  log.clear();
  stack->Remove(c);
  EXPECT_THAT(log, ElementsAre("C.deactivate", "C.stop", "C.deleted", "A.activate"));
  RecordingTask* stranger = Make("Stranger");
  // Remove returns before touching a task it does not hold, so the reference is still the test's
  // to release.
  EXPECT_EQ(stack->Remove(stranger), 0);
  EXPECT_EQ(stack->GetTop(), a);
  stranger->Release();
}

TEST_F(StackFixture, StopDeactivatesTheTopThenStopsAndReleasesEveryTaskFromTheTop) {
  PushNew("A");
  PushNew("B");
  log.clear();
  stack->Stop();
  // The top is deactivated once, then each task is stopped and released before the one beneath it.
  // The fixture's own Stop later finds an empty, inactive stack and calls no task.
  EXPECT_THAT(log, ElementsAre("B.deactivate", "B.stop", "B.deleted", "A.stop", "A.deleted"));
  EXPECT_FALSE(stack->IsActive());
}

TEST_F(StackFixture, APositiveUpdateResultIsHandedUp) {
  PushNew("A")->updateResult = 7;
  EXPECT_EQ(stack->Update(16), 7);
}

}  // namespace
