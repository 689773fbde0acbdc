/*
 * Runs ProgressTracker against a scripted snapshot and a host that owns the records and logs what
 * it is asked to do. A test fills the snapshot or marks a room, calls Frame, then reads the
 * outcome from the host's records, its call log or the tracker's request flags. A settings write
 * requested before Frame can go out in that same frame, while one raised by a milestone found
 * inside Frame is still pending afterwards and goes out in the next. Profile changes show up here
 * when made through the host's change call, since a direct write lands in a separate copy.
 */
#include "game/progress/progress_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/art_unlocks.h"
#include "game/progress/tracker_fakes_for_tests.h"

namespace {

class ProgressTrackerTest : public ::testing::Test {
 protected:
  ProgressTrackerTest() : progress_(&host_, &art_) {}

  // Frames until the tracker has taken in what the snapshot shows.
  void Frame() { progress_.Update(snapshot_); }

  RecordingTrackerHost host_;
  ArtUnlockNotifier art_;
  // Keeps the addresses of host_ and art_, so both are declared before it and outlive it.
  ProgressTracker progress_;
  ScriptedTrackerSnapshot snapshot_;
};

// Object 394 has two rows in the inventory table and the loop adds both, so the sum of 33 depends
// on keeping the duplicate.
TEST(ProgressTables, WeighThirtyThreeSixtyFiveAndTwo) {
  int inventory = 0, bitVariables = 0;
  for (const auto& pair : ProgressTracker::kInventoryTable) inventory += pair.weight;
  for (const auto& pair : ProgressTracker::kBitVariableTable) bitVariables += pair.weight;
  EXPECT_EQ(inventory, 33);
  EXPECT_EQ(bitVariables, 65);
  EXPECT_EQ(inventory + bitVariables + ProgressTracker::kRoomWeight, 100);
}

struct PercentCase {
  const char* name;
  std::vector<std::pair<int32_t, int32_t>> inventory;  // object, default verb
  std::vector<int32_t> bitVariables;
  std::vector<int32_t> rooms;                          // visited in this order
  // A fraction, not a number out of 100: a weight of 2 gives 0.02.
  float percent;
};

TEST_F(ProgressTrackerTest, PercentCompleteWeighsWhatWasSeen) {
  const int32_t none = TrackerSnapshot::kNoEntry;
  // A default verb is looked up in the same table as the objects, which is why 35 scores although
  // object 900 does not. In the last case room 29 gives 2 and the two objects, the verb and the
  // two bit variables share the other 6, together 0.08.
  const PercentCase cases[] = {
      {"object 394 alone counts twice", {{394, none}}, {}, {}, 0.02f},
      {"a weight-2 object", {{347, none}}, {}, {}, 0.02f},
      {"a default verb counts as its number", {{900, 35}}, {}, {}, 0.02f},
      {"objects outside the table", {{1, none}, {700, 701}}, {}, {}, 0.0f},
      {"a weight-3 bit variable", {}, {204}, {}, 0.03f},
      {"bit variables outside the table", {}, {1, 2, 3}, {}, 0.0f},
      {"room 29", {}, {}, {29}, 0.02f},
      {"room 29 twice counts once", {}, {}, {29, 5, 29}, 0.02f},
      {"other rooms weigh nothing", {}, {}, {1, 2, 3}, 0.0f},
      {"together", {{184, none}, {429, 423}}, {188, 37}, {29}, 0.08f},
  };
  for (const PercentCase& c : cases) {
    // The tracker stores its results in these records, so replacing both starts a fresh game and
    // profile for each case. Without the new profile, bestPercent could keep a higher value from
    // an earlier case.
    host_.game = saves::SaveSlotInfo();
    host_.settings = saves::SaveSettingsBlock();
    snapshot_.inventory = c.inventory;
    snapshot_.bitVariables = {c.bitVariables.begin(), c.bitVariables.end()};
    for (const int32_t room : c.rooms) progress_.MarkRoomVisited(room);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(host_.game.percent, c.percent) << c.name;
    EXPECT_FLOAT_EQ(host_.settings.bestPercent, c.percent) << c.name;
  }
}

TEST_F(ProgressTrackerTest, AVisitedRoomIsMarkedOnceInTheGameAndTheProfile) {
  progress_.MarkRoomVisited(29);
  EXPECT_TRUE(progress_.IsProfileBitSet(29));
  EXPECT_EQ(host_.game.lastRoomBit, 29);
  EXPECT_TRUE(TestRecordBit(host_.game.roomBits, saves::kRoomBitsBytes, 29));
  EXPECT_TRUE(progress_.IsSettingsWriteRequested());
  Frame();
  // The room is new to the profile, hence the write, and room 29 raises the percent, hence the
  // autosave. The comparison also fixes their order: settings first.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"write settings", "autosave"}));
  host_.calls.clear();
  const float score = host_.game.score;
  progress_.MarkRoomVisited(29);
  EXPECT_FALSE(progress_.IsSettingsWriteRequested()) << "a second visit asks for no write";
  Frame();
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(host_.game.score, score);
  // A new game knows the profile's room but not its own: the game's bit is set, the percent counts again.
  host_.game = saves::SaveSlotInfo();
  progress_.MarkRoomVisited(29);
  EXPECT_FLOAT_EQ(host_.game.percent, 0.02f);
  // Rooms past the profile's 128 bits are not recorded.
  progress_.MarkRoomVisited(200);
  // 200 is past the last room bit, 127, so the call must leave even the running game's last room
  // untouched.
  EXPECT_EQ(host_.game.lastRoomBit, 29);
}

struct ScoreCase {
  const char* name;
  float playSeconds;      // since the last score update
  uint32_t penalties;     // since the last score update
  float score;            // after object 394 (0 to 0.02)
};

// The 0.02 of object 394 is 2 points, and each point is worth up to 1000: 800 that shrink with
// play time and penalties, and 200 that stay. After 300 seconds the 800 have become 400, so the
// score is (400 + 200) x 2 = 1200.
TEST_F(ProgressTrackerTest, TheScoreRewardsQuickPlayAndFewPenalties) {
  const ScoreCase cases[] = {
      {"at once", 0.0f, 0, 2000.0f},            // (800 + 200) x 2
      {"five minutes later", 300.0f, 0, 1200.0f},  // (400 + 200) x 2
      {"three penalties", 0.0f, 3, 800.0f},      // (0.25 x 800 + 200) x 2
  };
  for (const ScoreCase& c : cases) {
    host_.game = saves::SaveSlotInfo();
    // The starting time and penalty count are not zero, so a score worked out from the totals
    // instead of the difference since the last update would fail.
    host_.game.scoreTime = 10.0f;
    host_.game.playSeconds = 10.0f + c.playSeconds;
    host_.game.scorePenalties = 4;
    host_.game.penalties = 4 + c.penalties;
    host_.scores.clear();
    snapshot_.inventory = {{394, TrackerSnapshot::kNoEntry}};
    Frame();
    EXPECT_FLOAT_EQ(host_.game.score, c.score) << c.name;
    EXPECT_EQ(host_.game.scoreTime, host_.game.playSeconds) << c.name;
    EXPECT_EQ(host_.game.scorePenalties, host_.game.penalties) << c.name;
    EXPECT_EQ(host_.scores, std::vector<int64_t>{static_cast<int64_t>(c.score)}) << c.name;
  }
}

TEST_F(ProgressTrackerTest, ReachingOneHundredAddsFiveThousand) {
  for (const auto& pair : ProgressTracker::kInventoryTable) snapshot_.inventory.push_back({pair.bit, 0xFFFF});
  for (const auto& pair : ProgressTracker::kBitVariableTable) snapshot_.bitVariables.insert(pair.bit);
  Frame();
  // The two tables give 33 + 65 = 98 points, and room 29 is left out to supply the last 2.
  EXPECT_FLOAT_EQ(host_.game.percent, 0.98f);
  const float before = host_.game.score;
  progress_.MarkRoomVisited(29);
  EXPECT_FLOAT_EQ(host_.game.percent, 1.0f);
  // The last 2 points earn 1000 each, as no time has passed and no penalty was added, and reaching
  // 100 percent adds the bonus of 5000: 7000 in all. The tolerance covers rounding in the
  // difference of two large floats.
  EXPECT_NEAR(host_.game.score - before, 1000.0f * 2.0f + 5000.0f, 0.1f);
  EXPECT_FLOAT_EQ(host_.settings.bestPercent, 1.0f);
}

TEST_F(ProgressTrackerTest, InUserStateOneTheBitsAreSetButThePercentStays) {
  host_.userState = 1;
  snapshot_.inventory = {{394, TrackerSnapshot::kNoEntry}};
  Frame();
  EXPECT_TRUE(progress_.IsProgressBitSet(394));
  EXPECT_EQ(host_.game.percent, 0.0f);
  EXPECT_FALSE(progress_.IsAutosaveRequested());
  host_.userState = 0;
  // Object 184 weighs 1. A result of 0.03 therefore shows that the 2 points of object 394, whose
  // bit was set while the user state was 1, were not lost.
  snapshot_.inventory.push_back({184, TrackerSnapshot::kNoEntry});
  Frame();
  EXPECT_FLOAT_EQ(host_.game.percent, 0.03f) << "the bits set meanwhile count once the user state allows";
}

TEST_F(ProgressTrackerTest, TheAutosaveWaitsUntilSavingIsAllowed) {
  host_.saveAllowed = false;
  snapshot_.inventory = {{394, TrackerSnapshot::kNoEntry}};
  Frame();
  EXPECT_TRUE(progress_.IsAutosaveRequested());
  Frame();
  EXPECT_TRUE(host_.calls.empty());
  host_.saveAllowed = true;
  Frame();
  // The request outlived two frames without permission and was then carried out once. The list
  // holds nothing else, so a raised best percent does not queue a settings write by itself.
  EXPECT_EQ(host_.calls, std::vector<std::string>{"autosave"});
  Frame();
  EXPECT_EQ(host_.calls.size(), 1u) << "one rise, one autosave";
}

TEST_F(ProgressTrackerTest, ASettingsWriteWaitsForAWaitingScriptExceptInTheEndRoom) {
  // Room 3 weighs nothing, so the settings write is the one request raised and no autosave mixes
  // into the log.
  progress_.MarkRoomVisited(3);
  host_.calls.clear();
  snapshot_.waiting = true;
  Frame();
  EXPECT_TRUE(host_.calls.empty());
  snapshot_.room = 88;
  Frame();
  EXPECT_EQ(host_.calls, std::vector<std::string>{"write settings"});
  snapshot_.ready = false;
  progress_.MarkRoomVisited(4);
  host_.calls.clear();
  // The room is still 88 and the wait is over, so the snapshot not being ready is the one thing
  // left that can hold back the write for room 4.
  snapshot_.waiting = false;
  Frame();
  EXPECT_TRUE(host_.calls.empty()) << "a snapshot that is not ready changes nothing";
}

TEST_F(ProgressTrackerTest, MilestonesAreReachedOnceEach) {
  struct Case {
    std::vector<int32_t> bitVariables;
    int32_t milestone;
  } cases[] = {{{9}, 0}, {{40}, 1}, {{186}, 1}, {{10}, 2}};
  for (const Case& c : cases) {
    // Clearing the flags lets milestone 1 be reached twice, once through bit variable 40 and once
    // through 186, and lets the check below expect a single flag: milestone 2 gives 1 << 2 = 4.
    host_.settings = saves::SaveSettingsBlock();
    art_.Reset();
    snapshot_.bitVariables = {c.bitVariables.begin(), c.bitVariables.end()};
    Frame();
    EXPECT_TRUE(progress_.IsMilestoneReached(c.milestone)) << c.milestone;
    EXPECT_EQ(host_.settings.milestones, 1u << c.milestone);
    EXPECT_TRUE(art_.IsPending());
    EXPECT_TRUE(progress_.IsSettingsWriteRequested());
    Frame();  // the write goes out
    art_.Reset();
    Frame();
    EXPECT_FALSE(art_.IsPending()) << "a milestone reached before tells nothing new";
    EXPECT_FALSE(progress_.IsSettingsWriteRequested());
  }
  // No bit variable is scripted for milestone 3; this call sets it directly.
  progress_.ReachFinalMilestone();
  EXPECT_TRUE(progress_.IsMilestoneReached(3));
}

// The host now returns null for both records and ignores profile changes. Updates must pass
// without effect, and the queries must answer false instead of reading through null.
TEST_F(ProgressTrackerTest, WithoutTheRecordsNothingIsTracked) {
  host_.haveRecords = false;
  snapshot_.inventory = {{394, TrackerSnapshot::kNoEntry}};
  snapshot_.bitVariables = {9};
  Frame();
  progress_.MarkRoomVisited(29);
  progress_.ReachFinalMilestone();
  EXPECT_FALSE(progress_.IsProgressBitSet(394));
  EXPECT_FALSE(progress_.IsMilestoneReached(3));
  EXPECT_FALSE(progress_.IsProfileBitSet(29));
}

}  // namespace
