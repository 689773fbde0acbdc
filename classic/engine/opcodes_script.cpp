// Handlers of scripts and flow, objects, actors, the camera, sound and the
// queries. Sub-command families live in opcodes_subcommands.cpp.
#include <cstdlib>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/cutscenes.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/opcode_handlers.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/sentence_queue.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/box_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/screen_ops.h"
#include "classic/host/message_hooks.h"
#include "classic/sound/sound_ops.h"
#include "runtime/random.h"

namespace vrask {

// Sections: helpers, scripts and flow, objects, actors and camera, queries,
// waits and delays, lists.

namespace {

// Carries out the script opcodes that start and stop scripts, place and query objects and actors,
// steer the camera, play sound and wait. Operands come off the shared value stack in the reverse
// of the order the script pushed them, so the order of the pops in a handler is part of the
// bytecode format; results go back on the same stack. A handler that has to wait does not block:
// it either parks its slot with a delay or rewinds the code position to its own opcode, and then
// yields. Actor and script numbers are range-checked before they index a table. The inline text
// reader, the actor check and the rewind also serve the sub-command handlers.
ScriptState& st() { return scriptState(); }

// Needs a running script: kNoSlot is not tested here, so code that may run outside a script must
// test st().currentSlot first, as opSetOwner does.
ScriptSlot& currentSlot() { return st().slots[st().currentSlot]; }

// Gives 0 outside a script, so that an error message can be built without indexing the slot table
// with kNoSlot.
int currentScriptNumber() { return st().currentSlot == kNoSlot ? 0 : currentSlot().number; }

constexpr int kListMax = 16;

// Local and global scripts share one number space, split at kFirstLocalScript. Global numbers are
// bounded by the script resource count, local ones by the local script table, whose last entry is
// not accepted.
void checkScriptNumber(int number) {
  if (number >= kFirstLocalScript) {
    checkRange(number, kFirstLocalScript, kFirstLocalScript + kLocalScriptEntries - 2, "Local script %d out of range");
    return;
  }
  const int count = vraskState().resources.types[kResScript].count;
  checkRange(number, 0, count - 1, "Script %d out of range");
}

// Bit 1 of flags becomes the second argument of startScript and bit 0 the third: flags 2 gives 1
// and 0, flags 3 gives 1 and 1. The number is checked first, so a bad one stops here with a clear
// message.
void startWithFlags(int flags, int script, const int16_t* args) {
  checkScriptNumber(script);
  // Special case for one script in one room. The flag is raised before startScript, so it already
  // holds when the first instruction of script 207 runs.
  if (vraskState().currentRoom == 56 && script == 207) st().walkBlocked = true;
  startScript(script, (flags >> 1) & 1, flags & 1, args);
}

// The table size keeps actorRecord inside its array, while variable 8 sets where actor numbers end
// for the game. With variable 8 at 12, thing 13 is looked up as an object even if the table has a
// record 13.
bool isActorNumber(int thing) { return thing >= 0 && thing < kActorTableSize && thing <= readVariable(8); }

// A thing's position: an actor's or an object's; false when it has none.
bool thingPosition(int thing, int* x, int* y, int* direction) {
  // An actor is answered straight from its record, whatever room it is in.
  if (isActorNumber(thing)) {
    const ActorRecord& a = actorRecord(thing);
    *x = a.x;
    *y = a.y;
    *direction = a.facing;
    return true;
  }
  // The lookup returns 0 for success, the opposite sense of this function's bool. After a false
  // result the outputs must not be used.
  return objectOrActorPosition(thing, x, y, direction) == 0;
}

// Units are sixtieths of a second, as the factors 60 and 3600 in the callers show. The code
// position is left alone, so the script goes on after the delay opcode, unlike with waitOnOpcode.
void delayCurrent(int units) {
  ScriptSlot& slot = currentSlot();
  slot.delay = units;
  slot.status = kSlotWaiting;
  yieldScript();
}

// An empty range is refused before the modulo, which would otherwise divide by zero. The range
// itself is excluded from the results, so callers that want an inclusive upper end add 1.
int randomBelow(int range, const char* what) {
  if (range <= 0) fatalError("Random range of %s is empty in script %d", what, currentScriptNumber());
  return qon::Random::Next() % range;
}

}  // namespace

// Returns a copy that includes the byte closing the text, and moves the code position past it so
// that the next fetch starts at the following opcode. As a copy, it stays usable even if the
// script's code moves in memory.
std::vector<uint8_t> fetchInlineText() {
  const uint32_t left = codeBytesLeft();
  const uint32_t length = engineTextLength(codeAddress(), left);
  // The closing byte must fit too, hence >= and not >. With 6 bytes left, a length of 5 is
  // accepted and 6 bytes are taken; a length of 6 is fatal.
  if (length >= left) fatalError("Text of script %d runs past the end of its code", currentScriptNumber());
  const uint8_t* text = codeAddress();
  std::vector<uint8_t> bytes(text, text + length + 1);
  setCodePosition(codePosition() + length + 1);
  return bytes;
}

// Guards the table bounds only and ignores variable 8, so records above the game's highest actor
// can still be addressed. Call it before actorRecord on any number that comes from a script.
void checkActor(int actor) { checkRange(actor, 0, kActorTableSize - 1, "Actor %d out of range"); }

// Rewinds to the opcode, so the whole instruction is decoded again on the next run. Inline bytes
// are read again, but popped operands are gone, so a caller must not have popped anything it will
// need the second time.
void waitOnOpcode() {
  setCodePosition(st().opcodeStart);
  yieldScript();
}

// --- scripts and flow -------------------------------------------------------

void opStartScript() {
  int16_t args[kListMax];
  // The list was pushed last and so comes off first; the script pushes flags, script and list in
  // that order.
  stackPopList(args, kListMax);
  const int script = stackPop();
  const int flags = stackPop();
  startWithFlags(flags, script, args);
}

void opStartScriptQuick() {
  int16_t args[kListMax];
  stackPopList(args, kListMax);
  const int script = stackPop();
  startWithFlags(0, script, args);
}

void opStartObject() {
  int16_t args[kListMax];
  stackPopList(args, kListMax);
  const int verb = stackPop();
  const int object = stackPop();
  const int flags = stackPop();
  // The two flag bits are split as in startWithFlags, but there is no script number to check,
  // because the code is found through the object and the verb.
  startObjectScript(object, verb, (flags >> 1) & 1, flags & 1, args);
}

void opStartObjectQuick() {
  int16_t args[kListMax];
  stackPopList(args, kListMax);
  const int verb = stackPop();
  const int object = stackPop();
  // The quick form passes 1 and 0, which equals flags 2 in opStartObject. opStartScriptQuick
  // differs: it passes 0 for both.
  startObjectScript(object, verb, 1, 0, args);
}

void opStartScriptFreezeResistant() {
  int16_t args[kListMax];
  stackPopList(args, kListMax);
  const int script = stackPop();
  startWithFlags(2, script, args);
}

void opDrawObject() {
  int state = stackPop();
  const int object = stackPop();
  // State 0 is turned into 1, so this opcode cannot queue a draw with state 0.
  if (state == 0) state = 1;
  queueObjectDraw(object, state);
}

void opDrawObjectAt() {
  const int y = stackPop();
  const int x = stackPop();
  const int object = stackPop();
  setObjectDrawPosition(object, x, y);
  queueObjectDraw(object, 1);
}

void opDropFiveAndList() {
  int16_t list[kListMax];
  stackPopList(list, kListMax);
  // The values have no effect, but they must leave the stack or every later pop in the script
  // would read the wrong operand.
  for (int i = 0; i < 5; ++i) stackPop();
}

void opDropFour() {
  for (int i = 0; i < 4; ++i) stackPop();
}

void opStopObjectCodeSelf() { endCurrentScript(); }
void opEndCutscene() { endCutscene(); }

void opBeginCutscene() {
  int16_t args[kListMax];
  const int count = stackPopList(args, kListMax);
  beginCutscene(args, count);
}

void opStopMusic() { stopMusic(); }

void opFreezeUnfreeze() {
  const int flag = stackPop();
  if (flag != 0) freezeScripts(flag); else unfreezeScripts();
}

void opBreakHere() { yieldScript(); }

void opJump() { jumpRelative(fetchWord()); }

void opStopScript() {
  const int script = stackPop();
  // Number 0 means the running script itself, so global script 0 cannot be stopped by number here.
  if (script == 0) {
    endCurrentScript();
    return;
  }
  stopScript(script);
}

void opLoadRoom() {
  const int room = stackPop();
  startScene(room, 0, 0);
  st().fullRedraw = true;
}

// --- objects -----------------------------------------------------------------

void opIfClassOfIs() {
  int16_t list[kListMax];
  const int count = stackPopList(list, kListMax);
  const int object = stackPop();
  // All conditions must hold: one mismatch turns the result to 0, and an empty list pushes 1.
  int result = 1;
  for (int i = 0; i < count; ++i) {
    // Bit 0x80 of an entry asks for the class to be set; without it the class must be clear.
    const int wanted = (list[i] & 0x80) ? 1 : 0;
    if (getClass(object, list[i]) != wanted) result = 0;
  }
  stackPush(result);
}

void opSetClass() {
  int16_t list[kListMax];
  const int count = stackPopList(list, kListMax);
  const int object = stackPop();
  // Entries are applied from last to first, which matters when one of them is 0, since that wipes
  // the classes set so far. With list[0] = 0x85 and list[1] = 0, the classes are cleared first and
  // class 5 is set afterwards.
  for (int i = count - 1; i >= 0; --i) {
    const int cls = list[i];
    if (cls == 0) {
      clearClasses(object);
    } else {
      // The low seven bits are the class and bit 0x80 the new value: 0x85 sets class 5, 5 clears
      // it.
      putClass(object, cls & 0x7F, (cls & 0x80) != 0);
    }
  }
}

void opGetState() { stackPush(getState(stackPop())); }

void opSetState() {
  const int state = stackPop();
  const int object = stackPop();
  // The state is stored first, so that the redraw and the host message both follow the new value.
  putState(object, state);
  markObjectForRedraw(object);
  postObjectStateChanged(object, state);
}

void opSetOwner() {
  const int owner = stackPop();
  const int object = stackPop();
  if (owner == 0) clearOwnership(object);
  const ScriptState& s = st();
  if (owner == 0 && s.currentSlot != kNoSlot) {
    const ScriptSlot& slot = currentSlot();
    const int size = vraskState().data.maxs[format::kMaxsInventory];
    // For a slot that runs from the inventory, number is an inventory index, not a script number.
    // A match means the running script belongs to the object being given up, so the owner is
    // stored and the notify script run before the script ends itself.
    if (slot.where == kWhereInventory && slot.number < size && inventoryIndexOf(object) == slot.number) {
      putOwner(object, 0);
      runNotifyScript(0);
      endCurrentScript();
      return;
    }
  }
  putOwner(object, owner);
  runNotifyScript(object);
}

void opGetOwner() { stackPush(getOwner(stackPop())); }
void opStopObjectCode() { stopObjectScript(stackPop()); }

void opPickupObject() {
  int room = stackPop();
  const int object = stackPop();
  if (room == 0) room = vraskState().currentRoom;
  takeIntoInventory(object, room);
  // Variable 1 holds the player's actor number. Only its low four bits are kept, so an owner is 0
  // to 15: 3 stays 3, 18 would become 2.
  putOwner(object, readVariable(1) & 0x0F);
  putClass(object, 32, true);
  putState(object, 1);
  markObjectForRedraw(object);
  // Drops the pending draws as a whole, including those that earlier opcodes queued for other
  // objects.
  clearDrawQueue();
  runNotifyScript(object);
  postObjectPickedUp(object);
}

void opSetObjectName() {
  const int object = stackPop();
  const std::vector<uint8_t> text = fetchInlineText();
  // Numbers up to variable 8 are actors, which get their names from sub-command 88 of
  // opActorCommand. The text has already been fetched, so its bytes are consumed in any case.
  if (object <= readVariable(8)) fatalError("Can't set actor %d name with new-name-of", object);
  if (!objectHasCode(object)) fatalError("Can't set name of object %d", object);
  setObjectNewName(object, text.data(), static_cast<uint32_t>(text.size()));
  runNotifyScript(0);
  postNameChanged(object);
}

void opGetObjectVerbEntry() {
  const int verb = stackPop();
  const int object = stackPop();
  stackPush(static_cast<int>(objectVerbEntry(object, verb)));
}

void opGetObjectAt() {
  const int y = stackPop();
  const int x = stackPop();
  stackPush(objectAtPoint(x, y));
}

void opFindInventory() {
  const int n = stackPop();
  const int owner = stackPop();
  stackPush(inventoryObject(owner, n));
}

void opInventoryCount() { stackPush(inventoryCount(stackPop())); }

void opDoSentence() {
  const int objectB = stackPop();
  // The script pushes four values, verb, object A, an unused one and object B; the third is
  // dropped to reach the second.
  stackPop();
  const int objectA = stackPop();
  const int verb = stackPop();
  queueSentence(verb, objectA, objectB);
}

// --- actors and camera --------------------------------------------------------

void opPanCamera() { panCameraTo(stackPop()); }

void opActorFollowCamera() {
  const int actor = stackPop();
  checkActor(actor);
  const ActorRecord& a = actorRecord(actor);
  // The camera can only follow inside the current room, so the scene is switched to the actor's
  // room first and the view put at its x.
  if (a.room != vraskState().currentRoom) {
    startScene(a.room, 0, 0);
    setCameraAt(a.x);
  }
  const int before = cameraFollowActor(actor);
  markAllActorsForRedraw();
  runNotifyScript(0);
  // cameraFollowActor returns the actor followed before. A change of actor runs the notify script
  // a second time.
  if (before != actor) runNotifyScript(0);
}

void opSetCamera() {
  const int x = stackPop();
  // Ends a follow or a pan first, so that it does not carry the camera away from the x set next.
  cameraState().mode = kCameraStill;
  setCameraAt(x);
}

void opWalkActorToThing() {
  int distance = stackPop();
  const int thing = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  // The split between objects and actors is a fixed 16 here, not variable 8 as in isActorNumber.
  // For an object the distance is ignored, and the actor walks to the object's own position and
  // direction.
  if (thing > 16) {
    int x = 0, y = 0, direction = 0;
    if (objectOrActorPosition(thing, &x, &y, &direction) != 0) return;
    StartWalk(actor, x, y, direction);
    return;
  }
  checkActor(thing);
  const ActorRecord& walker = actorRecord(actor);
  const ActorRecord& target = actorRecord(thing);
  const int room = vraskState().currentRoom;
  if (walker.room != room || target.room != room) return;
  if (distance == 0) {
    // A scale of 255 is full size. With distance 0 the walker stops one and a half scaled widths
    // away: width 24 at scale 255 gives 24 + 12 = 36, at scale 128 it gives 12 + 6 = 18.
    const int width = target.scaleX * target.width / 255;
    distance = width + width / 2;
  }
  // The walker stays on its own side of the target. With the target at 100 and a distance of 36, a
  // walker at 200 goes to 136 and one at 50 goes to 64; at equal x it goes to the left.
  const int x = target.x < walker.x ? target.x + distance : target.x - distance;
  StartWalk(actor, x, target.y, kNoFacing);
}

void opWalkActorTo() {
  const int y = stackPop();
  const int x = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  StartWalk(actor, x, y, kNoFacing);
}

void opPutActorAt() {
  int room = stackPop();
  const int y = stackPop();
  const int x = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  ActorRecord& a = actorRecord(actor);
  // Room 255 means that the actor keeps its room.
  if (room == 255) {
    room = a.room;
  } else {
    // Variable 25 is the actor now talking. If that actor is visible and leaves the current room,
    // its speech is cut off, which has to be tested before a.room changes.
    if (a.shown && room != vraskState().currentRoom && actor == readVariable(25)) stopTalking();
    if (room != 0) a.room = room;
  }
  PutActor(actor, x, y, room);
}

void opPutActorAtObject() {
  int room = stackPop();
  const int object = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  int x = 160, y = 120, direction = 0;
  if (objectOrActorPosition(object, &x, &y, &direction) != 0) {
    // Set again because the failed lookup may have written to x and y.
    x = 160;
    y = 120;
  }
  if (room == 255) room = actorRecord(actor).room;
  PutActor(actor, x, y, room);
}

void opFaceActor() {
  const int thing = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  int x = 0, y = 0, direction = 0;
  if (!thingPosition(thing, &x, &y, &direction)) return;
  // Only left and right are told apart: 1 when the thing lies to the right, 0 when it lies to the
  // left or at the same x.
  turnToDirection(actor, x > actorRecord(actor).x ? 1 : 0);
}

void opAnimateActor() {
  const int animation = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  ActorRecord& a = actorRecord(actor);
  const bool inRoom = a.room == vraskState().currentRoom;
  // Numbers from 244 up are commands, with a direction in the low two bits; lower ones are plain
  // animations. For example, 249 >> 2 is 62 and 249 & 3 is 1: stop and face direction 1.
  switch (animation >> 2) {
    case 63:
      if (inRoom) {
        StartAnim(actor, a.standFrame, a.facing);
        a.moving = 0;
      }
      break;
    case 62:
      if (inRoom) {
        StartAnim(actor, 62, animation & 3);
        a.moving &= ~0x04;
      }
      // Stored even when the actor is elsewhere, so that it has the right direction once its room
      // is shown.
      a.facing = animation & 3;
      break;
    case 61:
      if (inRoom) turnToDirection(actor, animation & 3); else a.facing = animation & 3;
      break;
    default:
      StartAnim(actor, animation, a.facing);
      break;
  }
}

void opLoadRoomWithEgo() {
  const int y = stackPop();
  const int x = stackPop();
  const int room = stackPop();
  const int object = stackPop();
  const int actor = readVariable(1);
  checkActor(actor);
  PutActor(actor, 0, 0, room);
  // Variable 38 names the object only while the scene starts, so scripts run by startScene can
  // read it; it is back at 0 afterwards. The actor is already in the new room by then.
  writeVariable(38, object);
  startScene(room, actor, object);
  writeVariable(38, 0);
  placeCamera(actorRecord(actor).x);
  cameraFollowActor(actor);
  st().fullRedraw = true;
  // An x of -1 means no walk. The walk comes last, when the room is loaded and the camera follows
  // the actor.
  if (x != -1) StartWalk(actor, x, y, kNoFacing);
}

void opClosestActorRemoved() { fatalError("closest-actor function has been removed"); }

// --- queries -----------------------------------------------------------------

void opRandom() {
  const int n = stackPop();
  // The upper end is included, hence n + 1: n = 5 gives 0 to 5. The value is also left in variable
  // 118.
  const int value = randomBelow(n + 1, "0..n");
  writeVariable(118, value);
  stackPush(value);
}

void opRandomRange() {
  const int high = stackPop();
  const int low = stackPop();
  // Both ends are included: low 3 and high 6 make a range of 4 and give 3 to 6. A high below low
  // is fatal in randomBelow.
  const int value = low + randomBelow(high - low + 1, "low..high");
  writeVariable(118, value);
  stackPush(value);
}

void opIsActorMoving() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).moving != 0 ? 1 : 0);
}

