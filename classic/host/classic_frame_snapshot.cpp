/*
 * Owns the pair of frame snapshots and the talk-text accumulators, turns printed engine text into
 * display records, and answers queries on the copied data. All shared state sits in one globals
 * record, whose index decides which snapshot is being filled and which is read. A printed part
 * goes through buildLocalized, which builds a record from the engine bytes, replaces its text when
 * the localisation has one, and leaves it for an accumulator. Screen-effect setters write to both
 * snapshots, so a value survives the index flip. Stored colour indices let texts be recoloured
 * when they are read after a palette change.
 */
#include "classic/host/classic_frame_snapshot.h"

#include <cstring>
#include <memory>

#include "classic/engine/input_ops.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/transition_record.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_localization.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/classic_screen.h"
#include "classic/host/frame_snapshot_state.h"
#include "classic/host/host_hooks.h"

namespace vrask {

// Sections: process-wide state, lifecycle, talk texts, accessors.

namespace {

// Verb cells of the 3 x 3 verb grid for verb ids 2-10 when no localisation is loaded.
constexpr int16_t kFixedVerbCells[11] = {0, 0, 3, 6, 0, 5, 8, 2, 4, 1, 7};

// Lets InventoryEntry return a reference even when there is no entry; its 0xFFFF fields turn into
// -1 in the callers.
const ClassicInventoryEntry kEmptyInventoryEntry{};

// A default entry has id and slot 0, so absence has to be marked explicitly with all bits set.
ClassicVerbEntry absentArrow() {
  ClassicVerbEntry arrow;
  arrow.id = 0xFFFFFFFFu;
  arrow.slot = 0xFFFFFFFFu;
  return arrow;
}

}  // namespace

FrameSnapshotGlobals& frameSnapshotGlobals() {
  // Built on the first call, so users in other source files do not depend on the order of static
  // initialisation.
  static FrameSnapshotGlobals globals;
  return globals;
}

namespace {

FrameSnapshotGlobals& g() { return frameSnapshotGlobals(); }

void ensureSnapshots() {
  for (auto& snapshot : g().snapshots) {
    // Creates only what is missing, so references to existing snapshots stay valid. The entry
    // points call this themselves and therefore work before Create and after DestroyAll.
    if (!snapshot) snapshot = std::make_unique<ClassicFrameSnapshot>();
  }
}

}  // namespace

void fillSnapshotVerbCells() {
  FrameSnapshotGlobals& s = g();
  // Ids outside 2-10 stay at 0 after this.
  for (int16_t& cell : s.verbCells) cell = 0;
  const bool localised = ClassicShell().GetLocalization() && ClassicShell().GetLocalization()->IsLoaded();
  for (int id = 2; id <= 10; ++id) {
    // Without a localisation, id 7 gets cell 2 and id 10 gets cell 7. Create runs this once, so a
    // localisation loaded later shows up only after another call.
    s.verbCells[id] = localised ? static_cast<int16_t>(classicVerbCell(id)) : kFixedVerbCells[id];
  }
}

// ---- Lifecycle ---------------------------------------------------------------

ClassicFrameSnapshot::ClassicFrameSnapshot() : upArrow(absentArrow()), downArrow(absentArrow()) {
  stopwatch.Restart();
  roomObjects.Reserve(200);
  actors.Reserve(13);
  talkTexts.Reserve(kTalkAccumulatorReserve);
}

// Frees the arrays and verb texts but leaves the plain fields, such as variables and
// highlightedVerb, at their last values. Setting verbCount to 0 is what makes HighlightedVerb
// return null afterwards.
void ClassicFrameSnapshot::Release() {
  roomObjects.FreeStorage();
  actors.FreeStorage();
  dialogChoices.FreeStorage();
  talkTexts.FreeStorage();
  runningScripts.FreeStorage();
  for (ClassicVerbEntry& verb : verbs) verb.text = "";
  verbCount = 0;
  upArrow = absentArrow();
  downArrow = absentArrow();
}

bool ClassicFrameSnapshot::Create() {
  FrameSnapshotGlobals& s = g();
  if (s.created) return false;
  s.talkAccumulator.Reserve(kTalkAccumulatorReserve);
  s.positionedAccumulator.Reserve(kPositionedTextLimit);
  ClassicMessageRing::CreateAll();
  ClassicCommandRing::Create();
  // Snapshots already made on demand by Filling or a setter are kept, with their contents.
  ensureSnapshots();
  fillSnapshotVerbCells();
  s.created = true;
  return true;
}

void ClassicFrameSnapshot::DestroyAll() {
  FrameSnapshotGlobals& s = g();
  for (auto& snapshot : s.snapshots) {
    if (snapshot) snapshot->Release();
    // References obtained from Filling or Latest dangle from here on.
    snapshot.reset();
  }
  ClassicMessageRing::DestroyAll();
  ClassicCommandRing::Destroy();
  s.talkAccumulator.FreeStorage();
  s.positionedAccumulator.FreeStorage();
  s.talkAdded = false;
  s.hold = false;
  // The next pair starts again with snapshot 0 as the one to fill.
  s.index = 0;
  s.created = false;
}

void ClassicFrameSnapshot::Reset() {
  DestroyAll();
  Create();
}

bool ClassicFrameSnapshot::IsCreated() { return g().created; }

ClassicFrameSnapshot& ClassicFrameSnapshot::Filling() {
  ensureSnapshots();
  // Only the lowest bit of the index selects: with index 5, snapshot 1 is filled and snapshot 0 is
  // read.
  return *g().snapshots[g().index & 1];
}

ClassicFrameSnapshot& ClassicFrameSnapshot::Latest() {
  ensureSnapshots();
  return *g().snapshots[(g().index & 1) ^ 1];
}

uint32_t ClassicFrameSnapshot::BufferIndex() { return g().index; }

void ClassicFrameSnapshot::SetHold(bool on) {
  g().hold = on;
  // Switching the hold off does not make a snapshot ready again; that is left to a later fill.
  if (!on) return;
  ensureSnapshots();
  for (auto& snapshot : g().snapshots) snapshot->ready = 0;
  ClassicCommandRing::Post(kCmdClickVerb11, 0, nullptr);
}

bool ClassicFrameSnapshot::IsHeld() { return g().hold; }

void ClassicFrameSnapshot::SetTransition(const TransitionRecord& record) {
  ensureSnapshots();
  uint8_t bytes[kTransitionRecordBytes];
  // Serialised once and copied into both snapshots, so the readers' record shows the transition
  // now and the other still has it after the flip.
  writeTransitionRecord(record, bytes);
  for (auto& snapshot : g().snapshots) std::memcpy(snapshot->transition, bytes, sizeof(bytes));
}

void ClassicFrameSnapshot::SetWipeX(int16_t offset) {
  ensureSnapshots();
  for (auto& snapshot : g().snapshots) snapshot->wipeX = offset;
}

void ClassicFrameSnapshot::SetWipeY(int16_t offset) {
  ensureSnapshots();
  for (auto& snapshot : g().snapshots) snapshot->wipeY = offset;
}

void ClassicFrameSnapshot::SetUniformIntensity(uint32_t intensity) {
  ensureSnapshots();
  for (auto& snapshot : g().snapshots) snapshot->uniformIntensity = intensity;
}

// ---- Talk texts ----------------------------------------------------------------

namespace {

// The request's text as a C string of at most 255 characters.
void copyRequestText(const ClassicTalkRequest& request, uint8_t* out) {
  // Stops at the first of three limits: the request's length, 255 characters or a zero byte. A
  // 300-byte text fills out[0] to out[254] and puts the terminator in out[255]; a null text gives
  // an empty string.
  uint32_t n = 0;
  if (request.text) {
    while (n < request.length && n < kSnapshotTextBytes - 1 && request.text[n] != 0) {
      out[n] = request.text[n];
      ++n;
    }
  }
  out[n] = 0;
}

int actorTalkColour(int actor, int fallback) {
  // The bounds keep actorRecord from being asked for an actor outside 1 to kActorTableSize - 1;
  // other numbers get the request's own colour.
  if (actor < 1 || actor >= kActorTableSize) return fallback;
  return actorRecord(actor).talkColor;
}

// The talk printer's line breaker wraps a long line for the 320-pixel screen by
// turning spaces into line breaks (character 13). The text table keys a line
// by its words on one line, so its key reads those breaks as the spaces they
// were; escapes are copied whole, their parameters untouched.
void unwrapBrokenLines(const uint8_t* source, uint8_t* out) {
  size_t end = 0;
  while (end < kSnapshotTextBytes - 1 && source[end] != 0) ++end;
  std::memcpy(out, source, end);
  out[end] = 0;
  for (size_t at = 0; at < end;) {
    if (out[at] == 0xFF || out[at] == 0xFE) {
      // A marker in the last position has no code byte and counts as a four-byte escape, which
      // moves past the end and stops the loop. Skipping escapes whole matters because a parameter
      // byte may itself be 13.
      const uint8_t code = at + 1 < end ? out[at + 1] : 0;
      at += (code == 1 || code == 2 || code == 3 || code == 8) ? 2 : 4;
      continue;
    }
    if (out[at] == 13) out[at] = ' ';
    ++at;
  }
}

// Builds the record and puts the localisation's text in place of the first-language one.
ClassicTalkText buildLocalized(const ClassicTalkRequest& request, bool useLineTable) {
  uint8_t source[kSnapshotTextBytes] = {};  // zeros after the text: an escape cut by its end reads no stale bytes
  copyRequestText(request, source);
  ClassicTalkText record;
  const int actorColour = actorTalkColour(request.talkingActor, request.colour);
  const int32_t generation = static_cast<int32_t>(ClassicFrameSnapshot::Filling().talkGeneration);
  record.Build(source, kSnapshotTextBytes, request.x, request.y, request.colour, request.talkingActor, actorColour,
               request.charset, request.script, request.centred, generation);
  // Nothing printable means no lookup, but the caller still gets the empty record and may store
  // it.
  if (record.text[0] == 0) return record;
  IClassicLocalization* localization = ClassicShell().GetLocalization();
  const char* localized = nullptr;
  // The line table is asked first, by voice reference and part number. Positioned texts pass false
  // and go straight to the lookup by words.
  if (localization && useLineTable) {
    const LocalizedSpokenLine* line =
        localization->LookupLine(request.voiceReference, static_cast<uint16_t>(request.partIndex));
    if (line && line->text) localized = line->text;
  }
  // Declared outside the block because Lookup may answer with a pointer into key.text, which must
  // still exist when it is compared below.
  ClassicTalkText key;
  // For "Open", 13, "the door" the record holds a line break after "Open", while the key reads
  // "Open the door". Line breaks made by escape code 1 remain in the key.
  if (!localized && localization) {
    uint8_t unwrapped[kSnapshotTextBytes] = {};
    unwrapBrokenLines(source, unwrapped);
    key.Build(unwrapped, kSnapshotTextBytes, request.x, request.y, request.colour, request.talkingActor, actorColour,
              request.charset, request.script, request.centred, generation);
    uint8_t found = 0;
    const char* text = localization->Lookup(key.text, &found);
    if (found && text) localized = text;
  }
  if (localized) {
    if (localized != key.text) {  // a table that answers with the key itself leaves the record as built
      // Only the text is replaced; colour changes, end kind and charset remain those built from
      // the engine text. strncpy adds no terminator when it fills its limit, hence the line after
      // it.
      std::strncpy(record.text, localized, kSnapshotTextBytes - 1);
      record.text[kSnapshotTextBytes - 1] = 0;
    }
  } else {
    // Leading spaces are dropped only when no localised text was found. The regions overlap, so
    // memmove is needed, and the + 1 carries the terminator along.
    const char* first = record.text;
    while (*first == ' ') ++first;
    if (first != record.text) std::memmove(record.text, first, std::strlen(first) + 1);
  }
  return record;
}

}  // namespace

int ClassicTalkText::Build(const uint8_t* source, uint32_t length, int atX, int atY, int colour, int actor,
                           int actorColour, int charsetNumber, int scriptNumber, bool centredText,
                           int32_t generationValue) {
  *this = ClassicTalkText{};
  x = static_cast<int16_t>(atX);
  y = static_cast<int16_t>(atY);
  colourIndex = static_cast<int16_t>(colour);
  rgba = paletteIndexToRgba(colour & 0xFF);
  talkingActor = static_cast<int16_t>(actor);
  generation = generationValue;
  script = scriptNumber;
  charset = static_cast<uint8_t>(charsetNumber);
  centred = centredText ? 1 : 0;
  endKind = kTalkEnded;
  int out = 0;
  int line = 0;
  int column = 0;
  int widest = 0;
  // A full buffer drops the '\n', but the line still counts, so later colour changes keep their
  // line number.
  auto newLine = [&] {
    if (out < kSnapshotTextBytes - 1) text[out++] = '\n';
    ++line;
    column = 0;
  };
  uint32_t at = 0;
  while (source && at < length && source[at] != 0) {
    const uint8_t c = source[at];
    if (c == 0xFF || c == 0xFE) {
      if (at + 1 >= length || source[at + 1] == 0) break;  // an escape cut by the end ends the text
      const uint8_t code = source[at + 1];
      // Codes 1, 2, 3 and 8 are marker and code alone; the others carry two parameter bytes. The
      // same rule stands in unwrapBrokenLines, and the two must agree or the key would be misread.
      const uint32_t size = (code == 1 || code == 2 || code == 3 || code == 8) ? 2 : 4;
      if (code == 1) {
        newLine();
      } else if (code == 2) {
        // The break leaves the whole loop, so nothing after code 2 reaches the text. Code 3 does
        // the same but keeps the kTalkEnded set above.
        endKind = kTalkWaitsForKey;
        break;
      } else if (code == 3) {
        break;
      } else if (code == 12 && at + 2 < length) {
        if (colourChangeCount < kTalkColourChanges) {
          const int value = source[at + 2];
          ClassicTalkColourChange& change = colourChanges[colourChangeCount++];
          change.line = line;
          change.column = column;
          change.colourIndex = value == 255 ? actorColour : value;
          change.rgba = paletteIndexToRgba(change.colourIndex & 0xFF);
        }
      }
      at += size;
      continue;
    }
    ++at;
    // Dropped characters do not advance the column, so columns match the finished text.
    if (c == 8 || c == 64) continue;
    if (c == 13) {
      newLine();
      continue;
    }
    // Past 255 characters the text is cut but scanning goes on, so a closing code 2 can still set
    // endKind.
    if (out < kSnapshotTextBytes - 1) {
      text[out++] = static_cast<char>(c);
      ++column;
      if (column > widest) widest = column;
    }
  }
  text[out] = 0;
  static const char kMuchLater[] = "^much, much\nlater^";
  // Compares without the terminator, so text after the caption does not matter. The '\n' matches
  // because breaks were already converted, and the test sees the engine's wording, before
  // localisation.
  if (std::strncmp(text, kMuchLater, sizeof(kMuchLater) - 1) == 0) charset = 6;
  return widest;
}

void ClassicTalkText::Recolor() {
  // The index is kept beside each RGBA value, so a new palette needs no rebuild of the text.
  rgba = paletteIndexToRgba(colourIndex & 0xFF);
  for (int i = 0; i < colourChangeCount && i < kTalkColourChanges; ++i) {
    colourChanges[i].rgba = paletteIndexToRgba(colourChanges[i].colourIndex & 0xFF);
  }
}

void ClassicFrameSnapshot::AddTalkText(const ClassicTalkRequest& request) {
  FrameSnapshotGlobals& s = g();
  // Set even when subtitles are off and the record is dropped, so TalkTextsAdded reports that
  // something was printed, not that the accumulator holds it.
  s.talkAdded = true;
  ClassicTalkText record = buildLocalized(request, true);
  if (hostSubtitlesOn() || request.forced) s.talkAccumulator.PushBack(record);
}

void ClassicFrameSnapshot::AddPositionedText(const ClassicTalkRequest& request) {
  FrameSnapshotGlobals& s = g();
  // Tested before building, so a text that would be dropped costs no lookup.
  if (s.positionedAccumulator.Count() >= kPositionedTextLimit) return;
  s.positionedAccumulator.PushBack(buildLocalized(request, false));
}

void ClassicFrameSnapshot::ClearTalkTexts() {
  // Empties only the shared accumulator; texts already copied into a snapshot stay there.
  g().talkAccumulator.Clear();
  g().talkAdded = false;
}

void ClassicFrameSnapshot::ClearPositionedTexts() { g().positionedAccumulator.Clear(); }

bool ClassicFrameSnapshot::TalkTextsAdded() { return g().talkAdded; }

void ClassicFrameSnapshot::RecolorIfPaletteChanged() {
  if (!paletteChangedFlag()) return;
  // Covers this snapshot and the shared accumulators, not the other snapshot's talkTexts. The text
  // accessors call this first and so cannot be const.
  for (ClassicTalkText& text : talkTexts) text.Recolor();
  for (ClassicTalkText& text : g().talkAccumulator) text.Recolor();
  for (ClassicTalkText& text : g().positionedAccumulator) text.Recolor();
}

// ---- Accessors ---------------------------------------------------------------

const ClassicRoomObject* ClassicFrameSnapshot::FindRoomObject(int object) const {
  for (const ClassicRoomObject& entry : roomObjects) {
    if (entry.object == object) return &entry;
  }
  return nullptr;
}

int ClassicFrameSnapshot::ObjectState(int object) const {
  if (object < 0 || object >= kSnapshotObjects) return 0;
  // The state is the high half of the byte: 0x2F gives state 2.
  return ownerState[object] >> 4;
}

bool ClassicFrameSnapshot::TestObjectClass(int object, int cls) const {
  if (object < 0 || object >= kSnapshotObjects) return false;
  // Class numbers 1-32 map to bits 0-31, so 0xA0 asks whether the object has class 32, in bit 31.
  // A number outside that range gives false for both forms of the question.
  const int number = cls & 0x7F;
  if (number < 1 || number > 32) return false;
  const bool has = (classBits[object] >> (number - 1)) & 1u;
  return (cls & 0x80) ? has : !has;
}

bool ClassicFrameSnapshot::BitVariable(int n) const {
  if (n < 0 || n >= kSnapshotBitVariableBytes * 8) return false;
  // Bit variable 19 is bit 3 of byte 2.
  return (bitVariables[n >> 3] >> (n & 7)) & 1;
}

int ClassicFrameSnapshot::Variable(int n) const {
  if (n < 0 || n >= kSnapshotVariables) return 0;
  return variables[n];
}

bool ClassicFrameSnapshot::IsScriptRunning(int number) const {
  for (int32_t running : runningScripts) {
    if (running == number) return true;
  }
  return false;
}

int ClassicFrameSnapshot::FindActorIndex(int actor) const {
  for (uint32_t i = 0; i < actors.Count(); ++i) {
    if (actors[i].actor == actor) return static_cast<int>(i);
  }
  return -1;
}

int ClassicFrameSnapshot::FindActorByCostume(int costume) const {
  for (uint32_t i = 0; i < actors.Count(); ++i) {
    if (actors[i].costume == costume) return static_cast<int>(i);
  }
  return -1;
}

const ClassicActorEntry* ClassicFrameSnapshot::FindEgoActor() const {
  const int index = FindActorIndex(variables[1]);
  // The sign is tested before the cast, which would turn -1 into a huge index. The pointer refers
  // into the actors array and lasts only as long as that array is left unchanged.
  return index < 0 ? nullptr : &actors[static_cast<uint32_t>(index)];
}

int ClassicFrameSnapshot::InventoryCount() const {
  int count = 0;
  for (int slot = 1; slot < kSnapshotInventorySlots; ++slot) count += inventory[slot].present ? 1 : 0;
  return count;
}

const ClassicInventoryEntry& ClassicFrameSnapshot::InventoryEntry(int n) const {
  // A negative n would never count down to 0 in the loop below.
  if (n < 0) return kEmptyInventoryEntry;
  for (int slot = 1; slot < kSnapshotInventorySlots; ++slot) {
    if (!inventory[slot].present) continue;
    // Counts present slots only: with slots 1, 3 and 4 present, n = 1 returns slot 3.
    if (n-- == 0) return inventory[slot];
  }
  return kEmptyInventoryEntry;
}

int ClassicFrameSnapshot::InventoryObject(int n) const {
  const ClassicInventoryEntry& entry = InventoryEntry(n);
  // The field is unsigned, so "none" is stored as 0xFFFF and becomes -1 here.
  return entry.object == 0xFFFF ? -1 : entry.object;
}

int ClassicFrameSnapshot::InventoryDefaultVerb(int n) const {
  const ClassicInventoryEntry& entry = InventoryEntry(n);
  return entry.defaultVerb == 0xFFFF ? -1 : entry.defaultVerb;
}

bool ClassicFrameSnapshot::IsInInventory(int object) const {
  for (int slot = 1; slot < kSnapshotInventorySlots; ++slot) {
    if (inventory[slot].present && inventory[slot].object == object) return true;
  }
  return false;
}

const ClassicVerbEntry* ClassicFrameSnapshot::Verbs(int* count) const {
  if (count) *count = verbCount;
  // The array has a fixed size; only the first verbCount entries are meaningful.
  return verbs;
}

const ClassicVerbEntry* ClassicFrameSnapshot::HighlightedVerb() const {
  if (highlightedVerb < 0 || highlightedVerb >= verbCount) return nullptr;
  return &verbs[highlightedVerb];
}

const uint32_t* ClassicFrameSnapshot::ObjectVerbs(int* count) const {
  if (count) *count = objectVerbCount;
  return objectVerbs;
}

int ClassicFrameSnapshot::TalkTextCount() {
  RecolorIfPaletteChanged();
  return static_cast<int>(talkTexts.Count());
}

const ClassicTalkText& ClassicFrameSnapshot::TalkText(int i) {
  RecolorIfPaletteChanged();
  // Expects i from 0 to TalkTextCount() - 1.
  return talkTexts[static_cast<uint32_t>(i)];
}

int ClassicFrameSnapshot::PositionedTextCount() {
  RecolorIfPaletteChanged();
  // Positioned texts live in the shared accumulator, so both snapshots give the same answer and a
  // new text is visible before the next fill.
  return static_cast<int>(g().positionedAccumulator.Count());
}

const ClassicTalkText& ClassicFrameSnapshot::PositionedText(int i) {
  RecolorIfPaletteChanged();
  return g().positionedAccumulator[static_cast<uint32_t>(i)];
}

void ClassicFrameSnapshot::PaletteRgb(int i, uint8_t* r, uint8_t* gr, uint8_t* b) const {
  // Three bytes per entry. The mask wraps the index, so 256 reads entry 0 and the read stays
  // inside the 768 bytes.
  const int at = (i & 0xFF) * 3;
  *r = palette[at];
  *gr = palette[at + 1];
  *b = palette[at + 2];
}

void ClassicFrameSnapshot::PaletteRatio(int i, float* r, float* gr, float* b) const {
  const float* entry = ratios[i & 0xFF];
  *r = entry[0];
  *gr = entry[1];
  *b = entry[2];
}

bool ClassicFrameSnapshot::IsAltActionRoom() const {
  // Tests the room after cutscene substitutions, which can differ from engineRoom.
  return presentationRoom == 35 || presentationRoom == 65 || presentationRoom == 68 || presentationRoom == 72;
}

int ClassicFrameSnapshot::VerbCell(int id) const {
  if (id < 0 || id >= kVerbCellIds) return 0;
  // The table is shared by both snapshots. A result of 0 is ambiguous: the fixed table gives it
  // for verb 4, and ids without a cell give it too.
  return g().verbCells[id];
}

}  // namespace vrask
