#include "classic/engine/stack_machine.h"

#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

// The table's record of the code block: the header address the engine heap
// keeps for (type, number), or null when the block is not in memory.
const uint8_t* tableAddress(int type, int number) {
  if (type <= 0 || type >= kResourceTypeLimit) return nullptr;
  const ResourceTypeTable& table = vraskState().resources.types[type];
  if (number < 0 || static_cast<size_t>(number) >= table.address.size()) return nullptr;
  return table.address[number];
}

// The code block's own length (its header's big-endian length), never more
// than the heap block that holds it: the heap rounds blocks up, and the
// padding is not code. Read once per base change.
uint32_t measureCode() {
  ScriptState& s = scriptState();
  const uint32_t held = getGlobSize(s.codeType, s.codeNumber);
  if (held < 8 || !s.codeBase) return 0;
  const uint32_t own = qon::LoadBE32(s.codeBase + 4);
  return own < held ? own : held;
}

// Re-bases when the heap moved the block; the position is kept, so the next
// fetch reads the same code byte in its new place.
void ensureBase() {
  ScriptState& s = scriptState();
  const uint8_t* header = tableAddress(s.codeType, s.codeNumber);
  if (!header || header + 8 != s.codeBase) refreshScriptBase();
  s.codeHeapMoves = vraskState().heap.moves;
}

}  // namespace

void refreshScriptBase() {
  ScriptState& s = scriptState();
  if (s.currentSlot == kNoSlot) fatalError("Bad type while getting base address");
  const ScriptSlot& slot = s.slots[s.currentSlot];
  switch (slot.where) {
    case kWhereInventory:
      s.codeType = kResInventory;
      s.codeNumber = inventoryIndexOf(slot.number);
      break;
    case kWhereRoomObject:
    case kWhereLocal:
      s.codeType = kResRoom;
      s.codeNumber = resourceRoom();
      break;
    case kWhereGlobal:
      s.codeType = kResScript;
      s.codeNumber = slot.number;
      break;
    case kWhereFlobject:
      s.codeType = kResFlobject;
      s.codeNumber = flobjectNumberOf(slot.number);
      break;
    default:
      fatalError("Bad type while getting base address");
  }
  s.codeBase = getGlob(s.codeType, s.codeNumber);
  if (!s.codeBase) fatalError("Code of script %d is not in memory", slot.number);
  s.codeLimit = measureCode();
  s.codeHeapMoves = vraskState().heap.moves;
}

void loadSlotCode(int slot) {
  ScriptState& s = scriptState();
  s.currentSlot = static_cast<uint8_t>(slot);
  refreshScriptBase();
  s.codePosition = s.slots[slot].offset;
}

namespace detail {

void followMovedCode() { ensureBase(); }

void codeOverrun() {
  const ScriptState& s = scriptState();
  fatalError("Script %d ran past the end of its code", s.currentSlot == kNoSlot ? 0 : s.slots[s.currentSlot].number);
}

void stackOverflow(int value) {
  ScriptState& s = scriptState();
  // The fatal error leaves the stack full and within its bounds.
  if (s.stackIndex >= 0 && s.stackIndex < kStackSize) s.stack[s.stackIndex] = static_cast<int16_t>(value);
  s.stackIndex = kStackSize - 1;
  fatalError("Internal stack overflow");
}

void stackUnderflow() {
  scriptState().stackIndex = 0;
  fatalError("Internal stack underflow");
}

}  // namespace detail

uint32_t codePosition() { return scriptState().codePosition; }

void setCodePosition(uint32_t position) { scriptState().codePosition = position; }

void jumpRelative(int offset) {
  ScriptState& s = scriptState();
  s.codePosition = static_cast<uint32_t>(static_cast<int64_t>(s.codePosition) + offset);
}

const uint8_t* codeAddress() {
  ensureBase();
  return scriptState().codeBase + scriptState().codePosition;
}

uint32_t codeBytesLeft() {
  ensureBase();
  const uint32_t size = scriptState().codeLimit;
  const uint32_t position = scriptState().codePosition;
  return position < size ? size - position : 0;
}

void saveScriptPosition() {
  ScriptState& s = scriptState();
  if (s.currentSlot != kNoSlot) s.slots[s.currentSlot].offset = s.codePosition;
}

void yieldScript() {
  saveScriptPosition();
  scriptState().currentSlot = kNoSlot;
}

void runScriptSlice() {
  // The record is fetched once; handlers that reset the engine leave through
  // the fatal exit, so it stays the same record for the whole slice.
  ScriptState& s = scriptState();
#ifdef ZEMBROLIA_FUZZING
  // A script that loops without a break holds the engine for good, as the
  // game's own engine did; under the fuzzers such a loop ends as a fatal error.
  uint32_t opcodesLeft = 100000;
#endif
  while (s.currentSlot != kNoSlot) {
#ifdef ZEMBROLIA_FUZZING
    if (--opcodesLeft == 0) fatalError("Script %d runs on without a break", s.slots[s.currentSlot].number);
#endif
    s.opcodeStart = s.codePosition;
    const uint8_t opcode = fetchByte();
    s.lastOpcode = opcode;
    s.slots[s.currentSlot].ranThisPass = 1;
    VraskOpcodeTable[opcode]();
  }
}

int stackPopList(int16_t* buffer, int maximum) {
  std::memset(buffer, 0, sizeof(int16_t) * static_cast<size_t>(maximum));
  const int count = stackPop();
  if (count > maximum) fatalError("Too many items in stack list");
  if (count < 0) return 0;  // a negative count names no values
  for (int i = count - 1; i >= 0; --i) buffer[i] = static_cast<int16_t>(stackPop());
  return count;
}

}  // namespace vrask
