/*
 * Collects the screen areas an effect step uploaded and hands them to the frame snapshots. Areas
 * gather in a working record; publishing copies it into a second one, so later changes stay out of
 * the published copy until the next publish. Wipe offsets skip that pair and reach state and
 * snapshot at once.
 */
#include "classic/graphics/transition_record.h"

#include <cstring>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "runtime/byte_order.h"

namespace vrask {

TransitionState& transitionState() { return vraskState().effects.transition; }

void setTransitionParameters(int kind, int pending) {
  TransitionRecord& r = transitionState().record;
  r.kind = kind;
  r.pending = pending;
}

void addTransitionStep(float left, float top, float right, float bottom) {
  TransitionRecord& r = transitionState().record;
  // A negative count would index in front of the table, so both ends are checked.
  if (r.stepCount < 0 || r.stepCount >= kTransitionStepSlots) return;
  r.steps[r.stepCount++] = TransitionStep{left, top, right, bottom};
}

void publishTransition() {
  TransitionState& t = transitionState();
  t.published = t.record;
  ++t.publishCount;
  ClassicFrameSnapshot::SetTransition(t.published);
}

void publishAndClearTransition() {
  publishTransition();
  // Only the count is reset; the old areas stay in their slots, and writeTransitionRecord writes
  // the slots without looking at the count.
  transitionState().record.stepCount = 0;
}

void setWipeX(int offset) {
  transitionState().wipeX = static_cast<int16_t>(offset);
  ClassicFrameSnapshot::SetWipeX(static_cast<int16_t>(offset));
}

void setWipeY(int offset) {
  transitionState().wipeY = static_cast<int16_t>(offset);
  ClassicFrameSnapshot::SetWipeY(static_cast<int16_t>(offset));
}

void writeTransitionRecord(const TransitionRecord& record, uint8_t out[kTransitionRecordBytes]) {
  uint8_t* at = out;
  for (const TransitionStep& step : record.steps) {
    for (float value : {step.left, step.top, step.right, step.bottom}) {
      uint32_t bits = 0;
      // Copies the float's bit pattern unchanged, so 0.5 is stored as 00 00 00 3F.
      std::memcpy(&bits, &value, sizeof(bits));
      qon::StoreLE32(at, bits);
      at += 4;
    }
  }
  qon::StoreLE32(at, static_cast<uint32_t>(record.stepCount));
  qon::StoreLE32(at + 4, static_cast<uint32_t>(record.kind));
  qon::StoreLE32(at + 8, static_cast<uint32_t>(record.pending));
}

}  // namespace vrask
