#pragma once
// The global tables sized by "MAXS". Each is one zeroed host block with an
// 8-byte header ("RMEM" and a u32 byte size); the table is the byte after it.
// Sizes are 16-bit: a size that would not fit is refused before allocating.

#include <cstdint>

namespace vrask {

inline constexpr uint32_t kNewNameTableBytes = 100;  // 50 u16 object numbers

struct EngineTables {
  uint8_t* objectOwnerState = nullptr;   // MAXS 15 bytes
  uint8_t* inventory = nullptr;          // MAXS 9 u16
  uint8_t* arrayOwners = nullptr;        // MAXS 5 bytes
  uint8_t* verbs = nullptr;              // MAXS 7 records of 30 bytes
  uint8_t* roomObjects = nullptr;        // MAXS 4 records of 24 bytes
  uint8_t* variables = nullptr;          // MAXS 1 i16
  uint8_t* bitVariables = nullptr;       // MAXS 3 / 8 bytes
  uint8_t* newNames = nullptr;           // 50 u16
  uint8_t* objectClasses = nullptr;      // MAXS 15 u32
};

uint8_t* RMEM_alloc(uint32_t size);    // zeroed; "Out of memory for array alloc of size %d" on failure
void RMEM_free(uint8_t* table);
uint16_t RMEM_sizeof(const uint8_t* table);
void RMEM_clear(uint8_t* table);
void allocEngineTables();              // after MAXS is read; refuses sizes beyond 16 bits
void freeGlobalTables();

}  // namespace vrask
