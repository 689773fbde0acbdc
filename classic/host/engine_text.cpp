/*
 * Prepares engine text for display by two routes: one hands it to the message expander, the other
 * walks the bytes itself, writing variable values and remapping letters as it goes. A third
 * routine finds where the text starts behind leading escapes. Both byte walks stop at the given
 * length, even when an escape is cut short.
 */
#include "classic/host/engine_text.h"

#include <cstdio>
#include <cstring>

#include "classic/engine/text_expansion.h"
#include "classic/engine/variables.h"

namespace vrask {

namespace {

uint8_t presentationChar(uint8_t c) {
  switch (c) {
    case 1: return ' ';
    case 8:
    case '^': return 133;
    case 15: return 153;
    case 0x80: return 199;
    case 0x82: return 233;
    case 0x83: return 226;
    case 0x85: return 224;
    case 0x87: return 231;
    case 0x88: return 234;
    case 0x89: return 235;
    case 0x8A: return 232;
    case 0x8B: return 239;
    case 0x8C: return 206;
    case 0x93: return 244;
    case 0x96: return 251;
    case 0x97: return 249;
    default: return c;
  }
}

}  // namespace

uint32_t expandEngineText(const uint8_t* text, uint32_t available, char* out, uint32_t size, bool firstLanguage) {
  if (size == 0) return 0;
  if (!text) {
    out[0] = 0;
    return 0;
  }
  return expandText(text, available, reinterpret_cast<uint8_t*>(out), size, firstLanguage);
}

uint32_t skipLeadingEscapes(const uint8_t* text, uint32_t available) {
  uint32_t at = 0;
  while (at + 1 < available && (text[at] == 0xFF || text[at] == 0xFE) && text[at + 1] != 0) {
    const uint8_t code = text[at + 1];
    at += (code == 9 || code == 10 || code == 12 || code == 13 || code == 14) ? 4 : 2;
  }
  // An escape cut short can carry the index past the end: FF 0A 01 with 3 bytes available moves it
  // to 4, so 3 is returned.
  return at < available ? at : available;
}

void convertClassicText(char* out, int size, const uint8_t* text, uint32_t available) {
  if (size <= 0) return;
  int n = 0;
  // Drops what no longer fits, because one number can write several digits between the loop's size
  // checks; the last byte stays free for the terminator.
  auto put = [&](uint8_t c) {
    if (n < size - 1) out[n++] = static_cast<char>(c);
  };
  uint32_t at = 0;
  while (text && at < available && text[at] != 0 && n < size - 1) {
    const uint8_t c = text[at];
    if (c == 0xFE) {
      at += 2;
      while (at < available && text[at] == ' ') ++at;
      continue;
    }
    if (c == 0xFF) {
      if (at + 1 >= available) break;
      const uint8_t code = text[at + 1];
      if (code == 9) break;  // the visible text ends here
      // The variable number is little-endian: bytes 2C 01 select variable 300. With its parameter
      // cut off, the escape prints nothing.
      if (code == 4 && at + 3 < available) {
        char number[8];
        const int value = readVariable(text[at + 2] | (text[at + 3] << 8));
        std::snprintf(number, sizeof(number), "%d", value);
        for (const char* d = number; *d; ++d) put(static_cast<uint8_t>(*d));
      }
      // A 4-byte escape is skipped whole: its parameter bytes are no text.
      at += escapeLength(code);
      continue;
    }
    put(presentationChar(c));
    ++at;
  }
  out[n] = 0;
}

}  // namespace vrask
