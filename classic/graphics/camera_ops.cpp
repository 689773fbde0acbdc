/*
 * Turns requests for a view into a camera position, all kept in the one CameraState of the
 * engine's state record. The request functions set the mode, destX or the followed actor;
 * moveCamera then does the movement for a pass and ends in clampCamera, which bounds x to the room
 * and derives the visible strips from it. setCameraAt and placeCamera change x without touching
 * the strips, so these lag until the next clampCamera. announceMove compares x with its value
 * before the move and therefore runs last.
 */
#include "classic/graphics/camera_ops.h"

#include <cstdint>
#include <cstdlib>

#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/virtual_screens.h"

namespace vrask {

namespace {

constexpr int kHalfView = 160;
constexpr int kStrip = 8;

// x/8 with the rounding the strip arithmetic relies on (towards zero).
int stripOf(int x) { return x / kStrip; }

int clampToLimits(int x) {
  const int least = readVariable(17);
  const int greatest = readVariable(18);
  if (x < least) return least;
  if (x > greatest) return greatest;
  return x;
}

// Variable 2 follows a camera that moved, and the camera script hears of it.
void announceMove(int old) {
  const CameraState& c = cameraState();
  if (c.x == old) return;
  const int script = readVariable(27);
  // Without a camera script, variable 2 keeps its old value too.
  if (script == 0) return;
  writeVariable(2, c.x);
  startScript(script, 0, 0, nullptr);
}

}  // namespace

CameraState& cameraState() { return vraskState().camera; }
int cameraX() { return cameraState().x; }
int cameraFirstStrip() { return cameraState().firstStrip; }
int cameraLastStrip() { return cameraState().lastStrip; }

// In a 640-pixel room x 700 becomes 480, and the strips become 40 and 79.
void clampCamera() {
  CameraState& c = cameraState();
  const int roomWidth = vraskState().room.widthPixels;
  if (c.x < kHalfView) {
    c.x = kHalfView;
  } else if (c.x + kHalfView > roomWidth) {
    c.x = roomWidth - kHalfView;
  }
  c.firstStrip = stripOf(c.x) - 20;
  c.lastStrip = stripOf(c.x) + 19;
  setVisibleStrips(c.x);
}

void moveCamera() {
  CameraState& c = cameraState();
  const int old = c.x;
  // The old position is taken before this rounding, so a drop from 165 to 160 counts as a move.
  c.x -= c.x & (kStrip - 1);
  const bool fast = readVariable(26) != 0;
  const int least = readVariable(17);
  const int greatest = readVariable(18);
  // Outside the scroll limits the camera only walks back towards them.
  if (c.x < least) {
    c.x = fast ? least : c.x + kStrip;
    clampCamera();
    return;
  }
  if (c.x > greatest) {
    c.x = fast ? greatest : c.x - kStrip;
    clampCamera();
    return;
  }
  const ActorRecord& actor = actorRecord(c.followActor);
  int dest = c.destX;
  const int t = stripOf(actor.x) - c.firstStrip;
  const bool outside = c.mode == kCameraFollow && (t < c.leftTrigger || t > c.rightTrigger);
  if (!outside) {
    if (c.movingToActor) dest = actor.x;
  } else if (fast) {
    // Between the follow window and these thresholds destX stands: with the default window, strip
    // 35 is outside it yet causes no jump.
    if (t >= 36) {
      dest = actor.x + 80;
    } else if (t < 5) {
      dest = actor.x - 80;
    }
    if (c.movingToActor) dest = actor.x;
  } else {
    c.movingToActor = true;
    dest = actor.x;
  }
  dest = clampToLimits(dest);
  c.destX = static_cast<int16_t>(dest);
  if (fast) {
    c.x = dest;
  } else {
    // Settles on the multiple of 8 at or below the destination from either side.
    if (c.x < dest) c.x += kStrip;
    // Runs after a step to the right as well: from 160 towards 165 the line above gives 168 and
    // this one takes it back to 160, so a destination less than a strip away causes no movement.
    if (c.x > dest) c.x -= kStrip;
  }
  if (c.movingToActor && stripOf(c.x) == stripOf(actor.x)) c.movingToActor = false;
  clampCamera();
  announceMove(old);
}

void updateCamera() { moveCamera(); }

void setCameraAt(int x) {
  CameraState& c = cameraState();
  const int old = c.x;
  if (!(c.mode == kCameraFollow && std::abs(c.x - x) <= kHalfView)) c.x = x;
  c.destX = static_cast<int16_t>(x);
  c.x = clampToLimits(c.x);
  announceMove(old);
  if (c.x != scriptState().lastCameraX && virtualScreens().textMaskActive) stopTalking();
}

void placeCamera(int x) {
  CameraState& c = cameraState();
  c.x = x;
  c.destX = static_cast<int16_t>(x);
}

void enterRoomCamera() {
  CameraState& c = cameraState();
  c.mode = kCameraStill;
  c.movingToActor = false;
  placeCamera(kHalfView);
}

void panCameraTo(int x) {
  CameraState& c = cameraState();
  c.mode = kCameraPan;
  c.destX = static_cast<int16_t>(x);
}

int cameraFollowActor(int actor) {
  CameraState& c = cameraState();
  const int before = c.followActor;
  // The mode must be set before setCameraAt, which in follow mode leaves x alone when the actor is
  // within 160 pixels.
  c.mode = kCameraFollow;
  c.followActor = static_cast<uint8_t>(actor);
  const int x = actorRecord(actor).x;
  const int t = stripOf(x) - c.firstStrip;
  if (t < c.leftTrigger || t > c.rightTrigger) setCameraAt(x);
  return before;
}

bool cameraAtDestination() {
  const CameraState& c = cameraState();
  // Strips are compared because a pan towards 165 comes to rest at 160.
  return stripOf(c.x) == stripOf(c.destX);
}

void setCameraMargins(int n) {
  CameraState& c = cameraState();
  c.leftTrigger = n;
  c.rightTrigger = 40 - n;
}

void resetCamera() { cameraState() = CameraState{}; }

}  // namespace vrask
