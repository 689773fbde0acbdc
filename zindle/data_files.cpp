/*
 * Reads the resource index and loads rooms, costumes, scripts and sounds from numbered data files
 * into heap blocks. ZindleParseIndex must run first, since the loaders check their numbers against
 * s.index. They then hand a file and offset to loadFrom, which finds the record and lets
 * readResource build the block. The block is entered in s.tables, where a nonzero entry makes
 * later loads return at once. One data file stays open between loads, and file bytes are XORed
 * with files.key.
 */
#include "zindle/data_files.h"

#include <cstdio>
#include <cstring>

#include "classic/host/classic_file_shim.h"
#include "runtime/byte_order.h"
#include "runtime/job.h"
#include "zindle/cursor.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/input.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr uint32_t kReadPiece = 512;
constexpr size_t kIndexBufferSize = 4096;  // larger than the largest index the capacities allow

ClassicFileHandle* handleOf(int handle) {
  // Null for a number out of range or a closed slot; the file functions then do nothing.
  return handle >= 0 && handle < kFileHandles ? zs().files.handles[handle] : nullptr;
}

// Bounds-checked reader over the unscrambled index image.
struct IndexReader {
  const uint8_t* bytes;
  size_t size;
  size_t at = 0;
  uint8_t Byte() {
    if (at >= size) ZindleDataError("index %s: cut short at byte %zu", fmt::kIndexName, at);
    return bytes[at++];
  }
  uint16_t Word() {
    // Read in its own statement, because C++ does not fix which operand of | is evaluated first.
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
};

void readTable(IndexReader& in, const char* what, int capacity, int* count, uint8_t* files, uint16_t* offsets) {
  const int n = in.Byte();
  // Checked before the arrays are filled, as n comes from the file.
  if (n > capacity) ZindleDataError("index %s: %d %s entries, at most %d", fmt::kIndexName, n, what, capacity);
  *count = n;
  // All file numbers come first, then all offsets: three entries take 1 + 3 + 6 = 10 bytes.
  for (int i = 0; i < n; ++i) files[i] = in.Byte();
  for (int i = 0; i < n; ++i) offsets[i] = in.Word();
}

// Waits for a key or a click after a damaged record; the loader then reads again.
void retryWait() {
  ZindleState& s = zs();
  static const char kRetry[] = "ERROR READING FILE.  HIT KEY TO RETRY";
  ZindleClearMessageLine();
  for (size_t i = 0; i < sizeof(kRetry) - 1; ++i) s.text.message[i] = static_cast<uint8_t>(kRetry[i]);
  s.text.messageColour = 4;
  s.text.messageDirty = true;
  ZindleDrawTextLines();
  // Earlier input is dropped so that only a new key or click answers, and the answer is dropped
  // below so that it does nothing else.
  s.input.click = 0;
  s.input.key = 0;
  s.files.retrying = true;
  while (s.input.click == 0 && s.input.key == 0) {
    // Only the host can answer, and only between passes of the job.
    if (qon::Job::GetCurrent().GetState() == 0 || s.host.stopRequested) {
      ZindleDataError("a record's check byte is not 0 and nothing can answer the retry");
    }
    qon::Job::Yield();
    ZindleReadInput(true);
  }
  s.files.retrying = false;
  s.input.click = 0;
  s.input.key = 0;
}

// Reads the record at the file position into a new block of this type and
// number; 0 when the record was damaged and the wait for a retry ended.
uint32_t readResource(int type, int number, const char* what, int file, uint16_t offset) {
  ZindleState& s = zs();
  ZindleBusyBegin();
  // A cursor already on the screen would not be drawn again, so it is lifted first.
  ZindleRestoreUnderCursor();
  ZindleDrawCursor();
  s.files.key = fmt::kDataKey;
  const int handle = s.files.cachedHandle;
  const uint16_t size = ZindleReadWord(handle);
  const uint8_t check = ZindleReadByte(handle);
  if (check != 0) {
    retryWait();
    return 0;
  }
  // Reads past the end give 0, so an offset beyond the file arrives here as size 0 with a check
  // byte of 0, not at the retry.
  if (size < fmt::kRecordHeader) {
    ZindleDataError("%s %d (file %02d, offset %u): record of %u bytes (under 4, or past its file)", what, number, file,
                    offset, size);
  }
  if (size > fmt::kMaxRecordSize) {
    ZindleDataError("%s %d (file %02d, offset %u): record of %u bytes, at most %d", what, number, file, offset, size,
                    fmt::kMaxRecordSize);
  }
  const uint32_t block = ZindleAllocOrPurge(size);
  uint8_t* b = ZindleBlock(block);
  b[2] = 0;
  uint32_t done = 0;
  // The size counts the three bytes already read. A record of 1000 bytes leaves 997, read as
  // pieces of 512 and 485.
  const uint32_t want = size - 3u;
  while (done < want) {
    const uint32_t piece = want - done < kReadPiece ? want - done : kReadPiece;
    const uint32_t got = ZindleReadItems(ZindleBlock(block) + 3 + done, 1, piece, handle);
    if (got != piece) {
      ZindleFree(block);
      ZindleDataError("%s %d (file %02d, offset %u): record of %u bytes runs past its file", what, number, file, offset,
                      size);
    }
    done += got;
  }
  b = ZindleBlock(block);
  // The pieces were read without the key, unlike the size and check byte, so they are decoded
  // here, once.
  for (uint32_t i = 3; i < size; ++i) b[i] ^= s.files.key;
  b[2] = static_cast<uint8_t>(type);
  // Replaces the record's own fourth byte, which was read and decoded with the rest.
  b[3] = static_cast<uint8_t>(number);
  ZindleBusyEnd();
  return block;
}

// The load loop shared by every resource kind.
uint32_t loadFrom(int type, int number, int file, uint16_t offset, const char* what) {
  ZindleState& s = zs();
  uint32_t block = 0;
  s.files.readingFile = file;
  // Goes round again only after a damaged record and the wait for a key or click.
  while (block == 0) {
    ZindleBusyBegin();
    if (file != s.files.cachedFile) {
      ZindleCloseFile(s.files.cachedHandle);
      ZindleOpenDataFile(file);
    }
    // A file that is not there would read as a record of 0 bytes: say what it is.
    if (s.files.cachedHandle == kNoHandle) ZindleDataError("%s %d: its data file cannot be opened", what, number);
    // Needed on each pass, because a failed attempt has already read past the record's first three
    // bytes.
    ZindleSeekFile(s.files.cachedHandle, offset, 0);
    block = readResource(type, number, what, file, offset);
  }
  s.files.readingFile = -1;
  ZindleBusyEnd();
  return block;
}

bool namesFile(int file) { return file >= 1 && file <= fmt::kMaxDataFile; }

}  // namespace

