#pragma once
// Concept art unlocked by play: each of the 156 art items opens with the first
// visit of its room (in any game) or with a milestone, and the Game shows a
// notice of new art once the room's speech and waits are over.

#include <cstdint>

class ProgressTracker;

inline constexpr int32_t kArtItemCount = 156;
// For art item i, the room whose first visit unlocks it, or -1 (a milestone unlocks it).
extern const int8_t kArtItemRooms[kArtItemCount];

bool IsArtRoom(int32_t room);  // listed anywhere in the art-item table
// Items by room: the room's profile bit; items 130-133, 134-138, 139-143 and
// 154-155: milestones 0, 1, 2 and 3. Any other index is locked.
bool IsBonusItemUnlocked(const ProgressTracker& progress, int32_t item);

class ArtUnlockNotifier {
 public:
  // Before the room is marked visited: a first visit of an art room makes the notice pending.
  void OnRoomEntered(const ProgressTracker& progress, int32_t room);
  // Classic frames: a pending notice shows once no speech plays and no script waits.
  void Update(bool speechPlaying, bool scriptWaiting);
  void SetPending() { pending_ = true; }
  bool IsPending() const { return pending_; }
  bool HasNewArt() const { return newArt_; }
  void ClearNewArt() { newArt_ = false; }
  void Reset() { pending_ = newArt_ = false; }

 private:
  bool pending_ = false;
  bool newArt_ = false;
};
