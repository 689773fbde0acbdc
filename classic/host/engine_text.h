#pragma once
// Engine texts as the bridge and the frame snapshot hand them to the
// presentation: expanded through the message expander, with leading escape
// codes skipped, and converted from the classic charset's codes to the
// presentation's character set. Every routine reads within the given length.

#include <cstdint>

namespace vrask {

// Expands text (available bytes) into out (size bytes, always terminated)
// through the message expander, as the printer does: names, verb labels,
// numbers and strings in place of their escapes, '@' dropped, the text
// localised; firstLanguage asks for the first language's texts. Runs on the
// engine job (it uses the message stack). Returns the length.
uint32_t expandEngineText(const uint8_t* text, uint32_t available, char* out, uint32_t size, bool firstLanguage);
// Skips escape codes at the start: 0xFF or 0xFE with code 9, 10, 12, 13 or 14
// take 4 bytes, any other code 2. Returns where the text proper starts.
uint32_t skipLeadingEscapes(const uint8_t* text, uint32_t available);
// Copies a classic text into out (at most size - 1 characters, terminated),
// mapping the classic charset's letters to the presentation's: 1 becomes a
// space, 8 and '^' become 133 (an ellipsis), accented letters move to their
// places; 0xFE and its code byte are dropped with the spaces after them;
// 0xFF 4 v writes variable v; 0xFF 9 ends the visible text.
void convertClassicText(char* out, int size, const uint8_t* text, uint32_t available);

}  // namespace vrask