// Takes the lowest free slot. kNoHandle means either that the file did not open or that the slots
// are all in use; only the first letter of mode counts.
int ZindleOpenFile(const char* name, const char* mode) {
  FileState& f = zs().files;
  for (int i = 0; i < kFileHandles; ++i) {
    if (f.handles[i] != nullptr) continue;
    ClassicFileHandle* h = ClassicFileShim::Open(name, mode && mode[0] == 'w' ? 1 : 0);
    if (!h) return kNoHandle;
    f.handles[i] = h;
    return i;
  }
  return kNoHandle;
}

uint32_t ZindleReadItems(void* buffer, uint32_t size, uint32_t count, int handle) {
  ClassicFileHandle* h = handleOf(handle);
  if (!h || size == 0) return 0;
  // Counts whole items: 10 bytes read with size 4 give 2. The test above keeps size 0 out of this
  // division.
  return ClassicFileShim::Read(buffer, size * count, h) / size;
}

void ZindleSeekFile(int handle, int32_t offset, int origin) {
  if (ClassicFileHandle* h = handleOf(handle)) ClassicFileShim::Seek(h, offset, origin);
}

void ZindleCloseFile(int handle) {
  FileState& f = zs().files;
  ClassicFileHandle* h = handleOf(handle);
  if (!h) return;
  ClassicFileShim::Close(h);
  f.handles[handle] = nullptr;
}

