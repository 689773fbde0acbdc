/*
 * Turns requests from outside the scripts into reads of engine state, variable writes and
 * input-script runs. Clicks on verbs, inventory pictures, arrows and dialog lines first find a
 * slot in the verb table and then go through clickVerbSlot, which sets the mouse variables before
 * it runs the input script. The sentence is captured once into the bridge state and later handed
 * out as copies, so reading it runs no scripts. Several searches do run game scripts: they scroll
 * the inventory or a dialog and look at the verb table again after each step.
 */
#include "classic/host/bridge_ops.h"

#include <cstdio>
#include <cstring>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/input_ops.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/savegame_ops.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/palette.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/engine_text.h"
#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"

namespace vrask {

// Sections: read operations, the sentence, clicks, inventory and arrows,
// dialog choices, saves and the small commands.

namespace r = verb_record;

namespace {

constexpr int kDefaultVerbEntry = 91;   // '[': the object's default-verb code
constexpr int kDefaultVerbAnswer = 186;
constexpr int kDialogUp = 109;
constexpr int kDialogDown = 110;
constexpr int kFirstChoice = 120;
constexpr int kLastChoice = 128;
constexpr int kScreenBottom = 200;
// Scrolling a dialog to its top stops after this many presses even when every
// press changes something: a list cannot hold more lines than verbs.
constexpr int kMostDialogPresses = 256;

using format::kTagVERB;

// Null text gives an empty string. strncpy leaves a text that fills the buffer unterminated, hence
// the explicit last byte; size must be at least 1.
void copyName(char* dst, int size, const char* text) {
  std::strncpy(dst, text ? text : "", static_cast<size_t>(size - 1));
  dst[size - 1] = 0;
}

// The label of the live text verb whose id is `id`, expanded in the first language.
void verbLabelText(int id, char* out, int size) {
  // Emptied first, so that each early return below, and a search that finds nothing, leaves a
  // valid empty string.
  out[0] = 0;
  if (id == 0) return;
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    if (verbSlotId(slot) != id || !verbSlotLive(slot) || verbField(slot, r::kKind) != kVerbText) continue;
    const uint8_t* label = getGlob(kResVerb, slot);
    if (!label) return;
    expandEngineText(label, getGlobSize(kResVerb, slot), out, static_cast<uint32_t>(size), true);
    return;
  }
}

// The mean of the two edges: x 100 and right 140 give 120.
int slotCentreX(int slot) { return (verbField(slot, r::kX) + verbField(slot, r::kRight)) / 2; }
int slotCentreY(int slot) { return (verbField(slot, r::kY) + verbField(slot, r::kBottom)) / 2; }

bool inputAllowed() { return scriptState().inputCounter > 0 && !isInputScriptRunning(); }

// The first on, live slot with that id above the screen's bottom, 0 when none.
int shownSlotWithId(int id) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    // The slot search starts at 1 because 0 is the answer for none. A verb at y 200 or below is
    // outside the screen and does not count, even when it is on.
    if (verbSlotId(slot) == id && verbSlotOn(slot) && verbField(slot, r::kY) < kScreenBottom) return slot;
  }
  return 0;
}

// The verb-91 entry of an object's VERB chunk, searched exactly (not through
// the default entry that answers any verb). The chunk is read within its size.
bool hasDefaultVerbCode(int object) {
  const uint8_t* code = objectCodeBlock(object);
  if (!code) return false;
  const uint8_t* verbs = findChunkB(kTagVERB, code);
  if (!verbs) return false;
  // The big-endian size counts the 8-byte chunk header, and entries of 3 bytes follow it, the verb
  // code first. With size 15 the loop visits offsets 8 and 11 and stops at 14, since 14 + 3 is
  // past the end. A zero verb code ends the list earlier.
  const uint32_t size = qon::LoadBE32(verbs + 4);
  for (uint32_t at = 8; at + 3 <= size; at += 3) {
    const uint8_t verb = verbs[at];
    if (verb == 0) return false;
    if (verb == kDefaultVerbEntry) return true;
  }
  return false;
}

bool objectCodeRuns(int object) {
  for (int slot = 0; slot < kScriptSlotCount; ++slot) {
    const ScriptSlot& s = scriptState().slots[slot];
    if (s.status == kSlotFree || s.number != object) continue;
    // Scripts and objects both keep their number in the slot, so a matching number alone could be
    // an ordinary script; where tells them apart.
    if (s.where == kWhereInventory || s.where == kWhereRoomObject || s.where == kWhereFlobject) return true;
  }
  return false;
}

}  // namespace

BridgeState& bridgeState() { return vraskState().bridge; }

// ---- Read operations -------------------------------------------------------

