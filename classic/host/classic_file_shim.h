#pragma once
// C-style files for the classic interpreters over the runtime's streams. Three
// kinds of name: save-slot names ("SAVE:Slot%d", "SAVE_ZL:%d") become memory
// streams over buffers the save manager owns; names registered in memory at
// start-up (the classic index and disk file) are read from their copy; anything
// else is a real file. Main thread only.

#include <cstdint>

#include "classic/host/classic_host_services.h"

class ClassicFileHandle;

class ClassicFileShim {
 public:
  static ClassicFileHandle* Open(const char* name, int mode);          // mode 0 read, 1 write; null on failure
  static void Close(ClassicFileHandle* handle);                        // null is ignored
  static uint32_t Read(void* buffer, uint32_t size, ClassicFileHandle* handle);         // bytes read
  static uint32_t Write(const void* buffer, uint32_t size, ClassicFileHandle* handle);  // bytes written
  static void Seek(ClassicFileHandle* handle, int32_t offset, int origin);  // origin 0 start, 1 current, 2 end
  static uint32_t Tell(ClassicFileHandle* handle);
  static bool Eof(ClassicFileHandle* handle);                          // also true for null or a closed stream
  // Bytes the stream can hold: a save slot's buffer size; a real file is not bounded (0xFFFFFFFF); 0 for null.
  static uint32_t Capacity(ClassicFileHandle* handle);
  // Reads the whole file into memory; later reads of that name come from the copy. False when it cannot be read.
  static bool RegisterMemoryFile(const char* name);
  static void FreeMemoryFiles();
  static void SetSaveStreamCallbacks(SaveStreamCallback classicSlots, SaveStreamCallback earlierGameSlots);
  static int OpenHandleCount();                                        // handles not yet closed (leak checks)
};