void ZindleCloseAllFiles() {
  // May be called before the state exists.
  if (!detail::g_state) return;
  FileState& f = zs().files;
  for (int i = 0; i < kFileHandles; ++i) ZindleCloseFile(i);
  f.cachedFile = kNoCachedFile;
  f.cachedHandle = kNoHandle;
}

uint8_t ZindleReadByte(int handle) {
  const uint8_t key = zs().files.key;
  uint8_t byte = key;  // past the end the shim reads nothing: the byte comes out as 0
  ZindleReadItems(&byte, 1, 1, handle);
  return static_cast<uint8_t>(byte ^ key);
}

uint16_t ZindleReadWord(int handle) {
  // The low byte must be read first, since each read moves the file position.
  const uint8_t lo = ZindleReadByte(handle);
  return static_cast<uint16_t>(lo | (ZindleReadByte(handle) << 8));
}

void ZindleWriteByte(uint8_t value, int handle) {
  FileState& f = zs().files;
  ClassicFileHandle* h = handleOf(handle);
  if (!h) return;
  // XOR undoes itself, so ZindleReadByte gives the value back as long as the key is the same.
  const uint8_t byte = static_cast<uint8_t>(value ^ f.key);
  f.bytesWritten += ClassicFileShim::Write(&byte, 1, h);
}

void ZindleWriteWord(uint16_t value, int handle) {
  ZindleWriteByte(static_cast<uint8_t>(value), handle);
  ZindleWriteByte(static_cast<uint8_t>(value >> 8), handle);
}

void ZindleOpenDataFile(int n) {
  FileState& f = zs().files;
  ZindleCloseFile(f.cachedHandle);
  char name[32];
  std::snprintf(name, sizeof(name), fmt::kDataNameFormat, n);
  f.cachedHandle = ZindleOpenFile(name, "r");
  // Set even when the open failed, so a matching cachedFile does not prove an open file; loadFrom
  // checks the handle as well.
  f.cachedFile = static_cast<uint8_t>(n);
  ++f.opens;
}

void ZindleReadIndex() {
  ZindleState& s = zs();
  // Makes the next load open its data file afresh.
  s.files.cachedFile = kNoCachedFile;
  s.files.key = fmt::kDataKey;
  // readingFile is 0 for the index, a file number during a load and -1 once either has finished.
  s.files.readingFile = 0;
  const int handle = ZindleOpenFile(fmt::kIndexName, "r");
  if (handle == kNoHandle) ZindleDataError("index %s: cannot be opened", fmt::kIndexName);
  uint8_t bytes[kIndexBufferSize];
  const uint32_t size = ZindleReadItems(bytes, 1, sizeof(bytes), handle);
  ZindleCloseFile(handle);
  // ZindleReadItems delivers raw bytes, and ZindleParseIndex expects them decoded.
  for (uint32_t i = 0; i < size; ++i) bytes[i] ^= s.files.key;
  ZindleParseIndex(bytes, size);
  s.files.readingFile = -1;
}

void ZindleParseIndex(const uint8_t* bytes, size_t size) {
  ZindleState& s = zs();
  ResourceIndex& index = s.index;
  // Cleared first, so entries of an earlier index do not survive a shorter one.
  index = ResourceIndex{};
  IndexReader in{bytes, size};
  in.Word();  // read and ignored
  const int objects = in.Word();
  if (objects > fmt::kMaxObjects) ZindleDataError("index %s: %d objects, at most %d", fmt::kIndexName, objects, fmt::kMaxObjects);
  std::memset(s.room.objectFlags, 0, sizeof(s.room.objectFlags));
  for (int i = 0; i < objects; ++i) s.room.objectFlags[i] = in.Byte();
  const int rooms = in.Byte();
  if (rooms > fmt::kRoomEntries) ZindleDataError("index %s: %d room entries, at most %d", fmt::kIndexName, rooms, fmt::kRoomEntries);
  index.roomCount = rooms;
  for (int i = 0; i < rooms; ++i) index.roomDisk[i] = in.Byte();
  // The words must still be consumed, or the costume table would be read from the wrong place.
  // Rooms do not need them: each is loaded from offset 0 of the file with its own number.
  for (int i = 0; i < rooms; ++i) in.Word();  // room offsets: read and ignored
  readTable(in, "costume", fmt::kCostumeEntries, &index.costumeCount, index.costumeFile, index.costumeOffset);
  readTable(in, "script", fmt::kScriptEntries, &index.scriptCount, index.scriptFile, index.scriptOffset);
  readTable(in, "sound", fmt::kSoundEntries, &index.soundCount, index.soundFile, index.soundOffset);
}