void copyActorPalettes(uint8_t* dst) {
  // Actor n lands at byte 32 * n, so dst needs 32 bytes for each entry of the actor table.
  for (int actor = 0; actor < kActorTableSize; ++actor) std::memcpy(dst + 32 * actor, actorRecord(actor).actorPalette, 32);
}

void copyPalette(uint8_t* dst) { std::memcpy(dst, paletteState().currentPalette, sizeof(paletteState().currentPalette)); }

bool paletteRatio(int first, int last, float* r, float* g, float* b, bool* allMax) {
  *r = *g = *b = 0;
  // The outputs are cleared before the first return, so a false result leaves ratios of 0 and
  // allMax false.
  if (allMax) *allMax = false;
  const uint8_t* room = nullptr;
  int colours = 0;
  if (!currentRoomPalette(&room, &colours)) return false;
  // The range is clamped to the palette, so callers may pass wider ones; a range that ends up
  // empty gives ratios of 0.
  if (first < 0) first = 0;
  if (last > kPaletteEntries - 1) last = kPaletteEntries - 1;
  const uint8_t* current = paletteState().currentPalette;
  uint32_t now[3] = {};
  uint32_t own[3] = {};
  bool max = true;
  for (int i = first; i <= last; ++i) {
    for (int c = 0; c < 3; ++c) {
      now[c] += current[3 * i + c];
      if (current[3 * i + c] != 63) max = false;
      // Room colours have 8 bits per channel and the current palette has 6, so the shift brings
      // both to one scale: 0x80 becomes 32, and a current value of 16 then gives 0.5. Entries past
      // the room's own colour count add to the current sum only.
      if (i < colours) own[c] += room[3 * i + c] >> 2;
    }
  }
  float* out[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) *out[c] = own[c] == 0 ? 0.0f : static_cast<float>(now[c]) / static_cast<float>(own[c]);
  // With an empty range the loop never clears max, so the second test keeps allMax false.
  if (allMax) *allMax = max && first <= last;
  return true;
}

// ---- The sentence ------------------------------------------------------------

void captureSentenceText(int slot) {
  BridgeState& b = bridgeState();
  ClassicSentence& s = b.sentence;
  // Starting from an empty record clears the names of the previous sentence; the names below are
  // filled in only for objects other than 0.
  s = ClassicSentence{};
  s.verb = readVariable(139);
  verbLabelText(s.verb, s.verbName, kSentenceNameBytes);
  s.objectA = readVariable(140);
  // This may run the object's verb code, so capturing a sentence can have script side effects.
  const int defaultA = objectDefaultVerb(s.objectA);
  s.objectADefaultVerb = defaultA != 0 ? defaultA : s.objectA;
  if (s.objectA != 0) copyName(s.objectAName, kSentenceNameBytes, objectOrActorName(s.objectA).c_str());
  s.objectB = readVariable(141);
  const int defaultB = objectDefaultVerb(s.objectB);
  s.objectBDefaultVerb = defaultB != 0 ? defaultB : s.objectB;
  if (s.objectB != 0) copyName(s.objectBName, kSentenceNameBytes, objectOrActorName(s.objectB).c_str());
  s.preposition = readVariable(142);
  verbLabelText(s.preposition, s.prepositionText, kSentenceNameBytes);
  // Cleared first, so a slot without a loaded label leaves an empty line and not the previous one.
  b.sentenceText[0] = 0;
  if (const uint8_t* label = getGlob(kResVerb, slot)) {
    expandEngineText(label, getGlobSize(kResVerb, slot), b.sentenceText, kSentenceTextBytes, true);
  }
  b.sentenceHighlighted = verbField(slot, r::kColour) == 3;
}

void clearSentence() {
  BridgeState& b = bridgeState();
  b.sentence = ClassicSentence{};
  b.sentenceText[0] = 0;
  b.sentenceHighlighted = false;
}

void copySentence(ClassicSentence* dst) { *dst = bridgeState().sentence; }

void copySentenceText(char* dst, int n) {
  // copyName writes the byte at n - 1, which needs n to be at least 1.
  if (n <= 0) return;
  copyName(dst, n, bridgeState().sentenceText);
}

bool isSentenceHighlighted() { return bridgeState().sentenceHighlighted; }

int objectDefaultVerb(int object) {
  if (object == 0 || objectCodeRuns(object) || objectLocation(object) == -1) return 0;
  // The answer is cleared before the code runs. Code that sets nothing, or an object without an
  // entry for the verb, then yields 0 and not the answer of the object asked before.
  writeVariable(kDefaultVerbAnswer, 0);
  if (hasDefaultVerbCode(object)) startObjectScript(object, kDefaultVerbEntry, 0, 0, nullptr);
  return readVariable(kDefaultVerbAnswer);
}

