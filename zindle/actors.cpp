/*
 * Moves actors through rooms, one small step a frame. What outlasts a room (position, facing,
 * costume) sits in the actor's record; the walk under way sits in an actor slot, and the two name
 * each other while the actor is in the room. ZindleWalkActor only stores a goal; ZindleActorsStep
 * then has ZindleWalkStep choose between a turn, a line step, the next leg and the final stand.
 * The bits of moving steer that choice: 1 walking, 2 last leg, 4 leg ended, and 0x80 turning,
 * which goes before the rest.
 */
#include "zindle/actors.h"

#include "zindle/costumes.h"
#include "zindle/data_files.h"
#include "zindle/fatal_error.h"
#include "zindle/objects.h"
#include "zindle/walk_boxes.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// Next facing by [4 x facing + target].
const uint8_t kTurnTable[16] = {0, 2, 2, 3, 2, 1, 2, 3, 0, 1, 2, 1, 0, 1, 0, 3};
// Walking: facing table B [choice table A [8 k + f] + 8 x target].
const uint8_t kChoiceTable[32] = {4, 1, 2, 0, 1, 2, 3, 0, 6, 1, 3, 0, 1, 2, 3, 0,
                                  7, 0, 3, 0, 1, 2, 3, 0, 5, 0, 2, 0, 1, 2, 3, 0};
const uint8_t kFacingTable[32] = {0, 1, 3, 2, 3, 0, 2, 0, 0, 1, 3, 2, 1, 3, 1, 2,
                                  0, 1, 3, 2, 1, 0, 2, 2, 0, 1, 3, 2, 3, 3, 1, 1};
// Standing: [f + 8 x target].
const uint8_t kStandTable[32] = {0, 0, 2, 0, 1, 3, 2, 0, 1, 1, 2, 0, 1, 3, 2, 0,
                                 2, 1, 2, 0, 1, 3, 2, 0, 3, 0, 3, 0, 1, 3, 2, 0};

int absolute(int v) { return v < 0 ? -v : v; }

bool isActor(int number) { return number >= 0 && number < kActors && number <= zs().scripts.vars[11]; }

uint8_t facingTowards(int fromX, int fromY, int toX, int toY) {
  const int dx = absolute(toX - fromX);
  const int dy = absolute(toY - fromY);
  if (dx < dy) return toY >= fromY ? 2 : 3;
  return toX >= fromX ? 1 : 0;
}

}  // namespace

bool ZindleActorInRoom(int actor) { return actor >= 0 && actor < kActors && zs().actors[actor].slot != kNoSlot; }

int ZindleActorColumn(int actor) {
  if (actor < 0 || actor >= kActors) return 0;
  const Actor& a = zs().actors[actor];
  return a.slot != kNoSlot ? zs().actorSlots[a.slot].x : a.x;
}

int ZindleActorRow(int actor) {
  if (actor < 0 || actor >= kActors) return 0;
  const Actor& a = zs().actors[actor];
  return a.slot != kNoSlot ? zs().actorSlots[a.slot].y : a.y;
}

// An actor already in the room leaves and enters again, which drops its walk and fits it to the
// boxes at the new place. The record is written first because seat reads it.
void ZindlePutActor(int actor, int x, int y, int room) {
  ZindleState& s = zs();
  if (actor < 0 || actor >= kActors) return;
  Actor& a = s.actors[actor];
  a.x = static_cast<uint8_t>(x);
  a.y = static_cast<uint8_t>(y);
  a.room = static_cast<uint8_t>(room);
  if (a.slot != kNoSlot) ZindleActorLeaves(actor);
  if (room == s.room.requested && s.room.loaded != 0) ZindleActorEnters(actor);
}

namespace {

// Puts the actor into slot k of the loaded room at its stored position, as
// entering does; the costume's use count is the caller's.
void seat(int actor, int k) {
  ZindleState& s = zs();
  Actor& a = s.actors[actor];
  ActorSlot& slot = s.actorSlots[k];
  slot = ActorSlot{};
  slot.actor = static_cast<uint8_t>(actor);
  a.slot = static_cast<uint8_t>(k);
  const BoxPoint fitted = ZindleFitToBoxes(a.x, a.y, actor);
  slot.x = fitted.x;
  slot.y = fitted.y;
  slot.box = fitted.box;
  slot.nextBox = fitted.box;
  slot.targetBox = fitted.box;
  slot.depth = ZindleBoxDepth(fitted.box);
  slot.moving = 0;
  slot.cue = 0;
  if (a.costume >= 1 && a.costume <= fmt::kMaxCostume) ZindleLoadCostume(a.costume);
  for (Limb& limb : slot.limbs) limb = Limb{};
  ZindleSetAnimation(k, a.facing + 4);
  ZindleSetAnimation(k, a.facing + 8);
  ZindleSetAnimation(k, a.facing + 16);
  const uint8_t flags = ZindleBoxFlags(fitted.box);
  // A box with a facing rule turns the actor from the next step on; as the walking bit is clear,
  // the standing table applies.
  if (flags >= 1 && flags <= 31) {
    slot.turnTarget = a.facing;
    slot.moving |= 0x80;
  }
}

}  // namespace

