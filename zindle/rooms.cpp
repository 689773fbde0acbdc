/*
 * Changes the current room and prepares its data for drawing. ZindleEnterRoom is the full change:
 * it ends the old room's scripts and actors, calls ZindleSetRoom to load and parse the new block,
 * then brings in actors, preloaded resources and the entry script. ZindleSetRoom ends by walking
 * the picture's runs once and saving the state at each column, which is what lets the view decode
 * any column directly. Reads from the room block are checked against its size.
 */
#include "zindle/rooms.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "zindle/actors.h"
#include "zindle/data_files.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/objects.h"
#include "zindle/room_view.h"
#include "zindle/scripts.h"
#include "zindle/sound_queue.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// Walks colour runs over a block with every byte checked against its end.
struct ColourWalker {
  const uint8_t* bytes;
  uint32_t limit;
  uint32_t at;
  uint16_t run;
  uint8_t colour;
  const char* what;

  uint8_t Next() {
    if (at >= limit) ZindleDataError("room %d: %s run past its block", zs().room.loaded, what);
    return bytes[at++];
  }
  // Advances one pixel; the run byte that makes it is in colour afterwards.
  void Step() {
    // Must consume bytes exactly as Runs::Pixel does in the room view, because the state saved
    // from here is resumed there.
    if (run == 0) {
      const uint8_t b = Next();
      if (b & 0x80) {
        colour = 0x80;
        run = b & 0x7F;
      } else {
        colour = b & 0x0F;
        run = b >> 4;
      }
      if (run == 0) {
        run = Next();
        if (run == 0) run = 256;
      }
    }
    --run;
  }
};

struct MaskWalker {
  const uint8_t* bytes;
  uint32_t limit;
  uint32_t at;
  uint8_t run;
  const char* what;

  uint8_t Read(uint32_t offset) {
    if (offset >= limit) ZindleDataError("room %d: %s run past its block", zs().room.loaded, what);
    return bytes[offset];
  }
  uint8_t Next() {
    while ((run & 0x7F) == 0) {
      run = Read(at++);
      if (run == 0x80) ++at;  // a repeat of nothing: skip its value
    }
    // In a repeat the offset stays on the value byte until the last use, so a saved offset and run
    // can be picked up halfway through.
    if (run & 0x80) {
      const uint8_t value = Read(at);
      if ((--run & 0x7F) == 0) ++at;
      return value;
    }
    --run;
    return Read(at++);
  }
};

}  // namespace

// Room numbers start at 1 and this table at 0, while roomAge is indexed by the number itself. The
// result is 0 when no room is loaded.
uint32_t ZindleRoomBlock() {
  const ZindleState& s = zs();
  return s.room.loaded != 0 ? s.tables.rooms[s.room.loaded - 1] : 0;
}

// Gives a pointer to count bytes of the room after checking that they lie inside it. The pointer
// holds only until the next load or allocation, which may move the block.
const uint8_t* ZindleRoomBytes(uint32_t offset, uint32_t count, const char* what) {
  const uint32_t block = ZindleRoomBlock();
  if (block == 0) ZindleDataError("no room loaded for its %s", what);
  const uint32_t size = ZindleBlockSize(block);
  // Comparing count with what remains avoids an offset + count that could wrap. With 100 bytes,
  // offset 90 and count 20 fail because only 10 are left.
  if (offset > size || count > size - offset) {
    ZindleDataError("room %d: %s at %u (%u bytes) outside its %u bytes", zs().room.loaded, what, offset, count, size);
  }
  return ZindleBlock(block) + offset;
}

