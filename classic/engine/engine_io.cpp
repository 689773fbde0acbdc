/*
 * Moves bytes between the engine and a file, the temp resource that holds a savegame, or a bare
 * counter, as the mode set by the last engineOpen decides. Single bytes go through
 * currentDataFile, which the caller sets after opening, and the wider fields are built from them;
 * file blocks use the caller's handle. Mode, cursor, key and error flag are shared by all streams,
 * so a second open changes how the first handle behaves. A failed transfer only sets the flag, so
 * callers ask engineReadError afterwards.
 */
#include "classic/engine/engine_io.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr int kSaveMemoryTemp = 3;  // temp resource that holds a savegame in memory

IoState& io() { return vraskState().io; }

// Index 0, -1 and kMemoryHandle (16) lie outside 1 to 15 and give null, so a memory-mode handle
// cannot index past the array.
ClassicFileHandle* handleAt(int index) {
  if (index < 1 || index >= kHandleTableSize) return nullptr;
  return io().handles[index];
}

// The memory of the memory modes, looked up again on every access because the
// heap may have moved it.
uint8_t* saveMemory(uint32_t* size) {
  uint8_t* memory = getGlob(kResTemp, kSaveMemoryTemp);
  *size = memory ? getGlobSize(kResTemp, kSaveMemoryTemp) : 0;
  return memory;
}

void xorBytes(uint8_t* bytes, uint32_t count, uint8_t key) {
  if (key == 0) return;
  for (uint32_t i = 0; i < count; ++i) bytes[i] ^= key;
}

}  // namespace

int engineOpen(const char* name, int mode) {
  IoState& s = io();
  // Mode, cursor and error are reset before the file is tried, so a failed open also drops the
  // previous mode. The key and currentDataFile are kept.
  s.fileOpenMode = static_cast<int16_t>(mode);
  s.memoryCursor = 0;
  s.error = false;
  if (mode == kIoMemoryRead || mode == kIoMemoryWrite || mode == kIoSizeCount) return kMemoryHandle;
  if (mode != kIoFileRead && mode != kIoFileWrite) return -1;
  ClassicFileHandle* file = ClassicFileShim::Open(name, mode == kIoFileRead ? 0 : 1);
  if (!file) return -1;
  for (int i = 1; i < kHandleTableSize; ++i) {
    if (!s.handles[i]) {
      s.handles[i] = file;
      return i;
    }
  }
  // Every entry is in use: the stream would be lost, so it is closed and the open fails.
  ClassicFileShim::Close(file);
  return -1;
}

int engineClose(int handle) {
  IoState& s = io();
  // The current mode is tested, not the kind of handle: a file must be closed before a memory mode
  // is opened, or this returns without touching it.
  if (handle == -1 || (s.fileOpenMode != kIoFileRead && s.fileOpenMode != kIoFileWrite)) return -1;
  if (ClassicFileHandle* file = handleAt(handle)) {
    ClassicFileShim::Close(file);
    s.handles[handle] = nullptr;
  }
  return -1;
}

void closeAllEngineHandles() {
  IoState& s = io();
  for (int i = 1; i < kHandleTableSize; ++i) {
    if (s.handles[i]) ClassicFileShim::Close(s.handles[i]);
    s.handles[i] = nullptr;
  }
  // With -1 here the byte routines get a null file instead of an entry that a later open may fill.
  s.currentDataFile = -1;
}

bool engineEof(int handle) { return ClassicFileShim::Eof(handleAt(handle)); }

bool engineReadError() { return io().error; }

// The key stays in force across opens and in the memory modes, so it must be set to 0 before
// reading data that was stored plain.
void setDataFileKey(uint8_t key) { io().key = key; }

uint8_t readByte() {
  IoState& s = io();
  if (s.fileOpenMode == kIoFileRead) {
    uint8_t value = 0;
    if (ClassicFileShim::Read(&value, 1, handleAt(s.currentDataFile)) != 1) {
      s.error = true;
      return 0;
    }
    return value ^ s.key;
  }
  if (s.fileOpenMode == kIoMemoryRead) {
    uint32_t size = 0;
    const uint8_t* memory = saveMemory(&size);
    // A failed read returns 0 and leaves the cursor where it was.
    if (!memory || s.memoryCursor >= size) {
      s.error = true;
      return 0;
    }
    return memory[s.memoryCursor++] ^ s.key;
  }
  return 0;
}

namespace {
// The next N bytes of the current stream, each through readByte (and its scramble).
template <size_t N>
std::array<uint8_t, N> readBytes() {
  std::array<uint8_t, N> bytes;
  for (uint8_t& byte : bytes) byte = readByte();
  return bytes;
}
}  // namespace

uint32_t readTag() { return readU32LE(); }  // tags compare as little-endian words

uint32_t readU32BE() { return qon::LoadBE32(readBytes<4>().data()); }

uint16_t readU16LE() { return qon::LoadLE16(readBytes<2>().data()); }

uint32_t readU32LE() { return qon::LoadLE32(readBytes<4>().data()); }