// Call it only for an actor without a slot; ZindlePutActor lets it leave first.
void ZindleActorEnters(int actor) {
  ZindleState& s = zs();
  if (s.room.loaded == 0 || actor < 0 || actor >= kActors) return;
  int k = 0;
  while (k < kActorSlots && s.actorSlots[k].actor != kNoSlot) ++k;
  if (k == kActorSlots) ZindleFatalError(kErrorNoActorSlot);
  const uint8_t costume = s.actors[actor].costume;
  if (costume >= 1 && costume <= fmt::kMaxCostume) {
    uint8_t& use = s.tables.costumeUse[costume];
    // The count fills the low seven bits and wraps within them, so bit 7 stays as it was: 0x81
    // becomes 0x82, 0xFF becomes 0x80.
    use = static_cast<uint8_t>((use & 0x80) | ((use + 1) & 0x7F));
  }
  seat(actor, k);
}

void ZindleSeatActorsAfterLoad() {
  ZindleState& s = zs();
  for (ActorSlot& slot : s.actorSlots) slot = ActorSlot{};
  for (int actor = 0; actor < kActors; ++actor) {
    Actor& a = s.actors[actor];
    if (a.slot == kNoSlot) continue;
    if (s.room.loaded == 0) {
      a.slot = kNoSlot;  // no room to stand in: it enters with the next one
    } else {
      // Not ZindleActorEnters: the actor keeps the slot its record names, and its costume use is
      // not counted twice.
      seat(actor, a.slot);
    }
  }
  s.view.previousCentre = kForceRedraw;
}

void ZindleActorLeaves(int actor) {
  ZindleState& s = zs();
  if (actor < 0 || actor >= kActors) return;
  Actor& a = s.actors[actor];
  if (a.slot == kNoSlot) return;
  if (a.costume >= 1 && a.costume <= fmt::kMaxCostume) {
    uint8_t& use = s.tables.costumeUse[a.costume];
    // At a count of zero a decrement would borrow from bit 7 and turn 0x80 into 0x7F.
    if (use & 0x7F) --use;
  }
  ActorSlot& slot = s.actorSlots[a.slot];
  slot.x = slot.y = 0;
  slot.animation = 0;
  slot.drawnTop = 255;
  slot.drawnBottom = 0;
  slot.actor = kNoSlot;
  a.slot = kNoSlot;
  s.view.previousCentre = kForceRedraw;
}

void ZindleWalkActor(int actor, int x, int y, int facing) {
  ZindleState& s = zs();
  if (actor < 0 || actor >= kActors) return;  // actors 0 to 28 only
  Actor& a = s.actors[actor];
  if (a.slot == kNoSlot) {
    a.x = static_cast<uint8_t>(x);
    a.y = static_cast<uint8_t>(y);
    if (facing != 255) a.facing = static_cast<uint8_t>(facing & 3);
    return;
  }
  ActorSlot& slot = s.actorSlots[a.slot];
  const BoxPoint fitted = ZindleFitToBoxes(x, y, actor);
  // Asking again for the goal already stored leaves a walk in progress undisturbed.
  if (fitted.x == slot.finalX && fitted.y == slot.finalY && facing == slot.finalFacing) return;
  slot.targetBox = fitted.box;
  slot.finalX = fitted.x;
  slot.finalY = fitted.y;
  slot.finalFacing = static_cast<uint8_t>(facing);
  // ZindleWalkStep begins a leg by taking nextBox as the box stood in, so a walk cut short must
  // start from the current one.
  slot.nextBox = slot.box;
  // 5 is walking with the leg ended, so the next step picks a leg; clearing 2 keeps it from
  // standing instead. A turn under way (0x80) is finished first.
  slot.moving = static_cast<uint8_t>((slot.moving & ~2) | 5);
}

void ZindleActorsStep() {
  for (int k = 0; k < kActorSlots; ++k) {
    if (zs().actorSlots[k].actor != kNoSlot) ZindleWalkStep(k);
  }
}

