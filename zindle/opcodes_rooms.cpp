// Rooms, the camera and the display; the interface flags; resources, sounds,
// printed text, sentences and the save-or-load opcode.
#include "zindle/actors.h"
#include "zindle/camera.h"
#include "zindle/costumes.h"
#include "zindle/data_files.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/interface_control.h"
#include "zindle/message_printer.h"
#include "zindle/objects.h"
#include "zindle/opcode_handlers.h"
#include "zindle/room_view.h"
#include "zindle/rooms.h"
#include "zindle/saved_games.h"
#include "zindle/scripts.h"
#include "zindle/sentences.h"
#include "zindle/sound_queue.h"
#include "zindle/verbs.h"
#include "zindle/walk_boxes.h"

namespace zindle {

namespace {

// Puts a marker in place of the previous camera centre, so the next comparison with it calls for a
// full redraw.
void forceFullRedraw() { zs().view.previousCentre = kForceRedraw; }

// Finds the byte whose top bit opResource sets or clears. Each type has its own range: scripts
// count from 0, the others from 1, and the costume and room limits are themselves valid ids. An
// unknown type or an id out of range gives null, and nothing is changed.
uint8_t* useByte(int type, int id) {
  ResourceTables& t = zs().tables;
  switch (type) {
    case 0x20: return id >= 1 && id <= fmt::kMaxCostume ? &t.costumeUse[id] : nullptr;
    case 0x30: return id >= 1 && id <= fmt::kMaxRoom ? &t.roomAge[id] : nullptr;
    case 0x50: return id >= 0 && id < fmt::kScripts ? &t.scriptUse[id] : nullptr;
    case 0x60: return id >= 1 && id < fmt::kSounds ? &t.soundUse[id] : nullptr;
    default: return nullptr;
  }
}

}  // namespace

void opEnterRoom() {
  const uint16_t room = ZindleFetchByteOrVar(0x80);
  // The room already requested is not entered again, but the redraw is forced either way.
  if (room != zs().room.requested) ZindleEnterRoom(room);
  forceFullRedraw();
  ZindleReloadPc();
}

// Takes the ego through to an object in another room, places it there, lets the camera follow it
// and may send it walking on. All operands are read first, before the room change disturbs
// anything.
void opEnterWithEgo() {
  ZindleState& s = zs();
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  const uint16_t room = ZindleFetchByteOrVar(0x40);
  const uint8_t x = ZindleFetchByte();
  const uint8_t y = ZindleFetchByte();
  ZindleClearViewIfArmed();
  const uint16_t ego = s.scripts.vars[0];
  // The ego's room is set before the room is entered, so that it already counts as present there.
  if (ego < kActors) s.actors[ego].room = static_cast<uint8_t>(room);
  ZindleEnterRoom(room);
  // The lookup has to follow the room change, because the object must be in the new room. Without
  // it there is no place for the ego, hence the fatal error.
  if (ZindleFindObject(object) != 1) {
    ZindleDebug("enter with the ego: object %u is not in room %u", object, room);
    ZindleFatalError(kErrorEgoObject);
  }
  if (ego < kActors) {
    const RoomObject& o = s.room.objects[s.room.foundIndex];
    const WalkTarget target = ZindleObjectWalkPos(s.room.foundIndex);
    // Facings pair up as 0 with 1 and 2 with 3. An object that is approached with facing 2 is left
    // with facing 3.
    static const uint8_t kOpposite[4] = {1, 0, 3, 2};
    s.actors[ego].facing = kOpposite[o.walkFacing & 3];
    ZindlePutActor(ego, target.x, target.y, room);
    if (ActorSlot* slot = s.actors[ego].slot != kNoSlot ? &s.actorSlots[s.actors[ego].slot] : nullptr) {
      // Any walk left over from the old room is stopped before the animation is set, facing 3
      // giving animation 7.
      slot->moving = 0;
      ZindleSetAnimation(s.actors[ego].slot, s.actors[ego].facing + 4);
    }
    // The camera jumps to the ego and is clamped to its limits before following begins.
    s.view.centre = static_cast<uint8_t>(ZindleActorColumn(ego));
    ZindleClampCamera();
    ZindleFollowActor(ego);
  }
  ZindleResetSentenceLine();
  forceFullRedraw();
  s.input.pending = 0;
  // An x of 255 means that the ego stays at the object. The walk comes after the placing, so it
  // starts from there.
  if (x != 255 && ego < kActors) ZindleWalkActor(ego, x, y, 255);
  ZindleStartScript(5);
  ZindleReloadPc();
}

// Gives one target room to a zero-ended list of aliases. Only bytes with the top bit set count,
// and their low seven bits are the index: 0x85 sets alias 5, while 0x05 is passed over.
void opRoomAlias() {
  ZindleState& s = zs();
  const uint8_t target = ZindleFetchByte();
  for (uint8_t b = ZindleFetchByte(); b != 0; b = ZindleFetchByte()) {
    if ((b & 0x80) && (b & 0x7F) < kAliasEntries) s.room.alias[b & 0x7F] = target;
  }
}

void opSetCamera() {
  const uint16_t column = ZindleFetchByteOrVar(0x80);
  zs().view.mode = 3;
  ZindleSetCamera(column);
}

void opPanCamera() {
  const uint16_t column = ZindleFetchByteOrVar(0x80);
  zs().view.mode = 3;
  // Only the target is stored here and the centre stays put, whereas opSetCamera hands its column
  // straight to ZindleSetCamera.
  zs().view.target = static_cast<uint8_t>(column);
}

void opFollowActor() {
  ZindleState& s = zs();
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  const uint8_t before = s.view.followed;
  ZindleFollowActor(actor);
  // Following the same actor again keeps the inventory's scroll position and does not redraw the
  // verbs.
  if (s.view.followed != before) {
    s.inventoryScroll = 0;  // another actor's inventory starts at its top
    ZindleRedrawVerbs();
  }
  ZindleReloadPc();
}

// Both operands are read whatever the sub-code. Sub-code 1 stores them in variables 23 and 24;
// sub-code 2 maps colour b to colour a, each cut to 0 to 15.
void opRoomSetting() {
  ZindleState& s = zs();
  const uint16_t a = ZindleFetchByteOrVar(0x80);
  const uint16_t b = ZindleFetchByteOrVar(0x40);
  const uint8_t sub = ZindleFetchByte();
  if (sub == 1) {
    s.scripts.vars[23] = a;
    s.scripts.vars[24] = b;
  } else if (sub == 2) {
    s.room.remap[b & 15] = static_cast<uint8_t>(a & 15);
    forceFullRedraw();
  }
}

void opDisplaySetting() {
  ZindleState& s = zs();
  const uint16_t a = ZindleFetchByteOrVar(0x80);
  const uint8_t h = ZindleFetchByte();
  const uint8_t sub = ZindleFetchByte();
  if (sub == 0) {
    s.scripts.vars[12] = a;
  } else if (sub == 1) {
    s.view.lightWidth = static_cast<uint8_t>(a);
    s.view.lightHeight = h;
  }
  forceFullRedraw();
}

void opSetBoxFlags() {
  const uint16_t box = ZindleFetchByteOrVar(0x80);
  const uint8_t value = ZindleFetchByte();
  ZindleSetBoxFlags(box, value);
}

// One word carries two settings. A low byte of 0 leaves variable 21 alone, and the high byte goes
// to the interface control: 0x0203 stores 3 and passes on 2.
void opInterface() {
  const uint16_t word = ZindleFetchWordOrVar(0x80);
  if (word & 0xFF) zs().scripts.vars[21] = word & 0xFF;
  ZindleInterfaceControl(static_cast<uint8_t>(word >> 8));
}

void opSentence() {
  const uint16_t verb = ZindleFetchByteOrVar(0x80);
  const uint16_t a = ZindleFetchWordOrVar(0x40);
  const uint16_t b = ZindleFetchWordOrVar(0x20);
  const uint8_t mode = ZindleFetchByte();
  ZindlePushSentence(verb, a, b, mode);
  ZindleReloadPc();
}

void opDrawSentence() { ZindleDrawSentence(); }

void opPrint() {
  const uint16_t actor = ZindleFetchByteOrVar(0x80);
  ZindlePrintFromScript(actor);
}

void opPrintEgo() { ZindlePrintFromScript(zs().scripts.vars[0]); }

// The high four bits of op name the type and the low four the action. Action 0 does nothing, 1
// loads and 4 empties the heap; of the others, odd ones set the top bit of the use byte and even
// ones clear it. So 0x53 sets it for a script and 0x52 clears it.
void opResource() {
  ZindleState& s = zs();
  const uint16_t id = ZindleFetchByteOrVar(0x80);
  const uint8_t op = ZindleFetchByte();
  const int type = op & 0xF0;
  const int action = op & 0x0F;
  if (action == 0) return;
  if (action == 1) {
    switch (type) {
      case 0x20: ZindleLoadCostume(id); break;
      case 0x30: ZindleLoadRoom(id); break;
      case 0x50: ZindleLoadScript(id); break;
      case 0x60: ZindleLoadSound(id); break;
      default: break;
    }
  } else if (action == 4) {
    // Purges until nothing more can go and then compacts, whatever the type and id say.
    while (ZindlePurgeOne()) {
    }
    ZindleCompact(0);
  } else if (uint8_t* use = useByte(type, id)) {
    *use = (action & 1) ? static_cast<uint8_t>(*use | 0x80) : static_cast<uint8_t>(*use & 0x7F);
  }
  (void)s;
  ZindleReloadPc();
}

void opStartSound() {
  ZindleState& s = zs();
  const uint16_t sound = ZindleFetchByteOrVar(0x80);
  s.scripts.vars[37] = sound;
  // The sound is loaded before it is queued, and variable 37 keeps the last number started.
  ZindleLoadSound(sound);
  ZindleQueueSound(sound);
  ZindleReloadPc();
}

void opStopSound() { ZindleStopSound(ZindleFetchByteOrVar(0x80)); }

void opStopAllSounds() { ZindleStopAllSounds(); }

void opIsSoundRunning() {
  ZindleFetchResultVar();
  const uint16_t sound = ZindleFetchByteOrVar(0x80);
  // Bit 0x80 is the one opResource sets and clears, so it is masked out: 0x80 alone counts as not
  // running, 0x81 as running.
  const bool playing = sound < fmt::kSounds && (zs().tables.soundUse[sound] & 0x7F) != 0;
  ZindleSetResult(playing ? 1 : 0);
}

// The first byte chooses among three forms with different operands: 0 deletes a verb, 255 shows or
// hides verbs, and any other value is itself the first argument of a definition.
void opVerbs() {
  const uint8_t sub = ZindleFetchByte();
  if (sub == 0) {
    ZindleDeleteVerb(ZindleFetchByteOrVar(0x80));
  } else if (sub == 255) {
    const uint8_t id = ZindleFetchByte();
    const uint8_t hide = ZindleFetchByte();
    ZindleShowVerbs(id, hide != 0);
  } else {
    const uint8_t x = ZindleFetchByte();
    const uint8_t y = ZindleFetchByte();
    const uint16_t slot = ZindleFetchByteOrVar(0x80);
    const uint8_t key = ZindleFetchByte();
    uint8_t name[256];
    int length = 0;
    for (uint8_t c = ZindleFetchByte(); c != 0; c = ZindleFetchByte()) {
      if (length < 255) name[length++] = c;
    }
    ZindleDefineVerb(sub, x, y, slot, key, name, length);
  }
  ZindleReloadPc();
}

void opSaveOrLoad() {
  HostState& h = zs().host;
  ZindleFetchResultVar();
  ZindleFetchByteOrVar(0x80);  // plays no part
  uint16_t result = 255;       // neither a save nor a load was asked for
  // A save goes first when both are requested. The outcome is left for the host together with a
  // done flag, and also goes to the script's result variable.
  if (h.saveRequested) {
    result = static_cast<uint16_t>(ZindleSaveGame(static_cast<int>(h.saveLoadSlot)));
    h.saveResult = result;
    h.saveDone = 1;
  } else if (h.loadRequested) {
    result = static_cast<uint16_t>(ZindleLoadGame(static_cast<int>(h.saveLoadSlot)));
    h.loadResult = result;
    h.loadDone = 1;
  }
  ZindleSetResult(result);
  ZindleReloadPc();
}

}  // namespace zindle
