// The walk: StartWalk records a destination, walkActors moves every walking
// actor of the current room one step per pass, leg by leg through the boxes
// the box matrix names, turning one facing step at a time.

#include <cstdlib>

#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/walk_boxes.h"

namespace vrask {

namespace {

constexpr int kLockedWalkRoom = 56;
constexpr int kQuadrantFacingVariable = 79;
constexpr int kClassSwapsLeftRight = 30;
constexpr int kClassSwapsUpDown = 29;
constexpr int kBoxSwapsLeftRight = 0x08;
constexpr int kBoxSwapsUpDown = 0x10;
constexpr int kBoxFacingLock = 0x07;
// A walk passes through at most every box once; more hops mean a matrix that
// leads in a circle, and the walk ends as if the destination were unreachable.
constexpr int kMaxHopsPerPass = 65;

// The next facing one step from the current one (row) towards the target (column).
constexpr int kTurnTable[4][4] = {{0, 2, 2, 3}, {2, 1, 2, 3}, {0, 1, 2, 1}, {0, 1, 0, 3}};

// Keeps the low 32 bits, so a product that is too large wraps around: 2147483648 becomes
// -2147483648. Callers compute in 64 bits first to avoid signed overflow.
int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

bool inCurrentRoom(const ActorRecord& a) { return a.room == vraskState().currentRoom; }

// Box, mask and scale change together here, so that drawing and step length both match the new
// box.
void enterBox(int actor, int box) {
  ActorRecord& a = actorRecord(actor);
  a.walkBox = box;
  a.boxMask = actorBoxMask(box);
  setupActorScale(actor);
}

int nextFacing(int actor, bool walking) {
  const ActorRecord& a = actorRecord(actor);
  if (a.ignoreTurns) return a.facing;
  int target = a.targetFacing & 3;
  const int flags = a.ignoreBoxes ? 0 : actorBoxFlags(a.walkBox);
  bool right = a.walk.stepX > 0;
  bool down = a.walk.stepY > 0;
  if ((flags & kBoxSwapsLeftRight) || getClass(actor, kClassSwapsLeftRight)) {
    right = !right;
    // Flipping the lowest bit exchanges 0 with 1, and below 2 with 3. The direction of travel is
    // mirrored as well, because the axis locks use it while walking.
    if (target == 0 || target == 1) target ^= 1;
  }
  if ((flags & kBoxSwapsUpDown) || getClass(actor, kClassSwapsUpDown)) {
    down = !down;
    if (target == 2 || target == 3) target ^= 1;
  }
  const int turned = kTurnTable[a.facing & 3][target];
  // Locks 1 and 2 confine the actor to the left-right or the up-down pair, 3 to 6 fix one facing,
  // and 7 lets a standing actor turn without intermediate steps. Under lock 1 a standing actor
  // with target 2 faces left (0).
  switch (flags & kBoxFacingLock) {
    case 0: return turned;
    case 1: return walking ? (right ? 1 : 0) : (target == 1 ? 1 : 0);
    case 2: return walking ? (down ? 2 : 3) : (target == 3 ? 3 : 2);
    case 3: return 0;
    case 4: return 1;
    case 5: return 3;
    case 6: return 2;
    default: return walking ? turned : target;
  }
}

// One step along the leg: 1 while the leg goes on, 0 when it is done.
int walkStep(int actor) {
  ActorRecord& a = actorRecord(actor);
  ActorWalk& w = a.walk;
  a.needRedraw = a.needBgReset = true;
  int facing = 0;
  if (readVariable(kQuadrantFacingVariable) != 0) {
    facing = w.stepX <= 0 ? (w.stepY <= 0 ? 0 : 2) : (w.stepY <= 0 ? 3 : 1);
  } else if (std::llabs(w.stepX) < 3 * std::llabs(w.stepY)) {
    facing = w.stepY <= 0 ? 3 : 2;
  } else {
    facing = w.stepX > 0 ? 1 : 0;
  }
  a.targetFacing = facing;
  const int next = nextFacing(actor, true);
  // The walk animation is started only when it is not already running in this facing, so a new leg
  // in the same direction does not restart the cycle.
  if (!(a.moving & kMovingInLeg) || next != a.facing) {
    if (a.currentAnim != a.walkFrame || a.facing != next) StartAnim(actor, a.walkFrame, next);
    a.moving |= kMovingInLeg;
  }
  if (w.legBox != a.walkBox && checkXYInBoxBounds(w.legBox, a.x, a.y)) enterBox(actor, w.legBox);
  // Both axes must have covered their distance, as one can arrive before the other.
  if (std::abs(a.x - w.startX) >= std::abs(w.targetX - w.startX) &&
      std::abs(a.y - w.startY) >= std::abs(w.targetY - w.startY)) {
    a.moving &= ~kMovingInLeg;
    return 0;
  }
  // Position and fraction form one 16.16 number, so slow walks lose nothing between passes. A step
  // of 8 pixels at scale 255 adds 2048 * 255 = 522240: x goes from 100 to 107 and 63488 stays in
  // fracX. At scale 128 it adds exactly 4 pixels.
  const int32_t sumX = wrap32((static_cast<int64_t>(a.x) << 16) + w.fracX +
                              wrap32(static_cast<int64_t>(a.scaleX) * (w.stepX >> 8)));
  const int32_t sumY = wrap32((static_cast<int64_t>(a.y) << 16) + w.fracY +
                              wrap32(static_cast<int64_t>(a.scaleX) * (w.stepY >> 8)));
  int x = sumX >> 16;
  int y = sumY >> 16;
  w.fracX = static_cast<uint16_t>(sumX & 0xFFFF);
  w.fracY = static_cast<uint16_t>(sumY & 0xFFFF);
  // An overshoot is pinned to the target, which lets the equality test below end the leg.
  if (std::abs(x - w.startX) > std::abs(w.targetX - w.startX)) x = w.targetX;
  if (std::abs(y - w.startY) > std::abs(w.targetY - w.startY)) y = w.targetY;
  a.x = x;
  a.y = y;
  if (a.x == w.targetX && a.y == w.targetY) a.moving &= ~kMovingInLeg;
  return (a.moving & kMovingInLeg) ? 1 : 0;
}

// Starts a leg to (x, y) and takes its first step: 0 when the actor is
// already there or the first step ends the leg.
int startLeg(int actor, int x, int y) {
  ActorRecord& a = actorRecord(actor);
  if (x == a.x && y == a.y) return 0;
  const int64_t dx = static_cast<int64_t>(x) - a.x;
  const int64_t dy = static_cast<int64_t>(y) - a.y;
  int32_t v = wrap32(static_cast<int64_t>(a.speedY) * 65536);
  if (dy < 0) v = wrap32(-static_cast<int64_t>(v));
  int32_t stepX = 0;
  int32_t stepY = 0;
  // The vertical speed is tried first and the horizontal step follows from the slope. With speeds
  // 8 and 2, a leg of 80 across and 10 down gives 16 across, which is over the limit, so the step
  // becomes 8 across and 1 down.
  if (dy != 0) {
    stepX = wrap32(static_cast<int64_t>(wrap32(v * dx)) / dy);
    stepY = v;
  } else {
    stepX = wrap32(v * dx);
  }
  // Whole pixels are compared, so a step of 8.5 passes a limit of 8.
  if (a.speedX < std::llabs(stepX / 65536)) {
    stepX = wrap32(static_cast<int64_t>(a.speedX) * 65536);
    if (dx < 0) stepX = wrap32(-static_cast<int64_t>(stepX));
    stepY = dx != 0 ? wrap32(static_cast<int64_t>(wrap32(dy * stepX)) / dx) : 0;
  }
  ActorWalk& w = a.walk;
  w.startX = a.x;
  w.startY = a.y;
  w.targetX = x;
  w.targetY = y;
  w.stepX = stepX;
  w.stepY = stepY;
  w.fracX = w.fracY = 0;
  return walkStep(actor);
}

void walkActor(int actor) {
  ActorRecord& a = actorRecord(actor);
  ActorWalk& w = a.walk;
  if (a.moving == 0) return;
  if (!(a.moving & kMovingNewLeg)) {
    if ((a.moving & kMovingInLeg) && walkStep(actor)) return;
    if (a.moving & kMovingLastLeg) {
      a.moving = 0;
      if (w.destBox != 0) {
        a.walkBox = w.destBox;
        a.boxMask = actorBoxMask(w.destBox);
      }
      StartAnim(actor, a.standFrame, a.facing);
      if (w.destFacing != kNoFacing && (w.destFacing & 3) != a.targetFacing && !a.ignoreTurns) {
        a.targetFacing = w.destFacing & 3;
        a.moving = kMovingTurning;
      }
      return;
    }
    if (a.moving & kMovingTurning) {
      if (!a.ignoreTurns) {
        const int facing = nextFacing(actor, false);
        if (facing != a.facing) {
          StartAnim(actor, kTurnFrame, facing);
          return;
        }
      }
      a.moving = 0;
      return;
    }
    // The leg is finished but the walk is not: the actor now counts as inside the box the leg led
    // to, and the next leg is planned in this same pass.
    enterBox(actor, w.legBox);
    a.moving = (a.moving & kMovingInLeg) | kMovingNewLeg;
  }
  a.moving &= ~kMovingNewLeg;
  // Plans one box at a time until a leg is under way or the destination box is reached. Box 0
  // means no box, so an actor that ignores boxes skips the loop.
  for (int hops = 0; a.walkBox != 0 && a.walkBox != w.destBox; ++hops) {
    const int next = hops < kMaxHopsPerPass ? getNextBox(a.walkBox, w.destBox) : 0;
    if (next == 0) {
      // Unreachable: the walk ends where the actor is.
      w.destBox = a.walkBox;
      a.moving |= kMovingLastLeg;
      return;
    }
    w.legBox = next;
    BoxPoint crossing;
    // A non-zero result leaves the loop, and the actor heads straight for the destination instead
    // of a crossing point.
    if (findPathTowards(actor, a.walkBox, next, w.destBox, w.destX, w.destY, &crossing) != 0) break;
    // Zero means the crossing is already reached, so the next hop is planned at once rather than
    // losing a pass.
    if (startLeg(actor, crossing.x, crossing.y) != 0) return;
    enterBox(actor, next);
    a.moving &= ~kMovingNewLeg;
  }
  if (a.walkBox == 0) {
    a.walkBox = w.destBox;
    w.legBox = w.destBox;
  }
  a.moving |= kMovingLastLeg;
  // The result can be ignored: if the leg ends immediately, the last-leg bit makes the next pass
  // finish the walk.
  startLeg(actor, w.destX, w.destY);
}

}  // namespace

void StartWalk(int actor, int x, int y, int facing) {
  ScriptState& s = scriptState();
  if (vraskState().currentRoom == kLockedWalkRoom) {
    if (s.walkBlocked) return;
  } else {
    s.walkBlocked = false;
  }
  if (actor < 1 || actor >= kActorTableSize) fatalError("Illegal StartWalk actor %d", actor);
  ActorRecord& a = actorRecord(actor);
  BoxAdjustment target = adjustXYToBeInBox(actor, x, y);
  // Actors in other rooms are not stepped by walkActors, so they arrive at once.
  if (!inCurrentRoom(a)) {
    a.x = target.x;
    a.y = target.y;
    if (facing != kNoFacing && !a.ignoreTurns) a.facing = facing & 3;
    return;
  }
  ActorWalk& w = a.walk;
  if (a.ignoreBoxes) {
    target.box = 0;
    a.walkBox = 0;
  } else {
    // The range check matters because the stored box may be 0 or a number left from another room.
    const bool inStoredBox = w.destBox > 0 && w.destBox < getBoxCount() &&
                             checkXYInBoxBounds(w.destBox, target.x, target.y);
    if (inStoredBox) {
      target.box = w.destBox;
    } else {
      target = adjustXYToBeInBox(actor, target.x, target.y);
    }
    // Repeating the request for a walk under way changes nothing, so the leg is not planned again.
    if (a.moving != 0 && w.destX == target.x && w.destY == target.y && w.destFacing == facing) return;
  }
  if (target.x == a.x && target.y == a.y) {
    if (facing == kNoFacing || (facing & 3) == a.facing || a.ignoreTurns) return;
    a.targetFacing = facing & 3;
    a.moving = kMovingTurning;
    return;
  }
  w.destX = target.x;
  w.destY = target.y;
  w.destBox = target.box;
  w.destFacing = facing;
  // No leg has been planned yet, so the leg box starts as the current one and walkStep has no
  // other box to enter.
  w.legBox = a.walkBox;
  // The in-leg bit survives so that a redirected actor keeps its walking animation; pending turns
  // and the last-leg mark are dropped. The new-leg bit makes walkActor plan before it steps.
  a.moving = (a.moving & kMovingInLeg) | kMovingNewLeg;
}

void walkActors() {
  for (int actor = 1; actor < kActorTableSize; ++actor) {
    if (inCurrentRoom(actorRecord(actor))) walkActor(actor);
  }
}

void turnToDirection(int actor, int facing) {
  ActorRecord& a = actorRecord(actor);
  if (a.ignoreTurns) return;
  // Replaces any walk under way. The facing itself changes later, one turn step per pass in
  // walkActor.
  a.moving = kMovingTurning;
  a.targetFacing = facing & 3;
}

void setActorWalkSpeed(int actor, int speedX, int speedY) {
  ActorRecord& a = actorRecord(actor);
  // Also keeps a repeated call from moving the actor, because restarting a leg takes a step
  // immediately.
  if (a.speedX == speedX && a.speedY == speedY) return;
  a.speedX = speedX;
  a.speedY = speedY;
  // Only a leg under way has a target to restart towards; a turning or
  // arrived actor's leg target is stale.
  if (a.moving & kMovingInLeg) startLeg(actor, a.walk.targetX, a.walk.targetY);
}

}  // namespace vrask
