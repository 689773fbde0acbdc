/*
 * Builds and frees the engine's global tables, sized from the counts in data.maxs. Callers hold
 * the address just after a small header, and the size and clear routines look backwards from it
 * for the tag and the byte size. The counts must be in place before allocEngineTables runs, and
 * freeGlobalTables must come before a second allocation, which overwrites the pointers.
 */
#include "classic/engine/engine_tables.h"

#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr uint32_t kMagicRMEM = qon::MakeTag('R', 'M', 'E', 'M');
constexpr uint32_t kTableHeader = 8;


// Reads the 4 bytes at table - 8, so it may only be given null or an address from RMEM_alloc, not
// one inside a table.
bool hasMagic(const uint8_t* table) { return table && qon::LoadLE32(table - kTableHeader) == kMagicRMEM; }

// Refuses a table whose byte size does not fit the 16-bit size the tables keep.
uint32_t checkedSize(uint32_t bytes, const char* what, uint32_t count) {
  // fatalError does not return, so only sizes that fit come back. 5000 verbs of 30 bytes need
  // 150000 and stop with "Too many verbs (5000) in directory".
  if (bytes > format::kMaxTableBytes) fatalError("Too many %ss (%u) in directory", what, count);
  return bytes;
}

}  // namespace

uint8_t* RMEM_alloc(uint32_t size) {
  auto* block = static_cast<uint8_t*>(SysMalloc(size + kTableHeader));
  if (!block) fatalError("Out of memory for array alloc of size %d", static_cast<int>(size));
  std::memset(block, 0, size + kTableHeader);
  qon::StoreLE32(block, kMagicRMEM);
  qon::StoreLE32(block + 4, size);
  return block + kTableHeader;
}

// Null is allowed, and the tag is not checked here as it is in RMEM_sizeof.
void RMEM_free(uint8_t* table) {
  if (table) SysFree(table - kTableHeader);
}

uint16_t RMEM_sizeof(const uint8_t* table) {
  if (!hasMagic(table)) fatalError("RMEM_sizeof pointer mis-match");
  return static_cast<uint16_t>(qon::LoadLE32(table - 4));
}

void RMEM_clear(uint8_t* table) {
  if (!hasMagic(table)) fatalError("RMEM_sizeof pointer mis-match");
  std::memset(table, 0, RMEM_sizeof(table));
}

void allocEngineTables() {
  const uint16_t* maxs = vraskState().data.maxs;
  const uint32_t variables = maxs[format::kMaxsVariables];
  const uint32_t bitVariables = maxs[format::kMaxsBitVariables];
  const uint32_t roomObjects = maxs[format::kMaxsRoomObjects];
  const uint32_t arrays = maxs[format::kMaxsArrays];
  const uint32_t verbs = maxs[format::kMaxsVerbs];
  const uint32_t inventory = maxs[format::kMaxsInventory];
  const uint32_t objects = maxs[format::kMaxsGlobalObjects];
  // Every size is checked before anything is allocated.
  const uint32_t inventoryBytes = checkedSize(format::InventoryTableBytes(inventory), "inventory slot", inventory);
  const uint32_t verbBytes = checkedSize(format::VerbTableBytes(verbs), "verb", verbs);
  const uint32_t roomObjectBytes = checkedSize(format::RoomObjectTableBytes(roomObjects), "room object", roomObjects);
  const uint32_t variableBytes = checkedSize(format::VariableTableBytes(variables), "variable", variables);
  const uint32_t classBytes = checkedSize(format::ClassTableBytes(objects), "global object", objects);

  EngineTables& t = vraskState().tables;
  // Objects, arrays and bit variables need no size check: their counts are 16-bit and take one
  // byte each or less.
  t.objectOwnerState = RMEM_alloc(objects);
  t.inventory = RMEM_alloc(inventoryBytes);
  t.arrayOwners = RMEM_alloc(arrays);
  t.verbs = RMEM_alloc(verbBytes);
  t.roomObjects = RMEM_alloc(roomObjectBytes);
  t.variables = RMEM_alloc(variableBytes);
  // 72 bit variables take 9 bytes.
  t.bitVariables = RMEM_alloc(bitVariables / 8);
  t.newNames = RMEM_alloc(kNewNameTableBytes);
  t.objectClasses = RMEM_alloc(classBytes);
  vraskState().data.firstLocalScript = 200;
}

void freeGlobalTables() {
  EngineTables& t = vraskState().tables;
  // Reverse order of allocation. Each pointer becomes null, so a second call frees nothing.
  for (uint8_t** table : {&t.objectClasses, &t.newNames, &t.bitVariables, &t.variables, &t.roomObjects, &t.verbs,
                          &t.arrayOwners, &t.inventory, &t.objectOwnerState}) {
    RMEM_free(*table);
    *table = nullptr;
  }
}

}  // namespace vrask
