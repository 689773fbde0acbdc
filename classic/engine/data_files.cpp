/*
 * Reads the game's index, works out which file and offset hold each room, and copies single
 * resources from there into resource memory. At start-up readMaxsBlock must come first: it reads
 * the table sizes and registers the resource types that readIndex then fills with rooms and
 * offsets. Later loadResource turns a type and number into a room, lets openRoomFile make that
 * room's file current, and reads at the room's offset plus the resource's own. The open handle,
 * the current room and the room offsets are shared state that openRoomFile changes together. A
 * file that will not open brings up a message and another try; contradictory data ends in
 * fatalError.
 */
#include "classic/engine/data_files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "classic/engine/arrays.h"
#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files_check.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_localization.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: helpers, the index passes, room names, room files, resource loads,
// the missing-file message, shut-down.

namespace {

constexpr int kRoomNamesTemp = 7;      // temp resource holding the "RNAM" copy
constexpr int kMissingFileVariable = 91;
constexpr int kReadFailedVariable = 92;
// Reads tried in a row before the player is asked about the file; loadResource then starts another
// round.
constexpr int kLoadAttempts = 5;
// One byte for the room number, then a name of fixed length, which may fill its space without a
// closing zero.
constexpr int kRoomNameEntry = 1 + format::kRoomNameLength;

DataFileState& data() { return vraskState().data; }
ResourceTypeTable& rooms() { return vraskState().resources.types[kResRoom]; }
int dataHandle() { return vraskState().io.currentDataFile; }

// Opens the index as the current data file, closing whatever was current.
void openIndex() {
  // With type and number at zero, a message about a missing index carries an empty tag and the
  // number 0 instead of the last resource loaded.
  data().loadingType = 0;
  data().loadingNumber = 0;
  // Closing first matters: if the index were still current, openRoomFile(0) would return at once
  // and the walk would start wherever the last read stopped.
  openRoomFile(-1);
  openRoomFile(0);
}

void closeIndex() { openRoomFile(-1); }

// `start` is the position of the header itself and `length` counts that header, so start + length
// is where the next block begins.
struct IndexBlock {
  uint32_t tag;
  uint32_t start;
  uint32_t length;
};

// Reads the next block header; false at the end of the file.
bool nextIndexBlock(IndexBlock* block) {
  block->start = engineTell(dataHandle());
  block->tag = readTag();
  block->length = readU32BE();
  if (engineEof(dataHandle()) || engineReadError()) return false;
  // A shorter length would make the unsigned subtraction in requireContents wrap, and a length of
  // zero would send the walk back to the same header for ever.
  if (block->length < format::kBlockHeaderSize) {
    fatalError("Bad block length %u for %s in directory", block->length, tagText(block->tag));
  }
  return true;
}

// A length that reaches past what a seek can name goes to the end of the file
// (the seek clamps), so the walk always moves forward and ends.
void skipToEnd(const IndexBlock& block) {
  const uint64_t end = static_cast<uint64_t>(block.start) + block.length;
  engineSeek(dataHandle(), static_cast<int32_t>(end > INT32_MAX ? INT32_MAX : end), 0);
}

// Refuses a block too short for the fields the engine is about to read from it.
void requireContents(const IndexBlock& block, uint64_t bytes) {
  if (block.length - format::kBlockHeaderSize < bytes) {
    fatalError("Block %s too short in directory (%u bytes)", tagText(block.tag), block.length);
  }
}

void readMaxs(const IndexBlock& block) {
  requireContents(block, 2 * format::kMaxsFieldCount);
  // Fields are numbered from 1, as the kMaxs constants index them, so slot 0 of maxs is not filled
  // here.
  for (int field = 1; field <= format::kMaxsFieldCount; ++field) data().maxs[field] = readU16LE();
}

// Needs maxs from the earlier pass. The block holds a count, one owner and state byte for each
// object, then four class bytes for each: 100 objects take 2 + 500 bytes.
void readObjectDirectory(const IndexBlock& block) {
  const uint32_t objects = data().maxs[format::kMaxsGlobalObjects];
  requireContents(block, 2 + 5ull * objects);
  readU16LE();  // the block's own count; the sizes come from MAXS
  EngineTables& tables = vraskState().tables;
  readBlock(dataHandle(), tables.objectOwnerState, objects);
  for (uint32_t i = 0; i < objects; ++i) qon::StoreLE32(tables.objectClasses + 4 * i, readU32LE());
}

// The entries are stored as two columns, first all room bytes and then all offsets. With a count
// of 3 the rooms lie at bytes 2 to 4 and the offsets at 5, 9 and 13, 17 bytes in all. The count is
// checked against the table before anything is stored, and a smaller count leaves the remaining
// entries as they were.
void readDirectory(const IndexBlock& block, int type) {
  ResourceTypeTable& table = vraskState().resources.types[type];
  requireContents(block, 2);
  const int count = readU16LE();
  if (count > table.count) fatalError("Too many %ss (%d) in directory", table.name, count);
  requireContents(block, 2 + 5ull * count);
  for (int i = 0; i < count; ++i) table.rooms[i] = readByte();
  for (int i = 0; i < count; ++i) table.offsets[i] = readU32LE();
}

void readArrayDirectory(const IndexBlock& block) {
  const uint64_t end = static_cast<uint64_t>(block.start) + block.length;
  // Only a whole record of four 16-bit values is read. With one record and a two-byte end marker
  // the block is 18 bytes long; after the record the position is start + 16, and 24 is past 18, so
  // the loop ends without reading the marker.
  while (engineTell(dataHandle()) + 8ull <= end && !engineReadError()) {
    const int variable = readU16LE();
    if (variable == 0) break;
    const int a = readU16LE();
    const int b = readU16LE();
    const int kind = readU16LE();
    defineVariableArray(variable, kind == format::kArrayKindBytes ? kArrayKindByte : kArrayKindWord, a, b);
  }
}

// Must follow readMaxs, because many of the counts come from maxs; the others are fixed numbers.
void registerTypes() {
  const uint16_t* m = data().maxs;
  registerResourceType(kResCostume, format::kTagCOST, m[format::kMaxsCostumes], "costume", true);
  registerResourceType(kResRoom, format::kTagROOM, m[format::kMaxsRooms], "room", true);
  registerResourceType(kResSound, format::kTagSOUN, m[format::kMaxsSounds], "sound", true);
  registerResourceType(kResScript, format::kTagSCRP, m[format::kMaxsScripts], "script", true);
  registerResourceType(kResCharset, format::kTagCHAR, m[format::kMaxsCharsets], "charset", true);
  registerResourceType(kResDigitalFx, format::kTagNONE, 200, "digital_fx", true);
  registerResourceType(kResInventory, format::kTagNONE, m[format::kMaxsInventory], "inventory", false);
  registerResourceType(kResVerb, format::kTagNONE, m[format::kMaxsVerbs], "verb", false);
  registerResourceType(kResArray, format::kTagNONE, m[format::kMaxsArrays], "array", false);
  registerResourceType(kResFlobject, format::kTagNONE, m[format::kMaxsFlobjects], "flobject", false);
  // The room name list is kept in temp slot kRoomNamesTemp, which has to stay below this count.
  registerResourceType(kResTemp, format::kTagNONE, 10, "temp", false);
  registerResourceType(kResScaleTable, format::kTagNONE, 5, "scale table", false);
  registerResourceType(kResActorName, format::kTagNONE, 13, "actor name", false);
  registerResourceType(kResBuffer, format::kTagNONE, 10, "buffer", false);
  registerResourceType(kResBoxes, format::kTagNONE, 10, "boxes", false);
  registerResourceType(kResNewName, format::kTagNONE, 50, "new name", false);
}

// Fills `out` from a message format that may come from the game's data, without
// ever handing it to printf: "%s" takes the next argument as text, "%d" (also
// "%ld", "%i", "%u") as a number, "%%" is a percent sign; anything else is kept
// as written. Cut to the buffer.
void expandMessage(char* out, size_t size, const char* format, const char* file, const char* tag, int number) {
  size_t used = 0;
  int argument = 0;
  auto put = [&](const char* text) {
    while (*text && used + 1 < size) out[used++] = *text++;
  };
  // The position of a conversion picks the value, not its letter: the first gets the file name,
  // the second the tag, the third the number. Further ones add nothing to the text.
  auto putArgument = [&]() {
    char numberText[16];
    std::snprintf(numberText, sizeof(numberText), "%d", number);
    const char* values[] = {file, tag, numberText};
    if (argument < 3) put(values[argument]);
    ++argument;
  };
  for (const char* p = format; *p && used + 1 < size; ++p) {
    if (p[0] != '%') {
      out[used++] = *p;
      continue;
    }
    const char* conversion = p + 1;
    if (*conversion == 'l') ++conversion;
    if (*conversion == '%') {
      out[used++] = '%';
      p = conversion;
    } else if (*conversion == 's' || *conversion == 'd' || *conversion == 'i' || *conversion == 'u') {
      putArgument();
      p = conversion;
    } else {
      // Only the percent sign is written and `p` stays put, so the loop copies the following
      // characters as plain text: "%5d" comes out as "%5d".
      out[used++] = '%';
    }
  }
  out[used] = 0;
}

// Copies the text of the string array named by variable `variable` into the
// format buffer; false when that array is not defined.
bool copyGameText(int variable, char* buffer, size_t size) {
  // Until the variable table exists, as when the index is missing at start-up, there is no game
  // text and the caller uses its built-in message.
  if (!vraskState().tables.variables || variable >= data().maxs[format::kMaxsVariables]) return false;
  const int number = readGlobalVariable(variable);
  if (!isGlobLoaded(kResArray, number)) return false;
  const uint32_t bytes = getGlobSize(kResArray, number);
  const uint8_t* text = getGlobData(kResArray, number);
  // Twelve bytes of the size are not text, so a size of 20 allows at most 8 characters. This test
  // also keeps bytes - 12 below from wrapping.
  if (bytes <= 12) return false;
  size_t i = 0;
  for (; i + 1 < size && i < bytes - 12 && text[i] != 0; ++i) buffer[i] = static_cast<char>(text[i]);
  buffer[i] = 0;
  return true;
}

// Builds the message in two steps, the format in formatBuffer and the expanded text in
// messageBuffer, then shows it once. openRoomFile and loadResource call it from loops without a
// limit, so the quit test at the end is needed to leave them when the file never turns up.
void showMissingFile(const char* fileName, int textVariable) {
  DataFileState& d = data();
  if (!copyGameText(textVariable, d.formatBuffer, sizeof(d.formatBuffer))) {
    std::snprintf(d.formatBuffer, sizeof(d.formatBuffer), "%s", "Unable to find '%s' Press ENTER");
  }
  const int type = d.loadingType;
  // A type outside the table, such as the 0 set by openIndex, gives an empty tag instead of an
  // index out of range.
  const char* tag = type >= 1 && type < kResourceTypeLimit ? tagText(vraskState().resources.types[type].tag) : "";
  char tagCopy[8];
  std::snprintf(tagCopy, sizeof(tagCopy), "%s", tag);
  expandMessage(d.messageBuffer, sizeof(d.messageBuffer), d.formatBuffer, fileName, tagCopy, d.loadingNumber);
  ++d.missingFileReports;
  if (vraskState().queries.showMessageBox) {
    vraskState().queries.showMessageBox(d.messageBuffer, 1, 255);
  } else {
    hostDebugPrint(kErrorPrefix, d.messageBuffer);
    hostWaitTick();
  }
  // The host may stop the engine while the player is asked for the file.
  if (vraskState().quit) quitEngine();
}

}  // namespace