int listObjectVerbs(int object, uint32_t* out, int max) {
  if (object == 0 || objectLocation(object) == -1) return 0;
  const uint8_t* code = objectCodeBlock(object);
  const uint8_t* verbs = code ? findChunkB(kTagVERB, code) : nullptr;
  if (!verbs) return 0;
  const uint32_t size = qon::LoadBE32(verbs + 4);
  int count = 0;
  // Stops at the zero byte that ends the entries, at the chunk's end or when out is full,
  // whichever comes first.
  for (uint32_t at = 8; at + 3 <= size && count < max && verbs[at] != 0; at += 3) out[count++] = verbs[at];
  return count;
}

bool isInputScriptRunning() {
  const int script = readVariable(32);
  return script != 0 && isScriptRunning(script);
}

// Class n is bit n - 1: cls 0x85 asks whether bit 4 is set, and cls 5 whether it is clear. Numbers
// outside 1 to 32 match in neither sense, which also keeps the shift within the 32 bits.
bool classMatches(uint32_t bits, int cls) {
  const int number = cls & 0x7F;
  if (number < 1 || number > 32) return false;
  const bool has = (bits >> (number - 1)) & 1u;
  return (cls & 0x80) ? has : !has;
}

int cursorCounter() { return scriptState().cursorCounter; }

// ---- Clicks ------------------------------------------------------------------

bool verbSlotLive(int slot) { return verbRecord(slot) != nullptr && verbSlotSaveId(slot) == 0; }
bool verbSlotOn(int slot) { return verbSlotLive(slot) && verbField(slot, r::kMode) == kVerbOn; }

void clickVerbSlot(int slot) {
  if (!inputAllowed() || !verbSlotLive(slot)) return;
  // Written before the script runs, so the script finds the centre of the slot as the mouse
  // position.
  writeVariable(44, slotCentreX(slot));
  writeVariable(45, slotCentreY(slot));
  runInputScript(kInputVerb, verbSlotId(slot), 1);
}

void clickVerb11() {
  if (scriptState().cursorCounter <= 0) return;
  const int slot = findVerbSlot(11, 0);
  if (slot != 0) clickVerbSlot(slot);
}

void clickObject(int object) {
  if (!inputAllowed()) return;
  // Set for any object, also one that is not in the room; only the mouse variables depend on a
  // room entry.
  writeVariable(140, object);
  if (object != 0 && objectLocation(object) >= 1) {
    const int index = objectTableIndex(object);
    const uint8_t* entry = index > 0 ? roomObjectEntry(index) : nullptr;
    if (entry) {
      // Position and size are stored in units of 8 pixels. An object at x 16 with width 16 is
      // stored as 2 and 2, so its centre is (2 + 2 / 2) * 8 = 24. The halves are integers: a
      // height of 1 adds nothing.
      const int x = qon::LoadLE16(entry + 10);
      const int y = static_cast<int16_t>(qon::LoadLE16(entry + 12));
      const int width = qon::LoadLE16(entry + 14);
      const int height = qon::LoadLE16(entry + 16);
      writeVariable(44, (x + width / 2) * 8);
      writeVariable(45, (y + height / 2) * 8);
    }
  }
  runInputScript(kInputRoom, 0, 1);
}

// ---- Inventory and arrows ------------------------------------------------------

int findInventoryVerbSlot(int code) {
  // Only the high 16 bits name the object; the low bits are ignored. The search scrolls the real
  // inventory and does not scroll it back: on success it stays where the picture shows, otherwise
  // at the last position tried. A limit of 20 gives 20 / 3 = 6, so positions 0, 2 and 4 are tried.
  const int object = code >> 16;
  const int positions = vraskState().data.maxs[format::kMaxsInventory] / 3;
  for (int position = 0; position < positions; position += 2) {
    ClassicShell().ClearClassicObjectMap();
    if (variableNamesArray(148)) writeArray(148, 0, readVariable(1), position);
    // The script runs between the scroll and the search, so that the loop below sees the verbs as
    // they stand for the new position.
    runNotifyScript(0);
    for (int slot = 1; slot < verbSlotCount(); ++slot) {
      if (verbSlotOn(slot) && verbField(slot, r::kKind) == kVerbPicture &&
          verbField(slot, r::kImageObject) == object) {
        return slot;
      }
    }
  }
  return -1;
}

void moveMouseToInventoryItem(int code) {
  const int slot = findInventoryVerbSlot(code);
  if (slot > 0) hostSetMousePos(slotCentreX(slot), slotCentreY(slot));
}

void clickInventoryItem(int code) {
  const int slot = findInventoryVerbSlot(code);
  if (slot > 0) clickVerbSlot(slot);
}

