#pragma once
// Charsets from a readable glyph source (format: docs/formats/classic-charset.md):
// a file of fonts, each a header line and one picture per character drawn
// with '.', '#' and the digits of its pixel values, or a word drawn with the
// font's glyphs as one character. BuildCharset turns one
// font into the contents of a "CHAR" block (everything after its 8-byte
// header), as the classic data builder stores it.

#include <cstdint>
#include <string>
#include <vector>

namespace classic_builder {

// font: the font's name; empty takes the file's only font. False with a
// message naming the line on the first error.
bool BuildCharset(const std::string& glyphSource, const std::string& font, std::vector<uint8_t>* contents,
                  std::string* error);

}  // namespace classic_builder