// Shows the message once and returns; trying the file again is left to the caller.
void reportMissingFile(const char* fileName, int type, int number) {
  data().loadingType = type;
  data().loadingNumber = number;
  showMissingFile(fileName, kMissingFileVariable);
}

// The first pass over the index. It walks all the blocks but reads only MAXS, since the tables
// must have their sizes before readIndex can fill them.
void readMaxsBlock() {
  closeDataFile();
  openIndex();
  int blocks = 0;
  IndexBlock block{};
  while (nextIndexBlock(&block)) {
    ++blocks;
    if (block.tag == format::kTagMAXS) readMaxs(block);
    skipToEnd(block);
  }
  closeIndex();
  // The end of the file and a read error both simply stop the walk, so this count is what reveals
  // an index that was cut short.
  if (blocks != format::kIndexBlockCount) fatalError("Not enough blocks read from directory max");
  // The order counts: registerTypes takes its sizes from the maxs values just read.
  registerTypes();
  loadClassicLocalization();
  allocEngineTables();
}

// The second pass, which fills the tables sized by readMaxsBlock. Unlike the first pass it refuses
// unknown tags.
void readIndex() {
  openIndex();
  int blocks = 0;
  IndexBlock block{};
  while (nextIndexBlock(&block)) {
    ++blocks;
    switch (block.tag) {
      // Known blocks with nothing to do here: MAXS was read in the first pass, and readRoomNames
      // fetches RNAM separately.
      case format::kTagRNAM:
      case format::kTagMAXS:
        break;
      case format::kTagDOBJ:
        readObjectDirectory(block);
        break;
      case format::kTagDROO:
        readDirectory(block, kResRoom);
        break;
      case format::kTagDSCR:
        readDirectory(block, kResScript);
        break;
      case format::kTagDCHR:
        readDirectory(block, kResCharset);
        break;
      case format::kTagDCOS:
        readDirectory(block, kResCostume);
        break;
      case format::kTagDSOU:
        readDirectory(block, kResSound);
        break;
      case format::kTagAARY:
        readArrayDirectory(block);
        break;
      default:
        fatalError("Bad ID (%08x) %s found in directory", block.tag, tagText(block.tag));
    }
    // Seeks from the block's start, so a reader may stop early, as readArrayDirectory does at its
    // end marker, without upsetting the walk.
    skipToEnd(block);
  }
  closeIndex();
  if (blocks != format::kIndexBlockCount) fatalError("Not enough blocks read from directory");
}

