/*
 * Turns the running game into a byte stream and back. Saving copies the state into a SavedGame,
 * writes its fixed part, appends the resource records and finally fills in the length. Loading
 * takes two steps: ZindleReadSaveImage parses and checks the stream into a SavedGame, and once it
 * returns true ZindleApplySavedGame puts that game into zs(). A SavedGame holds the offsets of
 * block images, not their bytes, so the same stream must still be in memory for the second step.
 * Writing and reading walk the fields in one shared order, so a change to either side needs its
 * match in the other.
 */
#include "zindle/save_stream.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "zindle/actors.h"
#include "zindle/data_files.h"
#include "zindle/data_heap.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// An actor record has nine bytes common to both versions. Version 0 adds two old bytes, making 11;
// version 1 adds the remap instead, making 25. The fixed part of version 0 is therefore 14 bytes
// shorter per actor.
constexpr int kOldFixedPart = kSaveFixedPart - kActors * (kActorRecord - kOldActorRecord);

// Appends to a vector it does not own, which must outlive it. Words go low byte first:
// Word(0x1234) appends 0x34, then 0x12.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>* out) : out_(out) {}
  void Byte(uint8_t v) { out_->push_back(v); }
  void Word(uint16_t v) {
    Byte(static_cast<uint8_t>(v));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  // p must not point into the output vector itself, since the insert may move its storage.
  void Bytes(const uint8_t* p, size_t n) { out_->insert(out_->end(), p, p + n); }

 private:
  std::vector<uint8_t>* out_;
};

