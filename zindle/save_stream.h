#pragma once
// The saved game's stream image, unscrambled: building it from the state,
// reading and checking a whole image without touching the state, and putting
// a checked image into the state. docs/formats/zindle-save.md describes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zindle/zindle_state.h"

namespace zindle {

inline constexpr uint8_t kSaveVersion = 1;
inline constexpr uint8_t kSaveEnd = 255;
inline constexpr int kSaveFixedPart = 2487;       // version 1, up to the resource records
inline constexpr int kActorRecord = 25;           // version 1
inline constexpr int kOldActorRecord = 11;        // version 0
inline constexpr int kSavedVariables = 255;       // variables 0 to 254
inline constexpr int kSaveActorsAt = 1310;
inline constexpr int kSaveVerbsAt = 2291;         // version 1

// Record types of the resource part.
enum SaveRecord : uint8_t {
  kSavedInventory = 1,
  kSavedCostumeUse = 2,
  kSavedRoomAge = 3,
  kSavedStrings = 4,
  kSavedScriptUse = 5,
  kSavedSoundUse = 6,
};

// A block image kept in the stream: a string block or an inventory copy.
struct SavedBlock {
  uint8_t type = 0;
  uint8_t number = 0;      // string entry or inventory slot
  uint16_t object = 0;     // inventory copies only
  uint32_t imageAt = 0;    // offset of the image (its size word) in the stream
  uint16_t size = 0;       // the image's size S
};

struct SavedUse {
  uint8_t type = 0;
  uint8_t number = 0;
  uint8_t use = 0;
};

// Everything a stream holds, read and checked.
struct SavedGame {
  uint16_t length = 0;
  uint8_t version = 0;
  uint8_t messageState = 0, messagePosition = 0;
  uint16_t messageTimer = 0, speedBase = 0;
  uint8_t speedStep = 0;
  uint16_t overridePosition = 0;
  uint8_t cutsceneSlot = 0, overrideSlot = 0, interfaceFlags = 0;
  uint8_t cutsceneVar21 = 0, cutsceneFlags = 0, cutsceneRoom = 0, cutsceneCameraMode = 0;
  uint8_t objectFlags[fmt::kMaxObjects] = {};
  uint16_t vars[kSavedVariables] = {};
  Actor actors[kActors];
  uint8_t alias[kAliasEntries] = {};
  uint8_t current = 0;
  ScriptSlot slots[kScriptSlots];
  VerbSlot verbs[kVerbSlots];
  std::vector<SavedBlock> blocks;
  std::vector<SavedUse> uses;
};

// The fixed part of a game (its version's actor records), the length word 0.
void ZindleWriteSaveFixedPart(const SavedGame& game, std::vector<uint8_t>* out);
// After the records and the end marker: a second end marker when the length's
// low byte would equal the key, then the length word.
void ZindleFinishSaveImage(std::vector<uint8_t>* out);

// The stream image of the present state, length word included. When the
// length's low byte equals the data key, one more end marker makes it a byte
// longer: a slot whose first byte is 0 reads as empty.
std::vector<uint8_t> ZindleBuildSaveImage();

// Reads the unscrambled image of `size` bytes (at least its length L) and
// checks every field it will put in place; false with the reason otherwise.
// A room record must name a room below `roomEntries` (the index's count).
// Touches no state.
bool ZindleReadSaveImage(const uint8_t* bytes, size_t size, int roomEntries, SavedGame* game, std::string* why);

// Puts a checked game into the state: frees what a load replaces, restores the
// fields, rebuilds the blocks from `bytes` and loads the resources disk by disk, then seats the actors that name a slot.
void ZindleApplySavedGame(const SavedGame& game, const uint8_t* bytes);

}  // namespace zindle