void ZindleParseRoomHeader() {
  ZindleState& s = zs();
  RoomState& room = s.room;
  const uint8_t* h = ZindleRoomBytes(0, fmt::kRoomTables, "header");
  const int width = qon::LoadLE16(h + fmt::kRoomWidth);
  room.columns = width / 8;
  room.rows = qon::LoadLE16(h + fmt::kRoomHeight) / 8;
  // The view always shows a full set of columns, so a narrower room cannot fill it, and the upper
  // limit is the size of the per-column tables.
  if (room.columns < fmt::kViewColumns || room.columns > fmt::kMaxColumns) {
    ZindleDataError("room %d: %d columns, the view needs %d to %d", room.loaded, room.columns, fmt::kViewColumns,
                    fmt::kMaxColumns);
  }
  room.colourStream = qon::LoadLE16(h + fmt::kRoomColourStream);
  room.maskStream = qon::LoadLE16(h + fmt::kRoomMaskStream);
  room.boxes = h[fmt::kRoomBoxes];
  room.exitScript = qon::LoadLE16(h + fmt::kRoomExitScript);
  room.entryScript = qon::LoadLE16(h + fmt::kRoomEntryScript);
  const int objects = h[fmt::kRoomObjectCount];
  // Called only for its range check; the returned pointer is not needed. The lists hold four bytes
  // per object, then one per sound and one per script.
  ZindleRoomBytes(fmt::kRoomTables, 4u * objects + h[fmt::kRoomSoundCount] + h[fmt::kRoomScriptCount], "load lists");
  // Comes last because allocating may move the room and leave h pointing at its old place.
  ZindleAllocViewBuffer();
}

// Saves the run state as it stands before each column. If a run of 255 begins 24 pixels before a
// column ends, the next column is stored with 231 pixels left. The walk also checks both streams
// to their end when the room is set.
void ZindleIndexStrips() {
  ZindleState& s = zs();
  RoomState& room = s.room;
  const uint32_t block = ZindleRoomBlock();
  ColourWalker colour{ZindleBlock(block), ZindleBlockSize(block), room.colourStream, 0, 0, "background colour runs"};
  for (int c = 0; c < room.columns; ++c) {
    ColumnDecoder& d = s.view.decoders[c];
    d.colourRun = colour.run;
    d.colour = colour.colour;
    d.colourOffset = static_cast<uint16_t>(colour.at);
    for (int i = 0; i < 8 * fmt::kRoomRows; ++i) colour.Step();
  }
  MaskWalker mask{ZindleBlock(block), ZindleBlockSize(block), room.maskStream, 0, "background mask runs"};
  for (int c = 0; c < room.columns; ++c) {
    ColumnDecoder& d = s.view.decoders[c];
    d.maskRun = mask.run;
    d.maskOffset = static_cast<uint16_t>(mask.at);
    for (int i = 0; i < fmt::kRoomRows; ++i) mask.Next();
  }
}

void ZindlePreloadRoomResources() {
  ZindleState& s = zs();
  const uint8_t* h = ZindleRoomBytes(0, fmt::kRoomTables, "header");
  const int objects = h[fmt::kRoomObjectCount];
  const int sounds = h[fmt::kRoomSoundCount];
  const int scripts = h[fmt::kRoomScriptCount];
  const uint32_t lists = fmt::kRoomTables + 4u * objects;
  // Copied first: every load may move the room.
  uint8_t numbers[512];
  std::memcpy(numbers, ZindleRoomBytes(lists, sounds + scripts, "load lists"), sounds + scripts);
  for (int i = 0; i < sounds; ++i) ZindleLoadSound(numbers[i]);
  for (int i = 0; i < scripts; ++i) ZindleLoadScript(numbers[sounds + i]);
  (void)s;
}

