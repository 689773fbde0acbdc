#pragma once
// TrackerSnapshot: what the progress and achievement trackers read of the
// latest classic frame. The program reads the engine's published snapshot
// (LatestTrackerSnapshot); tests script one.

#include <cstdint>

class TrackerSnapshot {
 public:
  static constexpr int32_t kNoEntry = 0xFFFF;  // an inventory entry's empty object or default verb

  virtual ~TrackerSnapshot() = default;
  virtual bool IsReady() const = 0;                      // a fill completed and is not held
  virtual int32_t Room() const = 0;                      // the engine's current room
  virtual bool IsWaiting() const = 0;                    // a running script slot has its flag set
  virtual int32_t Variable(int32_t n) const = 0;         // 0 outside the copy
  virtual bool BitVariable(int32_t n) const = 0;
  virtual bool IsScriptRunning(int32_t script) const = 0;
  virtual int32_t RunningScriptCount() const = 0;
  virtual int32_t RunningScript(int32_t i) const = 0;
  virtual int32_t InventoryCount() const = 0;            // present entries of the current actor
  virtual int32_t InventoryObject(int32_t i) const = 0;  // kNoEntry when empty
  virtual int32_t InventoryDefaultVerb(int32_t i) const = 0;  // kNoEntry when none
  virtual bool HasClass(int32_t object, int32_t cls) const = 0;  // classes 1-32
  virtual int32_t ObjectState(int32_t object) const = 0;
  virtual bool IsDoor(int32_t object) const = 0;         // listed in the room's objects as "door", any case
  virtual int32_t ActorCount() const = 0;
  virtual int32_t ActorCostume(int32_t i) const = 0;
  // What the commentary reads besides: the script the engine last entered a
  // room with (its current script), the room's object list and the dialogue
  // choices on screen.
  virtual int32_t CurrentScript() const { return 0; }
  // False when the object is not in the room's list; else its entry's state
  // field (the classic state minus one) as an unsigned 16-bit value.
  virtual bool FindRoomObject(int32_t object, uint32_t* stateField) const {
    (void)object, (void)stateField;
    return false;
  }
  virtual int32_t DialogChoiceCount() const { return 0; }
};

// The engine's latest published snapshot, read as the trackers need it.
const TrackerSnapshot& LatestTrackerSnapshot();
