#pragma once
// A costume resource as the actor code reads it: an 8-byte chunk header, then
// the costume data, whose offsets count from the data's first byte:
//   6      highest animation entry index
//   7      format: bit 7 always mirror; 0x58/0x59 16/32 colours, 0x60/0x61 the
//          same with shared frames
//   8      palette, 16 or 32 bytes
//   8+P    u16 offset of the command table
//   10+P   16 x u16 offsets of the limbs' frame tables
//   42+P   u16 offset of each animation entry (0 = none)
// Every read is checked against the resource's size: a costume whose offsets
// lead outside it stops the engine with a message naming the costume, never a
// read past the block. The view holds a heap address, so it is valid only
// until the next call that may allocate.

#include <cstdint>

namespace vrask {

inline constexpr uint8_t kCostumeShow = 122;     // 'z' shows the limb
inline constexpr uint8_t kCostumeHide = 121;     // 'y' hides the limb
inline constexpr uint8_t kCostumeNothing = 123;  // '{' draws nothing
inline constexpr uint8_t kCostumeMark = 124;     // '|' counts in markCounter
inline constexpr uint8_t kCostumeFirstSound = 113;
inline constexpr uint8_t kCostumeLastSound = 120;

class CostumeData {
 public:
  // The costume's data, loaded on demand; fatal when it is missing, shorter
  // than its header or of an unknown format ("Actor %d costume %d invalid").
  static CostumeData of(int actor, int costume);

  int number() const { return number_; }
  int format() const { return format_; }              // low 7 bits of the format byte
  bool alwaysMirror() const { return mirror_; }
  int colours() const { return colours_; }            // 16 or 32
  bool sharedFrames() const { return format_ == 0x60 || format_ == 0x61; }
  int highestAnim() const { return highestAnim_; }
  uint8_t paletteEntry(int i) const;                  // 0 <= i < colours()
  uint16_t animOffset(int entry) const;               // 0 when none; entry <= highestAnim()
  uint8_t command(uint32_t index) const;              // the command table's entry
  uint16_t frameOffset(int limb, int image) const;    // the limb's frame table entry
  uint8_t byteAt(uint32_t offset) const;              // any byte of the data, checked
  uint16_t wordAt(uint32_t offset) const;             // little-endian, checked
  uint32_t size() const { return size_; }

 private:
  [[noreturn]] void outside(const char* what, uint32_t offset) const;

  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  int number_ = 0;
  int format_ = 0;
  bool mirror_ = false;
  int colours_ = 16;
  int highestAnim_ = 0;
  uint32_t commandTable_ = 0;
};

}  // namespace vrask
