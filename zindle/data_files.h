#pragma once
// The Zindle data files: 16 handles over the classic file shim, every byte
// read or written through them XORed with the data key; the index read at
// every reset; resources loaded on demand into the data heap; the busy counter
// that shows the busy cursor while files are read.
//
// The open data file is cached (number 231 = none), so loads in a row from one
// file open it once. A record whose check byte is not 0 shows the retry message
// and waits for a key or click inside the interpreter's job (outside it, or
// once a stop is asked for, nothing can answer: fatal error 14).

#include <cstddef>
#include <cstdint>

namespace zindle {

int ZindleOpenFile(const char* name, const char* mode);  // 'w' first: write; 17 when no slot or no file
uint32_t ZindleReadItems(void* buffer, uint32_t size, uint32_t count, int handle);  // raw bytes; items read
void ZindleSeekFile(int handle, int32_t offset, int origin);  // origin 0 start, 1 current, 2 end
void ZindleCloseFile(int handle);        // handles above 16 are ignored
void ZindleCloseAllFiles();
uint8_t ZindleReadByte(int handle);      // unscrambled; 0 past the end and for handles above 16
uint16_t ZindleReadWord(int handle);     // low byte first
void ZindleWriteByte(uint8_t value, int handle);   // scrambled; counts the bytes written
void ZindleWriteWord(uint16_t value, int handle);
void ZindleOpenDataFile(int n);          // closes the cached handle, opens "Zindle/NN.lfl"

void ZindleReadIndex();                  // fatal error 14 when the index is missing or damaged
// Parses an unscrambled index image into the index tables and the object flags.
void ZindleParseIndex(const uint8_t* bytes, size_t size);

// Each loads its resource unless it is loaded. An index entry naming no data
// file loads nothing; a room without one is fatal error 14.
void ZindleLoadRoom(int room);           // room numbers with bit 0x80 go through the alias table
void ZindleLoadCostume(int n);
void ZindleLoadScript(int n);
void ZindleLoadSound(int n);

void ZindleBusyBegin();
void ZindleBusyEnd();

}  // namespace zindle
