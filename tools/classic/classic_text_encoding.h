#pragma once
// The classic charsets' encoding of the letters outside ASCII. The readable
// sources write texts and glyph characters in UTF-8; the engine's texts and
// glyph tables hold one byte a letter, in code page 850's places (0x82 e
// acute, 0x85 a grave, 0x81 u umlaut, 0xE1 sharp s, 0xD4 capital e grave,
// ...): those of the engine's own verb names and of its presentation's
// conversion, which code page 437 shares.

#include <cstdint>
#include <string>

namespace classic_builder {

// The letter's code in the classic encoding, or -1 when the encoding lacks it.
int ClassicCodeOf(uint32_t codePoint);

// Replaces each well-formed UTF-8 letter of text by its classic code; every
// other byte (ASCII, and a byte given as \xNN that starts no UTF-8 letter) is
// kept. False, naming the letter, when the encoding lacks one.
bool ToClassicEncoding(const std::string& text, std::string* out, std::string* error);

}  // namespace classic_builder
