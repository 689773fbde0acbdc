#include "classic/engine/savegame_ops.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/cutscenes.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/input_ops.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_state.h"
#include "classic/engine/savegame_transfer.h"
#include "classic/engine/savegame_validation.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/cursor_image.h"
#include "classic/graphics/cursor_ops.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/transitions.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/host_hooks.h"
#include "classic/host/message_hooks.h"
#include "classic/sound/sound_ops.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"

namespace vrask {

// Sections: the stream writer, saving, reading a stream, loading, requests.

namespace {

using namespace savefmt;

SaveSessionState& session() { return vraskState().save; }

bool fullSaveSlot(int slot) { return slot != kMemorySlot && slot != kMeasureSlot; }

std::string slotName(int slot) {
  const char* name = ClassicShell().FormatSaveSlotName(slot);
  return name ? std::string(name) : std::string();
}

// ---- The stream writer ---------------------------------------------------------

// Chunks are written into a byte vector; openChunk remembers where the length
// goes and closeChunk writes it (big-endian, header included).
class ChunkWriter {
 public:
  std::vector<uint8_t> bytes;

  void openChunk(uint32_t tag) {
    uint8_t header[8];
    qon::StoreLE32(header, tag);
    qon::StoreBE32(header + 4, 0);
    open_.push_back(static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), header, header + 8);
  }
  void closeChunk() {
    const uint32_t start = open_.back();
    open_.pop_back();
    qon::StoreBE32(bytes.data() + start + 4, static_cast<uint32_t>(bytes.size()) - start);
  }
  void u16(uint16_t value) {
    uint8_t b[2];
    qon::StoreLE16(b, value);
    bytes.insert(bytes.end(), b, b + 2);
  }
  void u32(uint32_t value) {
    uint8_t b[4];
    qon::StoreLE32(b, value);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void raw(const uint8_t* data, uint32_t n) { bytes.insert(bytes.end(), data, data + n); }

 private:
  std::vector<uint32_t> open_;
};

// One resource of a type without a directory: its heap block size, type,
// number and the block's bytes (zeros past the resource's own size: blocks
// are zeroed when they are allocated), then an inventory object's table entry.
void writeGlobChunk(ChunkWriter& w, int type, int number) {
  if (type == kResFlobject || type == kResBuffer || (type == kResTemp && number != kMessageStackTemp)) return;
  const ResourceTypeTable& table = vraskState().resources.types[type];
  if (number >= static_cast<int>(table.address.size()) || !table.address[number]) return;
  const uint8_t* block = table.address[number];
  const uint32_t blockSize = heapBlockSize(block);
  w.openChunk(kTagGLOB);
  w.u32(blockSize);
  w.u16(static_cast<uint16_t>(type));
  w.u16(static_cast<uint16_t>(number));
  w.raw(block + kHeapBlockHeader, blockSize - kHeapBlockHeader);
  if (type == kResInventory) w.u16(qon::LoadLE16(vraskState().tables.inventory + 2 * number));
  w.closeChunk();
}

void writeUsedRecord(ChunkWriter& w) {
  ResourceMemoryState& res = vraskState().resources;
  // Sounds that play are listed as used, so a load fetches them again.
  ResourceTypeTable& sounds = res.types[kResSound];
  for (int number = 1; number < sounds.count; ++number) {
    if (isSoundRunning(number)) setGlobFlags(kResSound, number, 1);
  }
  w.openChunk(kTagUSED);
  const uint32_t lengthAt = static_cast<uint32_t>(w.bytes.size());
  w.u32(0);
  w.u16(kUsedRecordType);
  w.u16(kUsedRecordNumber);
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    const ResourceTypeTable& table = res.types[type];
    if (!table.directory) continue;
    for (int number = 1; number < table.count; ++number) {
      const uint8_t flags = table.flags[number];
      if ((flags & kGlobAgeMask) != 1 && !(flags & kGlobLocked)) continue;
      w.u16(static_cast<uint16_t>(type));
      w.u16(static_cast<uint16_t>(number));
      w.raw(&flags, 1);
      if (type == kResDigitalFx) w.u32(digitalFxOffset(number));
    }
  }
  w.u16(0);
  qon::StoreLE32(w.bytes.data() + lengthAt, static_cast<uint32_t>(w.bytes.size()) - lengthAt);
  w.closeChunk();
}

// The whole savegame in memory. With full set it carries the sound state.
std::vector<uint8_t> buildSaveStream(bool full) {
  ChunkWriter w;
  w.openChunk(kTagSAVE);
  w.openChunk(kTagVARS);
  std::unique_ptr<EngineImage> image = captureEngineImage();
  std::memcpy(image->description, session().description, sizeof(image->description));
  SaveTransfer out = SaveTransfer::Writer(&w.bytes);
  transferEngineState(out, *image);
  const uint32_t checksumAt = static_cast<uint32_t>(w.bytes.size()) - 4;
  w.closeChunk();
  if (full) {
    std::vector<uint8_t> sound(kMaxSoundState);
    const int n = saveSoundState(sound.data(), kMaxSoundState);
    const uint16_t stored = n > 0 && static_cast<uint32_t>(n) <= kMaxSoundState ? static_cast<uint16_t>(n) : 0;
    w.openChunk(kTagSNDD);
    w.u16(stored);
    w.raw(sound.data(), stored);
    w.closeChunk();
  }
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    const ResourceTypeTable& table = vraskState().resources.types[type];
    if (table.directory) continue;
    for (int number = 1; number < table.count; ++number) writeGlobChunk(w, type, number);
  }
  writeUsedRecord(w);
  w.closeChunk();
  qon::StoreLE32(w.bytes.data() + checksumAt,
                 saveStreamChecksum(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()), checksumAt));
  return std::move(w.bytes);
}

