#pragma once
// The engine state a savegame's "VARS" chunk holds, as one image: a save
// copies the live records into an image and writes it; a load reads a fresh
// image, checks it, and only then puts it in place, so a refused load leaves
// the game untouched. transferEngineState is the one description of the
// blocks, in their stored order, for both directions and for counting.

#include <cstdint>
#include <memory>
#include <vector>

#include "classic/engine/input_state.h"
#include "classic/engine/script_state.h"
#include "classic/engine/talk_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_state.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/screen_effects_state.h"
#include "classic/graphics/virtual_screens.h"

namespace vrask {

class SaveTransfer;

struct EngineImage {
  uint16_t version = 0;
  char description[40] = {};
  RoomState room;
  int currentRoom = 0;
  std::vector<uint8_t> roomObjects;     // the stored 24-byte entries
  std::vector<uint8_t> arrayOwners;
  std::vector<uint8_t> ownerState;
  std::vector<uint8_t> classes;
  std::vector<uint8_t> variables;
  std::vector<uint8_t> bitVariables;
  std::vector<uint8_t> newNames;
  std::vector<uint8_t> verbs;           // the stored 30-byte records
  ScriptState script;
  uint8_t roomMap[kRoomMapSize] = {};
  ActorRecord actors[kActorTableSize];
  uint32_t tickCounter = 0;
  CameraState camera;
  InputState input;
  PaletteState palette;
  VirtualScreenState screens;
  CursorState cursor;
  int highlightedVerb = 0;
  TalkState talk;
  uint32_t checksum = 0;                // CRC-32 of the whole "SAVE" chunk with this field 0
};

std::unique_ptr<EngineImage> captureEngineImage();        // a copy of the live records
void commitEngineImage(const EngineImage& image);         // the image's saved fields become live
// Reads or writes (or counts) the VARS contents: version, description, blocks, checksum.
void transferEngineState(SaveTransfer& transfer, EngineImage& image);
uint32_t varsContentSize();                               // the VARS contents' bytes for this game's MAXS
// Values the engine indexes with (counts, slots, rooms, depths) within their
// tables; false with a message naming the first that is not.
bool checkEngineImage(const EngineImage& image, char* message, int size);
uint16_t currentSaveVersion();                            // variable 122 x 256 + the layout version

}  // namespace vrask
