/*
 * Measures one line of expanded text and breaks text into lines that fit a width. Both walkers
 * step over escapes by their length, follow charset switches and take glyph advances from the same
 * helper, so their widths agree. They edit the text in place, one byte for one byte, so its length
 * and later positions stay valid.
 */
#include "classic/engine/text_measure.h"

#include "classic/engine/text_expansion.h"
#include "classic/graphics/glyphs.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr uint8_t kLineBreak = 13;

bool isEscape(uint8_t c) { return c == kEscape || c == kEscapeAlt; }

int glyphAdvance(int charset, uint8_t c) {
  int width = 0, xOffset = 0;
  // A character without metrics in this charset adds nothing to the width.
  return glyphMetrics(charset, c, &width, &xOffset) ? width + xOffset : 0;
}

// Hidden spaces are no longer spaces to the line breaker either, so no line can be broken at them.
void hideSpacesAfter(uint8_t* text, uint32_t length, uint32_t at) {
  while (at < length && text[at] == ' ') text[at++] = kAtSign;
}

}  // namespace

int stringWidth(int mode, uint8_t* text, uint32_t length, uint32_t position, int charset) {
  int width = 1;
  uint32_t i = position;
  while (i < length) {
    const uint8_t c = text[i];
    if (c == 0 || c == kLineBreak) break;
    if (!isEscape(c)) {
      if (c != kAtSign) width += glyphAdvance(charset, c);
      ++i;
      continue;
    }
    if (i + 1 >= length) break;
    const uint8_t code = text[i + 1];
    if (code == kCodeNewLine || code == kCodeKeepText || code == kCodeWait || code == kCodeAnimation) break;
    if (code == kCodeBreak) {
      if (mode == 1) break;
      // Done before the walk gets there, so the spaces are already left out of this measurement.
      hideSpacesAfter(text, length, i + 2);
    }
    const uint32_t bytes = escapeLength(code);
    if (i + bytes > length) break;
    if (code == kCodeCharset) charset = qon::LoadLE16(text + i + 2);
    i += bytes;
  }
  return width;
}

void breakLines(int mode, uint8_t* text, uint32_t length, uint32_t position, int maxWidth, int charset) {
  int width = 1;
  bool spaceSeen = false;
  uint32_t lastSpace = 0;
  // The walk goes back to the space after a break, so a charset switch met since then must be
  // undone.
  int charsetAtSpace = charset;
  uint32_t i = position;
  while (i < length) {
    const uint8_t c = text[i];
    if (c == 0) return;
    if (c == kLineBreak) {
      width = 1;
      spaceSeen = false;
      ++i;
      continue;
    }
    if (isEscape(c)) {
      if (i + 1 >= length) return;
      const uint8_t code = text[i + 1];
      if (code == kCodeKeepText || code == kCodeWait) return;
      const uint32_t bytes = escapeLength(code);
      if (i + bytes > length) return;
      if (code == kCodeNewLine || (code == kCodeBreak && mode == 1)) {
        width = 1;
        spaceSeen = false;
      } else if (code == kCodeBreak) {
        hideSpacesAfter(text, length, i + 2);
      } else if (code == kCodeCharset) {
        charset = qon::LoadLE16(text + i + 2);
      }
      i += bytes;
      continue;
    }
    if (c == ' ') {
      spaceSeen = true;
      lastSpace = i;
      charsetAtSpace = charset;
    }
    if (c != kAtSign) width += glyphAdvance(charset, c);
    // With a limit of 15 and advances of 5 for a and 4 for a space, "aa aa" reaches 11, then 15,
    // then 20 at the third a, and the space becomes 13. Clearing spaceSeen means the next break
    // needs a new space, so a long word cannot send the walk back again.
    if (spaceSeen && width > maxWidth) {
      text[lastSpace] = kLineBreak;
      i = lastSpace + 1;
      charset = charsetAtSpace;
      width = 1;
      spaceSeen = false;
      continue;
    }
    ++i;
  }
}

}  // namespace vrask