// ---- Reading a stream ------------------------------------------------------------

// The slot's whole savegame: temp resource 3 for slot 0, else the slot's
// stream through the file shim. False when there is nothing to read.
bool readSaveStream(int slot, std::vector<uint8_t>* out) {
  out->clear();
  if (slot == kMemorySlot) {
    const uint8_t* bytes = getGlob(kResTemp, kMemorySaveTemp);
    if (!bytes) return false;
    out->assign(bytes, bytes + getGlobSize(kResTemp, kMemorySaveTemp));
    return true;
  }
  ClassicFileHandle* file = ClassicFileShim::Open(slotName(slot).c_str(), 0);
  if (!file) return false;
  uint8_t header[kChunkHeader];
  bool ok = ClassicFileShim::Read(header, kChunkHeader, file) == kChunkHeader && qon::LoadLE32(header) == kTagSAVE;
  if (ok) {
    // Only the SAVE chunk is read: a save buffer is usually larger than its savegame.
    const uint32_t length = qon::LoadBE32(header + 4);
    const uint32_t available = ClassicFileShim::Capacity(file);
    const uint32_t wanted = length < kChunkHeader ? kChunkHeader : length;
    const uint32_t take = wanted < available ? wanted : available;
    out->resize(take);
    std::memcpy(out->data(), header, kChunkHeader);
    const uint32_t rest = take - kChunkHeader;
    ok = ClassicFileShim::Read(out->data() + kChunkHeader, rest, file) == rest;
  }
  ClassicFileShim::Close(file);
  return ok;
}

// ---- Loading ---------------------------------------------------------------------

// What the load holds once the stream was checked, before anything changes.
// The room's chunk offsets, local scripts and room objects point inside the
// saved room's block; a savegame whose offsets leave it is refused.
bool roomOffsetsHold(const EngineImage& image, char* message, int size) {
  if (image.currentRoom == 0) return true;
  const RoomState& room = image.room;
  const int expected = image.currentRoom > 127 ? image.roomMap[image.currentRoom & 0x7F] : image.currentRoom;
  if (room.resourceRoom != expected) {
    std::snprintf(message, static_cast<size_t>(size), "room resource %d for room %d", room.resourceRoom, image.currentRoom);
    return false;
  }
  const uint32_t blockSize = roomBlockSize(room.resourceRoom);
  auto inside = [blockSize](uint32_t offset) { return offset == 0 || (offset < blockSize && blockSize - offset >= 8); };
  bool ok = blockSize >= 8 && inside(room.image) && inside(room.exitCode) && inside(room.entryCode) && inside(room.palettes);
  for (uint32_t offset : image.script.localScripts) ok = ok && inside(offset);
  const int flobjects = vraskState().data.maxs[format::kMaxsFlobjects];
  const int rooms = vraskState().data.maxs[format::kMaxsRooms];
  for (int index = 1; ok && index <= room.objectCount; ++index) {
    const uint8_t* entry = image.roomObjects.data() + kRoomObjectEntryBytes * index;
    if (entry[22] == 0) {
      ok = inside(qon::LoadLE32(entry)) && inside(qon::LoadLE32(entry + 4));
    } else {
      ok = entry[22] < flobjects && entry[23] >= 1 && entry[23] < rooms && roomBlockSize(entry[23]) >= 8;
    }
  }
  if (!ok) std::snprintf(message, static_cast<size_t>(size), "offsets outside room %d", room.resourceRoom);
  return ok;
}