// Looks only at the first block, so RNAM has to lead the index. Otherwise no list is stored, and
// getRoomName ends in fatalError.
void readRoomNames() {
  openIndex();
  const uint32_t tag = readTag();
  const uint32_t length = readU32BE();
  if (tag == format::kTagRNAM && !engineReadError() && length >= format::kBlockHeaderSize) {
    const uint32_t size = length - format::kBlockHeaderSize;
    // One byte more than the block: the copy always ends with a terminating entry.
    uint8_t* names = allocGlob(kResTemp, kRoomNamesTemp, static_cast<int32_t>(size + 1));
    readBlock(dataHandle(), names, size);
    // The room number at the head of an entry is stored plain; only the name bytes after it are
    // converted. The inner test against `size` covers a last entry that is cut off.
    for (uint32_t entry = 0; entry < size && names[entry] != 0; entry += kRoomNameEntry) {
      for (uint32_t i = entry + 1; i < entry + kRoomNameEntry && i < size; ++i) {
        names[i] = format::LoadRoomNameByte(names[i]);
      }
    }
  }
  closeIndex();
}

// Searches the list made by readRoomNames and returns the first match. The result lives in a
// shared buffer that the next call overwrites.
const char* getRoomName(int room) {
  const uint8_t* names = isGlobLoaded(kResTemp, kRoomNamesTemp) ? getGlob(kResTemp, kRoomNamesTemp) : nullptr;
  const uint32_t size = names ? getGlobSize(kResTemp, kRoomNamesTemp) : 0;
  for (uint32_t entry = 0; entry + kRoomNameEntry <= size && names[entry] != 0; entry += kRoomNameEntry) {
    if (names[entry] == room) {
      std::memcpy(data().roomName, names + entry + 1, format::kRoomNameLength);
      data().roomName[format::kRoomNameLength] = 0;
      return data().roomName;
    }
  }
  fatalError("Room %d not a valid room", room);
}