void opIsScriptRunning() { stackPush(isScriptRunning(stackPop()) ? 1 : 0); }

void opGetActorRoom() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).room);
}

static void pushThingCoordinate(int which) {
  const int thing = stackPop();
  int x = 0, y = 0, direction = 0;
  if (!thingPosition(thing, &x, &y, &direction)) {
    // Marks a thing without a position; read as a signed 16-bit value it is -1.
    stackPush(0xFFFF);
    return;
  }
  stackPush(which == 0 ? x : which == 1 ? y : direction);
}

void opGetObjectX() { pushThingCoordinate(0); }
void opGetObjectY() { pushThingCoordinate(1); }
void opGetObjectDirection() { pushThingCoordinate(2); }

void opGetActorWalkBox() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).walkBox);
}

void opGetActorCostume() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).costume);
}

void opGetVerbAt() {
  const int y = stackPop();
  const int x = stackPop();
  const int slot = verbAtPoint(x, y);
  // Slot 0 means that no verb was hit. The script gets the verb's id, not its slot.
  stackPush(slot != 0 ? verbSlotId(slot) : 0);
}

void opBeginOverride() { beginOverride(); }
void opEndOverride() { endOverride(); }

void opIsSoundRunning() {
  const int sound = stackPop();
  stackPush(sound != 0 && isSoundRunning(sound) ? 1 : 0);
}