void ZindleWalkStep(int k) {
  ZindleState& s = zs();
  ActorSlot& slot = s.actorSlots[k];
  Actor& a = s.actors[slot.actor];
  const uint8_t m = slot.moving;
  if (m & 0x80) {
    // ZindleTurnStep first replaces the target by what the box allows. The turn table may then go
    // round by a third facing: from 0 to 1, entry 1 gives 2, and in the next frame entry 9 gives 1
    // and ends the turn.
    ZindleTurnStep(k);
    const uint8_t next = kTurnTable[4 * (a.facing & 3) + (slot.turnTarget & 3)];
    if (next == slot.turnTarget) slot.moving &= 0x7F;
    a.facing = next;
    ZindleSetAnimation(k, 248 + next);
    return;
  }
  if (!(m & 1)) return;
  if (!(m & 4)) {
    ZindleLineStep(k);
    return;
  }
  if (m & 2) {
    ZindleStand(k);
    return;
  }
  // A leg ended: the box headed for is the box stood in; decide the next leg.
  slot.box = slot.nextBox;
  slot.depth = ZindleBoxDepth(slot.box);
  if (slot.box == slot.targetBox) {
    slot.legX = slot.finalX;
    slot.legY = slot.finalY;
    slot.moving |= 2;
  } else {
    const int next = ZindleNextBox(slot.box, slot.targetBox);
    if (next == kNoBox) {
      // The matrix knows no way on: the walk ends where the actor stands.
      slot.legX = slot.x;
      slot.legY = slot.y;
      slot.finalFacing = 255;
      slot.moving |= 2;
    } else {
      // The actor goes up to the edge of a box that stops it: nextBox stays unchanged, and this
      // leg becomes the last.
      if (ZindleBoxStopsWalk(next, slot.actor)) {
        slot.moving |= 2;
        slot.finalFacing = 255;
      } else {
        slot.nextBox = static_cast<uint8_t>(next);
      }
      uint8_t px = 0, py = 0;
      // The leg ends at the point of the current box nearest to the next one. With boxes over
      // columns 0-19 and 20-39 and the actor at column 2, the first call gives column 20 and the
      // second 19.
      ZindleBoxDistance(next, slot.x, slot.y, &px, &py);
      ZindleBoxDistance(slot.box, px, py, &slot.legX, &slot.legY);
    }
  }
  ZindleStartLeg(k);
}

void ZindleStartLeg(int k) {
  ZindleState& s = zs();
  ActorSlot& slot = s.actorSlots[k];
  Actor& a = s.actors[slot.actor];
  const int dx = absolute(slot.legX - slot.x);
  const int dy = absolute(slot.legY - slot.y);
  slot.dx = static_cast<uint8_t>(dx);
  slot.dy = static_cast<uint8_t>(dy);
  slot.signX = slot.legX >= slot.x ? 1 : 0;
  slot.signY = slot.legY >= slot.y ? 1 : 0;
  slot.major = static_cast<uint8_t>(dx > dy ? dx : dy);
  slot.yMajor = dx < dy;
  if (dx == 0 && dy == 0) {
    slot.moving |= 4;
    return;
  }
  slot.moving &= static_cast<uint8_t>(~4);  // a new leg: without this the next step would end it
  const uint8_t walking = slot.yMajor ? (slot.signY ? 2 : 3) : (slot.signX ? 1 : 0);
  if (walking != a.facing) {
    slot.turnTarget = walking;
    slot.moving |= 0x80;
  }
  if (a.facing != slot.animation) ZindleSetAnimation(k, a.facing);
  // Starting from the distances rather than zero makes the shorter axis step earlier: with 5 by 2
  // it moves in steps 2 and 4, not 3 and 5.
  slot.accX = slot.dx;
  slot.accY = slot.dy;
  if (!(slot.moving & 0x80)) ZindleLineStep(k);
}

void ZindleLineStep(int k) {
  ActorSlot& slot = zs().actorSlots[k];
  if (slot.major == 0) {
    slot.moving |= 4;
    return;
  }
  slot.accX = static_cast<uint16_t>(slot.accX + slot.dx);
  if (slot.accX >= slot.major) {
    slot.accX = static_cast<uint16_t>(slot.accX - slot.major);
    if (slot.x != slot.legX) slot.x = static_cast<uint8_t>(slot.signX ? slot.x + 1 : slot.x - 1);
  }
  slot.accY = static_cast<uint16_t>(slot.accY + slot.dy);
  if (slot.accY >= slot.major) {
    slot.accY = static_cast<uint16_t>(slot.accY - slot.major);
    if (slot.y != slot.legY) slot.y = static_cast<uint8_t>(slot.signY ? slot.y + 1 : slot.y - 1);
  }
  if (slot.x == slot.legX && slot.y == slot.legY) slot.moving |= 4;
}