// Reads inside [0, size); a read past the end marks the reader cut short and gives 0.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint8_t Byte() {
    if (at_ >= size_) {
      cut_ = true;
      return 0;
    }
    return bytes_[at_++];
  }
  uint16_t Word() {
    // The low byte is read in its own statement because the operands of | have no fixed order of
    // evaluation; two calls in one expression could swap the bytes.
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  // Leaves the position and the cut mark alone. The 0 given at the end is no record type, so the
  // block loop in readRecords stops there and the next Byte() marks the cut.
  uint8_t Peek() const { return at_ < size_ ? bytes_[at_] : 0; }
  void Skip(size_t n) {
    // Compares with what is left, as at_ + n could wrap. With size 10 and position 7, Skip(3)
    // lands on 10 and Skip(4) marks the cut.
    if (n > size_ - at_) {
      cut_ = true;
      at_ = size_;
    } else {
      at_ += n;
    }
  }
  // Can shrink the window but not widen it. The new size must not lie below at_, or the
  // subtraction in Skip would wrap.
  void Limit(size_t size) { size_ = size < size_ ? size : size_; }
  size_t At() const { return at_; }
  size_t Size() const { return size_; }
  bool Cut() const { return cut_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  // Stays set once set, so a long run of reads can be checked once at its end.
  bool cut_ = false;
};

// A string block or inventory copy: size S, 0, its number, then bytes 4 to S - 1.
void writeImage(Writer& w, uint32_t block) {
  const uint8_t* b = ZindleBlock(block);
  const uint32_t size = ZindleBlockSize(block);
  w.Word(static_cast<uint16_t>(size));
  // Byte 2 holds the type in a live block but 0 in the stream. readBlock insists on that 0, and
  // ZindleApplySavedGame writes the type back from the record.
  w.Byte(0);
  w.Byte(b[3]);
  w.Bytes(b + 4, size - 4);
}

// The fields of the fixed part as the state holds them.
void captureState(SavedGame* g) {
  const ZindleState& s = zs();
  // This version makes ZindleWriteSaveFixedPart write the actors' remap and leave out
  // oldSaveBytes, though the whole actor is copied below.
  g->version = kSaveVersion;
  g->messageState = s.text.state;
  g->messagePosition = s.text.readPosition;
  g->messageTimer = s.text.timer;
  g->speedBase = s.text.speedBase;
  g->speedStep = s.text.speedStep;
  g->overridePosition = s.scripts.overridePosition;
  g->cutsceneSlot = s.scripts.cutsceneSlot;
  g->overrideSlot = s.scripts.overrideSlot;
  g->interfaceFlags = s.input.interfaceFlags;
  g->cutsceneVar21 = s.scripts.cutsceneVar21;
  g->cutsceneFlags = s.scripts.cutsceneFlags;
  g->cutsceneRoom = s.scripts.cutsceneRoom;
  g->cutsceneCameraMode = s.scripts.cutsceneCameraMode;
  std::memcpy(g->objectFlags, s.room.objectFlags, sizeof(g->objectFlags));
  std::memcpy(g->vars, s.scripts.vars, sizeof(g->vars));
  for (int i = 0; i < kActors; ++i) {
    g->actors[i] = s.actors[i];
    // An actor in the room stands where its slot has moved it.
    g->actors[i].y = static_cast<uint8_t>(ZindleActorRow(i));
    g->actors[i].x = static_cast<uint8_t>(ZindleActorColumn(i));
  }
  std::memcpy(g->alias, s.room.alias, sizeof(g->alias));
  g->current = s.scripts.current;
  for (int i = 0; i < kScriptSlots; ++i) g->slots[i] = s.scripts.slots[i];
  for (int i = 0; i < kVerbSlots; ++i) g->verbs[i] = s.verbs[i];
}

// Strings and inventory copies must come before the use records: readRecords takes them in a first
// loop and refuses one that turns up later. The view buffer's entry is left out, as the reader
// refuses that too.
void writeResources(Writer& w) {
  const ResourceTables& t = zs().tables;
  for (int i = 0; i < kStringEntries; ++i) {
    if (i == kViewBufferEntry || t.strings[i] == 0) continue;
    w.Byte(kSavedStrings);
    w.Byte(static_cast<uint8_t>(i));
    writeImage(w, t.strings[i]);
  }
  for (int i = 0; i < kInventorySlots; ++i) {
    if (t.inventory[i] == 0) continue;
    w.Byte(kSavedInventory);
    w.Byte(static_cast<uint8_t>(i));
    w.Word(t.inventoryObject[i]);
    writeImage(w, t.inventory[i]);
  }
  for (int r = 1; r <= fmt::kMaxRoom; ++r) {
    // Block offsets are indexed from room 1 at 0, ages by the room number itself. A loaded room is
    // written when its age is 0 or has bit 7 set: 0 and 0x85 are kept, 0x05 is skipped.
    if (t.rooms[r - 1] == 0 || (t.roomAge[r] != 0 && !(t.roomAge[r] & 0x80))) continue;
    w.Byte(kSavedRoomAge);
    w.Byte(static_cast<uint8_t>(r));
    w.Byte(t.roomAge[r]);
  }
  // A use of 0 gets no record. Numbers start at 1 in the calls below, since the reader refuses
  // resource 0.
  const auto uses = [&w](uint8_t type, const uint8_t* use, int first, int last) {
    for (int n = first; n <= last; ++n) {
      if (use[n] == 0) continue;
      w.Byte(type);
      w.Byte(static_cast<uint8_t>(n));
      w.Byte(use[n]);
    }
  };
  // kMaxCostume is itself a valid number, while kScripts and kSounds are counts, hence the - 1 on
  // those two.
  uses(kSavedCostumeUse, t.costumeUse, 1, fmt::kMaxCostume);
  uses(kSavedScriptUse, t.scriptUse, 1, fmt::kScripts - 1);
  uses(kSavedSoundUse, t.soundUse, 1, fmt::kSounds - 1);
  w.Byte(kSaveEnd);
}

// Returns false in every case so that a check can end with "return refuse(...)". Both arguments
// are ints, so formats may use %d alone; why may be null, and longer text is cut to fit the
// buffer.
bool refuse(std::string* why, const char* format, int a = 0, int b = 0) {
  char text[160];
  std::snprintf(text, sizeof(text), format, a, b);
  if (why) *why = text;
  return false;
}

bool isSlotOrNone(uint8_t slot, int count) { return slot < count || slot == kNoSlot; }

bool readBlock(Reader& r, SavedBlock* block) {
  // Taken before the size word is read, so the offset points at the start of the image and the
  // size counts from there.
  block->imageAt = static_cast<uint32_t>(r.At());
  block->size = r.Word();
  const uint8_t check = r.Byte();
  r.Byte();  // the number the image was saved with; the record's number counts
  // The lower bound keeps the subtraction below from going under zero, and ZindleApplySavedGame
  // relies on it when it copies size - 3 bytes.
  if (r.Cut() || check != 0 || block->size < fmt::kRecordHeader || block->size > fmt::kMaxRecordSize) return false;
  r.Skip(block->size - fmt::kRecordHeader);
  return !r.Cut();
}

// Reads block records until another type appears, then use records up to the end marker. Entries
// are appended to g as they pass, so after a refusal g holds a partial game that must not be
// applied.
bool readRecords(Reader& r, int roomEntries, SavedGame* g, std::string* why) {
  while (r.Peek() == kSavedStrings || r.Peek() == kSavedInventory) {
    SavedBlock block;
    block.type = r.Byte();
    block.number = r.Byte();
    if (block.type == kSavedStrings) {
      if (block.number >= kStringEntries || block.number == kViewBufferEntry) {
        return refuse(why, "string block for entry %d, which cannot hold one", block.number);
      }
    } else {
      block.object = r.Word();
      if (block.number >= kInventorySlots || block.object >= fmt::kMaxObjects) {
        return refuse(why, "inventory copy for slot %d of object %d, outside the tables", block.number, block.object);
      }
    }
    if (!readBlock(r, &block)) return refuse(why, "the block image at byte %d is damaged or cut short", static_cast<int>(block.imageAt));
    g->blocks.push_back(block);
  }
  for (;;) {
    const size_t at = r.At();
    const uint8_t type = r.Byte();
    if (r.Cut()) return refuse(why, "no end marker");
    if (type == kSaveEnd) {
      // Only the doubled end marker may follow.
      const size_t left = r.Size() - r.At();
      // Covers the spare marker ZindleFinishSaveImage may add. Size() is the stream's own length
      // here, so buffer bytes beyond that length are not counted.
      if (left > 1 || (left == 1 && r.Byte() != kSaveEnd)) return refuse(why, "%d bytes after the end marker", static_cast<int>(left));
      return true;
    }
    SavedUse use;
    use.type = type;
    use.number = r.Byte();
    use.use = r.Byte();
    if (r.Cut()) return refuse(why, "no end marker");
    bool fits = false;
    switch (type) {
      // A room has to fit both the age table and the index of the data in use, which may list
      // fewer rooms.
      case kSavedRoomAge: fits = use.number >= 1 && use.number <= fmt::kMaxRoom && use.number < roomEntries; break;
      case kSavedCostumeUse: fits = use.number >= 1 && use.number <= fmt::kMaxCostume; break;
      case kSavedScriptUse: fits = use.number >= 1 && use.number < fmt::kScripts; break;
      case kSavedSoundUse: fits = use.number >= 1 && use.number < fmt::kSounds; break;
      default: return refuse(why, "record of type %d at byte %d", type, static_cast<int>(at));
    }
    if (!fits) return refuse(why, "record of type %d names resource %d, which has no entry", type, use.number);
    g->uses.push_back(use);
  }
}

// Loads a resource named by a use record; the room it lives in gives its disk.
int diskOf(const SavedUse& use) {
  // Finds the resource's room first, then that room's disk; nothing is loaded here. A room age
  // record names its room directly, the other types look it up in the index.
  const ResourceIndex& index = zs().index;
  int room = 0;
  switch (use.type) {
    case kSavedRoomAge: room = use.number; break;
    // readRecords checked the number against the table's size, but the index may be shorter, so
    // its count is tested before the lookup. Room 0 stands for not found.
    case kSavedCostumeUse: room = use.number < index.costumeCount ? index.costumeFile[use.number] : 0; break;
    case kSavedScriptUse: room = use.number < index.scriptCount ? index.scriptFile[use.number] : 0; break;
    case kSavedSoundUse: room = use.number < index.soundCount ? index.soundFile[use.number] : 0; break;
    default: break;
  }
  // The 0 returned for an unknown room differs from the characters '0' to '9', so such a resource
  // matches no pass of the loading loop.
  return room >= 1 && room < index.roomCount ? index.roomDisk[room] : 0;
}

// The saved use is stored after the load, so it replaces whatever the load left in the entry. With
// load false the value is still stored.
void loadAndStoreUse(const SavedUse& use, bool load) {
  ResourceTables& t = zs().tables;
  switch (use.type) {
    case kSavedRoomAge:
      if (load) ZindleLoadRoom(use.number);
      t.roomAge[use.number] = use.use;
      break;
    case kSavedCostumeUse:
      if (load) ZindleLoadCostume(use.number);
      t.costumeUse[use.number] = use.use;
      break;
    case kSavedScriptUse:
      if (load) ZindleLoadScript(use.number);
      t.scriptUse[use.number] = use.use;
      break;
    case kSavedSoundUse:
      if (load) ZindleLoadSound(use.number);
      t.soundUse[use.number] = use.use;
      break;
    default: break;
  }
}

}  // namespace

