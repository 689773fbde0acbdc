#include "classic/engine/object_ops.h"

#include <algorithm>
#include <cstdlib>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

int objectCount() { return vraskState().data.maxs[format::kMaxsGlobalObjects]; }
int inventorySize() { return vraskState().data.maxs[format::kMaxsInventory]; }

void checkObject(int object, const char* text) {
  if (object < 0 || object >= objectCount() || !vraskState().tables.objectOwnerState) fatalError(text, object);
}

uint8_t& ownerState(int object) { return vraskState().tables.objectOwnerState[object]; }

uint8_t* classWord(int object) { return vraskState().tables.objectClasses + 4 * object; }

}  // namespace

int getClass(int object, int cls) {
  checkObject(object, "object %d out of range in getClass");
  cls &= 0x7F;
  if (cls < 1 || cls > 32) fatalError("class %d out of range in getClass", cls);
  return (qon::LoadLE32(classWord(object)) >> (cls - 1)) & 1;
}

void putClass(int object, int cls, bool set) {
  checkObject(object, "object %d out of range in putClass");
  cls &= 0x7F;
  if (cls < 1 || cls > 32) fatalError("class %d out of range in putClass", cls);
  uint32_t bits = qon::LoadLE32(classWord(object));
  const uint32_t mask = 1u << (cls - 1);
  bits = set ? (bits | mask) : (bits & ~mask);
  qon::StoreLE32(classWord(object), bits);
}

void clearClasses(int object) {
  checkObject(object, "object %d out of range in putClass");
  qon::StoreLE32(classWord(object), 0);
}

int getOwner(int object) {
  checkObject(object, "object %d out of range in getOwner");
  return ownerState(object) & 0x0F;
}

void putOwner(int object, int owner) {
  checkObject(object, "object %d out of range in putOwner");
  if (owner < 0 || owner > 15) fatalError("owner %d out of range in putOwner", owner);
  ownerState(object) = static_cast<uint8_t>((ownerState(object) & 0xF0) | owner);
}

int getState(int object) {
  checkObject(object, "object %d out of range in getState");
  return ownerState(object) >> 4;
}

void putState(int object, int state) {
  checkObject(object, "object %d out of range in putState");
  if (state < 0 || state > 15) fatalError("state %d out of range in putState", state);
  ownerState(object) = static_cast<uint8_t>((ownerState(object) & 0x0F) | (state << 4));
}

int inventoryIndexOf(int object) {
  const uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory) return -1;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    if (qon::LoadLE16(inventory + 2 * slot) == object) return slot;
  }
  return -1;
}

int objectLocation(int object) {
  if (object < 0 || object >= objectCount()) return -1;
  if (getOwner(object) == 15) return -1;  // the room-object table is not built yet
  return inventoryIndexOf(object) >= 0 ? 0 : -1;
}

int flobjectNumberOf(int) { return 0; }
uint32_t objectCodeOffset(int) { return 0; }
uint32_t objectVerbEntry(int, int) { return 0; }

void clearOwnership(int object) {
  const int slot = inventoryIndexOf(object);
  if (slot >= 0) qon::StoreLE16(vraskState().tables.inventory + 2 * slot, 0);
}

void takeIntoInventory(int object, int) {
  uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory || inventoryIndexOf(object) >= 0) return;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    if (qon::LoadLE16(inventory + 2 * slot) == 0) {
      qon::StoreLE16(inventory + 2 * slot, static_cast<uint16_t>(object));
      return;
    }
  }
  fatalError("Inventory full, %d max items", inventorySize());
}

int inventoryObject(int owner, int n) {
  const uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory) return 0;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    const int object = qon::LoadLE16(inventory + 2 * slot);
    if (object != 0 && object < objectCount() && getOwner(object) == owner && --n == 0) return object;
  }
  return 0;
}

int inventoryCount(int owner) {
  const uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory) return 0;
  int count = 0;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    const int object = qon::LoadLE16(inventory + 2 * slot);
    if (object != 0 && object < objectCount() && getOwner(object) == owner) ++count;
  }
  return count;
}

int objectAtPoint(int, int) { return 0; }
void queueObjectDraw(int, int) {}
void setObjectDrawPosition(int, int, int) {}
void markObjectForRedraw(int) {}
void clearDrawQueue() {}
bool objectPosition(int, int*, int*, int*) { return false; }
int objectOrActorDistance(int, int) { return 0xFF; }
int pointDistance(int x1, int y1, int x2, int y2) { return std::max(std::abs(x2 - x1), std::abs(y2 - y1)); }
void loadFlobject(int, int) {}
bool objectHasCode(int) { return false; }
void setObjectNewName(int, const uint8_t*, uint32_t) {}

}  // namespace vrask