void ZindleLoadRoom(int room) {
  ZindleState& s = zs();
  int r = room;
  // Bit 7 marks an alias: room 0x85 stands for the room in alias[5]. The range check below applies
  // to the result.
  if (r & 0x80) {
    const int entry = r & 0x7F;
    if (entry >= kAliasEntries) ZindleDataError("room %d: alias entry %d outside the table of %d", room, entry, kAliasEntries);
    r = s.room.alias[entry];
  }
  // Entry 0 counts too, so an index of 10 entries covers rooms 1 to 9.
  if (r < 1 || r > fmt::kMaxRoom || r >= s.index.roomCount) {
    ZindleDataError("room %d: no index entry (rooms 1-%d, %d entries)", r, fmt::kMaxRoom, s.index.roomCount);
  }
  ResourceTables& t = s.tables;
  if (t.rooms[r - 1] != 0) return;
  t.rooms[r - 1] = loadFrom(kRoomBlock, r, r, 0, "room");
  // Keeps bit 7 and sets the rest to 1: 0x85 becomes 0x81. roomAge is indexed by r, but rooms by r
  // - 1.
  t.roomAge[r] = static_cast<uint8_t>((t.roomAge[r] & 0x80) | 1);
}

void ZindleLoadCostume(int n) {
  ZindleState& s = zs();
  if (n == 0) return;
  if (n < 0 || n > fmt::kMaxCostume) ZindleDataError("costume %d: outside 1-%d", n, fmt::kMaxCostume);
  if (s.tables.costumes[n] != 0) return;
  // A number in range but without a usable index entry is no error; the table entry stays 0, which
  // costumeOf takes as no costume.
  if (n >= s.index.costumeCount || !namesFile(s.index.costumeFile[n])) return;
  s.tables.costumes[n] = loadFrom(kCostumeBlock, n, s.index.costumeFile[n], s.index.costumeOffset[n], "costume");
}

void ZindleLoadScript(int n) {
  ZindleState& s = zs();
  // Script 0 is an ordinary script, while 0 means nothing to load for costumes and sounds.
  if (n < 0 || n >= fmt::kScripts) ZindleDataError("script %d: outside 0-%d", n, fmt::kScripts - 1);
  if (s.tables.scripts[n] != 0) return;
  if (n >= s.index.scriptCount || !namesFile(s.index.scriptFile[n])) return;
  s.tables.scripts[n] = loadFrom(kScriptBlock, n, s.index.scriptFile[n], s.index.scriptOffset[n], "script");
}

void ZindleLoadSound(int n) {
  ZindleState& s = zs();
  if (n == 0) return;  // the built-in silent sound
  if (n < 0 || n >= fmt::kSounds) ZindleDataError("sound %d: outside 1-%d", n, fmt::kSounds - 1);
  if (s.tables.sounds[n] != 0) return;
  if (n >= s.index.soundCount || !namesFile(s.index.soundFile[n])) return;
  s.tables.sounds[n] = loadFrom(kSoundBlock, n, s.index.soundFile[n], s.index.soundOffset[n], "sound");
}

void ZindleBusyBegin() {
  BusyState& b = zs().busy;
  // Calls nest: loadFrom and readResource both begin, and only the first sets the level and
  // cursor.
  if (++b.counter == 1) {
    b.level = 1;
    b.cursor = 1;
  }
}

void ZindleBusyEnd() {
  BusyState& b = zs().busy;
  if (b.counter >= 2) {
    --b.counter;
  } else {
    // The last end clears the flags, and an end without a begin leaves the counter at 0.
    b.counter = 0;
    b.level = 0;
    b.cursor = 0;
  }
}

}  // namespace zindle
