#pragma once
// The classic engine's screen transitions (wipes, boxes, the black screen) as
// black rectangles over the frame, in clip space (x right, y up). The record's
// floats are screen fractions (0 left or top, 1 right or bottom).

#include <cstdint>

namespace TwoDee {
class SpriteBuffer;
}

// The transition record of the latest classic frame snapshot: the engine's
// uploaded areas (four steps of left, top, right, bottom), how many of them are
// set, the kind, and the single-box flag (set while the transition that hides
// the room is pending).
struct ClassicTransitionRecord {
  static constexpr int32_t kAllBlack = 129;
  static constexpr uint32_t kBytes = 76;  // 16 floats, then three 32-bit words, little-endian
  float values[16] = {};
  int32_t activeCount = 0;  // 0: no mask
  int32_t kind = 0;         // 129: the whole screen black
  uint8_t singleBox = 0;
};

// The snapshot's 76-byte form read field by field.
ClassicTransitionRecord ReadClassicTransition(const uint8_t* bytes);

struct ClipRect {
  float left, top, right, bottom;  // clip units; top > bottom
};

// The mask's rectangles; returns how many (1 or 4).
int32_t TransitionMaskRects(const ClassicTransitionRecord& transition, ClipRect out[4]);
// Adds them to the buffer in black at depth 0 (the caller sets identity matrices and flushes).
void DrawTransitionMask(const ClassicTransitionRecord& transition, TwoDee::SpriteBuffer& buffer);
