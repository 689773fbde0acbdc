// Actors: placing, walking, turning, animating and asking about them.
#include "zindle/actors.h"
#include "zindle/costumes.h"
#include "zindle/data_heap.h"
#include "zindle/objects.h"
#include "zindle/opcode_handlers.h"
#include "zindle/scripts.h"
#include "zindle/walk_boxes.h"

namespace zindle {

namespace {

// An actor operand; numbers past the 29 actors name none.
Actor* actorOf(uint16_t number) { return number < kActors ? &zs().actors[number] : nullptr; }

// Gives null both for a number out of range and for an actor that has no slot, so callers treat
// the two cases alike.
ActorSlot* slotOf(uint16_t number) {
  Actor* a = actorOf(number);
  return a && a->slot != kNoSlot ? &zs().actorSlots[a->slot] : nullptr;
}

// The name of an actor lives in string entry actor + 2, so actor 3 uses entry 5. The block holds a
// record header, the text and a closing zero: a 5-byte name takes kRecordHeader + 6 bytes. An
// entry past the table leaves everything as it was.
void setActorName(int actor, const uint8_t* text, int length) {
  ZindleState& s = zs();
  const int entry = actor + 2;
  if (entry >= kStringEntries) return;
  if (s.tables.strings[entry] != 0) {
    // The old block is freed and its entry zeroed before the allocation, so the table never holds
    // a freed block while ZindleAllocOrPurge is looking for room.
    ZindleFree(s.tables.strings[entry]);
    s.tables.strings[entry] = 0;
  }
  const uint32_t block = ZindleAllocOrPurge(static_cast<uint32_t>(fmt::kRecordHeader + length + 1));
  uint8_t* b = ZindleBlock(block);
  b[2] = kStringBlock;
  b[3] = static_cast<uint8_t>(entry);
  for (int i = 0; i < length; ++i) b[fmt::kRecordHeader + i] = text[i];
  b[fmt::kRecordHeader + length] = 0;
  s.tables.strings[entry] = block;
}

}  // namespace

// All three operands are read before the number is checked, so the script position ends up past
// them even when no actor is named. The actor stays in the room it already has.
void opPutActor() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t x = ZindleFetchByteOrVar(0x40);
  const uint16_t y = ZindleFetchByteOrVar(0x20);
  if (Actor* a = actorOf(actor)) ZindlePutActor(actor, x, y, a->room);
  ZindleReloadPc();
}

void opActorRoom() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t room = ZindleFetchByteOrVar(0x40);
  Actor* a = actorOf(actor);
  if (!a) return;
  a->room = static_cast<uint8_t>(room);
  // Room 0 also resets the position through ZindlePutActor. For any other room only the room
  // number changes here and the position is left alone.
  if (room == 0) ZindlePutActor(actor, 0, 0, 0);
}

void opPutActorAtObject() {
  ZindleState& s = zs();
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t object = ZindleFetchWordOrVar(0x40);
  if (!actorOf(actor)) return;
  // This position stands in when the lookup gives anything but 1; the actor is placed either way.
  int x = 30, y = 60;
  if (ZindleFindObject(object) == 1) {
    const WalkTarget target = ZindleObjectWalkPos(s.room.foundIndex);
    x = target.x;
    y = target.y;
  }
  // The actor goes to the requested room, not to the room it had before, unlike in opPutActor.
  ZindlePutActor(actor, x, y, s.room.requested);
  ZindleReloadPc();
}

void opWalkActor() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t x = ZindleFetchByteOrVar(0x40);
  const uint16_t y = ZindleFetchByteOrVar(0x20);
  ZindleWalkActor(actor, x, y, 255);
}