struct CheckedLoad {
  std::vector<uint8_t> stream;
  SaveLayout layout;
  std::unique_ptr<EngineImage> image;
  bool otherVersion = false;  // refused as a savegame of another version
  char message[160] = {};
};

bool prepareLoad(int slot, CheckedLoad* load) {
  if (!readSaveStream(slot, &load->stream)) {
    qon::DebugLog("savegame slot %d holds no savegame\n", slot);
    return false;
  }
  char* message = load->message;
  const SaveLimits limits = savegameLimits();
  const SaveCheck check = validateSaveStream(load->stream.data(), static_cast<uint32_t>(load->stream.size()), limits,
                                             &load->layout, message, sizeof(load->message));
  if (check == SaveCheck::kVersionMismatch) {
    load->otherVersion = true;
    return false;
  }
  if (check != SaveCheck::kOk) {
    qon::DebugLog("savegame slot %d refused: %s\n", slot, message);
    return false;
  }
  load->image = captureEngineImage();
  SaveTransfer in = SaveTransfer::Reader(load->stream.data() + load->layout.varsAt, load->layout.varsSize);
  transferEngineState(in, *load->image);
  if (in.failed() || !checkEngineImage(*load->image, message, sizeof(load->message)) ||
      !roomOffsetsHold(*load->image, message, sizeof(load->message))) {
    qon::DebugLog("savegame slot %d refused: %s out of range\n", slot, message);
    return false;
  }
  return true;
}

struct KeptSound {
  int number;
  uint8_t flags;
};

void restoreUsedResources(const SaveLayout& layout, std::vector<KeptSound>* kept) {
  // What the savegame does not list was not in use when it was made: a
  // resource used since then counts as aged, as it did at the save.
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    ResourceTypeTable& table = vraskState().resources.types[type];
    if (!table.directory) continue;
    for (int number = 1; number < table.count; ++number) {
      if ((table.flags[number] & kGlobAgeMask) == 1) setGlobFlags(type, number, 2);
    }
  }
  for (const SaveUsedEntry& entry : layout.used) {
    if ((entry.flags & kGlobAgeMask) == 1) {
      if (entry.type == kResDigitalFx) {
        loadDigitalSoundFx(entry.source);
      } else {
        ensureLoaded(entry.type, entry.number);
      }
    }
    setGlobFlags(entry.type, entry.number, entry.flags);
    if (entry.type == kResSound && !IsGlobLocked(entry.type, entry.number)) {
      // Locked while the rest loads, so that nothing purges it; given its byte back afterwards.
      kept->push_back({entry.number, entry.flags});
      vraskState().resources.types[kResSound].flags[entry.number] |= kGlobLocked;
    }
  }
}

// A flobject listed beyond the room's own objects is copied out of its room again.
void reloadFlobjects(int oldCount) {
  RoomState& room = vraskState().room;
  const uint8_t* block = getGlob(kResRoom, room.resourceRoom);
  const uint8_t* header = block ? findChunk(format::kTagRMHD, block) : nullptr;
  const int count = header && qon::LoadBE32(header + 4) > 12 ? header[12] : 0;
  if (count >= oldCount) return;
  struct Listed {
    int object, room, x, y;
  };
  std::vector<Listed> flobjects;
  for (int index = count + 1; index <= oldCount; ++index) {
    const uint8_t* entry = roomObjectEntry(index);
    if (entry[22] == 0) continue;
    flobjects.push_back({qon::LoadLE16(entry + 8), entry[23], qon::LoadLE16(entry + 10), qon::LoadLE16(entry + 12)});
  }
  room.objectCount = count;
  for (const Listed& f : flobjects) {
    LoadFlobject(f.object, f.room);
    uint8_t* entry = roomObjectEntry(room.objectCount);
    qon::StoreLE16(entry + 10, static_cast<uint16_t>(f.x));
    qon::StoreLE16(entry + 12, static_cast<uint16_t>(f.y));
  }
}

