/*
 * Checks how GameTrackers decodes payloads, records progress and times the new-art notice, using
 * recording fakes and a scripted snapshot in place of the engine. The last test instead puts the
 * program's own trackers in a TestGame and looks at which settings block their changes reach.
 */
#include "game/shell/game_trackers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "classic/host/classic_message_ring.h"
#include "game/progress/tracker_fakes_for_tests.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "runtime/byte_order.h"

namespace {

class GameTrackersTest : public ::testing::Test {
 protected:
  GameTrackersTest() : trackers_(&host_, &service_, &snapshot_) {
    snapshot_.variables = {{33, 3}};
    trackers_.SetUserEnabled(true);
  }
  // Word n lands at byte 4 * n and the rest stays zero, so {298, 1} puts 298 at byte 0 and 1 at
  // byte 4. The list must fit in kMessagePayloadBytes.
  static std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> payload(vrask::kMessagePayloadBytes, 0);
    size_t at = 0;
    for (const uint32_t w : words) {
      qon::StoreLE32(payload.data() + at, w);
      at += 4;
    }
    return payload;
  }

  // trackers_ holds pointers to the three objects above it, so it must stay declared last: built
  // after them and destroyed before them.
  RecordingTrackerHost host_;
  RecordingAchievements service_;
  ScriptedTrackerSnapshot snapshot_;
  GameTrackers trackers_;
};

TEST_F(GameTrackersTest, MessagePayloadsAreReadAsTheEnginePostsThem) {
  trackers_.OnObjectPickedUp(Words({442}).data());
  trackers_.OnObjectStateChanged(Words({298, 1}).data());
  trackers_.OnRoomChange(Words({90}).data());
  trackers_.OnZindleEvent(Words({16, 7}).data());
  // A script start: its number and arguments are 16-bit.
  std::vector<uint8_t> start(vrask::kMessagePayloadBytes, 0);
  // Script number 3, then arguments 7, 494 and 429; the other twelve arguments read as zero.
  const uint16_t halves[] = {3, 7, 494, 429};
  for (int i = 0; i < 4; ++i) qon::StoreLE16(start.data() + 2 * i, halves[i]);
  // The trackers hold the snapshot by pointer, so this change is seen by the very next call.
  snapshot_.variables[219] = 2;
  trackers_.OnScriptStarted(start.data());
  // The vectors compare order as well as content, so an extra, missing or early achievement fails
  // the test.
  EXPECT_EQ(service_.sets, (std::vector<int32_t>{27, 7, 4, 57, 36}));
  EXPECT_EQ(host_.game.collectedObjects, 1);
}

TEST_F(GameTrackersTest, ARoomVisitShowsNewArtAndCountsTowardsTheGame) {
  trackers_.MarkRoomVisited(29);
  EXPECT_TRUE(trackers_.IsProfileBitSet(29));
  EXPECT_FLOAT_EQ(host_.game.percent, 0.02f);
  host_.speech = true;
  // Speech holds the notice back without losing it: the first Update after the speech ends shows
  // it.
  trackers_.Update();
  EXPECT_FALSE(trackers_.HasNewArt());
  host_.speech = false;
  trackers_.Update();
  EXPECT_TRUE(trackers_.HasNewArt());
  EXPECT_TRUE(trackers_.IsBonusItemUnlocked(48));  // room 29's art
  trackers_.ClearNewArt();
  EXPECT_FALSE(trackers_.HasNewArt());
}

TEST_F(GameTrackersTest, TheEndRoomsMilestoneAndASkippedCutscene) {
  trackers_.OnCutsceneSkipped();
  EXPECT_EQ(host_.game.cutsceneSkipped, 1);
  trackers_.OnFinalMilestone();
  EXPECT_TRUE(trackers_.IsMilestoneReached(3));
  EXPECT_TRUE(trackers_.IsBonusItemUnlocked(155));
  EXPECT_EQ(service_.sets, std::vector<int32_t>{6});
  // No message reports this item; Update finds 394 in the snapshot's inventory and sets the
  // progress bit of the same number.
  snapshot_.inventory = {{394, TrackerSnapshot::kNoEntry}};
  trackers_.Update();
  EXPECT_TRUE(trackers_.IsProgressBitSet(394));
}

// A save manager whose settings block changes only through its locked path:
// a change made through the pointer lands in a copy the save worker would
// never see, and races its copy of the block while it writes it.
class LockedProfileSaves : public LeastSaveManager {
 public:
  saves::SaveSettingsBlock* GetLiveSettings() override {
    // Each call copies the locked block afresh, so reads are current, but a write through the
    // returned pointer never reaches locked.
    pastTheLock = locked;
    return &pastTheLock;
  }
  void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) override { change(locked); }

  saves::SaveSettingsBlock locked;
  saves::SaveSettingsBlock pastTheLock;
};

TEST(ProgramTrackers, ChangeTheProfileThroughTheSaveManagersLockedPath) {
  ShellSubsystems subsystems;
  // Ownership passes to the subsystems and then to the game; this raw pointer is kept to inspect
  // the block while the game lives.
  auto* profile = new LockedProfileSaves;
  subsystems.saves.reset(profile);
  // The trackers can be made before the game because their host looks it up at each call.
  subsystems.trackers = MakeGameTrackers();
  TestGame game(std::move(subsystems));
  game.CompleteSubsystems();
  TrackerService* trackers = game.GetTrackers();
  ASSERT_NE(trackers, nullptr);

  trackers->MarkRoomVisited(29);
  trackers->OnFinalMilestone();
  EXPECT_TRUE(TestRecordBit(profile->locked.profileBits, saves::kProfileBitsBytes, 29)) << "the room visited";
  // 8 is 1 << 3, the bit of milestone 3 alone.
  EXPECT_EQ(profile->locked.milestones, 8u) << "the final milestone";
  EXPECT_TRUE(trackers->IsProfileBitSet(29));
  EXPECT_TRUE(trackers->IsMilestoneReached(3));
}

}  // namespace
