#include "classic/engine/room_ops.h"

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr uint32_t kTagLSCR = qon::MakeTag('L', 'S', 'C', 'R');
constexpr uint32_t kTagENCD = qon::MakeTag('E', 'N', 'C', 'D');
constexpr uint32_t kTagEXCD = qon::MakeTag('E', 'X', 'C', 'D');

int g_roomWidth = 320;
uint32_t g_entryOffset = 0;
uint32_t g_exitOffset = 0;

int mapRoom(int room) {
  if (room > 127) return vraskState().data.roomMap[room & 0x7F];
  return room;
}

// Entry and exit code run in a fresh slot as script 10001 / 10002.
void runRoomCode(uint32_t offset, int number) {
  if (offset == 0) return;
  const int slot = findFreeSlot();
  ScriptSlot& s = scriptState().slots[slot];
  s = ScriptSlot{};
  s.number = static_cast<uint16_t>(number);
  s.status = kSlotRunning;
  s.where = kWhereLocal;
  s.offset = offset + 8;
  runNested(slot);
}

void runScriptVariable(int variable) {
  const int script = readVariable(variable);
  if (script != 0) startScript(script, 0, 0, nullptr);
}

}  // namespace

int resourceRoom() { return mapRoom(vraskState().currentRoom); }

int roomWidthPixels() { return g_roomWidth; }

void stopRoomScripts() {
  for (int i = 0; i < kScriptSlotCount; ++i) {
    ScriptSlot& slot = scriptState().slots[i];
    if (slot.where != kWhereRoomObject && slot.where != kWhereLocal && slot.where != kWhereFlobject) continue;
    if (slot.status == kSlotFree) continue;
    if (slot.cutsceneCount != 0) {
      fatalError(slot.where == kWhereLocal ? "Script %d stopped with active cutscene/override in exit"
                                           : "Object %d stopped with active cutscene/override in exit",
                 slot.number);
    }
    slot.status = kSlotFree;
  }
}

void startScene(int room, int, int) {
  ScriptState& s = scriptState();
  if (s.currentSlot != kNoSlot) {
    const ScriptSlot& slot = s.slots[s.currentSlot];
    if (slot.where != kWhereGlobal && slot.cutsceneCount != 0) {
      fatalError(slot.where == kWhereLocal ? "Script %d stopped with active cutscene/override in exit"
                                           : "Object %d stopped with active cutscene/override in exit",
                 slot.number);
    }
    if (slot.where != kWhereGlobal) s.currentSlot = kNoSlot;
  }
  writeVariable(72, room);
  runScriptVariable(30);
  runRoomCode(g_exitOffset, 10001);
  runScriptVariable(31);
  stopRoomScripts();
  VraskState& v = vraskState();
  v.currentRoom = room;
  writeVariable(4, room);
  const int resource = mapRoom(room);
  writeVariable(22, resource);
  for (uint32_t& entry : s.localScripts) entry = 0;
  g_entryOffset = g_exitOffset = 0;
  if (room == 0) return;
  ensureLoaded(kResRoom, resource);
  const uint8_t* block = getGlob(kResRoom, resource);
  if (!block) fatalError("Room %d is not in the data files", room);
  if (const uint8_t* header = findChunk(format::kTagRMHD, block)) g_roomWidth = qon::LoadLE16(header + 8);
  for (const uint8_t* chunk = findChunk(kTagLSCR, block); chunk; chunk = findChunk(kTagLSCR, nullptr)) {
    const int number = chunk[8];
    if (number >= kFirstLocalScript && number - kFirstLocalScript < kLocalScriptEntries) {
      s.localScripts[number - kFirstLocalScript] = static_cast<uint32_t>(chunk - block);
    }
  }
  if (const uint8_t* chunk = findChunk(kTagENCD, block)) g_entryOffset = static_cast<uint32_t>(chunk - block);
  if (const uint8_t* chunk = findChunk(kTagEXCD, block)) g_exitOffset = static_cast<uint32_t>(chunk - block);
  writeVariable(41, g_roomWidth);
  runScriptVariable(28);
  runRoomCode(g_entryOffset, 10002);
  runScriptVariable(29);
}

}  // namespace vrask