// Rewrites turnTarget to the facing that the box's low three flag bits allow. Standing with flags
// 4 and target 2 reads entry 4 + 16 = 20, facing 1; walking right with flags 0 and target 1,
// choice entry 8 is 6 and facing entry 14 gives 1.
void ZindleTurnStep(int k) {
  ZindleState& s = zs();
  ActorSlot& slot = s.actorSlots[k];
  const int f = ZindleBoxFlags(slot.box) & 7;
  const int target = slot.turnTarget & 3;
  if (slot.moving & 1) {
    const int kind = slot.yMajor ? 2 + (slot.signY == 0 ? 1 : 0) : slot.signX;
    slot.turnTarget = kFacingTable[kChoiceTable[8 * kind + f] + 8 * target];
  } else {
    slot.turnTarget = kStandTable[f + 8 * target];
  }
}

// Ends the walk with one last turn: 0x80 alone clears the walking bit, so the standing table
// decides, and the turn step that reaches the target leaves moving at 0. A finalFacing of 255
// keeps the present facing as target.
void ZindleStand(int k) {
  ZindleState& s = zs();
  ActorSlot& slot = s.actorSlots[k];
  Actor& a = s.actors[slot.actor];
  slot.turnTarget = a.facing;
  slot.moving = 0x80;
  ZindleSetAnimation(k, a.facing + 4);
  if (slot.finalFacing != 255) slot.turnTarget = slot.finalFacing & 3;
}

void ZindleTurnActorToward(int actor, int x, int y) {
  ZindleState& s = zs();
  if (actor < 0 || actor >= kActors) return;
  Actor& a = s.actors[actor];
  const uint8_t facing = facingTowards(ZindleActorColumn(actor), ZindleActorRow(actor), x, y);
  if (a.slot == kNoSlot) {
    a.facing = facing;
    return;
  }
  ActorSlot& slot = s.actorSlots[a.slot];
  slot.turnTarget = facing;
  slot.moving |= 0x80;
}

bool ZindleActorPos(int number, int* x, int* y) {
  ZindleState& s = zs();
  if (number <= s.scripts.vars[11]) {
    if (!ZindleActorInRoom(number)) return false;
    const ActorSlot& slot = s.actorSlots[s.actors[number].slot];
    *x = slot.x;
    *y = slot.y;
    return true;
  }
  if (ZindleFindObject(number) != 1) return false;
  const WalkTarget target = ZindleObjectWalkPos(s.room.foundIndex);
  *x = target.x;
  *y = target.y;
  return true;
}

// Slots are tried in order and the first hit wins, the actor in vars[0] aside. An actor at (10,
// 100) is hit in columns 10 to 13 and rows 60 to 100.
int ZindleActorAt(int x, int y) {
  ZindleState& s = zs();
  for (const ActorSlot& slot : s.actorSlots) {
    if (slot.actor == kNoSlot || slot.actor == s.scripts.vars[0]) continue;
    const int low = (slot.y < 40 || slot.y >= 169) ? 1 : slot.y - 40;
    if (x >= slot.x && x <= slot.x + 3 && y >= low && y <= slot.y) return slot.actor;
  }
  return 0;
}

// The larger of the column and row distances, or 255 when either has no position. Two actors
// sharing a room other than the current one have no slots to measure by and count as 0 apart.
int ZindleDistance(int a, int b) {
  ZindleState& s = zs();
  if (isActor(a) && isActor(b) && s.actors[a].room == s.actors[b].room && s.actors[a].room != s.room.requested) {
    return 0;
  }
  int ax = 0, ay = 0, bx = 0, by = 0;
  if (!ZindleActorPos(a, &ax, &ay) || !ZindleActorPos(b, &bx, &by)) return 255;
  const int dx = absolute(ax - bx);
  const int dy = absolute(ay - by);
  return dx > dy ? dx : dy;
}

void ZindleResetActors() {
  ZindleState& s = zs();
  for (ActorSlot& slot : s.actorSlots) slot = ActorSlot{};
  for (Actor& a : s.actors) {
    a = Actor{};
    // 17 times i puts the same colour in both halves of the byte: 3 becomes 0x33.
    for (int i = 0; i < 16; ++i) a.remap[i] = static_cast<uint8_t>(i * 17);
  }
}

}  // namespace zindle
