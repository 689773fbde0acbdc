#pragma once
// The transition record the presentation layer mirrors: each effect step adds
// the areas it uploaded, then publishes the record before it waits one tick.
// The published copy is what the frame snapshots carry.

#include <cstdint>

#include "classic/graphics/screen_effects_state.h"

namespace vrask {

TransitionState& transitionState();
void setTransitionParameters(int kind, int pending);
// Appends one uploaded area (fractions of the screen); a fifth step in one
// record is dropped, the table holds four.
void addTransitionStep(float left, float top, float right, float bottom);
void publishTransition();           // the record becomes the published copy
void publishAndClearTransition();   // publishes, then empties the step table
void setWipeX(int offset);          // scroll progress offsets of the frame snapshots
void setWipeY(int offset);
// The 76-byte little-endian form: 16 floats, step count, kind, pending flag.
void writeTransitionRecord(const TransitionRecord& record, uint8_t out[kTransitionRecordBytes]);

}  // namespace vrask
