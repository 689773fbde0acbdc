#pragma once
// Measuring and breaking expanded texts in a charset's glyphs. Both walkers
// take 0xFF and 0xFE as escapes, stop at the text's length, and write into
// the text: outside mode 1, the spaces after a code 8 become character 64
// (never drawn or measured), and the line breaker turns spaces into
// character 13.

#include <cstdint>

namespace vrask {

// 1 plus the width and x offset of every glyph from position to the line's
// end: 0, character 13, codes 1, 2, 3 and 9, and in mode 1 code 8. Codes 10,
// 12, 13 and 21 are skipped; 14 switches the charset for the rest of the line.
int stringWidth(int mode, uint8_t* text, uint32_t length, uint32_t position, int charset);
// Walks as stringWidth, remembering the last space: when the width passes
// maxWidth after a space was seen, that space becomes 13 and the walk resumes
// after it. Codes 2 and 3 end the walk; character 13, code 1 (and code 8 in
// mode 1) start a new line. A line without a space stays unbroken.
void breakLines(int mode, uint8_t* text, uint32_t length, uint32_t position, int maxWidth, int charset);

}  // namespace vrask