void opSetBoxFlags() {
  const int value = stackPop();
  int16_t boxes[65];
  const int count = stackPopList(boxes, 65);
  for (int i = 0; i < count; ++i) setBoxFlags(boxes[i], value);
}

void opCreateBoxMatrix() { buildBoxMatrix(); }

void opGetActorAt() {
  const int y = stackPop();
  const int x = stackPop();
  stackPush(actorAtPoint(x, y));
}

void opRoomMap() {
  int16_t rooms[100];
  const int count = stackPopList(rooms, 100);
  const int value = stackPop();
  for (int i = 0; i < count; ++i) {
    // Only numbers above 127 are aliases that go through the room map: 130 sets entry 2, while 5
    // is skipped.
    if (rooms[i] > 127) vraskState().data.roomMap[rooms[i] & 0x7F] = static_cast<uint8_t>(value);
  }
}

void opGetActorElevation() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).elevation);
}

void opDrawBox() {
  const int colour = stackPop();
  const int y2 = stackPop();
  const int x2 = stackPop();
  const int y1 = stackPop();
  const int x1 = stackPop();
  fillScreenRect(x1, y1, x2, y2, colour);
}

void opGetActorWidth() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).width);
}

void opGetActorScale() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).scaleX);
}

void opGetActorAnimCounter() {
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorRecord(actor).markCounter);
}