int findArrowVerb(int type) {
  // Up and down arrows are told apart by their y, not by their id; other types have no y and end
  // the search at once.
  const int y = type == 1 ? 152 : type == 2 ? 176 : -1;
  if (y < 0) return 0;
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    const int id = verbSlotId(slot);
    if (id >= 103 && id <= 105 && verbSlotOn(slot) && verbField(slot, r::kY) == y) return slot;
  }
  return 0;
}

void moveMouseToArrow(int type) {
  const int slot = findArrowVerb(type);
  if (slot != 0) hostSetMousePos(slotCentreX(slot), slotCentreY(slot));
}

void clickArrow(int type) {
  const int slot = findArrowVerb(type);
  if (slot == 0) return;
  // The pointer moves even when input is off and the click below is then refused.
  hostSetMousePos(slotCentreX(slot), slotCentreY(slot));
  clickVerbSlot(slot);
}

// ---- Dialog choices --------------------------------------------------------------

uint32_t verbTableSignature() {
  // FNV-1a over every record and every label of a live verb.
  uint32_t hash = 2166136261u;
  auto mix = [&hash](const uint8_t* bytes, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  };
  for (int slot = 0; slot < verbSlotCount(); ++slot) {
    // Every record is mixed in, slot 0 and parked verbs included. The labels are needed as well,
    // since a scrolled list can change its texts while the records stay the same.
    mix(verbRecord(slot), r::kSize);
    if (!verbSlotLive(slot) || verbSlotId(slot) == 0 || !isGlobLoaded(kResVerb, slot)) continue;
    mix(getGlob(kResVerb, slot), getGlobSize(kResVerb, slot));
  }
  return hash;
}

void selectDialogChoice(int code) {
  // The code packs page and line: 2040 means two presses of the down verb from the top and then
  // the choice at y 40. The list is first scrolled to its top, because pages are counted from
  // there.
  if (scriptState().inputCounter <= 0) return;
  // To the top: a press after which the verbs look as before changed nothing
  // and would repeat for ever.
  uint32_t before = 0;
  bool pressed = false;
  for (int presses = 0; presses <= kMostDialogPresses; ++presses) {
    // Scripts run before the comparison, so that whatever the last press started has had its
    // chance to change the verbs.
    runAllScripts();
    if (pressed && verbTableSignature() == before) break;
    const int up = shownSlotWithId(kDialogUp);
    if (up == 0) break;
    // Taken right before the press, so a difference on the next round comes from the press and the
    // scripts after it. A refused press also leaves the signature alone and ends the loop.
    before = verbTableSignature();
    clickVerbSlot(up);
    pressed = true;
  }
  const int pages = code / 1000;
  for (int page = 0; page < pages; ++page) {
    const int down = shownSlotWithId(kDialogDown);
    if (scriptState().inputCounter > 0 && !isInputScriptRunning() && verbSlotLive(down)) clickVerbSlot(down);
    // The next page, and the choice search after the last one, need the verbs that the scripts put
    // up after this press.
    runAllScripts();
  }
  const int y = code % 1000;
  int choice = 0;
  for (int slot = 1; slot < verbSlotCount() && choice == 0; ++slot) {
    const int id = verbSlotId(slot);
    if (id >= kFirstChoice && id <= kLastChoice && verbSlotOn(slot) && verbField(slot, r::kY) < kScreenBottom &&
        verbField(slot, r::kY) == y) {
      choice = slot;
    }
  }
  if (!isInputScriptRunning() && verbSlotLive(choice)) clickVerbSlot(choice);
}

// ---- Saves and the small commands ----------------------------------------------

void saveGameNamed(int slot, const char* description) {
  // Room 0 is no place to save from: the request is answered with 202 in variable 71 and neither
  // the name table nor the description is touched.
  if (vraskState().currentRoom == 0) {
    qon::DebugLog("Could not save on exit, current room is the VOID!\n");
    writeVariable(71, 202);
    return;
  }
  // A slot outside the name table only skips this copy; the request below is still made.
  if (slot >= 0 && slot < kSaveNameSlots) copyName(bridgeState().saveNames[slot], kSaveNameBytes, description);
  // Set before the request, which is given only the slot number.
  setSaveDescription(description);
  runSaveRequest(slot);
}

void saveGame(int slot) {
  char name[kSaveNameBytes];
  std::snprintf(name, sizeof(name), "SaveSlot%d", slot);
  saveGameNamed(slot, name);
}

// The host that posts the load hears a refusal in variable 71 and tells the
// player itself: the engine's own warning box, waiting for a key, stays away.
void loadGame(int slot) { runLoadRequest(slot, false); }

void setSubtitles(bool on) {
  // Any value but 0 is stored as 1. The variable and the engine's flag hold the same setting and
  // must change together.
  writeVariable(60, on ? 1 : 0);
  scriptState().displayText = on;
}

void redrawVerbs() {
  redrawAllVerbs();
  scriptState().refreshRequest = true;
}

}  // namespace vrask
