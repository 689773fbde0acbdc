/*
 * Answers the trackers' questions from the engine's latest ClassicFrameSnapshot. The adapter holds
 * no data: each read goes to the latest snapshot again, after a check that snapshots exist, and
 * gives 0 or false when they do not. Reads by index skip that check, so a caller must first ask
 * for the matching count, which is 0 without snapshots, and stay below it.
 */
#include "game/progress/tracker_snapshot.h"

#include <strings.h>

#include "classic/host/classic_frame_snapshot.h"

namespace {

using vrask::ClassicFrameSnapshot;

class LatestSnapshot : public TrackerSnapshot {
 public:
  bool IsReady() const override { return Created() && S().ready != 0; }
  int32_t Room() const override { return Created() ? S().presentationRoom : 0; }
  bool IsWaiting() const override { return Created() && S().Flag(vrask::kFlagScriptFrozen); }
  int32_t Variable(int32_t n) const override { return Created() ? S().Variable(n) : 0; }
  bool BitVariable(int32_t n) const override { return Created() && S().BitVariable(n); }
  bool IsScriptRunning(int32_t script) const override { return Created() && S().IsScriptRunning(script); }
  int32_t RunningScriptCount() const override { return Created() ? S().RunningScriptCount() : 0; }
  int32_t RunningScript(int32_t i) const override { return S().RunningScript(i); }
  int32_t InventoryCount() const override { return Created() ? S().InventoryCount() : 0; }
  int32_t InventoryObject(int32_t i) const override { return S().InventoryEntry(i).object; }
  int32_t InventoryDefaultVerb(int32_t i) const override { return S().InventoryEntry(i).defaultVerb; }
  bool HasClass(int32_t object, int32_t cls) const override {
    // The class number is passed with bit 0x80 added, so class 13 becomes 0x8D. Classes 1 to 32
    // never reach that bit themselves.
    return Created() && S().TestObjectClass(object, 0x80 | cls);
  }
  int32_t ObjectState(int32_t object) const override { return Created() ? S().ObjectState(object) : 0; }
  bool IsDoor(int32_t object) const override {
    if (!Created()) return false;
    const ClassicFrameSnapshot& s = S();
    for (int i = 0; i < s.RoomObjectCount(); ++i) {
      const vrask::ClassicRoomObject& o = s.RoomObject(i);
      // Number and whole name must both match, so "DoOr" passes and "doorway" does not.
      if (o.object == object && strcasecmp(o.name, "door") == 0) return true;
    }
    return false;
  }
  int32_t ActorCount() const override { return Created() ? S().ActorCount() : 0; }
  int32_t ActorCostume(int32_t i) const override { return S().Actor(i).costume; }
  int32_t CurrentScript() const override { return Created() ? static_cast<int32_t>(S().roomEntryScript) : 0; }
  bool FindRoomObject(int32_t object, uint32_t* stateField) const override {
    const vrask::ClassicRoomObject* entry = Created() ? S().FindRoomObject(object) : nullptr;
    if (entry == nullptr) return false;
    // The cast to 16 bits keeps a negative state from widening to 32 bits: -1 comes out as 65535,
    // not 4294967295.
    if (stateField != nullptr) *stateField = static_cast<uint16_t>(entry->state);
    return true;
  }
  int32_t DialogChoiceCount() const override { return Created() ? S().DialogChoiceCount() : 0; }

 private:
  static bool Created() { return ClassicFrameSnapshot::IsCreated(); }
  static const ClassicFrameSnapshot& S() { return ClassicFrameSnapshot::Latest(); }
};

}  // namespace

const TrackerSnapshot& LatestTrackerSnapshot() {
  // One object without state serves the whole program, so callers may keep the reference across
  // frames and still read current values.
  static const LatestSnapshot snapshot;
  return snapshot;
}