void opIsActorInBox() {
  const int box = stackPop();
  const int actor = stackPop();
  checkActor(actor);
  stackPush(actorInBox(actor, box) ? 1 : 0);
}

void opStartSound() { startSound(stackPop()); }
void opStopSound() { stopSound(stackPop()); }

void opSoundQueue() {
  int16_t list[kListMax];
  const int count = stackPopList(list, kListMax);
  ScriptState& s = st();
  if (count > 0 && list[0] == -1) {
    flushSoundQueue();  // runs and empties the deferred list
    return;
  }
  // An entry takes 12 words, so the room is checked before the first is written and no half entry
  // is left behind.
  if (s.soundQueuePosition + 12 > kSoundQueueWords) fatalError("Sound que buffer overflow");
  s.soundQueue[s.soundQueuePosition++] = 11;
  // Entries have a fixed size: the count 11, then 11 words padded with zeros. The list 5, 7 is
  // stored as 11, 5, 7 and nine zeros; values past the eleventh are dropped.
  for (int i = 0; i < 11; ++i) s.soundQueue[s.soundQueuePosition++] = i < count ? list[i] : 0;
}

void opIsAnyOf() {
  int16_t list[100];
  const int count = stackPopList(list, 100);
  const int value = stackPop();
  int found = 0;
  for (int i = 0; i < count; ++i) {
    if (list[i] == value) found = 1;
  }
  stackPush(found);
}

