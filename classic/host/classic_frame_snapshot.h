#pragma once
// The frame snapshot: what the presentation layer reads of the classic engine,
// copied out at the end of every engine pass. Two records exist; the engine
// fills one (Filling) while every reader uses the other (Latest), and the fill
// flips the shared index when it is done, so Latest is always the last
// completed fill. The engine job and the presentation take turns on the main
// thread: the double buffer separates a half-written record from the one being
// read, not threads, and no lock is taken. No accessor calls into the engine.
//
// Sections: limits, the records inside a snapshot, the talk-text hand-over,
// the snapshot itself (fields, accessors, lifecycle and engine-side entry points).

#include <cstdint>

#include "classic/graphics/screen_effects_state.h"
#include "classic/host/bridge_state.h"
#include "runtime/array.h"
#include "runtime/stopwatch.h"
#include "runtime/string.h"

namespace vrask {

// Limits. Copies stop at these sizes even when the game has more.
inline constexpr int kSnapshotInventorySlots = 80;
inline constexpr int kSnapshotVariables = 801;
inline constexpr int kSnapshotBitVariableBytes = 256;   // 2,048 bit variables
inline constexpr int kSnapshotObjects = 800;
inline constexpr int kSnapshotTextBytes = 256;           // texts keep at most 255 characters
inline constexpr int kSnapshotVerbs = 50;
inline constexpr int kSnapshotObjectVerbs = 50;
inline constexpr int kSnapshotObjectVerbsFilled = 30;    // the fill lists at most 30
inline constexpr int kSnapshotLimbs = 16;
inline constexpr int kSnapshotActorPaletteBytes = 13 * 32;
inline constexpr int kTalkColourChanges = 4;
inline constexpr int kTalkAccumulatorReserve = 10;
inline constexpr int kPositionedTextLimit = 20;
inline constexpr int kVerbCellIds = 50;

// One inventory slot. A fresh snapshot holds {0, 0xFFFF, 0xFFFF, 0xFFFFFFFF}.
struct ClassicInventoryEntry {
  uint8_t present = 0;              // the slot holds an object owned by the current actor
  uint16_t object = 0xFFFF;
  uint16_t defaultVerb = 0xFFFF;    // 0xFFFF: none, or not present
  uint32_t classBits = 0xFFFFFFFF;
};

struct ClassicRoomObject {
  int16_t object = 0;
  int16_t entry = 0;                // room-table entry
  uint8_t visible = 0;              // the whole parent chain is in the required states
  uint8_t selectable = 0;           // the object lacks class 32
  int16_t x = 0;                    // pixels
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t state = -1;               // state - 1: -1 is state 0
  int16_t previousState = -1;       // the same field in the previous fill, -1 when not listed
  char name[kSnapshotTextBytes] = {};  // the engine name without character 64
};

// An invisible limb has width, height and offsets 0.
struct ClassicLimb {
  uint8_t visible = 0;
  int16_t width = 0;                // low bytes of the picture header
  int16_t height = 0;
  int16_t x = 0;                    // offsets accumulated from the limbs before it
  int16_t y = 0;
  int16_t frame = 0;                // the limb's frame value
  int16_t position = 0;             // position of the current frame in the limb's animation
  int16_t length = 0;               // the animation's length
};

struct ClassicActorEntry {
  uint16_t actor = 0;
  int16_t depthOffset = 0;          // 100 for the ego costume in room 1
  int32_t zPlane = 0;               // forced z-plane, else the automatic one
  uint16_t costume = 0;             // after substitutions
  int16_t x = 0;
  int16_t y = 0;                    // less elevation
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  uint8_t facingFlag = 0;           // faces direction 0 and the costume does not always mirror
  uint8_t animationBit1 = 0;
  uint8_t animationFlags = 0;
  int32_t elevation = 0;
  char name[kSnapshotTextBytes] = {};
  ClassicLimb limbs[kSnapshotLimbs];
};

struct ClassicDialogChoice {
  char text[kSnapshotTextBytes] = {};
  int32_t slot = 0;                 // verb slot
  int32_t y = 0;                    // plus 1000 per scrolled page
  int32_t charset = 0;
  int32_t sortKey = 0;              // x + y, plus the page offset
};

struct ClassicTalkColourChange {
  int32_t line = 0;
  int32_t column = 0;
  uint32_t rgba = 0;
  int32_t colourIndex = 0;
};

enum ClassicTalkEnd : int32_t {
  kTalkEnded = 1,
  kTalkWaitsForKey = 2,
};

// What the talk printer and the string printer hand over for one printed part.
// The text is the first-language text from the part's first printable
// character; it is copied at once.
struct ClassicTalkRequest {
  const uint8_t* text = nullptr;
  uint32_t length = 0;              // bytes available; the text also ends at its first 0
  int room = 0;
  int x = 0;
  int y = 0;
  bool centred = false;
  int charset = 0;
  int colour = 0;                   // palette index; 255 = the talking actor's colour
  int talkingActor = 255;
  int script = 0;                   // line reference: the script that printed it
  int32_t lineOffset = 0;
  int partIndex = 0;                // wait codes before this part
  uint32_t voiceReference = 0;      // leading voice reference, 0 none
  bool forced = false;              // kept even while subtitles are off (the classic screen draws it)
  int slot = 0;                     // string slot (positioned texts)
};

struct ClassicTalkText {
  char text[kSnapshotTextBytes] = {};  // line breaks as '\n'
  int16_t x = 0;
  int16_t y = 0;
  uint32_t rgba = 0;
  int16_t colourIndex = 0;
  int16_t talkingActor = 255;
  int32_t generation = 0;           // the filling snapshot's talkGeneration when built
  int32_t endKind = kTalkEnded;
  int32_t script = 0;
  uint8_t charset = 0;              // 6 for the "much, much later" caption
  uint8_t centred = 0;
  uint8_t colourChangeCount = 0;
  ClassicTalkColourChange colourChanges[kTalkColourChanges];

