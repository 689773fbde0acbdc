#pragma once
// The interpreter's state: script slots, locals, the nesting stack, the
// evaluation stack, the cutscene stack, the local script table and the main
// loop's own fields. One record, so a test can reset an engine completely
// (resetScriptState) between runs; it sits beside VraskState, which holds the
// data layer.

#include <cstdint>

namespace vrask {

inline constexpr int kScriptSlotCount = 25;
inline constexpr int kLocalCount = 17;          // locals 0-15 take start arguments; 16 keeps its value
inline constexpr int kStartArgCount = 16;
inline constexpr int kNestingDepth = 15;
inline constexpr int kStackSize = 50;           // 49 values at most: the 50th push is fatal
inline constexpr int kLocalScriptEntries = 57;
inline constexpr int kFirstLocalScript = 200;
inline constexpr int kCutsceneEntries = 6;      // entry 0 is the base
inline constexpr uint8_t kNoSlot = 0xFF;
inline constexpr uint16_t kNoScript = 255;
inline constexpr int kActorCount = 13;          // actors 0-12; 1-12 are used

enum SlotStatus : uint8_t {
  kSlotFree = 0,
  kSlotWaiting = 1,
  kSlotRunning = 2,
  kSlotFrozenBit = 0x80,
};

enum SlotWhere : uint8_t {
  kWhereInventory = 0,
  kWhereRoomObject = 1,
  kWhereGlobal = 2,
  kWhereLocal = 3,        // room-local scripts and the room's entry and exit code
  kWhereFlobject = 4,
};

struct ScriptSlot {
  uint32_t offset = 0;        // code position from the first byte of the script's block (its tag)
  int32_t delay = 0;          // 1/60-second units left while waiting
  uint16_t number = 0;        // script number, or object number for object code
  uint16_t passes = 0;        // repeat counter of the yield-n-times command
  uint8_t status = kSlotFree;
  uint8_t where = 0;
  uint8_t freezeResistant = 0;
  uint8_t recursive = 0;
  uint8_t freezeCount = 0;
  uint8_t ranThisPass = 0;
  uint8_t cutsceneCount = 0;  // cutscene and override levels open in this slot
  uint8_t unused = 0;
};

struct NestingEntry {
  uint16_t number = kNoScript;
  uint8_t where = 0xFF;
  uint8_t slot = kNoSlot;
};

struct CutsceneEntry {
  int16_t firstArgument = 0;
  int32_t overrideOffset = 0;  // 0 = no override
  uint8_t overrideSlot = 0;
};

// The eight settings of a print slot, current and saved as its defaults.
struct PrintSettings {
  int x = 0;
  int y = 0;
  int colour = 15;
  int rightMargin = 319;
  int charset = 0;
  bool centred = false;
  bool overhead = false;
  bool noTalkAnimation = false;
};

// A print slot: its current settings, the saved defaults, the printing
// position and the rectangle its last text covered (screen pixels, right and
// bottom exclusive; drawnLeft -1 = nothing drawn).
struct PrintSlot {
  PrintSettings current;
  PrintSettings defaults;
  int currentX = 0;
  int currentY = 0;
  int drawnLeft = -1;
  int drawnTop = 0;
  int drawnRight = 0;
  int drawnBottom = 0;
};

inline constexpr int kPrintSlots = 4;           // 0 talk, 1 text, 2 debug, 3 system
inline constexpr int kSoundQueueWords = 256;
inline constexpr int kCharsetRows = 11;         // charsets 1-10 keep a colour row

struct ScriptState {
  ScriptSlot slots[kScriptSlotCount];
  int16_t locals[kScriptSlotCount][kLocalCount] = {};
  NestingEntry nesting[kNestingDepth];
  int nestingDepth = 0;
  uint8_t currentSlot = kNoSlot;

  // The running code: the block (type, number) it lives in, the block's last
  // known address and the position inside it. The address is only a cache,
  // taken when the engine heap's move count was codeHeapMoves: a fetch that
  // sees another count compares it with the resource table and re-bases.
  int codeType = 0;
  int codeNumber = 0;
  const uint8_t* codeBase = nullptr;
  uint32_t codeHeapMoves = 0;
  uint32_t codeLimit = 0;                  // the block's code length, read when the base is found
  uint32_t codePosition = 0;
  uint8_t lastOpcode = 0;
  uint32_t opcodeStart = 0;                // position of the opcode being run (waits go back onto it)

  int16_t stack[kStackSize] = {};
  int32_t stackIndex = 0;

  uint32_t localScripts[kLocalScriptEntries] = {};

  CutsceneEntry cutscenes[kCutsceneEntries];
  int cutsceneIndex = 0;
  int16_t cutsceneArgs[kStartArgCount] = {};
  uint8_t cutsceneStartingSlot = kNoSlot;  // the slot that begins a cutscene, while the start script runs

  // Sub-command state kept between opcodes.
  int currentActor = 0;
  int currentVerbId = 0;
  int currentVerbSlot = 0;
  PrintSlot printSlots[kPrintSlots];
  int printActor = 255;                    // the talking actor of the print being built
  int lineScript = 0;                      // line reference of the last print: script and offset
  int32_t lineOffset = 0;
  int16_t soundQueue[kSoundQueueWords] = {};
  int soundQueuePosition = 0;
  uint8_t charsetColours[kCharsetRows][16] = {};
  uint8_t currentColours[16] = {};
  int currentCharset = 0;

  // Main loop.
  bool refreshRequest = false;
  int pendingRequest = 0;                 // 1 save, 2 load, 0 none
  int pendingSlot = 0;
  int lastCameraX = 0;
  int inputDevice = 0;
  int heapSizeRequest = 0;
  int bootParameter = 0;
  uint8_t debugByte = 0;
  bool displayText = false;
  int talkTimer = 0;
  int talkDelay = 60;
  bool fullRedraw = false;
  bool cursorOn = false;
  bool userInputOn = false;
  int cursorCounter = 0;
  int inputCounter = 0;
  int pendingTransition = 129;
  bool walkBlocked = false;               // set by the room-56 start of script 207
  uint32_t passCount = 0;                 // passes ended since the start (tools watch it)
  int argc = 0;
  const char* argv[7] = {};
};

namespace detail {
// The current interpreter record. It is valid from program load (the record
// is plain data, built at compile time), so the accessor needs no check.
extern ScriptState* const g_scriptState;
}  // namespace detail

// Reached through one pointer: an inline load, not a call per access.
inline ScriptState& scriptState() { return *detail::g_scriptState; }
void resetScriptState();

}  // namespace vrask