// out must be empty on entry, because ZindleFinishSaveImage puts the length into its bytes 0 and
// 1.
void ZindleWriteSaveFixedPart(const SavedGame& g, std::vector<uint8_t>* out) {
  Writer w(out);
  w.Word(0);  // the length, filled in by ZindleFinishSaveImage
  w.Byte(0);
  w.Byte(g.version);
  w.Byte(g.messageState);
  w.Byte(g.messagePosition);
  w.Word(g.messageTimer);
  w.Word(g.speedBase);
  w.Byte(g.speedStep);
  w.Word(g.overridePosition);
  w.Byte(g.cutsceneSlot);
  w.Byte(g.overrideSlot);
  w.Byte(g.interfaceFlags);
  w.Byte(g.cutsceneVar21);
  w.Byte(g.cutsceneFlags);
  w.Byte(g.cutsceneRoom);
  w.Byte(g.cutsceneCameraMode);
  w.Bytes(g.objectFlags, sizeof(g.objectFlags));
  for (uint16_t v : g.vars) w.Word(v);
  for (const Actor& a : g.actors) {
    w.Byte(a.facing);
    w.Byte(a.slot);
    w.Byte(a.room);
    w.Byte(a.costume);
    w.Byte(a.y);
    w.Byte(a.x);
    w.Byte(a.elevation);
    // The versions differ in place as well as content: the two old bytes sit before the talk
    // colour, the remap after the talk sound.
    if (g.version == 0) w.Bytes(a.oldSaveBytes, sizeof(a.oldSaveBytes));
    w.Byte(a.talkColour);
    w.Byte(a.talkSound);
    if (g.version != 0) w.Bytes(a.remap, sizeof(a.remap));
  }
  w.Bytes(g.alias, sizeof(g.alias));
  w.Byte(g.current);
  for (const ScriptSlot& slot : g.slots) {
    w.Word(slot.offset);
    w.Byte(slot.status);
    w.Bytes(slot.delay, 3);
    w.Byte(slot.kind);
    w.Byte(slot.number);
  }
  for (const VerbSlot& v : g.verbs) {
    w.Byte(v.key);
    w.Byte(v.row);
    w.Byte(v.endRow);
    w.Byte(v.column);
    w.Byte(v.endColumn);
    w.Byte(v.id);
    w.Byte(v.kind);
  }
}