// The handle is stored even when opening failed; closeDataFile applies the same range test and
// then only resets it.
bool openDataFile(const char* name) {
  closeDataFile();
  const int handle = engineOpen(name, kIoFileRead);
  vraskState().io.currentDataFile = handle;
  return handle > 0 && handle < kHandleTableSize;
}

// Leaves currentRoomFile alone, so openRoomFile would still take the old room as open. Use
// openRoomFile(-1) to have the next call open the file afresh.
void closeDataFile() {
  IoState& io = vraskState().io;
  const int handle = io.currentDataFile;
  // Closed whatever the current I/O mode: a savegame in memory may have changed it.
  if (handle > 0 && handle < kHandleTableSize && io.handles[handle]) {
    ClassicFileShim::Close(io.handles[handle]);
    io.handles[handle] = nullptr;
  }
  io.currentDataFile = -1;
}

// A room's offset is a cached place in the open disk file, with 0 for not yet known. The
// loose-file mark comes from the index and could not be rebuilt from a disk file, so it stays.
void clearRoomOffsets() {
  for (uint32_t& offset : rooms().offsets) {
    if (offset != format::kLooseRoomOffset) offset = 0;
  }
}

// Fills the cache from the list in the disk file just opened: a count byte, then five bytes for
// each room. Rooms beyond the table and rooms marked as loose are passed over.
void readRoomOffsets() {
  ResourceTypeTable& table = rooms();
  engineSeek(dataHandle(), format::kRoomOffsetCountPosition, 0);
  const int count = readByte();
  for (int i = 0; i < count && !engineReadError(); ++i) {
    const int room = readByte();
    const uint32_t offset = readU32LE();
    if (room < table.count && table.offsets[room] != format::kLooseRoomOffset) table.offsets[room] = offset;
  }
}