void readBlock(int handle, void* buffer, uint32_t length) {
  IoState& s = io();
  auto* bytes = static_cast<uint8_t*>(buffer);
  if (s.fileOpenMode == kIoFileRead) {
    ClassicFileHandle* file = handleAt(handle);
    uint32_t done = 0;
    while (done < length) {
      const uint32_t piece = std::min(kBlockPiece, length - done);
      const uint32_t got = ClassicFileShim::Read(bytes + done, piece, file);
      // Only the bytes that arrived are descrambled, and before the short-read test, so after an
      // error the start of the buffer is plain data and the rest is untouched.
      xorBytes(bytes + done, got, s.key);
      done += got;
      if (got != piece) {
        s.error = true;
        return;
      }
    }
  } else if (s.fileOpenMode == kIoMemoryRead) {
    // The handle is ignored here; each byte past the end is stored as 0 and sets the error flag.
    for (uint32_t i = 0; i < length; ++i) bytes[i] = readByte();
  }
}

void writeBlock(int handle, const void* buffer, uint32_t length) {
  IoState& s = io();
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (s.fileOpenMode == kIoFileWrite) {
    ClassicFileHandle* file = handleAt(handle);
    uint32_t done = 0;
    while (done < length) {
      const uint32_t piece = std::min(kBlockPiece, length - done);
      const uint32_t put = ClassicFileShim::Write(bytes + done, piece, file);
      done += put;
      if (put != piece) {
        s.error = true;
        return;
      }
    }
  } else if (s.fileOpenMode == kIoMemoryWrite) {
    uint32_t size = 0;
    uint8_t* memory = saveMemory(&size);
    // length > size is tested first so that size - length cannot wrap. With size 8 and cursor 4, a
    // block of 4 fits and one of 5 fails, and a block that does not fit is not written at all.
    if (!memory || length > size || s.memoryCursor > size - length) {
      s.error = true;
      return;
    }
    std::memcpy(memory + s.memoryCursor, bytes, length);
    s.memoryCursor += length;
  } else if (s.fileOpenMode == kIoSizeCount) {
    s.memoryCursor += length;
  }
}

void writeByte(uint8_t value) {
  IoState& s = io();
  if (s.fileOpenMode == kIoFileWrite) {
    // After a failed transfer no more single bytes go to the file until engineOpen clears the
    // flag; writeBlock makes no such test.
    if (s.error) return;
    const uint8_t stored = value ^ s.key;
    if (ClassicFileShim::Write(&stored, 1, handleAt(s.currentDataFile)) != 1) s.error = true;
  } else if (s.fileOpenMode == kIoMemoryWrite) {
    uint32_t size = 0;
    uint8_t* memory = saveMemory(&size);
    if (!memory || s.memoryCursor >= size) {
      s.error = true;
      return;
    }
    memory[s.memoryCursor++] = value ^ s.key;
  } else if (s.fileOpenMode == kIoSizeCount) {
    ++s.memoryCursor;
  }
}

void writeU32LE(uint32_t value) {
  for (int i = 0; i < 4; ++i) writeByte(static_cast<uint8_t>(value >> (8 * i)));
}

void writeU16LE(uint16_t value) {
  writeByte(static_cast<uint8_t>(value));
  writeByte(static_cast<uint8_t>(value >> 8));
}

void engineSeek(int handle, int32_t position, int origin) {
  IoState& s = io();
  if (s.fileOpenMode == kIoFileRead || s.fileOpenMode == kIoFileWrite) {
    ClassicFileShim::Seek(handleAt(handle), position, origin);
  } else if (s.fileOpenMode >= kIoMemoryRead && s.fileOpenMode <= kIoSizeCount) {
    // origin is ignored and the position counts from the start. It is not checked here: the memory
    // transfers compare the cursor with the size.
    s.memoryCursor = static_cast<uint32_t>(position);
  }
}

uint32_t engineTell(int handle) {
  IoState& s = io();
  if (s.fileOpenMode == kIoFileRead || s.fileOpenMode == kIoFileWrite) return ClassicFileShim::Tell(handleAt(handle));
  if (s.fileOpenMode >= kIoMemoryRead && s.fileOpenMode <= kIoSizeCount) return s.memoryCursor;
  return 0;
}

// The mode alone picks the direction, so one list of calls can load, save or measure the same
// fields. The 16-bit length allows at most 65535 bytes a call.
void transferBlock(void* buffer, uint16_t length) {
  IoState& s = io();
  if (s.fileOpenMode == kIoFileRead || s.fileOpenMode == kIoMemoryRead) {
    readBlock(s.currentDataFile, buffer, length);
  } else if (s.fileOpenMode == kIoFileWrite || s.fileOpenMode == kIoMemoryWrite || s.fileOpenMode == kIoSizeCount) {
    writeBlock(s.currentDataFile, buffer, length);
  }
}

uint32_t swap32(const void* p) { return qon::LoadBE32(p); }
uint16_t readBE16(const void* p) { return qon::LoadBE16(p); }
uint16_t readLE16(const void* p) { return qon::LoadLE16(p); }

}  // namespace vrask