  // Fills this record from engine text (bytes up to length or the first 0):
  // characters 8 and 64 are dropped, 13 becomes '\n', escapes 1 new line, 2
  // ends waiting for a key, 3 ends, 12 records a colour change (255 = the
  // talking actor's talk colour, given in actorColour); every other escape is
  // skipped with its parameters. Returns the widest line's length.
  int Build(const uint8_t* source, uint32_t length, int x, int y, int colour, int talkingActor, int actorColour,
            int charset, int script, bool centred, int32_t generation);
  void Recolor();                   // RGBA values again from the colour indices and the current palette
};

struct ClassicVerbEntry {
  qon::String text;                 // leading escape codes removed
  uint32_t id = 0;
  uint32_t slot = 0;
  uint32_t imageObject = 0;
};

enum ClassicSnapshotFlag : int {
  kFlagCutsceneActive = 0,      // the innermost cutscene entry is active
  kFlagUserInput = 1,           // the engine's user-input copy flag (cursor on at the pass end)
  kFlagScriptFrozen = 2,        // some running script is frozen
  kFlagCutsceneKind = 3,        // the innermost cutscene is active and of kind 1, 3 or 4
  kFlagRestartOrLoad = 4,       // started, reset or loaded a savegame since the previous fill
  kFlagRoomChange = 5,          // this fill runs inside the room-change sync
  kSnapshotFlagCount = 8,
};

class ClassicFrameSnapshot {
 public:
  ClassicFrameSnapshot();
  ~ClassicFrameSnapshot() = default;
  ClassicFrameSnapshot(const ClassicFrameSnapshot&) = delete;
  ClassicFrameSnapshot& operator=(const ClassicFrameSnapshot&) = delete;

  // ---- Lifecycle (main thread) -------------------------------------------
  static bool Create();                       // false when already created (the first snapshots stay)
  static void DestroyAll();                   // both snapshots, the rings and the accumulators
  static void Reset();                        // DestroyAll, then Create
  static bool IsCreated();
  static ClassicFrameSnapshot& Filling();     // the record the next fill writes; created on demand
  static ClassicFrameSnapshot& Latest();      // the last completed fill; readers use this one
  static uint32_t BufferIndex();              // the double-buffer index: Filling is snapshot[index]
  static void SetHold(bool on);               // on: neither snapshot is ready and command 2 is posted
  static bool IsHeld();
  void Release();                             // frees this snapshot's arrays and strings

