/*
 * Copies parts of the engine's latest frame snapshot into the caller's records, and passes clock
 * and life-cycle calls on to vrask::ClassicFrameSnapshot. Both readers and the clock go through
 * Latest(), which gives null until a filled snapshot exists. In that case a reader returns false,
 * and because it resets its output first, the caller is left with defaults and not with an earlier
 * frame's values.
 */
#include "game/classic_snapshot_access.h"

#include <bit>

#include "classic/host/classic_frame_snapshot.h"
#include "game/transition_mask.h"
#include "runtime/byte_order.h"

namespace classic_snapshot {

namespace {

constexpr int kSpeedVariable = 19;  // the engine's frame length in 1/60 s
constexpr int kTransitionFloats = 16;

// A snapshot exists once the engine has filled one.
const vrask::ClassicFrameSnapshot* Latest() {
  if (!vrask::ClassicFrameSnapshot::IsCreated()) return nullptr;
  const vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
  // A sequence of 0 marks a snapshot that was created but not filled yet, so it counts as absent
  // too.
  return latest.sequence != 0 ? &latest : nullptr;
}

}  // namespace

bool ReadLatest(ShellSnapshot* out) {
  *out = ShellSnapshot();
  const vrask::ClassicFrameSnapshot* latest = Latest();
  if (latest == nullptr) return false;
  out->exists = true;
  out->ready = latest->ready != 0;
  out->room = latest->presentationRoom;
  out->frameCounter = static_cast<int32_t>(latest->sequence);
  // The cast keeps the low 16 bits as a signed number: 0xFFFF reads as -1, not 65535.
  out->speed = static_cast<int16_t>(latest->Variable(kSpeedVariable));
  out->hold = vrask::ClassicFrameSnapshot::IsHeld();
  out->cutscene = latest->Flag(vrask::kFlagCutsceneActive);
  out->waiting = latest->Flag(vrask::kFlagScriptFrozen);
  out->entryScript = static_cast<int32_t>(latest->roomEntryScript);
  out->interaction = latest->Flag(vrask::kFlagUserInput);
  out->verbsActive = latest->verbCount;
  out->dialogChoices = latest->DialogChoiceCount();
  return true;
}

// The record is 16 little-endian floats (the mask rectangles), then the step
// count, the kind and the pending flag as 32-bit words.
bool ReadLatestTransition(ClassicTransitionRecord* out) {
  *out = ClassicTransitionRecord();
  const vrask::ClassicFrameSnapshot* latest = Latest();
  if (latest == nullptr) return false;
  const uint8_t* record = latest->Transition();
  for (int i = 0; i < 15; ++i) {
    const uint32_t bits = qon::LoadLE32(record + 4 * i);
    out->values[i] = std::bit_cast<float>(bits);
  }
  // After 16 floats of 4 bytes, the count is at byte 64, the kind at 68 and the flag at 72.
  out->activeCount = static_cast<int32_t>(qon::LoadLE32(record + 4 * kTransitionFloats));
  out->kind = static_cast<int32_t>(qon::LoadLE32(record + 4 * kTransitionFloats + 4));
  out->singleBox = qon::LoadLE32(record + 4 * kTransitionFloats + 8) != 0 ? 1 : 0;
  return true;
}

void AdvanceClock(double seconds) {
  // Time that passes before the first filled snapshot is dropped, not caught up later.
  if (Latest() != nullptr) vrask::ClassicFrameSnapshot::Latest().stopwatch.Advance(seconds);
}

void Create() { vrask::ClassicFrameSnapshot::Create(); }
void DestroyAll() { vrask::ClassicFrameSnapshot::DestroyAll(); }
void Reset() { vrask::ClassicFrameSnapshot::Reset(); }
void ClearTalkTexts() { vrask::ClassicFrameSnapshot::ClearTalkTexts(); }
void ClearPositionedTexts() { vrask::ClassicFrameSnapshot::ClearPositionedTexts(); }

}  // namespace classic_snapshot
