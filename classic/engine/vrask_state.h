#pragma once
// Every global of one Vrask engine lives in this one record, so that a test can
// run many engines one after another in one process: resetVraskState() releases
// what the engine holds and starts again from the initial values.

#include <cstdint>

#include "classic/engine/chunk_search.h"
#include "classic/engine/data_files.h"
#include "classic/engine/dialog_state.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_io.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/input_state.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/savegame_session.h"
#include "classic/engine/talk_state.h"
#include "classic/engine/verb_state.h"
#include "classic/graphics/camera_state.h"
#include "classic/graphics/object_draw_state.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/screen_effects_state.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_localization.h"
#include "classic/host/bridge_state.h"
#include "classic/host/classic_screen.h"
#include "classic/host/host_hooks.h"

namespace vrask {

// Questions the data layer asks of engine parts that sit above it. Null answers "no".
struct EngineQueries {
  bool (*scriptInSlot)(int number) = nullptr;        // some script slot holds the script
  bool (*costumeWorn)(int number) = nullptr;         // an actor in the current room wears it
  bool (*soundBusy)(int number) = nullptr;           // the sound system reports it busy
  bool (*soundPlaying)(int number) = nullptr;        // the sound driver reads its block now
  void (*suspendSound)() = nullptr;
  void (*resumeSound)() = nullptr;
  void (*shutdownSound)() = nullptr;
  // The sound system's lock. Its timer thread reads sound blocks through the
  // resource table, so the heap holds it while blocks move and while a sound
  // block is placed, filled or freed. Null: there is no sound thread to keep out.
  void (*lockSound)() = nullptr;
  void (*unlockSound)() = nullptr;
  // Shows a message box (kind 0 message, 1 error, 2 system message); the
  // message screen sets it. Null logs the text through the host.
  int (*showMessageBox)(const char* text, int kind, int wait) = nullptr;
};

// The current room as the room change left it. Offsets count from the room's
// ROOM block; 0 means the chunk is absent.
struct RoomState {
  int resourceRoom = 0;
  int widthPixels = 320;
  int height = 0;
  uint32_t image = 0;        // IM00 inside RMIM
  uint32_t exitCode = 0;     // EXCD
  uint32_t entryCode = 0;    // ENCD
  uint32_t palettes = 0;     // PALS
  int objectCount = 0;       // room-object entries 1..objectCount are in use
  int transparentColour = 255;
  int16_t targetRoom = -1;   // -1 when no room change is under way
  int changerScript = 0;
  int32_t changerOffset = -1;
  bool egoPlaced = false;    // putActor placed the current actor (variable 1)
  // Screen effects: the room command sets the next entry and exit effects; a
  // room change hides the screen with the exit effect and leaves the entry
  // effect for the main loop to reveal the new room with.
  int exitEffect = 0;
  int entryEffect = 0;
  bool transitionPending = false;
  uint32_t zPlaneOffsets[4] = {};  // inside buffer 9
  uint8_t colourMap[256] = {};       // identity from the first room change on
};

struct VraskState {
  IoState io;
  ChunkCursor chunkA;
  ChunkCursor chunkB;
  EngineHeapState heap;
  ResourceMemoryState resources;
  EngineTables tables;
  DataFileState data;
  HostState host;
  ClassicScreenState screen;
  ClassicLocalizationState localization;
  EngineQueries queries;
  uint32_t tickCounter = 0;
  bool quit = false;
  int currentRoom = 0;
  RoomState room;
  CameraState camera;
  InputState input;
  VirtualScreenState virtualScreens;
  PaletteState palette;
  ScreenEffectsState effects;
  ObjectDrawState objectDraw;
  VerbState verbs;
  TalkState talk;
  DialogState dialogs;

  BridgeState bridge;
  SaveSessionState save;
  char fatalText[kFatalTextSize] = {};
  char tagTextBuffer[5] = {};  // tagText's result
};

namespace detail {
// The current engine's record. Start-up and resetVraskState set it; the first
// access makes one when nothing has yet (tests that touch a single table).
extern VraskState* g_vraskState;
VraskState* createVraskState();
}  // namespace detail

// The engine's state, reached through one pointer: an inline load, not a call,
// so hot code can use it freely.
inline VraskState& vraskState() {
  VraskState* state = detail::g_vraskState;
  if (!state) [[unlikely]] state = detail::createVraskState();
  return *state;
}
// Releases the heap, the tables, the localisation and every open file, then
// puts every field back to its initial value.
void resetVraskState();

}  // namespace vrask
