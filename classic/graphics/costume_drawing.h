#pragma once
// Drawing an actor's limbs into the main screen's pixel buffer straight from
// the costume's column run-length pixels: mirrored or not, scaled through
// the scale-step table, clipped to the screen and hidden by the text mask
// and the actor's z-plane.

#include <cstdint>

namespace vrask {

// drawLimb results.
inline constexpr int kLimbNotDrawn = 0;
inline constexpr int kLimbClipped = 1;      // drawn, cut at the left or right edge
inline constexpr int kLimbWhole = 2;
inline constexpr int kLimbNotShown = 0xFFFF;  // off or hidden

// Where and how drawActors draws an actor this pass.
struct CostumeDrawSetup {
  int screenX = 0;          // room x less the main screen's xstart
  int screenY = 0;          // y less elevation
  int zPlane = 0;           // 0: no z-plane hides the actor
  uint8_t palette[32] = {};
};

extern const uint8_t kScaleStepTable[256];   // a row or column survives where its entry is below the scale

// Draws every limb when the actor needs a redraw; an actor with any limb on
// screen stays marked for the next pass.
void drawActorCostume(int actor, const CostumeDrawSetup& setup);
int drawLimb(int actor, int limb);           // inside drawActorCostume only
int roomZPlaneCount();                       // the current room's z-planes (plane 0, the text mask, not counted)

}  // namespace vrask