// Walks one actor to a given distance beside another. Both need a slot, because the positions
// compared here are those of the slots.
void opWalkToActor() {
  const uint16_t walker = ZindleFetchByteOrVar(0x80);
  const uint16_t other = ZindleFetchByteOrVar(0x40);
  const uint8_t distance = ZindleFetchByte();
  ActorSlot* a = slotOf(walker);
  ActorSlot* b = slotOf(other);
  if (!a || !b) return;
  // The target lies on the side where the walker already stands. With the other at 50 and a
  // distance of 5, a walker at 70 goes to 55 and one at 40 goes to 45; equal columns take the
  // lower side.
  int column = b->x < a->x ? b->x + distance : b->x - distance;
  column &= 0xFF;
  // A target left of column 0 has wrapped to a high byte, and adding 8 brings it back in. Column 3
  // less 5 gives 254, which becomes 6.
  if (column >= 128) column = (column + 8) & 0xFF;
  const BoxPoint target = ZindleFitToBoxes(column, b->y, walker);
  ZindleWalkActor(walker, target.x, target.y, 255);
}

void opWalkToObject() {
  ZindleState& s = zs();
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t object = ZindleFetchWordOrVar(0x40);
  if (ZindleFindObject(object) != 1) return;
  const WalkTarget target = ZindleObjectWalkPos(s.room.foundIndex);
  // Passes the facing that belongs to the object's walk position, where the walks to plain
  // coordinates pass 255.
  ZindleWalkActor(actor, target.x, target.y, target.facing);
}

void opTurnToward() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t target = ZindleFetchWordOrVar(0x40);
  int x = 0, y = 0;
  if (actorOf(actor) && ZindleActorPos(target, &x, &y)) ZindleTurnActorToward(actor, x, y);
}

// The operand is split by range: 252 and up stops the actor, 248 to 251 faces it at once, 244 to
// 247 starts a turn, and anything lower picks an animation. The low two bits carry the direction
// in the two middle ranges.
void opAnimateActor() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t a = ZindleFetchByteOrVar(0x40);
  Actor* act = actorOf(actor);
  if (!act) return;
  ActorSlot* slot = slotOf(actor);
  if (a >= 252) {
    if (slot) slot->moving = 0;
  } else if (a >= 248) {
    // The facing is stored even without a slot; only the animation needs one. An operand of 250
    // gives facing 2 and animation 250.
    act->facing = static_cast<uint8_t>(a & 3);
    if (slot) ZindleSetAnimation(act->slot, 248 + (a & 3));
  } else if (a >= 244) {
    if (slot) {
      // The facing itself is not changed here. Setting bit 0x80 makes moving non-zero, so
      // opWaitForActor will hold a script until it is cleared.
      slot->turnTarget = static_cast<uint8_t>(a & 3);
      slot->moving |= 0x80;
    }
  } else if (slot) {
    // Animations come in groups of four, one for each facing, so the operand's low two bits are
    // replaced. Operand 9 with facing 2 gives animation 10.
    ZindleSetAnimation(act->slot, (a & 0xFC) | act->facing);
  }
}

void opSetElevation() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t elevation = ZindleFetchByteOrVar(0x40);
  Actor* a = actorOf(actor);
  if (!a) return;
  a->elevation = static_cast<uint8_t>(elevation);
  if (ActorSlot* slot = slotOf(actor)) {
    // Raised only from 0, so that a redraw value already pending is not overwritten.
    if (slot->redraw == 0) slot->redraw = 1;
  }
}

// The sub-code comes after the two common operands and decides whether more bytes follow. Those
// bytes are read even when the actor number is out of range, or the next opcode would be taken
// from the middle of them.
void opActorSet() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint16_t value = ZindleFetchByteOrVar(0x40);
  const uint8_t sub = ZindleFetchByte();
  Actor* a = actorOf(actor);
  switch (sub) {
    case 1:
      if (a) a->talkSound = static_cast<uint8_t>(value);
      break;
    case 2: {
      const uint8_t entry = ZindleFetchByte();
      // Multiplying by 17 repeats a 4-bit colour in both halves of the byte, so 5 becomes 0x55.
      // The entry wraps at 16.
      if (a) a->remap[entry & 15] = static_cast<uint8_t>(value * 17);
      break;
    }
    case 3: {
      uint8_t text[256];
      int n = 0;
      for (uint8_t c = ZindleFetchByte(); c != 0; c = ZindleFetchByte()) {
        // Text past 255 bytes is dropped but still read, so the script position ends up just after
        // the closing zero.
        if (n < 255) text[n++] = c;
      }
      if (a) setActorName(actor, text, n);
      ZindleReloadPc();
      break;
    }
    case 4:
      if (!a) break;
      if (a->slot != kNoSlot) {
        // An actor with a slot leaves under its old costume and enters again under the new one, so
        // the number must change between the two calls.
        ZindleActorLeaves(actor);
        a->costume = static_cast<uint8_t>(value);
        ZindleActorEnters(actor);
      } else {
        a->costume = static_cast<uint8_t>(value);
      }
      // Each colour maps to itself again, 3 to 0x33 for example. A script that wants remapped
      // colours has to set them after the costume, not before.
      for (int i = 0; i < 16; ++i) a->remap[i] = static_cast<uint8_t>(i * 17);
      ZindleReloadPc();
      break;
    case 5:
      if (a) a->talkColour = static_cast<uint8_t>(value);
      break;
    default:
      break;
  }
}

