#pragma once
// UTF-8 to Latin-1, for texts that the bitmap fonts draw one byte per
// character. One decoder reads every such text, a whole string at once or a
// character at a time, so the two cannot disagree:
//   - a byte below 0x80 is itself;
//   - a well-formed UTF-8 sequence is one character, its Latin1Of;
//   - a sequence whose continuation bytes are all there but which spells an
//     overlong form, a surrogate or a code point past U+10FFFF is the
//     replacement character U+FFFD, which Latin-1 shows as a space;
//   - any other byte (a continuation byte on its own, a lead whose next byte
//     is no continuation byte or which the end cuts short, 0xF8-0xFF) is that
//     byte alone: a text already in Latin-1 keeps its letters, and the byte
//     after such a lead is read for itself.
// No sequence decodes to a byte below 0x80, so no control code is spelled in
// more than one byte.

#include <cstddef>
#include <cstdint>

namespace qon {

class String;

// The whole text through NextLatin1Character. A null text gives the empty
// string; the output holds at most a String's largest capacity.
void Utf8ToLatin1(const char* text, String& out);

// The byte a bitmap font draws for a Unicode code point: itself below 256,
// 153 for U+2122, an apostrophe for U+2019, else a space.
uint8_t Latin1Of(uint32_t codePoint);

// The character at text[index] of a text that is UTF-8 (the tables) or
// already Latin-1 (the credits, converted once); see above. index moves past
// what was read. index < length.
uint8_t NextLatin1Character(const char* text, size_t length, size_t& index);

}  // namespace qon