void ZindleFinishSaveImage(std::vector<uint8_t>* out) {
  // Tested before the length is taken, so the extra marker is counted in it and moves the low byte
  // off the key.
  if ((out->size() & 0xFF) == fmt::kDataKey) out->push_back(kSaveEnd);
  const size_t length = out->size();
  (*out)[0] = static_cast<uint8_t>(length);
  (*out)[1] = static_cast<uint8_t>(length >> 8);
}

std::vector<uint8_t> ZindleBuildSaveImage() {
  std::vector<uint8_t> out;
  // A starting capacity to save reallocations, not a limit.
  out.reserve(8192);
  // Kept on the heap because the object carries whole tables of flags, variables, actors and
  // slots.
  auto game = std::make_unique<SavedGame>();
  captureState(game.get());
  ZindleWriteSaveFixedPart(*game, &out);
  Writer w(&out);
  writeResources(w);
  ZindleFinishSaveImage(&out);
  return out;
}

// Pass a fresh SavedGame: blocks and uses are appended to, not cleared. The header is checked
// first, since version and length decide how the rest is read.
bool ZindleReadSaveImage(const uint8_t* bytes, size_t size, int roomEntries, SavedGame* g, std::string* why) {
  Reader r(bytes, size);
  g->length = r.Word();
  const uint8_t zero = r.Byte();
  g->version = r.Byte();
  if (r.Cut()) return refuse(why, "only %d bytes", static_cast<int>(size));
  // A buffer longer than the length is accepted: with 3000 bytes and a length of 2900, the last
  // 100 are ignored.
  if (g->length > size) return refuse(why, "length %d, but the stream holds %d bytes", g->length, static_cast<int>(size));
  if (zero != 0) return refuse(why, "byte 2 is %d, not 0", zero);
  if (g->version > kSaveVersion) return refuse(why, "format version %d, at most %d", g->version, kSaveVersion);
  const int fixed = g->version == 0 ? kOldFixedPart : kSaveFixedPart;
  // The smallest version 1 stream is 2488 bytes, the fixed part of 2487 and one end marker.
  if (g->length < fixed + 1) return refuse(why, "length %d, under the fixed part of %d and the end marker", g->length, fixed);
  r.Limit(g->length);
  g->messageState = r.Byte();
  g->messagePosition = r.Byte();
  g->messageTimer = r.Word();
  g->speedBase = r.Word();
  g->speedStep = r.Byte();
  g->overridePosition = r.Word();
  g->cutsceneSlot = r.Byte();
  g->overrideSlot = r.Byte();
  g->interfaceFlags = r.Byte();
  g->cutsceneVar21 = r.Byte();
  g->cutsceneFlags = r.Byte();
  g->cutsceneRoom = r.Byte();
  g->cutsceneCameraMode = r.Byte();
  // These are slot indices, so they must lie in the table or be kNoSlot.
  if (!isSlotOrNone(g->cutsceneSlot, kScriptSlots) || !isSlotOrNone(g->overrideSlot, kScriptSlots)) {
    return refuse(why, "cut-scene slot %d or override slot %d outside the slots", g->cutsceneSlot, g->overrideSlot);
  }
  for (uint8_t& flags : g->objectFlags) flags = r.Byte();
  for (uint16_t& v : g->vars) v = r.Word();
  bool slotTaken[kActorSlots] = {};
  for (int i = 0; i < kActors; ++i) {
    Actor& a = g->actors[i];
    a.facing = r.Byte();
    a.slot = r.Byte();
    a.room = r.Byte();
    a.costume = r.Byte();
    a.y = r.Byte();
    a.x = r.Byte();
    a.elevation = r.Byte();
    if (g->version == 0) {
      a.oldSaveBytes[0] = r.Byte();
      a.oldSaveBytes[1] = r.Byte();
    }
    a.talkColour = r.Byte();
    a.talkSound = r.Byte();
    if (g->version != 0) {
      for (uint8_t& entry : a.remap) entry = r.Byte();
    }
    if (!isSlotOrNone(a.slot, kActorSlots) || a.costume > fmt::kMaxCostume) {
      return refuse(why, "actor %d: slot or costume outside its table", i);
    }
    // Two actors may not name the same slot; actors with kNoSlot are exempt, however many there
    // are.
    if (a.slot != kNoSlot) {
      if (slotTaken[a.slot]) return refuse(why, "actor %d: slot %d already holds another actor", i, a.slot);
      slotTaken[a.slot] = true;
    }
  }
  for (uint8_t& alias : g->alias) alias = r.Byte();
  g->current = r.Byte();
  if (!isSlotOrNone(g->current, kScriptSlots)) return refuse(why, "current slot %d outside the slots", g->current);
  for (int i = 0; i < kScriptSlots; ++i) {
    ScriptSlot& slot = g->slots[i];
    slot.offset = r.Word();
    slot.status = r.Byte();
    for (uint8_t& d : slot.delay) d = r.Byte();
    slot.kind = r.Byte();
    slot.number = r.Byte();
    // A slot with status 0 is accepted with whatever kind and number it carries.
    if (slot.status == 0) continue;
    const int kind = slot.kind & 0x3F;
    // Bit 7 of the status and the top two bits of the kind are ignored here: status 0x82 passes as
    // 2, 0x83 fails. Room code has no limit on its number, while script and inventory numbers must
    // fit their tables.
    const bool fits = (slot.status & 0x7F) <= 2 &&
                      ((kind == kGlobalScript && slot.number < fmt::kScripts) || kind == kRoomCode ||
                       (kind == kInventoryCode && slot.number < kInventorySlots));
    if (!fits) return refuse(why, "script slot %d: status, kind or number outside their ranges", i);
  }
  for (int i = 0; i < kVerbSlots; ++i) {
    VerbSlot& v = g->verbs[i];
    v.key = r.Byte();
    v.row = r.Byte();
    v.endRow = r.Byte();
    v.column = r.Byte();
    v.endColumn = r.Byte();
    v.id = r.Byte();
    v.kind = r.Byte();
    if (v.kind > 4) return refuse(why, "verb slot %d of kind %d", i, v.kind);
  }
  // One test covers the fixed part, since the cut mark is kept and missing bytes read as 0.
  if (r.Cut()) return refuse(why, "cut short in the fixed part");
  return readRecords(r, roomEntries, g, why);
}

