/*
 * Three run-length encoders that walk their input once from the front and emit one- or two-byte
 * codes or literal blocks. They share no state, and empty input gives empty output.
 */
#include "tools/zindle/run_encoder.h"

#include <cstddef>

namespace zindle_builder {

// Pixels come column by column, rows to a column, so at - rows is the left neighbour. Copying from
// it is barred at the start of each columnWidth strip.
std::vector<uint8_t> EncodeColourRuns(const std::vector<uint8_t>& pixels, int rows, int columnWidth) {
  std::vector<uint8_t> out;
  const size_t total = pixels.size();
  auto copyAllowed = [&](size_t at) {
    const size_t x = at / rows;
    if (x == 0) return false;
    if (columnWidth > 0 && x % columnWidth == 0) return false;
    return pixels[at] == pixels[at - rows];
  };
  size_t at = 0;
  while (at < total) {
    size_t same = 1;
    while (at + same < total && same < 255 && pixels[at + same] == pixels[at]) ++same;
    size_t copy = 0;
    while (at + copy < total && copy < 127 && copyAllowed(at + copy)) ++copy;
    // On a tie the run wins. Five pixels of colour 3 give 0x53; twenty give 0x03 0x14, the zero
    // high nibble announcing a count byte.
    if (copy > same) {
      out.push_back(static_cast<uint8_t>(0x80 | copy));
      at += copy;
    } else if (same <= 7) {
      out.push_back(static_cast<uint8_t>((same << 4) | (pixels[at] & 15)));
      at += same;
    } else {
      out.push_back(static_cast<uint8_t>(pixels[at] & 15));
      out.push_back(static_cast<uint8_t>(same));
      at += same;
    }
  }
  return out;
}

std::vector<uint8_t> EncodeMaskRuns(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  size_t at = 0;
  auto repeatAt = [&](size_t i) {
    size_t n = 1;
    while (i + n < bytes.size() && n < 127 && bytes[i + n] == bytes[i]) ++n;
    return n;
  };
  while (at < bytes.size()) {
    const size_t repeat = repeatAt(at);
    if (repeat >= 3) {
      out.push_back(static_cast<uint8_t>(0x80 | repeat));
      out.push_back(bytes[at]);
      at += repeat;
      continue;
    }
    // Literals stop where three equal bytes begin: 1 2 5 5 5 becomes 02 01 02 83 05.
    size_t literal = 0;
    while (at + literal < bytes.size() && literal < 127 && repeatAt(at + literal) < 3) ++literal;
    out.push_back(static_cast<uint8_t>(literal));
    out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + literal));
    at += literal;
  }
  return out;
}

std::vector<uint8_t> EncodeLimbRuns(const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (at < codes.size()) {
    size_t n = 1;
    while (at + n < codes.size() && n < 255 && codes[at + n] == codes[at]) ++n;
    // A zero low nibble means the count follows: code 2 twenty times gives 0x20 0x14. Codes must
    // fit four bits.
    if (n <= 15) {
      out.push_back(static_cast<uint8_t>((codes[at] << 4) | n));
    } else {
      out.push_back(static_cast<uint8_t>(codes[at] << 4));
      out.push_back(static_cast<uint8_t>(n));
    }
    at += n;
  }
  return out;
}

}  // namespace zindle_builder
