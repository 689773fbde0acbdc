#pragma once
// Checks a whole savegame stream before a load touches the game: the chunk
// tags and their order, every length inside its parent, the version word, the
// "VARS" size this game's MAXS gives, the checksum, "SNDD" at most 20,000
// bytes, each "GLOB" of a savable type and number with a consistent size, the
// "USED" record's entries, at most 149 sounds to keep locked and digital
// effects inside the digital sound file, and that the resources fit the heap.
// The result says where each chunk lies; nothing is read outside the stream.

#include <cstdint>
#include <vector>

namespace vrask {

enum class SaveCheck {
  kOk,
  kNotASave,          // no "SAVE" chunk, or no "VARS" first in it
  kVersionMismatch,   // a savegame of another version (variable 122 or our layout)
  kDamaged,           // a recognised savegame that cannot be loaded safely
};

struct SaveGlobRef {
  uint16_t type = 0;
  uint16_t number = 0;
  uint32_t blockSize = 0;   // heap block size: the resource's bytes + 8
  uint32_t dataAt = 0;      // offset of the resource's bytes in the stream
  uint16_t inventoryEntry = 0;
};

struct SaveUsedEntry {
  uint16_t type = 0;
  uint16_t number = 0;
  uint8_t flags = 0;        // age in bits 0-6, lock in bit 7
  uint32_t source = 0;      // digital effects: the file offset they were loaded from
};

struct SaveLayout {
  uint32_t streamSize = 0;  // the "SAVE" chunk's length
  uint32_t varsAt = 0;      // the VARS contents
  uint32_t varsSize = 0;
  uint16_t version = 0;     // the version word found
  bool hasSound = false;
  uint32_t soundAt = 0;
  uint32_t soundSize = 0;
  std::vector<SaveGlobRef> globs;
  std::vector<SaveUsedEntry> used;
};

// What the check compares against; savegameLimits() fills it from the running engine.
struct SaveLimits {
  uint16_t version = 0;
  uint32_t varsSize = 0;
  uint32_t heapBytes = 0;               // what the saved resources may take in all
  uint32_t digitalSoundFileSize = 0;    // 0: unknown, offsets are not compared
  struct Type {
    uint16_t count = 0;
    bool directory = false;
    bool registered = false;
  } types[18];
  // Directory resources a load can fetch again: knownResource[type][number].
  std::vector<uint8_t> loadable[18];
};

SaveLimits savegameLimits();
// What can be told of a savegame without the running game (its version and
// the sizes of this game's data are not looked at): the "SAVE" chunk inside
// the bytes, "VARS" first in it with room for the version word and the
// checksum, and the checksum over the SAVE chunk. kOk, kNotASave or kDamaged
// with the first fault in message. A stream that passes may still be refused
// by validateSaveStream.
SaveCheck checkSaveStreamIntegrity(const uint8_t* data, uint32_t size, char* message, int messageSize);
// kOk fills layout; otherwise message names the first fault.
SaveCheck validateSaveStream(const uint8_t* data, uint32_t size, const SaveLimits& limits, SaveLayout* layout,
                             char* message, int messageSize);
// CRC-32 of the SAVE chunk with its checksum field (the last 4 bytes of VARS) taken as 0.
uint32_t saveStreamChecksum(const uint8_t* data, uint32_t size, uint32_t checksumAt);

}  // namespace vrask
