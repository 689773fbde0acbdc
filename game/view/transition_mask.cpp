/*
 * Decodes the snapshot's bytes into a record, turns the record into one or four clip-space
 * rectangles and adds those to a sprite buffer. DrawTransitionMask calls TransitionMaskRects
 * itself, so a caller only has to read the record first. activeCount is not consulted on the way:
 * whether there is a mask at all is for the caller to decide.
 */
#include "game/view/transition_mask.h"

#include "runtime/byte_order.h"
#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"

namespace {

float ClipX(float fraction) { return 2.0f * fraction - 1.0f; }
// Negated because clip y points up: 0.2 from the top gives 0.6.
float ClipY(float fraction) { return -(2.0f * fraction - 1.0f); }

}  // namespace

ClassicTransitionRecord ReadClassicTransition(const uint8_t* bytes) {
  ClassicTransitionRecord record;
  for (int i = 0; i < 16; ++i) record.values[i] = qon::LoadLEFloat(bytes + 4 * i);
  record.activeCount = static_cast<int32_t>(qon::LoadLE32(bytes + 64));
  record.kind = static_cast<int32_t>(qon::LoadLE32(bytes + 68));
  record.singleBox = qon::LoadLE32(bytes + 72) != 0 ? 1 : 0;
  return record;
}

int32_t TransitionMaskRects(const ClassicTransitionRecord& t, ClipRect out[4]) {
  if (t.kind == ClassicTransitionRecord::kAllBlack) {
    out[0] = {-1.0f, 1.0f, 1.0f, -1.0f};
    return 1;
  }
  const float* f = t.values;
  if (t.singleBox) {
    // The outer edges of the four steps: f[12] is step 3's left, f[1] step 0's top, f[6] step 1's
    // right, f[11] step 2's bottom.
    out[0] = {ClipX(f[12]), ClipY(f[1]), ClipX(f[6]), ClipY(f[11])};
    return 1;
  }
  // Four bands around the open rectangle.
  out[0] = {-1.0f, 1.0f, 1.0f, ClipY(f[3])};
  // Like the other bands, this one stops at a step's inner edge, here step 2's top.
  out[1] = {-1.0f, ClipY(f[9]), 1.0f, -1.0f};
  out[2] = {-1.0f, 1.0f, ClipX(f[14]), -1.0f};
  out[3] = {ClipX(f[4]), 1.0f, 1.0f, -1.0f};
  return 4;
}

void DrawTransitionMask(const ClassicTransitionRecord& transition, TwoDee::SpriteBuffer& buffer) {
  ClipRect rects[4];
  const int32_t count = TransitionMaskRects(transition, rects);
  for (int32_t i = 0; i < count; ++i) {
    buffer.AddSprite(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom, 0.0f, 0, 0, 1, 1, 0, 0, 0, 1,
                     qon::ResourceHandle());
  }
}
