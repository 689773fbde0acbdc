/*
 * Decodes a little-endian sprite font from memory and derives the name of its glyph sheet.
 * ParseFontFile validates the header and total size first, then copies the character table and the
 * glyph records that follow it. The two functions share no state.
 */
#include "twodee/text/font_file.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "twodee/text/font_format.h"

namespace TwoDee::Text {

bool ParseFontFile(const uint8_t* data, size_t size, FontFile& out, std::string& error) {
  // The comma expression stores the message, then returns false.
  if (size < kFontHeaderSize) return error = "file shorter than the 26-byte header", false;
  const uint32_t version = qon::LoadLE32(data);
  if (version != kFontVersion) return error = "version " + std::to_string(version) + ", expected 5", false;
  const uint32_t glyphCount = qon::LoadLE32(data + 4);
  if (glyphCount == 0) return error = "no glyphs", false;
  // The count is one more than the last code, in 32 bits: a last code of
  // 65,535 gives 65,536 entries rather than wrapping to none.
  const uint32_t charCount = uint32_t{qon::LoadLE16(data + 8)} + 1;
  // Sums in 64 bits, since a large glyph count times the record size could wrap in 32 and pass the
  // size check.
  const uint64_t glyphsOffset = uint64_t{kFontTableOffset} + uint64_t{charCount} * 2;
  const uint64_t end = glyphsOffset + uint64_t{glyphCount} * kFontGlyphRecordSize;
  // Checked before any resize, so a false count cannot trigger a huge allocation and out stays
  // untouched on failure.
  if (end > size) {
    return error = "file of " + std::to_string(size) + " bytes cannot hold " + std::to_string(charCount) +
                   " table entries and " + std::to_string(glyphCount) + " glyphs",
           false;
  }
  out.lineHeight = qon::LoadLEFloat(data + 10);
  out.charToGlyph.resize(charCount);
  for (uint32_t c = 0; c < charCount; ++c) out.charToGlyph[c] = qon::LoadLE16(data + kFontTableOffset + 2 * c);
  out.glyphs.resize(glyphCount);
  const uint8_t* record = data + glyphsOffset;
  for (FontFileGlyph& glyph : out.glyphs) {
    glyph.x0 = qon::LoadLE16(record);
    glyph.y0 = qon::LoadLE16(record + 2);
    glyph.x1 = qon::LoadLE16(record + 4);
    glyph.y1 = qon::LoadLE16(record + 6);
    // Bytes 8 and 9 of the record are skipped. The cast restores the sign: 0xFFFF becomes -1.
    glyph.width = static_cast<int16_t>(qon::LoadLE16(record + 10));
    glyph.advance = static_cast<int16_t>(qon::LoadLE16(record + 12));
    record += kFontGlyphRecordSize;
  }
  return true;
}

bool MakeFontSheetName(const char* key, std::string& out) {
  const char* dot = std::strrchr(key, '.');
  if (!dot) return false;
  // For "menu.fnt" the dot is at 4, so the length is 4 + 1 + 3 = 8, and the terminator makes 9.
  const size_t length = static_cast<size_t>(dot - key) + 1 + std::strlen(kFontSheetExtension);
  if (length + 1 > kFontSheetNameCapacity) return false;
  out.assign(key, dot + 1);
  out += kFontSheetExtension;
  return true;
}

}  // namespace TwoDee::Text
