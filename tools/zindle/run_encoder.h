#pragma once
// The run encodings of Zindle pictures (the interpreter's decoders are in
// zindle/room_view.cpp and zindle/costumes.cpp; the page
// docs/formats/zindle-data.md describes both sides).

#include <cstdint>
#include <vector>

namespace zindle_builder {

// Colour runs over pixels given pixel column by pixel column, each `rows` tall,
// colours 0-15. A copy-left run (a pixel equal to the one to its left) is never
// used in the picture's first pixel column, nor, with columnWidth 8, in the
// first pixel column of any room column: the interpreter decodes those apart.
std::vector<uint8_t> EncodeColourRuns(const std::vector<uint8_t>& pixels, int rows, int columnWidth);
// Mask runs: 0x80 | n then one byte repeated n times, or n then n bytes as they are.
std::vector<uint8_t> EncodeMaskRuns(const std::vector<uint8_t>& bytes);
// Costume limb runs: code << 4 | count (count 0: the count in the next byte).
std::vector<uint8_t> EncodeLimbRuns(const std::vector<uint8_t>& codes);

}  // namespace zindle_builder