void rebuildScreen(const EngineImage& image) {
  const VirtScreen& main = image.screens.screens[kMainScreen];
  initVirtualScreens(0, kClassicHeight);
  virtualScreens().screenShown = true;
  transitionOut(kEffectInstant);
  initVirtualScreens(main.topline, main.topline + main.height);
  clampCamera();
  setVisibleStrips(cameraX());
  allocZPlaneBuffer();
  clearDrawQueue();
  markWholePaletteDirty();
  uploadPalette();
  uploadCursor();
  ScriptState& s = scriptState();
  s.codeBase = nullptr;  // the next fetch looks its block up again
  s.refreshRequest = true;
  // The cut above hid the picture; a game saved with its picture showing
  // shows it again at once rather than a black screen until the next room.
  if (image.screens.screenShown && !image.room.transitionPending) transitionIn(kEffectInstant);
}

}  // namespace

// ---- Saving ------------------------------------------------------------------------

void setSaveDescription(const char* text) {
  char* description = session().description;
  std::memset(description, 0, kDescriptionBytes);
  if (text) std::strncpy(description, text, kDescriptionBytes - 1);
}

uint32_t lastSaveSize() { return session().measuredSize; }

bool saveGameSlot(int slot) {
  SaveSessionState& s = session();
  s.fullSave = fullSaveSlot(slot);
  const std::vector<uint8_t> stream = buildSaveStream(s.fullSave);
  s.measuredSize = static_cast<uint32_t>(stream.size());
  const uint32_t size = static_cast<uint32_t>(stream.size());
  if (slot == kMeasureSlot) return true;
  if (slot != kKeepDataFileSlot) openRoomFile(-1);
  if (slot == kMemorySlot) {
    uint8_t* memory = allocGlob(kResTemp, kMemorySaveTemp, static_cast<int32_t>(size));
    std::memcpy(memory, stream.data(), size);
  } else {
    ClassicFileHandle* file = ClassicFileShim::Open(slotName(slot).c_str(), 1);
    if (!file) return false;
    // Too small a buffer fails before one byte of it changes.
    const bool fits = ClassicFileShim::Capacity(file) >= size;
    const bool written = fits && ClassicFileShim::Write(stream.data(), size, file) == size;
    ClassicFileShim::Close(file);
    if (!written) {
      qon::DebugLog("savegame slot %d not saved: %u bytes %s\n", slot, size, fits ? "not written" : "do not fit its buffer");
      return false;
    }
  }
  scriptState().refreshRequest = true;
  return true;
}

// ---- Loading -------------------------------------------------------------------------

