#pragma once
// AchievementTracker: the 58 achievements (0-57) of the classic game, unlocked
// through the platform's achievements service as the engine's messages and
// frames show what the player did. Counters and bit sets that travel with the
// saves live in the running game's slot info; they move even while the
// tracker is off (user state 1), when no unlock is attempted.
//
// Sections of the .cpp: the object sets, the records' facade, unlocking, the
// messages (verb events first), the per-frame rules.

#include <cstdint>

#include "game/progress/tracker_host.h"
#include "game/progress/tracker_snapshot.h"

namespace saves {
struct SaveSlotInfo;
}

// The achievement data kept in the running game's slot info.
namespace achievement_data {
// Position + 1 of the object in the five-entry list, taking the first empty
// entry when it is not there; 5 when the list is full without it.
int32_t RememberObject(saves::SaveSlotInfo* game, uint32_t object);
uint32_t GetRememberedObject(const saves::SaveSlotInfo& game, int32_t i);  // 0 above entry 4
// OR 1 << n into the bits; true when they are then exactly 14 (bits 1, 2 and 3).
bool AddActorBit(saves::SaveSlotInfo* game, int32_t n);
bool AddCostumeGroupBit(saves::SaveSlotInfo* game, int32_t n);
}  // namespace achievement_data

class AchievementTracker {
 public:
  static constexpr int32_t kCount = 58;

  AchievementTracker(TrackerHost* host, AchievementService* service) : host_(host), service_(service) {}

  void Init();                                   // after the platform services exist; sets dirty
  void SetEnabled(bool enabled);                 // the user state's switch; sets dirty
  void Update(const TrackerSnapshot& snapshot);  // every classic frame, only while enabled

  // Engine messages (payloads already read).
  void OnRoomChange(const TrackerSnapshot& snapshot, int32_t room);
  void OnScriptStarted(const TrackerSnapshot& snapshot, int32_t script, const int16_t args[15]);
  void OnObjectPickedUp(const TrackerSnapshot& snapshot, int32_t object);
  void OnNameChanged(const TrackerSnapshot& snapshot, int32_t name);
  void OnObjectStateChanged(int32_t object, int32_t state);
  void OnZindleEvent(int32_t a, int32_t b);      // only while the Zindle game runs
  void OnZindleStarted();
  void OnFinalMilestone();
  void SetCutsceneSkipped();                     // a running cutscene was skipped

  void Unlock(int32_t achievement);              // asks the service; sets it when it is not set
  bool AreAllUnlocked();                         // achievements 1-57 all set
  uint16_t GetRememberedObject() const { return remembered_; }

 private:
  void OnVerb(const TrackerSnapshot& snapshot, int32_t verb, int32_t a, int32_t b);
  void OnVerbSeven(const TrackerSnapshot& snapshot, int32_t a, int32_t b);
  void RememberWithScript();

  TrackerHost* host_;
  AchievementService* service_;  // null: no achievements service
  bool enabled_ = false;
  bool script112Seen_ = false;
  bool dirty_ = false;
  bool script8Condition_ = false;
  uint16_t remembered_ = 0;
};
