#pragma once
// Encodes 8-bit indexed pictures into the classic engine's image blocks: a
// room background becomes "SMAP" (one strip per 8 columns, colour code B in
// row order) followed by "ZP01".."ZP03" mask blocks. The engine's decoders in
// classic/graphics/strip_codecs.h read what this writes.

#include <cstdint>
#include <string>
#include <vector>

namespace classic_builder {

// An 8-bit indexed picture, row by row. A picture with a transparent index
// has its strips that hold that index written in a transparent method, which
// the engine draws leaving those pixels out (an object's picture over the
// room; the index must be the room's transparent colour).
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  int transparent = -1;      // 0-255, or -1: every pixel is drawn
};

// Reads a binary "P5" picture file with a maximum value of 255 (every byte a
// palette index). False with a message on anything else.
bool ReadIndexedPicture(const std::string& path, IndexedPicture* picture, std::string* error);

// One strip (8 columns from column x) in code B, row order, with the smallest
// literal width (4-8 bits) that holds every colour of the strip; transparent
// (methods 44-48) when the strip holds the picture's transparent index.
std::vector<uint8_t> EncodeStrip(const IndexedPicture& picture, int x);

// One mask strip: height bytes (bit 7 = leftmost pixel) in the z-plane
// run-length code.
std::vector<uint8_t> EncodeMaskStrip(const std::vector<uint8_t>& maskBytes);

// The contents of a room's "IM00": "SMAP" then one "ZP0n" per mask picture
// (a non-zero pixel hides actors). The width must be a multiple of 8 and every
// mask the picture's size; false with a message otherwise.
bool EncodeRoomImage(const IndexedPicture& picture, const std::vector<IndexedPicture>& masks,
                     std::vector<uint8_t>* im00Contents, std::string* error);

}  // namespace classic_builder
