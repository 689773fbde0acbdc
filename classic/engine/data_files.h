#pragma once
// The classic data files: the index, the disk file that holds the rooms and
// everything stored in them, and loose room files. Names the files, reads the
// index at start-up, sizes the global tables, registers the resource types and
// loads one resource from its file into resource memory.

#include <cstdint>

namespace vrask {

inline constexpr int kMessageBufferSize = 96;
inline constexpr int kRoomMapSize = 128;

struct DataFileState {
  int currentRoomFile = -1;     // room whose file is current (-1 none, 0 the index)
  uint32_t currentRoomOffset = 0;
  uint16_t maxs[16] = {};       // MAXS fields 1-15
  uint8_t roomMap[kRoomMapSize] = {};  // rooms above 127 map through number & 0x7F
  int firstLocalScript = 0;
  char roomName[16] = {};       // getRoomName's result
  char fileName[64] = {};       // name of the file last opened for a room
  char formatBuffer[kMessageBufferSize] = {};
  char messageBuffer[kMessageBufferSize] = {};
  int missingFileReports = 0;   // how often the missing-file message was shown
  int loadingType = 0;          // the resource being loaded, for the missing-file message
  int loadingNumber = 0;
};

void readMaxsBlock();
void readIndex();
void readRoomNames();
const char* getRoomName(int room);
uint32_t openRoomFile(int room);
bool openDataFile(const char* name);
int loadResource(int type, int number);   // 1 loaded, 0 when no file holds it
void ensureLoaded(int type, int number);
// Bytes of a room's block: from memory when loaded, else from its header in
// its file (nothing is loaded). 0 for a room that is not there.
uint32_t roomBlockSize(int room);
void closeDataFile();
void clearRoomOffsets();
void readRoomOffsets();
void freeEngineTables();
void reportMissingFile(const char* fileName, int type, int number);

}  // namespace vrask
