#pragma once
// A point given as an offset from a side or the centre of a reference
// rectangle, optionally in virtual units that are then turned into screen
// pixels or room-target pixels.

#include <cstdint>

#include "runtime/vector2.h"
#include "twodee/rect.h"

namespace TwoDee {

// Anchor flags. Within each axis the tests run in the order listed and a later
// flag wins, so left | right anchors to the right edge.
enum AnchorFlags : uint32_t {
  kAnchorLeft = 1,
  kAnchorRight = 2,
  kAnchorCentre = 4,
  kAnchorTop = 8,
  kAnchorBottom = 16,
  kAnchorMiddle = 32,
};

// (dx, dy) moved to the anchor of `rect` named by `flags`; an axis without a
// flag keeps its offset unchanged.
qon::Vector2 GetAnchoredPosition(const Rect& rect, float dx, float dy, uint32_t flags);

struct AnchoredPosition {
  float dx = 0.0f;
  float dy = 0.0f;
  uint32_t anchor = 0;        // AnchorFlags
  bool virtualUnits = false;  // offsets in virtual units; the result is converted
  uint32_t sceneScale = 0;    // non-zero: convert to the room target instead of the screen

  qon::Vector2 ResolveInRect(const Rect& rect) const;  // rect in the units of the offsets
  qon::Vector2 Resolve() const;                        // against the whole screen
};

}  // namespace TwoDee
