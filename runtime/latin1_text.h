#pragma once
// UTF-8 to Latin-1, for texts that the bitmap fonts draw one byte per
// character: U+2122 becomes 153, U+2019 an apostrophe, other code points above
// 255 a space; a stray continuation byte keeps its low seven bits. A sequence
// cut short by the end of the text ends the output. A null text gives the
// empty string; the output holds at most a String's largest capacity.

#include <cstddef>
#include <cstdint>

namespace qon {

class String;

void Utf8ToLatin1(const char* text, String& out);

// The byte a bitmap font draws for a Unicode code point: itself below 256,
// 153 for U+2122, an apostrophe for U+2019, else a space.
uint8_t Latin1Of(uint32_t codePoint);

// The character at text[index] of a text that is UTF-8 (the tables) or
// already Latin-1 (the credits, converted once): a well-formed UTF-8 sequence
// that ends inside length is one character, its Latin1Of; any other byte is
// that byte. index moves past what was read. index < length.
uint8_t NextLatin1Character(const char* text, size_t length, size_t& index);

}  // namespace qon
