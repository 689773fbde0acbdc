/*
 * Converts UTF-8 text to the one-byte letter codes of the classic charsets. ToClassicEncoding
 * walks the text, decode recognises each multi-byte sequence and ClassicCodeOf looks its code
 * point up in the table. Bytes that start no such sequence, ASCII among them, pass through
 * unchanged, whereas a well-formed character without a code fails the whole conversion.
 */
#include "tools/classic/classic_text_encoding.h"

#include "runtime/utf8.h"

namespace classic_builder {

namespace {

struct Letter {
  uint32_t codePoint;
  uint8_t code;
};

// The letters of code page 850 and its Spanish marks; its letters that
// code page 437 has too stand in 437's places.
constexpr Letter kLetters[] = {
    {0xC7, 0x80}, {0xFC, 0x81}, {0xE9, 0x82}, {0xE2, 0x83}, {0xE4, 0x84}, {0xE0, 0x85}, {0xE5, 0x86},
    {0xE7, 0x87}, {0xEA, 0x88}, {0xEB, 0x89}, {0xE8, 0x8A}, {0xEF, 0x8B}, {0xEE, 0x8C}, {0xEC, 0x8D},
    {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC9, 0x90}, {0xE6, 0x91}, {0xC6, 0x92}, {0xF4, 0x93}, {0xF6, 0x94},
    {0xF2, 0x95}, {0xFB, 0x96}, {0xF9, 0x97}, {0xFF, 0x98}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xF8, 0x9B},
    {0xD8, 0x9D}, {0x192, 0x9F}, {0xE1, 0xA0}, {0xED, 0xA1}, {0xF3, 0xA2}, {0xFA, 0xA3}, {0xF1, 0xA4},
    {0xD1, 0xA5}, {0xAA, 0xA6}, {0xBA, 0xA7}, {0xBF, 0xA8}, {0xA1, 0xAD}, {0xAB, 0xAE}, {0xBB, 0xAF},
    {0xC1, 0xB5}, {0xC2, 0xB6}, {0xC0, 0xB7}, {0xE3, 0xC6}, {0xC3, 0xC7}, {0xF0, 0xD0}, {0xD0, 0xD1},
    {0xCA, 0xD2}, {0xCB, 0xD3}, {0xC8, 0xD4}, {0x131, 0xD5}, {0xCD, 0xD6}, {0xCE, 0xD7}, {0xCF, 0xD8},
    {0xCC, 0xDE}, {0xD3, 0xE0}, {0xDF, 0xE1}, {0xD4, 0xE2}, {0xD2, 0xE3}, {0xF5, 0xE4}, {0xD5, 0xE5},
    {0xB5, 0xE6}, {0xFE, 0xE7}, {0xDE, 0xE8}, {0xDA, 0xE9}, {0xDB, 0xEA}, {0xD9, 0xEB}, {0xFD, 0xEC},
    {0xDD, 0xED},
};

// The bounds test comes first, so a sequence cut off at the end of the text counts as malformed
// and is not read past.
bool continuation(const std::string& text, size_t at) {
  return at < text.size() && qon::IsUtf8Continuation(static_cast<uint8_t>(text[at]));
}

// The code point of a well-formed UTF-8 sequence of two to four bytes at
// `at` and its length; 0 when none starts there.
size_t decode(const std::string& text, size_t at, uint32_t* codePoint) {
  const uint8_t lead = static_cast<uint8_t>(text[at]);
  size_t length = 0;
  uint32_t value = 0;
  // C0 and C1 could only start overlong forms, so leaving them out here spares the two-byte case a
  // check below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (!continuation(text, at + i)) return 0;
    // Each further byte adds six bits: for C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9,
    // which the table maps to 0x82.
    value = value << 6 | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  }
  // Overlong forms and surrogates are no letters.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *codePoint = value;
  return length;
}

}  // namespace

// The table has no ASCII, so 'A' gives -1 just like an unknown letter.
int ClassicCodeOf(uint32_t codePoint) {
  for (const Letter& letter : kLetters) {
    if (letter.codePoint == codePoint) return letter.code;
  }
  return -1;
}

bool ToClassicEncoding(const std::string& text, std::string* out, std::string* error) {
  // Built apart from out, which therefore keeps its old value on failure.
  std::string result;
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    const size_t length = decode(text, at, &codePoint);
    if (length == 0) {
      // Moves on by one byte only, so the next byte is tried as a lead of its own.
      result.push_back(text[at++]);
      continue;
    }
    const int code = ClassicCodeOf(codePoint);
    if (code < 0) {
      *error = "the classic charsets have no '" + text.substr(at, length) + "'";
      return false;
    }
    result.push_back(static_cast<char>(code));
    at += length;
  }
  *out = std::move(result);
  return true;
}

}  // namespace classic_builder
