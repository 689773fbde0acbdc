/*
 * Checks how a list walks its children, by comparing the calls the children record with the
 * expected order. Each test adds recording tasks that write to one shared log, clears the log just
 * before the step of interest and reads it afterwards. The fixture starts the list but leaves it
 * inactive, so tests that need updates activate it themselves.
 */
#include "game/tasks/task_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tasks/recording_task_for_tests.h"

namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

struct ListFixture : ::testing::Test {
  ListFixture() : list(new TaskList("Gameplay UI")) { list->Start(); }
  ~ListFixture() override {
    list->Stop();
    list->Release();
  }
  RecordingTask* AddNew(const char* name) {
    RecordingTask* task = new RecordingTask(name, &log);
    list->Add(task);
    return task;
  }
  Log log;
  TaskList* list;
};

// Three active children put the cursor at 2. Removing A lowers it to 1, which is now C's place, so
// Deactivate begins at a valid index.
TEST_F(ListFixture, AFinishedChildLeavesDuringTheWalkAndTheOthersStillRunInThatPass) {
  AddNew("A")->finished = true;
  AddNew("B");
  AddNew("C");
  list->Activate();
  log.clear();
  EXPECT_EQ(list->Update(16), 0);
  EXPECT_THAT(log, ElementsAre("A.update", "A.render", "A.deactivate", "A.stop", "A.deleted", "B.update", "B.render",
                               "C.update", "C.render"));
  EXPECT_EQ(list->GetCount(), 2u);
  log.clear();
  list->Deactivate();  // the cursor followed the removal: C and B, nothing past the end
  EXPECT_THAT(log, ElementsAre("C.deactivate", "B.deactivate"));
}

TEST_F(ListFixture, APositiveUpdateResultEndsTheWalkAfterThatChildRendered) {
  AddNew("A")->updateResult = 4;
  AddNew("B");
  list->Activate();
  log.clear();
  EXPECT_EQ(list->Update(16), 4);
  EXPECT_THAT(log, ElementsAre("A.update", "A.render"));
}

TEST_F(ListFixture, AnInactiveListUpdatesNothing) {
  AddNew("A");
  log.clear();
  list->Update(16);
  EXPECT_TRUE(log.empty());
}

TEST_F(ListFixture, AddStartsAChildAndActivatesItOnlyWhileTheListIsActive) {
  AddNew("A");
  EXPECT_THAT(log, ElementsAre("A.start"));
  list->Activate();
  log.clear();
  AddNew("B");
  EXPECT_THAT(log, ElementsAre("B.start", "B.activate"));
}

// A moves the cursor to 0; B's refusal returns before the cursor is raised, and C is never
// reached.
TEST_F(ListFixture, ARefusedActivationStopsTheWalkAndIsNotCounted) {
  AddNew("A");
  AddNew("B")->activateResult = 5;
  AddNew("C");
  EXPECT_EQ(list->Activate(), 5);
  log.clear();
  list->Deactivate();
  EXPECT_THAT(log, ElementsAre("A.deactivate"));
}

// With one child the cursor goes from -1 to 0 to 1; Deactivate cuts it back to 0 before indexing.
TEST_F(ListFixture, ActivatingTwiceNeverDeactivatesPastTheEnd) {
  AddNew("A");
  list->Activate();
  list->Activate();
  log.clear();
  list->Deactivate();
  EXPECT_THAT(log, ElementsAre("A.deactivate"));
}

TEST_F(ListFixture, StopReleasesTheChildrenLastFirst) {
  AddNew("A");
  AddNew("B");
  log.clear();
  list->Stop();
  EXPECT_THAT(log, ElementsAre("B.stop", "B.deleted", "A.stop", "A.deleted"));
  EXPECT_TRUE(list->IsFinished());
}

}  // namespace
