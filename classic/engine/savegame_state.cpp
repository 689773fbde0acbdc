/*
 * Moves the engine state between the live records and the byte stream of a savegame's VARS
 * contents, with an EngineImage in between. For a save, captureEngineImage fills the image and
 * transferEngineState writes it; for a load, transferEngineState fills the image, checkEngineImage
 * judges it and commitEngineImage makes it live, in that order. The block helpers take every value
 * by reference, so one sequence of calls reads, writes or counts, and the order of the statements
 * is the stored layout. Table lengths come from the running game's MAXS values, which therefore
 * must be in place before anything is transferred, counted or checked.
 */
#include "classic/engine/savegame_state.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_transfer.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/cursor_image.h"

namespace vrask {

// Sections: capture and commit, the blocks in stored order, the checks.

namespace {

// Copies the whole block behind a live table, with RMEM_sizeof giving the length because the bare
// pointer carries none. A null pointer gives an empty vector, which table() later fills with zeros
// up to the stored size.
std::vector<uint8_t> tableCopy(const uint8_t* table) {
  if (!table) return {};
  return std::vector<uint8_t>(table, table + RMEM_sizeof(table));
}

// Overwrites the live table where it stands, so the pointers in EngineTables stay valid. Nothing
// is copied when the table is null or the lengths differ: 480 stored bytes against a block of 456
// leave the block as it was, where a plain memcpy would run past its end.
void tableBack(uint8_t* table, const std::vector<uint8_t>& bytes) {
  if (table && bytes.size() == RMEM_sizeof(table)) std::memcpy(table, bytes.data(), bytes.size());
}

uint16_t maxs(int field) { return vraskState().data.maxs[field]; }

// A table's stored bytes. A table the image holds with another size than this
// game's MAXS gives is written or read at the MAXS size all the same (reads
// then fail the image's check), so the VARS size never depends on the image.
void table(SaveTransfer& t, std::vector<uint8_t>& bytes, uint32_t size) {
  // A fresh image has empty vectors, so this also makes the room a load reads into. Growing adds
  // zero bytes, shrinking drops the tail.
  if (bytes.size() != size) bytes.resize(size);
  t.bytes(bytes.data(), size);
}

// ---- Blocks, in their stored order -------------------------------------------

// 1: the current room.
void roomBlock(SaveTransfer& t, EngineImage& im) {
  // The calls follow the stored order, not that of a struct: currentRoom lives in the image
  // itself, yet sits between two RoomState fields. Moving a line changes reading and writing
  // alike, so savegames already written would load into the wrong fields.
  RoomState& r = im.room;
  t.int32(r.widthPixels);
  t.int32(r.height);
  t.u32(r.exitCode);
  t.u32(r.entryCode);
  t.u32(r.image);
  t.u32(r.palettes);
  t.int32(im.currentRoom);
  t.int32(r.resourceRoom);
  t.int32(r.objectCount);
  t.i16(r.targetRoom);
  t.int32(r.changerScript);
  t.i32(r.changerOffset);
}

// 3 and 11: the script slots and their locals.
void slotBlock(SaveTransfer& t, ScriptState& s) {
  // Free slots are stored too, at 20 bytes each (two 4-byte fields, two 2-byte fields, eight
  // single bytes), so the block's length does not depend on how many scripts run. The unused byte
  // is passed to keep that length.
  for (ScriptSlot& slot : s.slots) {
    t.u32(slot.offset);
    t.i32(slot.delay);
    t.u16(slot.number);
    t.u16(slot.passes);
    t.u8(slot.status);
    t.u8(slot.where);
    t.u8(slot.freezeResistant);
    t.u8(slot.recursive);
    t.u8(slot.freezeCount);
    t.u8(slot.ranThisPass);
    t.u8(slot.cutsceneCount);
    t.u8(slot.unused);
  }
}

// 15: the actor records, one after another, every field at its width.
void actorBlock(SaveTransfer& t, ActorRecord& a) {
  // The order inside the braces is the stored order. Each int takes four bytes, so these fifteen
  // fields fill the first 60 bytes of an actor record, and a field added among them would shift
  // everything behind it.
  for (int* field : {&a.room, &a.x, &a.y, &a.facing, &a.targetFacing, &a.costume, &a.elevation, &a.width, &a.scaleX,
                     &a.scaleY, &a.moving, &a.walkBox, &a.boxMask, &a.animCounter, &a.animSpeed}) {
    t.int32(*field);
  }
  t.u16(a.markCounter);
  t.boolean(a.shown);
  t.boolean(a.needsInitAnim);
  t.boolean(a.needRedraw);
  t.boolean(a.needBgReset);
  for (int* field : {&a.top, &a.bottom, &a.talkColor, &a.talkX, &a.talkY, &a.speedX, &a.speedY}) t.int32(*field);
  t.bytes(a.sounds, sizeof(a.sounds));
  for (int* field : {&a.initFrame, &a.walkFrame, &a.standFrame, &a.talkStartFrame, &a.talkStopFrame, &a.currentAnim,
                     &a.shadowMode, &a.forcedZPlane}) {
    t.int32(*field);
  }
  t.boolean(a.ignoreBoxes);
  t.boolean(a.ignoreTurns);
  t.bytes(a.actorPalette, sizeof(a.actorPalette));
  ActorWalk& w = a.walk;
  for (int* field : {&w.destX, &w.destY, &w.destBox, &w.destFacing, &w.legBox, &w.startX, &w.startY, &w.targetX,
                     &w.targetY}) {
    t.int32(*field);
  }
  t.i32(w.stepX);
  t.i32(w.stepY);
  t.u16(w.fracX);
  t.u16(w.fracY);
  t.u16(a.hiddenLimbs);
  // The four arrays are stored one after another, not interleaved by limb: all of limbCurrent
  // first, then all of limbStart, and so on, each kLimbCount x 2 bytes long.
  for (uint16_t* limbs : {a.limbCurrent, a.limbStart, a.limbEnd, a.limbAnim}) {
    for (int limb = 0; limb < kLimbCount; ++limb) t.u16(limbs[limb]);
  }
}

// Five ints and three one-byte flags make 23 bytes. Block 31 calls this twice for each print slot,
// for its current and its default settings, so a slot takes 46 bytes there.
void printSettings(SaveTransfer& t, PrintSettings& p) {
  for (int* field : {&p.x, &p.y, &p.colour, &p.rightMargin, &p.charset}) t.int32(*field);
  t.boolean(p.centred);
  t.boolean(p.overhead);
  t.boolean(p.noTalkAnimation);
}

// 35: the message printer: the talk in progress (its texts, where each walk
// has got to, its colour and charset) and where every print slot prints next
// and what its last text covered, so a talk showing at the save goes on after
// the load and is erased where it was drawn.
void talkBlock(SaveTransfer& t, TalkState& k, ScriptState& s) {
  t.u8(k.state);
  t.boolean(k.keepText);
  t.bytes(k.buffer, sizeof(k.buffer));
  t.u16(k.position);
  t.bytes(k.firstBuffer, sizeof(k.firstBuffer));
  t.u16(k.firstPosition);
  t.u8(k.firstState);
  t.u8(k.colour);
  t.int32(k.charset);
  t.boolean(k.animationRunning);
  t.boolean(k.textDrawing);
  t.int32(k.messageStackTop);
  // The print slots belong to ScriptState, and their settings already passed in block 31. A load
  // therefore fills each slot in two visits, and only after this one are its positions valid.
  for (PrintSlot& slot : s.printSlots) {
    for (int* field : {&slot.currentX, &slot.currentY, &slot.drawnLeft, &slot.drawnTop, &slot.drawnRight,
                       &slot.drawnBottom}) {
      t.int32(*field);
    }
  }
}

// Passes geometry and flags only, 12 bytes a screen before the shared fields; no pixels go through
// here.
void virtualScreenBlock(SaveTransfer& t, VirtualScreenState& v) {
  for (VirtScreen& screen : v.screens) {
    t.u16(screen.topline);
    t.u16(screen.width);
    t.u16(screen.height);
    t.u16(screen.size);
    t.u8(screen.hasBackBuffer);
    t.u8(screen.scrollable);
    t.u16(screen.xstart);
  }
  t.int32(v.current);
  t.boolean(v.screenShown);
  t.boolean(v.textMaskActive);
  for (int* field : {&v.textLeft, &v.textTop, &v.textRight, &v.textBottom}) t.int32(*field);
}

void paletteBlock(SaveTransfer& t, PaletteState& p) {
  t.bytes(p.currentPalette, sizeof(p.currentPalette));
  t.int32(p.currentPaletteNumber);
  t.int32(p.fadeStart);
  t.int32(p.fadeEnd);
  t.int32(p.fadeStepsLeft);
}

// Kept apart from paletteBlock because the cycles are stored in block 34, well after the palette
// itself in block 30.
void cycleBlock(SaveTransfer& t, PaletteState& p) {
  for (ColorCycle& cycle : p.cycles) {
    t.u16(cycle.cycleCounter);
    t.u16(cycle.cycleStep);
    t.u16(cycle.cycleFlags);
    t.u8(cycle.cycleStart);
    t.u8(cycle.cycleEnd);
  }
}

void cursorBlock(SaveTransfer& t, CursorState& c) {
  t.u16(c.saved.hotspotX);
  t.u16(c.saved.hotspotY);
  t.u16(c.saved.width);
  t.u16(c.saved.height);
  // The whole array is stored whatever the width and height say, so the block has a fixed length
  // and a wrong size cannot shift the fields behind it. checkEngineImage compares both sizes with
  // the bitmap afterwards.
  t.bytes(c.data, sizeof(c.data));
  t.boolean(c.builtIn);
  t.u16(c.hotspotX);
  t.u16(c.hotspotY);
  t.u16(c.width);
  t.u16(c.height);
  t.u8(c.imageState);
}

}  // namespace

// Puts the variable in the high byte and the layout version in the low one: a variable of 5 gives
// 5 x 256 = 1280 plus the layout version. The cast to 16 bits keeps only the variable's low eight
// bits. It reads a live variable, so the result can change once a load has been committed.
uint16_t currentSaveVersion() {
  return static_cast<uint16_t>((readVariable(savefmt::kVersionVariable) << 8) + savefmt::kLayoutVersion);
}

// Tables are copied byte for byte, the other records by plain assignment, so later changes in the
// game do not reach the image. The description and the checksum keep their empty defaults here and
// are the caller's to fill before writing. The image holds every actor and table, hence the heap
// rather than the stack.
std::unique_ptr<EngineImage> captureEngineImage() {
  auto im = std::make_unique<EngineImage>();
  VraskState& v = vraskState();
  const EngineTables& tables = v.tables;
  im->room = v.room;
  im->currentRoom = v.currentRoom;
  im->roomObjects = tableCopy(tables.roomObjects);
  im->arrayOwners = tableCopy(tables.arrayOwners);
  im->ownerState = tableCopy(tables.objectOwnerState);
  im->classes = tableCopy(tables.objectClasses);
  im->variables = tableCopy(tables.variables);
  im->bitVariables = tableCopy(tables.bitVariables);
  im->newNames = tableCopy(tables.newNames);
  im->verbs = tableCopy(tables.verbs);
  im->script = scriptState();
  std::memcpy(im->roomMap, v.data.roomMap, sizeof(im->roomMap));
  for (int actor = 0; actor < kActorTableSize; ++actor) im->actors[actor] = actorRecord(actor);
  im->tickCounter = v.tickCounter;
  im->camera = v.camera;
  im->input = v.input;
  im->palette = v.palette;
  im->screens = v.virtualScreens;
  im->cursor = v.effects.cursor;
  im->highlightedVerb = v.verbs.highlightedSlot;
  im->talk = v.talk;
  im->version = currentSaveVersion();
  return im;
}

// The mirror of captureEngineImage; a record added to one has to be added to the other. Structs
// are assigned whole, so a field that transferEngineState does not pass takes whatever value the
// image holds, not the live one. Version, description and checksum are not put back. It tests no
// values itself, so checkEngineImage has to accept the image first.
void commitEngineImage(const EngineImage& im) {
  VraskState& v = vraskState();
  EngineTables& tables = v.tables;
  v.room = im.room;
  v.currentRoom = im.currentRoom;
  tableBack(tables.roomObjects, im.roomObjects);
  tableBack(tables.arrayOwners, im.arrayOwners);
  tableBack(tables.objectOwnerState, im.ownerState);
  tableBack(tables.objectClasses, im.classes);
  tableBack(tables.variables, im.variables);
  tableBack(tables.bitVariables, im.bitVariables);
  tableBack(tables.newNames, im.newNames);
  tableBack(tables.verbs, im.verbs);
  scriptState() = im.script;
  std::memcpy(v.data.roomMap, im.roomMap, sizeof(im.roomMap));
  for (int actor = 0; actor < kActorTableSize; ++actor) actorRecord(actor) = im.actors[actor];
  v.tickCounter = im.tickCounter;
  v.camera = im.camera;
  v.input = im.input;
  v.palette = im.palette;
  v.virtualScreens = im.screens;
  v.effects.cursor = im.cursor;
  v.verbs.highlightedSlot = im.highlightedVerb;
  v.talk = im.talk;
}

// Returns nothing: when the data runs out, the remaining values read as zero and only the
// SaveTransfer knows of it, so a reader has to ask it before using the image. When writing, the
// image may change as well, since table() resizes its vectors. The numbers at the right mark where
// each stored block begins.
void transferEngineState(SaveTransfer& t, EngineImage& im) {
  ScriptState& s = im.script;
  RoomState& room = im.room;
  t.u16(im.version);
  t.chars(im.description, sizeof(im.description));
  roomBlock(t, im);                                                        // 1
  table(t, im.roomObjects, format::RoomObjectTableBytes(maxs(format::kMaxsRoomObjects)));  // 2
  slotBlock(t, s);                                                         // 3
  table(t, im.arrayOwners, maxs(format::kMaxsArrays));                     // 4
  for (uint32_t& entry : s.localScripts) t.u32(entry);                     // 5
  table(t, im.ownerState, maxs(format::kMaxsGlobalObjects));               // 6
  table(t, im.classes, format::ClassTableBytes(maxs(format::kMaxsGlobalObjects)));  // 7
  table(t, im.variables, format::VariableTableBytes(maxs(format::kMaxsVariables)));  // 8
  // MAXS counts single bits here, eight to a byte: 2048 bit variables take 256 bytes.
  table(t, im.bitVariables, maxs(format::kMaxsBitVariables) / 8u);         // 9
  table(t, im.newNames, kNewNameTableBytes);                               // 10
  for (auto& locals : s.locals) {                                          // 11
    for (int16_t& local : locals) t.i16(local);
  }
  t.bytes(im.roomMap, sizeof(im.roomMap));                                 // 12
  for (int16_t& value : s.stack) t.i16(value);                             // 13
  t.i32(s.stackIndex);                                                     // 14
  for (ActorRecord& actor : im.actors) actorBlock(t, actor);               // 15
  table(t, im.verbs, format::VerbTableBytes(maxs(format::kMaxsVerbs)));    // 16
  t.bytes(s.currentColours, sizeof(s.currentColours));                     // 17
  for (auto& row : s.charsetColours) t.bytes(row, sizeof(row));
  t.int32(s.currentCharset);
  t.u8(s.currentSlot);                                                     // 18
  t.i32(im.camera.x);                                                      // 19
  t.int32(s.lastCameraX);
  t.int32(im.screens.firstStrip);
  t.int32(im.screens.lastStrip);
  t.u32(im.tickCounter);                                                   // 20
  t.i16(im.camera.destX);                                                  // 21
  t.u8(im.camera.mode);
  t.u8(im.camera.followActor);
  t.int32(im.camera.leftTrigger);
  t.int32(im.camera.rightTrigger);
  t.boolean(im.camera.movingToActor);
  t.int32(im.camera.firstStrip);
  t.int32(im.camera.lastStrip);
  t.int32(s.currentActor);                                                 // 22
  t.int32(s.printActor);
  t.int32(s.talkTimer);
  t.int32(s.talkDelay);
  t.int32(s.lineScript);
  t.i32(s.lineOffset);
  for (SentenceEntry& entry : im.input.sentences) {                        // 24
    t.u8(entry.verb);
    t.u8(entry.hasObjectB);
    t.i16(entry.objectA);
    t.i16(entry.objectB);
    t.u8(entry.frozen);
    t.u8(entry.unused);
  }
  t.u8(im.input.sentenceTop);
  t.int32(im.input.rememberedVerb);
  for (CutsceneEntry& entry : s.cutscenes) {
    t.i16(entry.firstArgument);
    t.i32(entry.overrideOffset);
    t.u8(entry.overrideSlot);
  }
  t.int32(s.cutsceneIndex);
  for (int16_t& argument : s.cutsceneArgs) t.i16(argument);
  t.u8(s.cutsceneStartingSlot);
  // The freeze counts belong to the palette state but are stored among the cutscene data, ahead of
  // the palette's own blocks 30 and 34.
  for (int& freeze : im.palette.cycleFreeze) t.int32(freeze);
  for (NestingEntry& entry : s.nesting) {                                  // 25
    t.u16(entry.number);
    t.u8(entry.where);
    t.u8(entry.slot);
  }
  t.int32(s.nestingDepth);
  t.boolean(s.cursorOn);                                                   // 26
  t.boolean(s.userInputOn);
  t.int32(s.cursorCounter);
  t.int32(s.inputCounter);
  t.i16(im.input.inputMode);
  t.int32(s.currentVerbId);
  t.int32(s.currentVerbSlot);
  t.int32(im.highlightedVerb);
  cursorBlock(t, im.cursor);                                               // 27
  t.boolean(room.transitionPending);                                       // 28
  t.int32(room.entryEffect);
  t.int32(s.pendingTransition);
  t.int32(room.exitEffect);
  t.boolean(s.fullRedraw);                                                 // 29
  t.int32(room.transparentColour);
  paletteBlock(t, im.palette);                                             // 30
  virtualScreenBlock(t, im.screens);                                       // 31
  for (PrintSlot& slot : s.printSlots) {
    printSettings(t, slot.current);
    printSettings(t, slot.defaults);
  }
  t.boolean(room.egoPlaced);                                               // 32
  for (uint32_t& offset : room.zPlaneOffsets) t.u32(offset);
  t.boolean(im.screens.shakeRequested);                                    // 33
  t.boolean(s.displayText);
  t.boolean(s.walkBlocked);
  for (int16_t& word : s.soundQueue) t.i16(word);
  t.int32(s.soundQueuePosition);
  cycleBlock(t, im.palette);                                               // 34
  t.bytes(room.colourMap, sizeof(room.colourMap));
  t.bytes(im.palette.remapTable.data(), static_cast<uint32_t>(im.palette.remapTable.size()));
  talkBlock(t, im.talk, s);                                                // 35
  // Being last, it fills the final four bytes of the contents, low byte first.
  t.u32(im.checksum);                                                      // the stream's CRC-32, last
}

// Runs the real transfer over a default image in counting mode, so the size cannot drift from the
// layout. The empty tables do not matter, because table() brings each to its MAXS size before
// counting it.
uint32_t varsContentSize() {
  auto image = std::make_unique<EngineImage>();
  SaveTransfer counter = SaveTransfer::Counter();
  transferEngineState(counter, *image);
  return counter.position();
}

namespace {

// The text must hold exactly one %d for the value. snprintf cuts a long message to size, and the
// constant false lets a check report and refuse in one return statement.
bool fail(char* message, int size, const char* text, int value) {
  std::snprintf(message, static_cast<size_t>(size), text, value);
  return false;
}

}  // namespace

// Stops at the first value out of range and leaves the message untouched when it accepts the
// image. Limits taken from MAXS are those of the running game, not of the one that wrote the save.
bool checkEngineImage(const EngineImage& im, char* message, int size) {
  const ScriptState& s = im.script;
  const int roomCount = maxs(format::kMaxsRooms);
  if (im.currentRoom < 0 || im.currentRoom >= roomCount) return fail(message, size, "current room %d", im.currentRoom);
  if (im.room.objectCount < 0 || im.room.objectCount >= maxs(format::kMaxsRoomObjects)) {
    return fail(message, size, "room object count %d", im.room.objectCount);
  }
  if (im.room.resourceRoom < 0 || im.room.resourceRoom >= roomCount) {
    return fail(message, size, "resource room %d", im.room.resourceRoom);
  }
  if (im.room.widthPixels < 0 || im.room.widthPixels > kRoomStripLimit * 8) {
    return fail(message, size, "room width %d", im.room.widthPixels);
  }
  if (im.room.height < 0 || im.room.height > kClassicHeight) return fail(message, size, "room height %d", im.room.height);
  for (const ScriptSlot& slot : s.slots) {
    // The top bit is masked off before comparing, so 0x81 is judged as 1. The slot's kind matters
    // only while the slot is in use; a free slot may hold leftovers.
    if ((slot.status & 0x7F) > kSlotRunning) return fail(message, size, "script slot status %d", slot.status);
    if (slot.status != kSlotFree && slot.where > kWhereFlobject) return fail(message, size, "script slot kind %d", slot.where);
  }
  // A depth equal to kNestingDepth means a full table and is accepted, while the stack index below
  // must stay under its array's size.
  if (s.nestingDepth < 0 || s.nestingDepth > kNestingDepth) return fail(message, size, "nesting depth %d", s.nestingDepth);
  if (s.stackIndex < 0 || s.stackIndex >= kStackSize) return fail(message, size, "stack index %d", s.stackIndex);
  if (s.cutsceneIndex < 0 || s.cutsceneIndex >= kCutsceneEntries) {
    return fail(message, size, "cutscene index %d", s.cutsceneIndex);
  }
  // kNoSlot is the one value allowed outside the slot table.
  if (s.currentSlot != kNoSlot && s.currentSlot >= kScriptSlotCount) return fail(message, size, "current slot %d", s.currentSlot);
  if (s.currentCharset < 0 || s.currentCharset > 14) return fail(message, size, "charset %d", s.currentCharset);
  if (s.soundQueuePosition < 0 || s.soundQueuePosition > kSoundQueueWords) {
    return fail(message, size, "sound queue position %d", s.soundQueuePosition);
  }
  for (const PrintSlot& slot : s.printSlots) {
    // Either charset can cause the refusal, but the message gives the current one.
    if (slot.current.charset < 0 || slot.current.charset > 255 || slot.defaults.charset < 0 || slot.defaults.charset > 255) {
      return fail(message, size, "print charset %d", slot.current.charset);
    }
  }
  for (const PrintSlot& slot : s.printSlots) {
    // Screen pixels the printer adds widths and halves to: far off screen is
    // fine (it clips), but not near the ends of an int.
    for (int value : {slot.currentX, slot.currentY, slot.drawnLeft, slot.drawnTop, slot.drawnRight, slot.drawnBottom}) {
      if (value < INT16_MIN || value > INT16_MAX) return fail(message, size, "print position %d", value);
    }
  }
  const TalkState& talk = im.talk;
  for (uint8_t state : {talk.state, talk.firstState}) {
    // Compared with each known state rather than with a range, so a value lying between two of
    // them is refused too.
    if (state != kTalkIdle && state != kTalkDone && state != kTalkPartPending) {
      return fail(message, size, "talk state %d", state);
    }
  }
  if (talk.position >= kTalkBufferSize || talk.firstPosition >= kTalkBufferSize) {
    return fail(message, size, "talk position %d", talk.position);
  }
  if (talk.charset < 0 || talk.charset > 255) return fail(message, size, "talk charset %d", talk.charset);
  if (talk.messageStackTop < 0 || talk.messageStackTop > kMessageStackSize) {
    return fail(message, size, "message stack top %d", talk.messageStackTop);
  }
  if (im.input.sentenceTop != kSentenceQueueEmpty && im.input.sentenceTop >= kSentenceEntries) {
    return fail(message, size, "sentence queue top %d", im.input.sentenceTop);
  }
  const int costumes = maxs(format::kMaxsCostumes);
  for (int actor = 0; actor < kActorTableSize; ++actor) {
    const ActorRecord& a = im.actors[actor];
    if (a.costume < 0 || a.costume >= costumes) return fail(message, size, "actor costume %d", a.costume);
    if (a.room < 0 || a.room > 255) return fail(message, size, "actor room %d", a.room);
    if (a.facing < 0 || a.facing > 3 || a.targetFacing < 0 || a.targetFacing > 3) {
      return fail(message, size, "actor facing %d", a.facing);
    }
    if (a.scaleX < 0 || a.scaleX > 255 || a.scaleY < 0 || a.scaleY > 255) return fail(message, size, "actor scale %d", a.scaleX);
  }
  for (const VirtScreen& screen : im.screens.screens) {
    // Sixteen-bit operands are added as ints, so the sum cannot wrap round to a small value. A
    // height of 144 needs a size of 144 x 320 = 46080.
    if (screen.topline + screen.height > kClassicHeight || screen.size != screen.height * 320u) {
      return fail(message, size, "screen height %d", screen.height);
    }
  }
  if (im.screens.current < 0 || im.screens.current >= kVirtScreenCount) {
    return fail(message, size, "current screen %d", im.screens.current);
  }
  // The visible window is 40 strips of a room at most 200 strips wide.
  const int first = im.screens.firstStrip;
  // With 200 strips the last accepted window runs from strip 160 to 199; starting at 161 it would
  // end at 200 and be refused.
  if (first < 0 || im.screens.lastStrip != first + kVisibleStrips - 1 || im.screens.lastStrip >= kRoomStripLimit) {
    return fail(message, size, "visible strips from %d", first);
  }
  const CameraState& camera = im.camera;
  // The camera's own window may begin left of the room: 20 is half of the 40 visible strips, so a
  // window centred on strip 0 runs from -20 to 19.
  if (camera.x < 0 || camera.x > kRoomStripLimit * 8 || camera.firstStrip < -20 || camera.firstStrip >= kRoomStripLimit ||
      camera.lastStrip != camera.firstStrip + kVisibleStrips - 1) {
    return fail(message, size, "camera at %d", static_cast<int>(camera.x));
  }
  const PaletteState& p = im.palette;
  // Start not above end and end not above the table size together bound both values; an empty
  // range is accepted.
  if (p.fadeStart < 0 || p.fadeEnd > kPaletteEntries || p.fadeStart > p.fadeEnd) {
    return fail(message, size, "palette fade %d", p.fadeStart);
  }
  for (int i = 0; i < kPaletteEntries * 3; ++i) {
    // Components have six bits, 0 to 63, as in the VGA palette.
    if (p.currentPalette[i] > 63) return fail(message, size, "palette component %d", p.currentPalette[i]);
  }
  const CursorState& c = im.cursor;
  // Both widths are tested before the products. The || stops at the first true test, so a height
  // of up to 65535 is only multiplied by a width already known to be small.
  if (c.width > kCursorMaxWidth || c.saved.width > kCursorMaxWidth || c.height * c.width > kCursorBitmapBytes ||
      c.saved.height * c.saved.width > kCursorBitmapBytes) {
    return fail(message, size, "cursor size %d", c.width);
  }
  if (im.highlightedVerb < 0 || im.highlightedVerb >= maxs(format::kMaxsVerbs)) {
    return fail(message, size, "highlighted verb %d", im.highlightedVerb);
  }
  return true;
}

}  // namespace vrask