  // ---- Engine side ----------------------------------------------------------
  // The pass end: fills Filling, then flips the index. Never re-entered: a
  // room change inside the fill's dialog scan does not start a second fill.
  static void Fill();
  // Swaps the first visible, stated entries of objects a and b when b's comes first.
  static void OrderRoomObjectPair(qon::Array<ClassicRoomObject>& list, int a, int b);
  static void SetTransition(const TransitionRecord& record);  // into both snapshots
  static void SetWipeX(int16_t offset);       // into both snapshots
  static void SetWipeY(int16_t offset);
  static void SetUniformIntensity(uint32_t intensity);  // into both snapshots
  static void AddTalkText(const ClassicTalkRequest& request);
  static void AddPositionedText(const ClassicTalkRequest& request);  // dropped when 20 are held
  static void ClearTalkTexts();               // empties the talk-text accumulator
  static void ClearPositionedTexts();
  static bool TalkTextsAdded();               // talk texts were added since the last clear

  // ---- Accessors (callers use Latest) -------------------------------------
  int RoomObjectCount() const { return static_cast<int>(roomObjects.Count()); }
  const ClassicRoomObject& RoomObject(int i) const { return roomObjects[static_cast<uint32_t>(i)]; }
  const ClassicRoomObject* FindRoomObject(int object) const;          // first entry, or null
  int ObjectState(int object) const;                                  // high nibble; 0 outside 0..799
  bool TestObjectClass(int object, int cls) const;                    // cls & 0x80: has it; else lacks it
  bool BitVariable(int n) const;
  int Variable(int n) const;                                          // 0 outside the copy
  bool IsScriptRunning(int number) const;
  int RunningScriptCount() const { return static_cast<int>(runningScripts.Count()); }
  int RunningScript(int i) const { return runningScripts[static_cast<uint32_t>(i)]; }
  int ActorCount() const { return static_cast<int>(actors.Count()); }
  const ClassicActorEntry& Actor(int i) const { return actors[static_cast<uint32_t>(i)]; }
  int FindActorIndex(int actor) const;                                // -1 when absent
  int FindActorByCostume(int costume) const;                          // first entry wearing it, -1 when none
  const ClassicActorEntry* FindEgoActor() const;                     // the entry of copied variable 1
  int InventoryCount() const;                                        // present entries of slots 1..79
  const ClassicInventoryEntry& InventoryEntry(int n) const;          // n-th present, else the empty entry
  int InventoryObject(int n) const;                                  // -1 when absent
  int InventoryDefaultVerb(int n) const;                             // -1 when absent or none
  bool IsInInventory(int object) const;
  int DialogChoiceCount() const { return static_cast<int>(dialogChoices.Count()); }
  const ClassicDialogChoice& DialogChoice(int i) const { return dialogChoices[static_cast<uint32_t>(i)]; }
  const ClassicVerbEntry* Verbs(int* count) const;
  const ClassicVerbEntry* HighlightedVerb() const;                   // null when none
  const uint32_t* ObjectVerbs(int* count) const;
  const ClassicVerbEntry& InventoryUpArrow() const { return upArrow; }
  const ClassicVerbEntry& InventoryDownArrow() const { return downArrow; }
  int TalkTextCount();                                               // recolours first when the palette changed
  const ClassicTalkText& TalkText(int i);
  int PositionedTextCount();                                         // the positioned-text accumulator
  const ClassicTalkText& PositionedText(int i);
  void PaletteRgb(int i, uint8_t* r, uint8_t* g, uint8_t* b) const;  // 6-bit components
  void PaletteRatio(int i, float* r, float* g, float* b) const;
  uint32_t UniformIntensity() const { return uniformIntensity; }
  const uint8_t* Transition() const { return transition; }           // the 76-byte transition record
  int16_t WipeX() const { return wipeX; }
  int16_t WipeY() const { return wipeY; }
  bool IsAltActionRoom() const;                                      // presentation rooms 35, 65, 68, 72
  bool HasNoRememberedVerb() const { return noRememberedVerb != 0; }
  int VerbCell(int id) const;                                        // 0 outside 0..49
  bool Flag(int i) const { return i >= 0 && i < kSnapshotFlagCount && flags[i] != 0; }

