#include "game/classic_snapshot_access.h"

#include <cstring>

#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/transition_record.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"
#include "game/transition_mask.h"
#include "runtime/byte_order.h"

namespace classic_snapshot {

namespace {

constexpr int kSpeedVariable = 19;  // the engine's frame length in 1/60 s

bool Published() { return vrask::ClassicMessageRing::Exists() && vrask::scriptState().passCount > 0; }

}  // namespace

bool ReadLatest(ShellSnapshot* out) {
  *out = ShellSnapshot();
  if (!Published()) return false;
  vrask::VraskState& v = vrask::vraskState();
  out->exists = true;
  out->ready = true;
  out->room = v.currentRoom;
  out->frameCounter = static_cast<int32_t>(vrask::scriptState().passCount);
  if (v.tables.variables != nullptr) {
    out->speed = static_cast<int16_t>(qon::LoadLE16(v.tables.variables + 2 * kSpeedVariable));
  }
  return true;
}

bool ReadLatestTransition(ClassicTransitionRecord* out) {
  *out = ClassicTransitionRecord();
  if (!Published()) return false;
  const vrask::TransitionRecord& record = vrask::vraskState().effects.transition.published;
  for (int i = 0; i < 15; ++i) {
    const vrask::TransitionStep& step = record.steps[i / 4];
    const float values[4] = {step.left, step.top, step.right, step.bottom};
    out->values[i] = values[i % 4];
  }
  out->activeCount = record.stepCount;
  out->kind = record.kind;
  return true;
}

void AdvanceClock(double) {}

void Create() {
  vrask::ClassicMessageRing::CreateAll();
  vrask::ClassicCommandRing::Create();
}

void DestroyAll() {
  vrask::ClassicMessageRing::DestroyAll();
  vrask::ClassicCommandRing::Destroy();
}

void Reset() {
  DestroyAll();
  Create();
}

void ClearTalkTexts() {}
void ClearPositionedTexts() {}

}  // namespace classic_snapshot