// Call with a game that ZindleReadSaveImage accepted and the same bytes it read; slots, numbers
// and image offsets are used here without another check.
void ZindleApplySavedGame(const SavedGame& g, const uint8_t* bytes) {
  ZindleState& s = zs();
  ZindleFreeAll();
  s.text.state = g.messageState;
  s.text.readPosition = g.messagePosition;
  s.text.timer = g.messageTimer;
  s.text.speedBase = g.speedBase;
  s.text.speedStep = g.speedStep;
  ScriptState& sc = s.scripts;
  sc.overridePosition = g.overridePosition;
  sc.cutsceneSlot = g.cutsceneSlot;
  sc.overrideSlot = g.overrideSlot;
  s.input.interfaceFlags = g.interfaceFlags;
  sc.cutsceneVar21 = g.cutsceneVar21;
  sc.cutsceneFlags = g.cutsceneFlags;
  sc.cutsceneRoom = g.cutsceneRoom;
  sc.cutsceneCameraMode = g.cutsceneCameraMode;
  std::memcpy(s.room.objectFlags, g.objectFlags, sizeof(g.objectFlags));
  std::memcpy(sc.vars, g.vars, sizeof(g.vars));
  // Copied field by field, so that what a stream does not carry is left alone. A version 0 game
  // keeps the remap already in the state, and a version 1 game keeps oldSaveBytes.
  for (int i = 0; i < kActors; ++i) {
    Actor& a = s.actors[i];
    const Actor& saved = g.actors[i];
    a.facing = saved.facing;
    a.slot = saved.slot;
    a.room = saved.room;
    a.costume = saved.costume;
    a.y = saved.y;
    a.x = saved.x;
    a.elevation = saved.elevation;
    a.talkColour = saved.talkColour;
    a.talkSound = saved.talkSound;
    if (g.version == 0) {
      std::memcpy(a.oldSaveBytes, saved.oldSaveBytes, sizeof(a.oldSaveBytes));
    } else {
      std::memcpy(a.remap, saved.remap, sizeof(a.remap));
    }
  }
  std::memcpy(s.room.alias, g.alias, sizeof(g.alias));
  sc.current = g.current;
  for (int i = 0; i < kScriptSlots; ++i) sc.slots[i] = g.slots[i];
  for (int i = 0; i < kVerbSlots; ++i) s.verbs[i] = g.verbs[i];

  for (const SavedBlock& saved : g.blocks) {
    ResourceTables& t = s.tables;
    // A reference into the table, so the assignments below change the table itself. readRecords
    // lets just these two types into blocks.
    uint32_t& entry = saved.type == kSavedStrings ? t.strings[saved.number] : t.inventory[saved.number];
    if (entry != 0) {
      ZindleFree(entry);  // a second record for the same entry replaces the first
      // Cleared before the allocation, so the table does not name a freed block while
      // ZindleAllocOrPurge runs.
      entry = 0;
    }
    const uint32_t block = ZindleAllocOrPurge(saved.size);
    uint8_t* b = ZindleBlock(block);
    // Bytes 0 and 1 of the new block are left as the allocation made them. For an image of 20
    // bytes this copies 17, bytes 3 to 19; then byte 2 gets the type and byte 3 the record's
    // number, which overrides the image's own.
    std::memcpy(b + 3, bytes + saved.imageAt + 3, saved.size - 3u);
    b[2] = saved.type;
    b[3] = saved.number;
    entry = block;
    if (saved.type == kSavedInventory) t.inventoryObject[saved.number] = saved.object;
  }
  // Disks are characters, not numbers. One pass per disk groups the loads: records on disks '2',
  // '1', '2' load second, first, third.
  for (uint8_t disk = '0'; disk <= '9'; ++disk) {
    // Each pass stores all the saved uses again but loads just those on its disk, so uses are in
    // place before later disks load and are restored after them.
    for (const SavedUse& use : g.uses) loadAndStoreUse(use, diskOf(use) == disk);
  }
  // Runs last, with the actors' fields, the blocks and the resources already in place.
  ZindleSeatActorsAfterLoad();
}

}  // namespace zindle
