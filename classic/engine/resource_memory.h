#pragma once
// Resources by (type, number): the 17 resource types, their tables, and the
// glob routines over the engine heap. Addresses returned here are valid only
// until the next call that may allocate (the heap compacts); keep the type and
// number and ask again.

#include <cstdint>
#include <vector>

namespace vrask {

enum ResourceType : int {
  kResRoom = 1,
  kResScript = 2,
  kResCostume = 3,
  kResSound = 4,
  kResInventory = 5,
  kResCharset = 6,
  kResArray = 7,
  kResVerb = 8,
  kResActorName = 9,
  kResBuffer = 10,
  kResScaleTable = 11,
  kResTemp = 12,
  kResFlobject = 13,
  kResBoxes = 14,
  kResNewName = 16,
  kResDigitalFx = 17,
};
inline constexpr int kResourceTypeLimit = 18;  // types are 1-17; 15 is never registered
inline constexpr uint8_t kGlobLocked = 0x80;
inline constexpr uint8_t kGlobAgeMask = 0x7F;

struct ResourceTypeTable {
  uint16_t count = 0;
  uint32_t tag = 0;
  const char* name = "";
  bool directory = false;
  std::vector<uint8_t*> address;   // heap block (its 8-byte header), null when not in memory
  std::vector<uint8_t> flags;      // age in bits 0-6, lock in bit 7
  std::vector<uint8_t> rooms;      // directory types: the room that holds each number
  std::vector<uint32_t> offsets;   // directory types: offset inside that room
};

struct ResourceMemoryState {
  ResourceTypeTable types[kResourceTypeLimit];
  bool lockedMayGo = false;   // purge widening
  bool inUseMayGo = false;
};

// A count above 512 is fatal.
void registerResourceType(int type, uint32_t tag, int count, const char* name, bool directory);
uint8_t* allocGlob(int type, int number, int32_t size);   // the resource's bytes (block + 8)
uint8_t* getGlob(int type, int number);                    // loads directory types on demand
uint8_t* getGlobData(int type, int number);                // 12 bytes past the resource's first byte
uint32_t getGlobSize(int type, int number);                // bytes of a resource in memory, 0 when absent
void freeGlob(int type, int number);
void freeGlobType(int type);
bool isGlobLoaded(int type, int number);
bool IsGlobLocked(int type, int number);
bool IsGlobInUse(int type, int number);
void setGlobFlags(int type, int number, uint8_t value);
void ageGlobs();
void releaseUnsavedGlobs();
void checkGlobType(int type, int number, const char* name);
uint8_t* allocWithPurge(int type, int number, uint32_t size);
bool purgeOneGlob();                                        // false when no candidate is left
const char* resourceTypeName(int type);

}  // namespace vrask