  // ---- Fields (plain data; see the accessors) --------------------------------
  qon::Stopwatch stopwatch;                   // restarted by every fill
  float elapsedSeconds = 0;                   // between the two last fills
  uint32_t sequence = 0;                      // process-wide fill counter
  uint8_t presentationRoom = 0;               // the engine room after cutscene substitutions
  uint8_t engineRoom = 0;
  uint16_t screenValue = 0;                   // the main screen's top line at fill time
  uint16_t cameraX = 0;                       // the camera's x (the centre of the classic view), room pixels
  uint32_t talkGeneration = 0;                // +1 each time this snapshot's talk texts are filled
  uint8_t ready = 0;                          // a fill completed while not held
  int32_t dialogUpSlot = 0;                   // arrows seen by the last dialog scan, 0 none
  int32_t dialogDownSlot = 0;
  ClassicInventoryEntry inventory[kSnapshotInventorySlots];
  int32_t inventoryScroll = 0;
  char sentenceText[kSnapshotTextBytes] = {};
  int32_t sentenceState = 1;                  // 1 normal, 2 pending, 3 shown in colour 3
  ClassicSentence sentence;
  int32_t sentenceVar107 = 0;
  int16_t noRememberedVerb = 1;
  uint8_t sentenceLineValid = 0;
  char sentenceLine[kSnapshotTextBytes] = {};  // localised
  int16_t variables[kSnapshotVariables] = {};
  uint8_t bitVariables[kSnapshotBitVariableBytes] = {};
  uint32_t classBits[kSnapshotObjects] = {};
  uint8_t ownerState[kSnapshotObjects] = {};
  uint8_t flags[kSnapshotFlagCount] = {};
  int32_t highlightedVerb = -1;               // index into verbs, -1 none
  int32_t objectUnderMouse = 0;
  uint32_t roomEntryScript = 0;
  int32_t roomEntryOffset = -1;
  float rangeRatioC0 = 1.0f;                  // uniform ratio of entries 0xC0-0xCF, else 1
  float rangeRatioD0 = 1.0f;                  // of entries 0xD0-0xFF
  uint8_t allBlack = 0;                       // entries 16-255 all black
  uint8_t midBlack = 0;                       // entries 16-191 all black
  uint8_t midMax = 0;                         // entries 16-191 all at 63
  uint8_t palette[768] = {};                  // 6-bit components
  float ratios[256][3] = {};
  uint8_t actorPalettes[kSnapshotActorPaletteBytes] = {};
  uint8_t transition[kTransitionRecordBytes] = {};
  int16_t wipeX = 0;
  int16_t wipeY = 0;
  uint32_t uniformIntensity = 255;
  qon::Array<ClassicRoomObject> roomObjects;
  qon::Array<ClassicActorEntry> actors;
  qon::Array<ClassicDialogChoice> dialogChoices;
  qon::Array<ClassicTalkText> talkTexts;
  qon::Array<int32_t> runningScripts;
  ClassicVerbEntry verbs[kSnapshotVerbs];
  int32_t verbCount = 0;
  uint32_t objectVerbs[kSnapshotObjectVerbs] = {};
  int32_t objectVerbCount = 0;
  ClassicVerbEntry upArrow;                   // id and slot -1 (all bits) when absent
  ClassicVerbEntry downArrow;

 private:
  void RecolorIfPaletteChanged();
  // Fill steps (frame_snapshot_fill.cpp, frame_snapshot_dialog.cpp).
  void FillRunningScripts();
  void FillRoomNumbers(const ClassicFrameSnapshot& previous);
  void FillRoomObjects(const ClassicFrameSnapshot& previous);
  void FillActors();
  void FillTalkTexts();
  void FillInventory(const ClassicFrameSnapshot& previous);
  void FillSentence(const ClassicFrameSnapshot& previous);
  void BuildSentenceLine();
  void FillDialogChoices();
  void FillEngineState();
  void FillVerbs();
  void FillPalette();
};

}  // namespace vrask