// Makes the file of `room` current and returns the offset to add to a resource's own: 0 for a
// loose file, the room's place for a disk file. The index gives 1, and -1 closes everything and
// gives 0xFFFFFFFF. A room that is already current returns at once, with no seek.
uint32_t openRoomFile(int room) {
  DataFileState& d = data();
  if (room == d.currentRoomFile) return d.currentRoomOffset;
  d.currentRoomFile = room;
  if (room == -1) {
    setDataFileKey(0);
    clearRoomOffsets();
    closeDataFile();
    d.currentRoomOffset = 0xFFFFFFFFu;
    return d.currentRoomOffset;
  }
  ResourceTypeTable& table = rooms();
  if (room != 0 && (room < 0 || room >= table.count)) fatalError("Room %d not a valid room", room);
  for (;;) {
    if (room == 0) {
      std::snprintf(d.fileName, sizeof(d.fileName), "%s", format::kIndexName);
      setDataFileKey(format::kDataFileKey);
      if (openDataFile(d.fileName)) {
        clearRoomOffsets();  // the disk file is no longer current
        d.currentRoomOffset = 1;
        return d.currentRoomOffset;
      }
    } else if (table.offsets[room] == format::kLooseRoomOffset) {
      const char* name = getRoomName(room);
      // The name comes from the index and becomes part of a path, so separators and control
      // characters are refused before opening.
      if (!IsPlainRoomName(name)) fatalError("Room %d has no plain file name", room);
      std::snprintf(d.fileName, sizeof(d.fileName), "%s%s", name, format::kLooseRoomExtension);
      setDataFileKey(0);
      if (openDataFile(d.fileName)) {
        clearRoomOffsets();
        d.currentRoomOffset = 0;
        return 0;
      }
    } else if (table.offsets[room] != 0) {
      // readRoomOffsets filled this in when the disk file was opened, and opening the index or a
      // loose file clears it, so no new open or key is needed.
      d.currentRoomOffset = table.offsets[room];
      return d.currentRoomOffset;
    } else {
      std::snprintf(d.fileName, sizeof(d.fileName), "%s.%03d", format::kDataPath, table.rooms[room] % 1000);
      // The key has to be set before readRoomOffsets reads from the file.
      setDataFileKey(format::kDataFileKey);
      if (openDataFile(d.fileName)) {
        readRoomOffsets();
        if (table.offsets[room] == format::kRoomOffsetListPosition) fatalError("Room %d not in %s", room, d.fileName);
        d.currentRoomOffset = table.offsets[room];
        return d.currentRoomOffset;
      }
    }
    // Reached when any of the three opens above failed; the loop then works out the file again
    // from the start.
    showMissingFile(d.fileName, kMissingFileVariable);
  }
}

