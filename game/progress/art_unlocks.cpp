/*
 * Decides which art items are open and when the notice of new art may show. One table ties items
 * to rooms; IsBonusItemUnlocked reads it first and falls back to milestones for entries of -1.
 * ArtUnlockNotifier keeps two flags: OnRoomEntered raises the pending one and Update turns it into
 * new art. OnRoomEntered has to run before the visit is recorded, because it tests the profile bit
 * that the visit sets.
 */
#include "game/progress/art_unlocks.h"

#include "game/progress/progress_tracker.h"

const int8_t kArtItemRooms[kArtItemCount] = {
    1,  1,  1,  2,  2,  4,  7,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18,  // 0-25
    18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 28, 29, 29, 30, 30,  // 26-51
    31, 32, 32, 32, 33, 34, 34, 35, 35, 36, 36, 38, 38, 39, 39, 40, 40, 41, 41, 42, 42, 43, 43, 44, 44, 45,  // 52-77
    45, 46, 46, 47, 47, 48, 48, 49, 49, 50, 51, 51, 52, 52, 53, 53, 53, 54, 54, 56, 56, 57, 57, 58, 59, 59,  // 78-103
    67, 67, 76, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 34, 34, 34, 34, 34, 34, 34, 34, 34, 11, 11, 11, 11,  // 104-129
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,                                                  // 130-143
    88, 88, 88, 88, 88, 88, 88, 88, 88, 88,                                                                  // 144-153
    -1, -1,                                                                                                  // 154-155
};

bool IsArtRoom(int32_t room) {
  for (const int8_t listed : kArtItemRooms) {
    // Entries of -1 belong to milestone items, so the sign test keeps room -1 from passing as an
    // art room.
    if (listed >= 0 && listed == room) return true;
  }
  return false;
}

bool IsBonusItemUnlocked(const ProgressTracker& progress, int32_t item) {
  if (item < 0 || item >= kArtItemCount) return false;
  // Item 103 has room 59 in the table, so profile bit 59 alone decides and the milestone ranges
  // are not reached.
  if (kArtItemRooms[item] >= 0) return progress.IsProfileBitSet(kArtItemRooms[item]);
  int32_t milestone = -1;
  if (item >= 130 && item <= 133) milestone = 0;
  if (item >= 134 && item <= 138) milestone = 1;
  if (item >= 139 && item <= 143) milestone = 2;
  if (item >= 154 && item <= 155) milestone = 3;
  return milestone >= 0 && progress.IsMilestoneReached(milestone);
}

void ArtUnlockNotifier::OnRoomEntered(const ProgressTracker& progress, int32_t room) {
  if (IsArtRoom(room) && !progress.IsProfileBitSet(room)) pending_ = true;
}

void ArtUnlockNotifier::Update(bool speechPlaying, bool scriptWaiting) {
  if (pending_ && !speechPlaying && !scriptWaiting) {
    pending_ = false;
    newArt_ = true;
  }
}
