#pragma once
// The charset glyph renderer: draws one character of the current charset into
// the screen its text y falls on, and on the main screen into the text mask
// (plane 0 of the z-plane buffer) so that later background and object strips
// leave the text standing.
//
// Charset block (resource type 6, or the language's replacement block):
// 15 colour bytes at 14, bitsPerPixel at 29, the line height at 30, and from 33 one u32
// little-endian offset per character code, counted from offset 29 (0: no
// glyph). A glyph is width, height, signed x offset, signed y offset, then
// width x height pixels of bitsPerPixel bits, most significant bit first, with
// no filler between rows. Everything is read inside the block: a glyph that
// runs past it, a depth outside 1-8 or a pixel value past the 16-entry colour
// map draws nothing.

#include <cstdint>

namespace vrask {

// The text being printed, owned by the message code.
struct GlyphText {
  int charset = 1;
  int x = 0;                  // screen pixels
  int y = 0;
  int rightLimit = 319;       // last column a glyph may cover
  int colour = 15;            // replaces colour map entry 1 before each character
  bool firstCharOfMessage = true;
  bool ignoreXOffset = false; // the next character's x offset is not applied
  bool drawToBackBuffer = false;  // the text becomes part of the background
  bool noTextMask = false;
  int left = 0;               // the message rectangle (screen pixels); right/bottom exclusive
  int top = 0;
  int right = 0;
  int bottom = 0;
  uint8_t colours[16] = {};   // pixel value v draws colours[v]; 0 is transparent
};

// Width and signed x offset of character c's glyph; false when the charset
// or the glyph is missing, and for character 64, which is never drawn.
bool glyphMetrics(int charset, int c, int* width, int* xOffset);
// The charset's line height (header byte 30); 0 when it is not in memory.
int charsetFontHeight(int charset);

// Draws character c (0-255) and advances text.x; fatal "Printing with bad
// charset %d" when the charset is outside 1 to the charset count - 1.
void drawChar(GlyphText& text, int c);

}  // namespace vrask
