/*
 * Tests the art unlock rules against a real ProgressTracker on a recording host. The first test
 * sets up visits and milestones and asks for single items; the second walks the notice from a
 * first visit through speech and script waits to the cleared state.
 */
#include "game/progress/art_unlocks.h"

#include <gtest/gtest.h>

#include "game/progress/progress_tracker.h"
#include "game/progress/tracker_fakes_for_tests.h"

namespace {

class ArtUnlocksTest : public ::testing::Test {
 protected:
  ArtUnlocksTest() : progress_(&host_, &art_) {}
  // The room's data was adopted: the notice first, then the visit.
  void Enter(int32_t room) {
    // MarkRoomVisited sets the profile bit that OnRoomEntered tests; in the other order no visit
    // would ever count as the first.
    art_.OnRoomEntered(progress_, room);
    progress_.MarkRoomVisited(room);
  }

  // Members are built in this order, so host_ and art_ exist before progress_ is given their
  // addresses.
  RecordingTrackerHost host_;
  ArtUnlockNotifier art_;
  ProgressTracker progress_;
};

TEST_F(ArtUnlocksTest, ItemsOpenWithTheirRoomOrTheirMilestone) {
  struct Case {
    int32_t item;
    int32_t room;       // visited first, -1: none
    uint32_t milestones;
    bool unlocked;
  } cases[] = {
      {0, 1, 0, true},       {0, 2, 0, false},     {3, 2, 0, true},       {103, 59, 0, true},
      {104, 67, 0, true},    {117, 34, 0, true},   {129, 11, 0, true},    {150, 88, 0, true},
      {150, 87, 0, false},   {130, -1, 1, true},   {133, -1, 2, false},   {135, -1, 2, true},
      {138, -1, 1, false},   {143, -1, 4, true},   {154, -1, 8, true},    {155, -1, 7, false},
      {-1, 1, 15, false},    {156, 1, 15, false},
  };
  for (const Case& c : cases) {
    // Fresh records for each case, or a room visited by an earlier one would still open its items.
    host_.settings = saves::SaveSettingsBlock();
    host_.game = saves::SaveSlotInfo();
    // This is a mask, not an index: 4 sets bit 2, which is milestone 2 and opens item 143.
    host_.settings.milestones = c.milestones;
    if (c.room >= 0) progress_.MarkRoomVisited(c.room);
    EXPECT_EQ(IsBonusItemUnlocked(progress_, c.item), c.unlocked) << "item " << c.item;
  }
}

TEST_F(ArtUnlocksTest, TheFirstVisitOfAnArtRoomShowsNewArtOnceSpeechHasEnded) {
  Enter(12);
  EXPECT_TRUE(art_.IsPending());
  art_.Update(true, false);
  EXPECT_FALSE(art_.HasNewArt()) << "speech still plays";
  art_.Update(false, true);
  EXPECT_FALSE(art_.HasNewArt()) << "a script still waits";
  art_.Update(false, false);
  EXPECT_TRUE(art_.HasNewArt());
  EXPECT_FALSE(art_.IsPending());
  art_.ClearNewArt();
  Enter(12);
  art_.Update(false, false);
  EXPECT_FALSE(art_.HasNewArt()) << "a second visit";
  Enter(3);
  EXPECT_FALSE(art_.IsPending()) << "room 3 has no art";
  Enter(88);
  EXPECT_TRUE(art_.IsPending());
}

}  // namespace