void ZindleSetRoom(int room) {
  ZindleState& s = zs();
  RoomState& rs = s.room;
  ResourceTables& t = s.tables;
  const int left = rs.loaded;
  // The room being left gets age 1, and bit 7 is kept through every age change.
  if (left != 0) t.roomAge[left] = static_cast<uint8_t>((t.roomAge[left] & 0x80) | 1);
  rs.requested = static_cast<uint8_t>(room);
  s.scripts.vars[4] = static_cast<uint16_t>(room);
  int actual = room;
  // Bit 7 marks an alias: 0x85 looks up alias entry 5. The number asked for stays in requested and
  // variable 4, while the resolved one goes to loaded and variable 36.
  if (room & 0x80) {
    const int entry = room & 0x7F;
    if (entry >= kAliasEntries) ZindleDataError("room %d: alias entry %d outside the table of %d", room, entry, kAliasEntries);
    actual = rs.alias[entry];
  }
  s.scripts.vars[36] = static_cast<uint16_t>(actual);
  if (actual == 0) {
    rs.loaded = 0;
    rs.exitScript = 0;
    rs.entryScript = 0;
    rs.objectCount = 0;
    return;
  }
  ZindleLoadRoom(actual);
  // Must be set before parsing, since the parsers find the block through it. The header in turn
  // comes before ZindleIndexStrips, which needs the column count and stream offsets.
  rs.loaded = static_cast<uint8_t>(actual);
  t.roomAge[actual] &= 0x80;
  ZindleParseRoomHeader();
  ZindleParseRoomObjects();
  ZindleIndexStrips();
  for (int r = 1; r <= fmt::kMaxRoom; ++r) {
    if (r == actual || r == left || t.rooms[r - 1] == 0) continue;
    // Ages stop at 127, so counting up never spills into bit 7. Age 0 and entries with bit 7 set
    // do not age.
    if (t.roomAge[r] >= 1 && t.roomAge[r] <= 126) ++t.roomAge[r];
  }
}

// Performs a complete room change, also for room 0, which skips the parts that need a loaded room.
void ZindleEnterRoom(int room) {
  ZindleState& s = zs();
  RoomState& rs = s.room;
  ScriptState& sc = s.scripts;
  // If the running script belongs to the old room, it stops being current here, because its slot
  // is cleared below and its code goes away with the room.
  if (sc.current != kNoSlot && (sc.slots[sc.current].kind & 0x3F) == kRoomCode) sc.current = kNoSlot;
  // The exit script runs while its own room is still loaded; the loop after it then ends all room
  // scripts, this one included.
  if (rs.loaded != 0 && rs.exitScript != 0) ZindleRunRoomScript(rs.exitScript, 253);
  for (ScriptSlot& slot : sc.slots) {
    if ((slot.kind & 0x3F) == kRoomCode) slot.status = 0;
  }
  sc.vars[26] = sc.vars[38];
  sc.vars[27] = sc.vars[28] = sc.vars[29] = 0;
  ZindleEmptySoundQueue();
  for (int a = kActors - 1; a >= 1; --a) {
    if (s.actors[a].slot != kNoSlot) ZindleActorLeaves(a);
  }
  // Back to the identity mapping, so recolouring done in the old room does not carry over into the
  // new one.
  for (int i = 0; i < 16; ++i) rs.remap[i] = static_cast<uint8_t>(i);
  rs.drawQueueLength = 0;
  sc.vars[4] = static_cast<uint16_t>(room);
  s.view.previousCentre = kForceRedraw;
  ZindleSetRoom(room);
  if (rs.loaded != 0) {
    // With 40 columns in view, a centre from 20 to columns - 20 keeps the view inside the room; 80
    // columns give 20 to 60.
    sc.vars[24] = static_cast<uint16_t>(rs.columns - 20);
    sc.vars[23] = 20;
    for (int a = 1; a < kActors; ++a) {
      // Compares with the requested number, so for an alias the actors must carry the alias
      // number, not the resolved one.
      if (s.actors[a].room == rs.requested && s.actors[a].slot == kNoSlot) ZindleActorEnters(a);
    }
    ZindlePreloadRoomResources();
    if (rs.entryScript != 0) ZindleRunRoomScript(rs.entryScript, 254);
  }
  ZindleStartScript(5);
  rs.newRoom = true;
  // Requests a save into slot 0 on entry, unless a load or save is already waiting or the room is
  // one of the two excluded numbers.
  if (!s.host.loadRequested && !s.host.saveRequested && room != 31 && room != 43) {
    s.host.saveRequested = 1;
    s.host.saveLoadSlot = 0;
  }
}

}  // namespace zindle