bool loadGameSlot(int slot, bool warn) {
  CheckedLoad load;
  if (!prepareLoad(slot, &load)) {
    // The game goes on as it was: the frames a host held for the load flow
    // again, before a warning that waits for a key is drawn over them.
    syncAfterRefusedLoad();
    if (load.otherVersion) {
      if (warn) showWarning("%s", load.message);
      else qon::DebugLog("savegame slot %d refused: %s\n", slot, load.message);
    }
    return false;
  }
  SaveSessionState& save = session();
  VraskState& v = vraskState();
  const SaveLayout& layout = load.layout;
  const uint8_t* stream = load.stream.data();
  // 1-3: the data file, the sounds, the slot-0 flag, the inventory.
  if (slot != kKeepDataFileSlot) openRoomFile(-1);
  save.fullSave = fullSaveSlot(slot);
  if (slot != kMemorySlot) {
    stopAllSounds();
    if (hostSlotZeroSaved()) hostSetSlotZeroSaved(0);
  }
  if (v.tables.inventory) RMEM_clear(v.tables.inventory);
  if (save.fullSave) stopAllSounds();
  int16_t kept[5];
  for (int i = 0; i < 5; ++i) kept[i] = static_cast<int16_t>(readVariable(120 + i));
  // 4-5: the engine state, then the kept variables and the machine's own.
  const int oldObjectCount = load.image->room.objectCount;
  commitEngineImage(*load.image);
  for (int i = 0; i < 5; ++i) writeVariable(120 + i, kept[i]);
  setMachineVariables();
  // 7: the saved resources replace the unsaved ones.
  releaseUnsavedGlobs();
  for (const SaveGlobRef& glob : layout.globs) {
    const SoundBlockLock soundLock(glob.type == kResSound);
    uint8_t* bytes = allocGlob(glob.type, glob.number, static_cast<int32_t>(glob.blockSize - kHeapBlockHeader));
    std::memcpy(bytes, stream + glob.dataAt, glob.blockSize - kHeapBlockHeader);
    if (glob.type == kResInventory && v.tables.inventory) {
      qon::StoreLE16(v.tables.inventory + 2 * glob.number, glob.inventoryEntry);
    }
  }
  // 8-10: the data file, the resources in use, the memory copy.
  if (slot != kKeepDataFileSlot) openRoomFile(-1);
  std::vector<KeptSound> keptSounds;
  restoreUsedResources(layout, &keptSounds);
  if (slot == kMemorySlot) freeGlob(kResTemp, kMemorySaveTemp);
  // 11: flobjects come out of their rooms again.
  if (v.currentRoom != 0) reloadFlobjects(oldObjectCount);
  // A fade's buffers are not saved: a fade under way ends where it stands.
  if (v.palette.fadeStepsLeft > 0 && (!isGlobLoaded(kResTemp, kFadeCurrentTemp) || !isGlobLoaded(kResTemp, kFadeIncrementTemp))) {
    v.palette.fadeStepsLeft = 0;
  }
  // 12-13: the sound state, then the kept sounds' own bytes.
  save.soundRestoreFailed = false;
  if (save.fullSave && layout.hasSound) {
    save.soundRestoreFailed = restoreSoundState(stream + layout.soundAt, layout.soundSize) != 0;
  }
  for (const KeptSound& sound : keptSounds) v.resources.types[kResSound].flags[sound.number] = sound.flags;
  // 14-15: the screen, and the warning a failed sound state gives.
  rebuildScreen(*load.image);
  if (save.soundRestoreFailed && slot != kMemorySlot && slot != kKeepDataFileSlot) {
    showWarning("Sound Card Error... May Invalidate Savegame");
  }
  // 16: shake, the machine's variables, the room-1 placement, the host.
  setShake(v.virtualScreens.shakeRequested ? 1 : 0);
  writeVariable(70, 1);
  writeVariable(60, scriptState().displayText ? 1 : 0);
  if (actorRoom(5) == 1 && actorShown(5)) {
    for (int actor : {5, 7, 8}) actorRecord(actor).x += 40;
  }
  resetMusicVolumeFades();
  v.host.restartOrLoad = true;
  syncAfterLoad();
  // 17: without an open cutscene the input script hears which actor is current.
  bool cutsceneOpen = false;
  for (const ScriptSlot& s : scriptState().slots) cutsceneOpen = cutsceneOpen || (s.status != kSlotFree && s.cutsceneCount != 0);
  const int current = readVariable(1);
  if (!cutsceneOpen && current >= 1 && current <= 3) runInputScript(kInputVerb, 102 + current, 1);
  return true;
}

bool readSlotDescription(int slot, char description[40], bool* versionMatches) {
  std::memset(description, 0, kDescriptionBytes);
  if (versionMatches) *versionMatches = false;
  ClassicFileHandle* file = ClassicFileShim::Open(slotName(slot).c_str(), 0);
  if (!file) return false;
  // SAVE and VARS headers, then the version word and the description.
  uint8_t bytes[2 * kChunkHeader + 2 + kDescriptionBytes];
  const bool read = ClassicFileShim::Read(bytes, sizeof(bytes), file) == sizeof(bytes);
  ClassicFileShim::Close(file);
  if (!read || qon::LoadLE32(bytes) != kTagSAVE || qon::LoadLE32(bytes + kChunkHeader) != kTagVARS) return false;
  std::memcpy(description, bytes + 2 * kChunkHeader + 2, kDescriptionBytes - 1);
  if (versionMatches) *versionMatches = qon::LoadLE16(bytes + 2 * kChunkHeader) == currentSaveVersion();
  return true;
}

// ---- Requests --------------------------------------------------------------------------

bool runSaveRequest(int slot) {
  if (slot == kMemorySlot) hostMarkSlotZeroSaved();
  useDefaultCursor();
  const bool saved = saveGameSlot(slot);
  writeVariable(71, saved ? 201 : 202);
  restoreCursor();
  return saved;
}

bool runLoadRequest(int slot, bool warn) {
  useDefaultCursor();
  const bool loaded = loadGameSlot(slot, warn);
  writeVariable(71, loaded ? 203 : 204);
  restoreCursor();
  if (slot == kMemorySlot) hostMarkSlotZeroLoaded();
  return loaded;
}

}  // namespace vrask