void opWaitForActor() {
  // Taken before the operand is read, because the fetch moves ip and the step back must land on
  // the opcode itself. An actor without a slot is never waited for.
  const uint32_t at = zs().scripts.ip - 1;
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const ActorSlot* slot = slotOf(actor);
  if (slot && slot->moving != 0) ZindleStepBackAndLeave(at);
}

void opGetWalkBox() {
  ZindleFetchResultVar();
  const ActorSlot* slot = slotOf(ZindleFetchByteOrVar(0x80));
  ZindleSetResult(slot ? slot->box : 255);
}

void opGetCostume() {
  ZindleFetchResultVar();
  const Actor* a = actorOf(ZindleFetchByteOrVar(0x80));
  ZindleSetResult(a ? a->costume : 0);
}

void opGetElevation() {
  ZindleFetchResultVar();
  const Actor* a = actorOf(ZindleFetchByteOrVar(0x80));
  ZindleSetResult(a ? a->elevation : 0);
}

void opGetFacing() {
  ZindleFetchResultVar();
  const Actor* a = actorOf(ZindleFetchByteOrVar(0x80));
  ZindleSetResult(a ? a->facing : 0);
}

void opGetMoving() {
  ZindleFetchResultVar();
  const ActorSlot* slot = slotOf(ZindleFetchByteOrVar(0x80));
  // An actor without a slot answers 1, as if moving, although opWaitForActor would let the script
  // go on.
  ZindleSetResult(slot ? slot->moving : 1);
}

void opGetActorRoom() {
  ZindleFetchResultVar();
  const Actor* a = actorOf(ZindleFetchByteOrVar(0x80));
  ZindleSetResult(a ? a->room : 0);
}

void opGetActorX() {
  ZindleFetchResultVar();
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  ZindleSetResult(actorOf(actor) ? static_cast<uint16_t>(ZindleActorColumn(actor)) : 0);
}

void opGetActorY() {
  ZindleFetchResultVar();
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  ZindleSetResult(actorOf(actor) ? static_cast<uint16_t>(ZindleActorRow(actor)) : 0);
}

void opGetDistance() {
  ZindleFetchResultVar();
  const uint16_t a = ZindleFetchWordOrVar(0x80);
  const uint16_t b = ZindleFetchWordOrVar(0x40);
  ZindleSetResult(static_cast<uint16_t>(ZindleDistance(a, b)));
}

// Scans from the highest number down and takes only a strictly smaller distance, so on a tie the
// higher number wins: actors 4 and 7 both at 10 give 7. Distances of 255 or more do not count, and
// 255 is the answer when nobody qualifies.
void opGetClosestActor() {
  ZindleState& s = zs();
  ZindleFetchResultVar();
  const uint16_t from = ZindleFetchWordOrVar(0x80);
  int best = 255;
  int bestDistance = 255;
  // Variables 19 and 20 hold the lowest and highest actor to consider. The upper one is cut to the
  // last actor, so the scan stays within the table.
  const int highest = s.scripts.vars[20] < kActors ? s.scripts.vars[20] : kActors - 1;
  for (int a = highest; a >= static_cast<int>(s.scripts.vars[19]) && a >= 0; --a) {
    if (a == from) continue;
    const int distance = ZindleDistance(from, a);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = a;
    }
  }
  ZindleSetResult(static_cast<uint16_t>(best));
}

}  // namespace zindle
