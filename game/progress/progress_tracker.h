#pragma once
// ProgressTracker: what the player has achieved in the running game (objects
// that were in the inventory, progress flags of the classic game, rooms
// visited) and in every game played (rooms visited, four milestones). From it
// come the percent complete and the score; a rising percent asks for an
// autosave, a change of the profile for a settings write.
//
// Its data live in the save manager's records (the running game's slot info
// and the settings block), reached through the host at each call.
//
// Weights: 33 over the inventory table, 65 over the bit-variable table and 2
// for room 29, 100 in all.

#include <cstdint>

#include "game/progress/tracker_host.h"
#include "game/progress/tracker_snapshot.h"

class ArtUnlockNotifier;

class ProgressTracker {
 public:
  struct Weighted {
    uint16_t bit;
    uint8_t weight;
  };
  static const Weighted kInventoryTable[30];    // inventory bits; 394 stands twice
  static const Weighted kBitVariableTable[51];  // bit-variable bits, numbered as the engine's bit variables
  static constexpr int32_t kRoomWithWeight = 29;
  static constexpr int32_t kRoomWeight = 2;
  static constexpr int32_t kProfileRooms = 128;  // the width of the profile's room bits
  static constexpr float kFullScoreBonus = 5000.0f;

  ProgressTracker(TrackerHost* host, ArtUnlockNotifier* art) : host_(host), art_(art) {}

  void Update(const TrackerSnapshot& snapshot);  // once per classic frame
  void MarkRoomVisited(int32_t room);            // the room's data was adopted
  void ReachFinalMilestone();
  void UpdatePercent();                          // nothing while the user state is 1

  bool IsMilestoneReached(int32_t n) const;      // n 0-3: flags 1, 2, 4, 8
  bool IsProfileBitSet(int32_t n) const;         // rooms visited in any game
  bool IsProgressBitSet(uint32_t n) const;       // inventory bit n of the running game

  bool IsSettingsWriteRequested() const { return settingsWrite_; }
  bool IsAutosaveRequested() const { return autosave_; }

 private:
  void RequestSettingsWrite() { settingsWrite_ = true; }
  void ReachMilestone(uint32_t flag);

  TrackerHost* host_;
  ArtUnlockNotifier* art_;
  bool settingsWrite_ = false;
  bool autosave_ = false;
};

// A bit of a little-endian bit array of `bytes` bytes; false (and no change) past its end.
bool TestRecordBit(const uint8_t* bits, uint32_t bytes, uint32_t n);
bool SetRecordBit(uint8_t* bits, uint32_t bytes, uint32_t n);  // true when it was clear
