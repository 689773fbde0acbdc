/*
 * Copies the engine's newest frame snapshot into plain records for the shell, and forwards
 * creation, teardown and text clearing to the snapshot class. Both readers and the clock go
 * through the local Latest(), so until a frame is published the readers return false with default
 * values and the clock stands still.
 */
#include "game/shell/classic_snapshot_access.h"

#include "classic/host/classic_frame_snapshot.h"
#include "game/view/transition_mask.h"

namespace classic_snapshot {

namespace {

constexpr int kSpeedVariable = 19;  // the engine's frame length in 1/60 s

// A snapshot exists once the engine has filled one.
const vrask::ClassicFrameSnapshot* Latest() {
  if (!vrask::ClassicFrameSnapshot::IsCreated()) return nullptr;
  const vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
  // A sequence of 0 means the storage exists but holds no frame yet.
  return latest.sequence != 0 ? &latest : nullptr;
}

}  // namespace

// The record is cleared first, so a false return leaves no values from an earlier call.
bool ReadLatest(ShellSnapshot* out) {
  *out = ShellSnapshot();
  const vrask::ClassicFrameSnapshot* latest = Latest();
  if (latest == nullptr) return false;
  out->exists = true;
  out->ready = latest->ready != 0;
  out->room = latest->presentationRoom;
  out->frameCounter = static_cast<int32_t>(latest->sequence);
  out->speed = static_cast<int16_t>(latest->Variable(kSpeedVariable));
  // Asked of the class, not of this frame's record.
  out->hold = vrask::ClassicFrameSnapshot::IsHeld();
  out->cutscene = latest->Flag(vrask::kFlagCutsceneActive);
  out->waiting = latest->Flag(vrask::kFlagScriptFrozen);
  out->entryScript = static_cast<int32_t>(latest->roomEntryScript);
  out->interaction = latest->Flag(vrask::kFlagUserInput);
  out->verbsActive = latest->verbCount;
  out->dialogChoices = latest->DialogChoiceCount();
  out->selection = latest->Variable(1);
  out->altActionRoom = latest->IsAltActionRoom();
  out->bitVariable176 = latest->BitVariable(176);
  out->bitVariable177 = latest->BitVariable(177);
  return true;
}

bool ReadLatestTransition(ClassicTransitionRecord* out) {
  const vrask::ClassicFrameSnapshot* latest = Latest();
  *out = latest != nullptr ? ReadClassicTransition(latest->Transition()) : ClassicTransitionRecord();
  return latest != nullptr;
}

void AdvanceClock(double seconds) {
  // The local Latest() gives a const pointer and serves only as the check; the stopwatch is
  // advanced through the class's accessor.
  if (Latest() != nullptr) vrask::ClassicFrameSnapshot::Latest().stopwatch.Advance(seconds);
}

void Create() { vrask::ClassicFrameSnapshot::Create(); }
void DestroyAll() { vrask::ClassicFrameSnapshot::DestroyAll(); }
void Reset() { vrask::ClassicFrameSnapshot::Reset(); }
void ClearTalkTexts() { vrask::ClassicFrameSnapshot::ClearTalkTexts(); }
void ClearPositionedTexts() { vrask::ClassicFrameSnapshot::ClearPositionedTexts(); }

}  // namespace classic_snapshot
