#pragma once
// The engine's one small I/O layer with a single current mode. The same
// routines read data files (through the one-byte scramble), read and write
// savegames in files or in memory (temp resource 3), and count a savegame's
// size. Files are reached through ClassicFileShim.
//
// Traps: the single-byte routines and transferBlock always use the current
// data-file handle, whatever handle the caller holds; block writes are never
// scrambled, single-byte writes are.

#include <array>
#include <cstdint>

class ClassicFileHandle;

namespace vrask {

enum IoMode : int16_t {
  kIoFileRead = 1,
  kIoFileWrite = 2,
  kIoMemoryRead = 3,
  kIoMemoryWrite = 4,
  kIoSizeCount = 5,
};

inline constexpr int kHandleTableSize = 16;  // entry 0 is never handed out
inline constexpr int kMemoryHandle = 16;     // what the memory modes return, and a full table
inline constexpr uint32_t kBlockPiece = 65000;

struct IoState {
  int16_t fileOpenMode = 0;
  std::array<ClassicFileHandle*, kHandleTableSize> handles{};
  uint32_t memoryCursor = 0;
  bool error = false;           // a transfer moved fewer bytes than asked
  uint8_t key = 0;              // read scramble of the current data file
  int currentDataFile = -1;     // handle index used by the single-byte routines
};

int engineOpen(const char* name, int mode);                   // handle 1-15, 16 for memory modes, -1 on failure
int engineClose(int handle);                                  // always -1
bool engineEof(int handle);
bool engineReadError();
uint8_t readByte();
uint32_t readTag();                                           // little-endian: "DOBJ" reads as the tag of "DOBJ"
uint32_t readU32BE();
uint16_t readU16LE();
uint32_t readU32LE();
void readBlock(int handle, void* buffer, uint32_t length);   // descrambles; a short read sets the error flag
void writeBlock(int handle, const void* buffer, uint32_t length);  // never scrambled; a short write sets the error flag
void writeByte(uint8_t value);
void writeU32LE(uint32_t value);
void writeU16LE(uint16_t value);
void engineSeek(int handle, int32_t position, int origin);    // origin 0 start, 1 current, 2 end
uint32_t engineTell(int handle);
void transferBlock(void* buffer, uint16_t length);           // read in modes 1 and 3, write in 2, 4 and 5
void setDataFileKey(uint8_t key);
void closeAllEngineHandles();                                 // engine reset: closes every open entry

// Byte order of data in memory: lengths are big-endian, every other field little-endian.
uint32_t swap32(const void* p);
uint16_t readBE16(const void* p);
uint16_t readLE16(const void* p);

}  // namespace vrask