int loadResource(int type, int number) {
  if (type < 1 || type >= kResourceTypeLimit) checkGlobType(type, number, "loadResource");
  ResourceTypeTable& table = vraskState().resources.types[type];
  if (number < 0 || number >= table.count) fatalError("%s %d > %d", table.name, number, table.count);
  // A room is its own room. Other types look theirs up in the directory, and a type without one
  // gets 0 and stops at the next test.
  const int room = type == kResRoom ? number : (table.directory ? table.rooms[number] : 0);
  if (room == 0) fatalError("%s %d undefined", table.name, number);
  const uint32_t resourceOffset = type == kResRoom ? 0 : table.offsets[number];
  if (resourceOffset == format::kNoResourceOffset) return 0;
  DataFileState& d = data();
  IoState& io = vraskState().io;
  for (;;) {
    d.loadingType = type;
    d.loadingNumber = number;
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
      // An error left from an earlier attempt would otherwise make this one fail too.
      io.error = false;
      const uint32_t roomOffset = openRoomFile(room);
      const int handle = dataHandle();
      // With the room at 1000 and the resource at 200, the tag is expected at 1200. The sum is
      // made in 64 bits so that it cannot wrap before it is clamped.
      const uint64_t position = static_cast<uint64_t>(roomOffset) + resourceOffset;
      engineSeek(handle, static_cast<int32_t>(position > INT32_MAX ? INT32_MAX : position), 0);
      const uint32_t tag = readTag();
      if (!io.error) {
        const bool tagMatches = tag == table.tag || (type == kResCostume && tag == format::kTagANIM);
        const uint32_t length = tagMatches ? readU32BE() : 0;
        // A wrong tag or an impossible length that was read without error is bad data, so it is
        // fatal at once; only failed reads are tried again.
        if (!tagMatches || (!io.error && length < format::kBlockHeaderSize)) {
          fatalError("%s %d not in room %d at %ld+%ld", table.name, number, room, static_cast<long>(roomOffset),
                     static_cast<long>(resourceOffset));
        }
        if (!io.error) {
          // Goes back over the tag and length so that they are stored too: `length` counts them,
          // and a block of length 500 fills exactly 500 bytes.
          engineSeek(handle, -static_cast<int32_t>(format::kBlockHeaderSize), 1);
          // A sound is placed and read whole before the sound timer may see it.
          const SoundBlockLock soundLock(type == kResSound);
          uint8_t* bytes = allocGlob(type, number, static_cast<int32_t>(length > 0x7FFFFFFF ? 0x7FFFFFFF : length));
          readBlock(handle, bytes, length);
          if (!io.error) {
            vraskState().tickCounter = 0;  // time spent loading is not game time
            return 1;
          }
          // Removes the half-read copy, which isGlobLoaded could otherwise take for a loaded
          // resource.
          freeGlob(type, number);
        }
      }
      // A failed read closes the file, so the next attempt opens it afresh.
      openRoomFile(-1);
    }
    // fileName still names the right file, because openRoomFile(-1) does not touch it.
    showMissingFile(d.fileName, kReadFailedVariable);
  }
}

// Although only a header is read, a room not in memory has its file made current, and a missing
// file is asked for as in a load.
uint32_t roomBlockSize(int room) {
  const ResourceTypeTable& table = rooms();
  if (room <= 0 || room >= table.count) return 0;
  if (isGlobLoaded(kResRoom, room)) return getGlobSize(kResRoom, room);
  IoState& io = vraskState().io;
  const uint32_t offset = openRoomFile(room);
  io.error = false;
  engineSeek(dataHandle(), static_cast<int32_t>(offset > INT32_MAX ? INT32_MAX : offset), 0);
  const uint32_t tag = readTag();
  const uint32_t length = readU32BE();
  return io.error || tag != table.tag ? 0 : length;
}

// Room 200 becomes roomMap[72]. The test for zero follows the mapping, so a room mapped to 0 is
// skipped as well.
void ensureLoaded(int type, int number) {
  if (type == kResRoom && number > 127) number = data().roomMap[number & 0x7F];
  if (number == 0) return;
  if (!isGlobLoaded(type, number)) loadResource(type, number);
}

void freeEngineTables() {
  freeGlobalTables();
  freeClassicLocalization();
  // Frees by type number in a set order; a newly registered type has to be added here or this loop
  // will not free it.
  for (int type : {16, 14, 10, 9, 11, 12, 13, 5, 8, 7, 17, 6, 2, 4, 1, 3}) freeGlobType(type);
}

}  // namespace vrask
