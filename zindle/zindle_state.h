#pragma once
// Every global of the Zindle interpreter lives in this one record, so that a
// test can reset it and run another game in the same process. Hot code reaches
// it through one pointer (zs()) that ZindleCreateState and ZindleResetState
// set. Nothing in it holds an address of the data heap: blocks are heap offsets
// (0 = none) and are resolved again after anything that can load.
//
// Sections: limits; heap and resources; scripts; rooms and view; actors; text,
// cursor and input; sound queue; host state.

#include <cstdint>

#include "zindle/zindle_format.h"

class ClassicFileHandle;

namespace zindle {

// --- Limits ---
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
inline constexpr int kVariables = 256;
inline constexpr int kScriptSlots = 20;
inline constexpr int kCallStackDepth = 10;
inline constexpr int kActors = 29;
inline constexpr int kActorSlots = 4;
inline constexpr int kInventorySlots = 80;
inline constexpr int kStringEntries = 61;
inline constexpr int kViewBufferEntry = 52;
inline constexpr int kFileHandles = 16;
inline constexpr int kNoHandle = 17;
inline constexpr uint8_t kNoCachedFile = 231;
inline constexpr uint8_t kNoSlot = 255;
inline constexpr int kTextCells = 240;
inline constexpr int kMessageLine = 80;
inline constexpr int kAliasEntries = 95;
inline constexpr int kMaxRoomObjects = 255;
inline constexpr int kDrawQueue = 32;
inline constexpr int kSoundQueue = 10;
inline constexpr int kSentenceStack = 6;
inline constexpr int kVerbSlots = 28;          // 0-19 defined by scripts, 20-27 fixed
inline constexpr uint8_t kNoVerbSlot = 28;
inline constexpr uint32_t kDefaultHeapSize = 1048576;
inline constexpr uint8_t kForceRedraw = 200;  // previous camera column that forces a full redraw

// View planes: 5,240 words of 8 four-bit pixels (131 rows of 40 words); room
// column c of pixel row r is word 40 r + c, so the 40 visible columns from f are
// the 5,120 words from f. The mask plane has the same layout with one byte
// (8 pixels, bit 7 the left one) per word.
inline constexpr int kPlaneWords = 5240;
inline constexpr int kPlaneBytes = kPlaneWords * 4;
inline constexpr int kViewBufferSize = 62884;
inline constexpr int kBackgroundPlane = 4;                         // offsets in the view block
inline constexpr int kComposedPlane = kBackgroundPlane + kPlaneBytes;
inline constexpr int kMaskPlane = kComposedPlane + kPlaneBytes;

// --- Heap and resources ---
enum BlockType : uint8_t { kInventoryBlock = 1, kCostumeBlock = 2, kRoomBlock = 3, kStringBlock = 4, kScriptBlock = 5, kSoundBlock = 6 };

struct ResourceIndex {
  uint8_t roomDisk[fmt::kRoomEntries] = {};  // '0'-'9'
  uint8_t costumeFile[fmt::kCostumeEntries] = {};
  uint16_t costumeOffset[fmt::kCostumeEntries] = {};
  uint8_t scriptFile[fmt::kScriptEntries] = {};
  uint16_t scriptOffset[fmt::kScriptEntries] = {};
  uint8_t soundFile[fmt::kSoundEntries] = {};
  uint16_t soundOffset[fmt::kSoundEntries] = {};
  int roomCount = 0, costumeCount = 0, scriptCount = 0, soundCount = 0;
};

struct ResourceTables {
  uint32_t inventory[kInventorySlots] = {};
  uint32_t costumes[fmt::kMaxCostume + 1] = {};
  uint32_t rooms[fmt::kMaxRoom] = {};             // room r at r - 1
  uint32_t strings[kStringEntries] = {};
  uint32_t scripts[fmt::kScripts] = {};
  uint32_t sounds[fmt::kSounds] = {};
  uint8_t roomAge[fmt::kMaxRoom + 1] = {};        // 0 current, 1.. older; bit 7 locked
  uint8_t costumeUse[fmt::kMaxCostume + 1] = {};  // bits 0-6 users, bit 7 locked
  uint8_t scriptUse[fmt::kScripts] = {};
  uint8_t soundUse[fmt::kSounds] = {};
  uint16_t inventoryObject[kInventorySlots] = {};
};

struct DataHeap {
  uint8_t* memory = nullptr;  // 8 unused bytes, then the heap: offset 0 is never a block
  uint32_t start = 0;         // first byte of the heap
  uint32_t end = 0;           // one past its last byte
  uint32_t freeHead = 0;      // first free block in address order, 0 = none
  uint32_t sizeKb = 0;
  uint8_t purgeClass = 0;     // 0 rooms, 1 costumes, 2 sounds, 3 scripts: where the next purge starts
  uint32_t compactions = 0;   // times blocks were moved
};

struct FileState {
  ClassicFileHandle* handles[kFileHandles] = {};
  uint8_t cachedFile = kNoCachedFile;
  int cachedHandle = kNoHandle;
  uint8_t key = 0;
  uint32_t bytesWritten = 0;
  uint32_t opens = 0;  // data files opened so far (tests count reopenings)
  // The data file a read is in (0 the index), -1 between reads: the host names
  // the file a damaged or missing record is in.
  int readingFile = -1;
  bool retrying = false;  // waiting on "ERROR READING FILE" for a key to read a damaged record again
};

struct BusyState {
  uint16_t counter = 0;
  uint8_t level = 0;
  uint8_t cursor = 0;
};

// --- Scripts ---
struct ScriptSlot {
  uint16_t offset = 0;
  uint8_t status = 0;          // 0 free, 1 delayed, 2 running; bit 7 frozen
  uint8_t delay[3] = {};       // low, middle, high of an up-counter
  uint8_t kind = 0;            // bits 0-5 where the code lives; 0x40 never frozen; 0x80 verb code of 250/253/254
  uint8_t number = 0;
};

enum SlotKind : uint8_t { kInventoryCode = 0, kRoomCode = 1, kGlobalScript = 2 };

struct CallEntry {
  uint8_t number = 0;
  uint8_t kind = 0;
};

struct ScriptState {
  uint16_t vars[kVariables] = {};
  ScriptSlot slots[kScriptSlots];
  CallEntry calls[kCallStackDepth];
  uint8_t callCount = 0;
  uint8_t current = kNoSlot;
  uint32_t codeBase = 0;     // heap offset of the current slot's code base
  uint32_t codeLimit = 0;    // bytes readable from the base
  uint32_t ip = 0;           // offset from the base
  uint32_t codeGeneration = 0;  // the heap's compaction count when the base was resolved
  uint8_t opcode = 0;
  uint8_t resultVar = 0;
  uint16_t currentObject = 0;
  uint16_t random = 38733;
  // Cut-scene and override.
  uint8_t cutsceneVar21 = 0, cutsceneFlags = 0, cutsceneRoom = 0, cutsceneCameraMode = 0;
  uint8_t cutsceneSlot = kNoSlot;
  uint8_t overrideSlot = kNoSlot;
  uint16_t overridePosition = 0;
};

struct SentenceEntry {
  uint8_t verb = 0;
  uint16_t objectA = 0;
  uint16_t objectB = 0;
  uint8_t hasB = 0;
};

// --- Rooms and view ---
struct RoomObject {
  uint16_t image = 0;      // offsets in the room record
  uint16_t record = 0;
  uint16_t number = 0;
  uint8_t column = 0, row = 0, width = 0, height = 0;
  uint8_t parent = 0, parentState = 0;
  uint8_t walkColumn = 0, walkRow = 0, walkFacing = 0;
  uint8_t flags = 0;
};

struct ColumnDecoder {
  uint16_t colourRun = 0;     // pixels left in the current run
  uint8_t colour = 0;         // the run byte that began it: bit 7 a copy-left run, else the raw colour
  uint16_t colourOffset = 0;  // next byte of the colour runs
  uint8_t maskRun = 0;        // bytes left, bit 7 a repeat run
  uint16_t maskOffset = 0;
};

struct RoomState {
  uint8_t requested = 0;     // variable 4's room
  uint8_t loaded = 0;        // the room in memory after the alias table (variable 36)
  int columns = 0;
  int rows = 0;
  uint16_t colourStream = 0;
  uint16_t maskStream = 0;
  uint16_t exitScript = 0;
  uint16_t entryScript = 0;
  uint8_t boxes = 0;
  int objectCount = 0;
  RoomObject objects[kMaxRoomObjects + 1];
  uint8_t objectFlags[fmt::kMaxObjects] = {};
  uint8_t alias[kAliasEntries] = {};
  uint8_t remap[16] = {};
  bool newRoom = false;
  bool fullRedraw = false;
  bool viewClearArmed = false;
  uint16_t drawQueue[kDrawQueue] = {};
  int drawQueueLength = 0;
  // Found by ZindleFindObject.
  int foundIndex = 0;
  uint32_t foundRecord = 0;  // heap offset of the record
  uint16_t foundOffset = 0;  // its offset in the room, 0 for inventory copies
  uint32_t foundLimit = 0;   // bytes of the record readable
  uint8_t foundSlot = 0;     // inventory slot
};

struct ViewState {
  uint8_t columnFlags[fmt::kMaxColumns] = {};  // bits 0-3 actor slots, 0x40 object, 0x80 decoded this frame
  ColumnDecoder decoders[fmt::kMaxColumns];
  uint8_t changedTop[fmt::kViewColumns] = {};
  uint8_t changedBottom[fmt::kViewColumns] = {};
  // Camera.
  uint8_t centre = 20, first = 0, last = 39, target = 20, mode = 0, followed = 0;
  uint8_t marginLow = 10, marginHigh = 30;
  uint8_t previousCentre = kForceRedraw;
  uint8_t objectRedrawMode = 1;
  uint32_t decodedColumns = 0;  // columns decoded so far (tests count them)
  // Light circle.
  uint8_t lightWidth = 0, lightHeight = 0;
  bool lightDrawn = false;
  int lightLeft = 0, lightTop = 0, lightColumns = 0, lightRows = 0;
};

// --- Actors ---
struct Actor {
  uint8_t y = 0, x = 0, room = 0, slot = kNoSlot, facing = 2, costume = 0, elevation = 0;
  uint8_t talkColour = 0, talkSound = 0;
  uint8_t remap[16] = {};
  uint8_t oldSaveBytes[2] = {};  // the two bytes only saves of format 0 carry, kept as read
};

struct Limb {
  uint8_t start = 255;
  uint8_t end = 0;
  uint16_t current = 255;    // frame position; bit 15 plays once; 255 stopped
  uint8_t animation = 255;   // the animation that set it (turn frames re-read it for the new facing)
};

struct ActorSlot {
  uint8_t actor = kNoSlot;
  uint8_t x = 0, y = 0;
  uint8_t targetBox = 0, legX = 0, legY = 0, finalX = 0, finalY = 0, finalFacing = 255;
  uint8_t box = 0, nextBox = 0;
  uint8_t moving = 0;        // bit 0 walking, 1 last leg, 2 leg finished, 7 turning
  uint8_t major = 0, dx = 0, dy = 0, signX = 0, signY = 0;  // sign 1: toward larger x or y
  uint16_t accX = 0, accY = 0;
  bool yMajor = false;
  uint8_t turnTarget = 0;
  uint8_t animation = 0;
  uint8_t depth = 0;
  uint8_t redraw = 0;
  uint8_t drawnTop = 255, drawnBottom = 0;
  bool visible = false;
  uint8_t cue = 0;
  Limb limbs[fmt::kLimbs];
};

// --- Text, cursor and input ---
struct TextState {
  uint8_t cells[kTextCells] = {};
  uint8_t colours[kTextCells] = {};  // bit 7: drawn
  bool textDirty = false;
  bool messageDirty = false;
  uint8_t message[kMessageLine] = {};
  uint8_t messageColour = 0;
  uint8_t buffer[256] = {};
  uint8_t readPosition = 0;
  uint8_t column = 0;
  uint8_t state = 0;          // 0 idle, 1-127 finished, 255 printing
  uint16_t timer = 0;
  uint16_t speedBase = 60;
  uint8_t speedStep = 6;
  uint8_t sentenceColours[40] = {};
};

// A verb slot: an area of 8-pixel text rows [row, endRow) and 8-pixel columns
// [column, endColumn) the pointer can hit. Kinds: 0 room area, 1 verb, 2
// inventory item, 3 scroll arrow, 4 sentence line. Bit 7 of the row hides it.
struct VerbSlot {
  uint8_t key = 0;
  uint8_t row = 0, endRow = 0, column = 0, endColumn = 0;
  uint8_t id = 0;
  uint8_t kind = 1;
};

struct CursorState {
  bool busyShape = false;
  uint8_t colour = 8;
  uint8_t phase = 0;
  bool saved = false;
  int savedX = 0, savedY = 0, savedWidth = 0, savedRows = 0;
  uint8_t under[24 * 21] = {};
};

struct InputState {
  uint8_t column = 52;        // mouse x / 2
  uint8_t row = 56;
  uint8_t click = 0;
  uint8_t previousButton = 0;
  int key = 0;
  uint8_t pending = 0;        // 1 new, 255 taken
  uint8_t clickHandled = 0;
  uint8_t hovered = kNoVerbSlot;
  uint8_t cursorColumn = 0;   // column / 4: the view column under the pointer
  uint8_t cursorRow = 0;      // (row + 8) / 2
  uint8_t interfaceFlags = 0; // 0x10 cursor, 0x20 sentence line, 0x40 inventory, 0x80 verbs
};

struct SoundQueueState {
  uint8_t queue[kSoundQueue] = {};
  uint8_t length = 0;
  uint8_t playing = 0;        // 0: nothing, or the silence that stops everything
};

// One of the sequencer's four channels. Its fields are reached by their field
// codes (see sound_sequencer.h): fields[code / 2] for the even codes 0 to 48.
inline constexpr int kSoundChannels = 4;
inline constexpr uint8_t kNoTable = 255;
struct SoundChannel {
  uint16_t fields[25] = {};
  uint16_t position = 0;          // offset of the next command in the sound's block
  uint8_t envelope = kNoTable;    // envelope table, kNoTable: none chosen
  uint8_t vibrato = kNoTable;     // vibrato table, kNoTable: none chosen
};

struct SequencerState {
  uint16_t playingPriority = 0;   // the playing sound's priority word (the sound is SoundQueueState::playing)
  uint8_t waiting = 0;            // a resumable sound that starts again when the playing one ends; 0: none
  uint16_t waitingPriority = 0;
  int16_t pendingStart = -1;      // started at the next tick; -1: none
  uint8_t activeChannels = 0;
  uint16_t returnPosition = 0;    // of the data-call command
  bool lock = false;              // the tick does not enter itself
  SoundChannel channels[kSoundChannels];
  uint16_t divisors[3] = {};      // voice settings the tone generator reads
  uint8_t attenuation[4] = {15, 15, 15, 15};
};

// --- Host state ---
struct HostState {
  bool running = false;
  bool stopRequested = false;
  void (*tickCallback)() = nullptr;
  int tickRate = 0;
  uint8_t screen[kScreenBytes] = {};
  uint32_t palette[256] = {};
  uint32_t gameOver = 0;
  uint32_t saveRequest = 0;
  char saveStreamName[32] = {};
  uint32_t saveRequested = 0;
  uint32_t saveLoadSlot = 0;
  uint32_t loadRequested = 0;
  uint32_t saveDone = 0;
  uint16_t saveResult = 0;         // what the last save reported (0 saved, 2 the stream did not open)
  uint32_t savesWritten = 0;       // saves that reported 0 (the host tells a save that ran by it)
  uint32_t loadDone = 0;
  uint16_t loadResult = 0;         // what the last load reported (3 loaded, 5 not opened or refused)
  uint32_t inCutscene = 0;
  uint32_t cursorVisible = 0;
  uint32_t quit = 0;
  uint16_t ticks = 0;
  uint32_t frames = 0;             // frames run since start (tests and the runner)
  int lastError = 0;               // the last fatal error code, 0 when none
  // Receives the interpreter's debug lines besides the debug sink (tests, the runner).
  void (*debugLine)(const char* text) = nullptr;
};

struct ZindleState {
  ResourceIndex index;
  ResourceTables tables;
  DataHeap heap;
  FileState files;
  BusyState busy;
  ScriptState scripts;
  SentenceEntry sentences[kSentenceStack];
  uint8_t sentenceTop = 255;
  RoomState room;
  ViewState view;
  Actor actors[kActors];
  ActorSlot actorSlots[kActorSlots];
  TextState text;
  VerbSlot verbs[kVerbSlots];
  uint8_t inventoryScroll = 0;  // items skipped, always even
  CursorState cursor;
  InputState input;
  SoundQueueState sound;
  SequencerState sequencer;
  HostState host;
};

namespace detail {
extern ZindleState* g_state;
}

inline ZindleState& zs() { return *detail::g_state; }

// Makes the record on first use; afterwards returns it.
ZindleState& ZindleCreateState();
// Closes the files, frees the data heap and builds the record again from its
// initial values; the host's debug hook is kept. For tests and tools: the
// interpreter itself resets through ZindleInit.
void ZindleResetRecord();

}  // namespace zindle