void opAbs() { stackPush(std::abs(stackPop())); }

void opDistanceThings() {
  const int b = stackPop();
  const int a = stackPop();
  // True marks a thing, whose second number is an unused 0; false marks a point given as x and y.
  stackPush(objectOrActorDistance(true, a, 0, true, b, 0));
}

void opDistanceThingPoint() {
  const int y = stackPop();
  const int x = stackPop();
  const int thing = stackPop();
  stackPush(objectOrActorDistance(true, thing, 0, false, x, y));
}

void opDistancePoints() {
  const int y2 = stackPop();
  const int x2 = stackPop();
  const int y1 = stackPop();
  const int x1 = stackPop();
  stackPush(objectOrActorDistance(false, x1, y1, false, x2, y2));
}

void opDropAndSkipText() {
  stackPop();
  // The text is thrown away, but the call is needed to move the code position past it.
  fetchInlineText();
}

// --- waits and delays -------------------------------------------------------

void opDelayTicks() { delayCurrent(stackPop()); }
void opDelaySeconds() { delayCurrent(stackPop() * 60); }
void opDelayMinutes() { delayCurrent(stackPop() * 3600); }

void opDelayPasses() {
  ScriptSlot& slot = currentSlot();
  // A count of 0 in the slot means a first visit, the only one that pops the operand, because
  // waitOnOpcode brings the script back here with the stack already emptied of it. For n = 2 the
  // visits leave 2, 1 and 0, so the script yields twice and goes on at the third.
  if (slot.passes == 0) {
    const int n = stackPop();
    slot.passes = static_cast<uint16_t>(n);
    if (n == 0) return;
  } else if (--slot.passes == 0) {
    return;
  }
  waitOnOpcode();
}

void opStopSentence() { stopSentence(); }

// --- lists -------------------------------------------------------------------

void opPick() {
  int16_t list[100];
  const int count = stackPopList(list, 100);
  const int index = stackPop();
  // The index counts from 0, and an empty list fails for any index. opPickDefault pushes its
  // fallback instead of stopping.
  if (index < 0 || index >= count) fatalError("pick out of range");
  stackPush(list[index]);
}

void opPickDefault() {
  const int fallback = stackPop();
  int16_t list[100];
  const int count = stackPopList(list, 100);
  const int index = stackPop();
  stackPush(index >= 0 && index < count ? list[index] : fallback);
}

}  // namespace vrask
