/*
 * Turns a line-based font description into a FontSpec, enlarges it together with its sheet
 * picture, and writes the binary font. Parsing holds edges and measures to 16 bits but leaves the
 * upper limit on character codes to encoding. Scaling changes spec and sheet as a pair, so it
 * belongs between parsing and encoding. The binary holds neither the sheet's name nor its channel
 * count.
 */
#include "tools/assets/sprite_font_writer.h"

#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "runtime/byte_order.h"
#include "twodee/text/font_format.h"

namespace Assets {

namespace {

constexpr uint32_t kSpace = 32;

// Reads a list such as 'A','a',200 into 65, 97 and 200. A quoted character takes three places at
// once, so a quoted comma is a code and not a separator. The word was split off at white space, so
// a space has to be given as 32. Codes read before a failure stay in out.
bool ParseCodes(const std::string& word, std::vector<uint32_t>& out) {
  size_t at = 0;
  while (at < word.size()) {
    if (word[at] == '\'') {
      if (at + 2 >= word.size() || word[at + 2] != '\'') return false;
      // Through uint8_t a byte above 127 becomes 128..255; where char is signed, widening it
      // directly would give a huge code.
      out.push_back(static_cast<uint8_t>(word[at + 1]));
      at += 3;
    } else {
      size_t used = 0;
      unsigned long code = 0;
      try {
        code = std::stoul(word.substr(at), &used, 10);
      } catch (...) {
        return false;
      }
      out.push_back(static_cast<uint32_t>(code));
      at += used;
    }
    if (at < word.size()) {
      if (word[at] != ',') return false;
      ++at;
    }
  }
  return !out.empty();
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  uint8_t bytes[2];
  qon::StoreLE16(bytes, value);
  out.insert(out.end(), bytes, bytes + 2);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  qon::StoreLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

// Clears out first, so a refused source leaves it with whatever came before the bad line. Errors
// found in a line carry its number, counted from 1 with blank and comment lines included.
bool ParseFontSource(const std::string& text, FontSpec& out, std::string& error) {
  out = FontSpec{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (keyword == "sheet") {
      if (!(words >> out.sheetFile)) return error = where + "sheet without a file", false;
    } else if (keyword == "channels") {
      if (!(words >> out.channels) || (out.channels != 1 && out.channels != 2))
        return error = where + "channels must be 1 or 2", false;
    } else if (keyword == "line-height") {
      if (!(words >> out.lineHeight)) return error = where + "line-height needs a number", false;
    } else if (keyword == "glyph") {
      FontGlyphSpec glyph;
      std::string codes;
      // Read as int so that a value such as 70000 is still seen whole by the range checks, before
      // the casts narrow it to 16 bits.
      int values[6];
      if (!(words >> codes) || !ParseCodes(codes, glyph.codes))
        return error = where + "glyph needs its character codes", false;
      for (int& value : values)
        if (!(words >> value)) return error = where + "glyph needs x0 y0 x1 y1 width advance", false;
      for (int i = 0; i < 4; ++i)
        if (values[i] < 0 || values[i] > 0xFFFF) return error = where + "glyph edges must be 0..65535", false;
      for (int i = 4; i < 6; ++i)
        if (values[i] < -32768 || values[i] > 32767) return error = where + "width and advance must fit 16 bits", false;
      glyph.x0 = static_cast<uint16_t>(values[0]);
      glyph.y0 = static_cast<uint16_t>(values[1]);
      glyph.x1 = static_cast<uint16_t>(values[2]);
      glyph.y1 = static_cast<uint16_t>(values[3]);
      glyph.width = static_cast<int16_t>(values[4]);
      glyph.advance = static_cast<int16_t>(values[5]);
      out.glyphs.push_back(glyph);
    } else {
      return error = where + "unknown directive " + keyword, false;
    }
  }
  // Checked only at the end, since the directives may come in any order.
  if (out.sheetFile.empty()) return error = "no sheet", false;
  if (out.glyphs.empty()) return error = "no glyphs", false;
  return true;
}

// Writes a 26-byte header (version, glyph count, last code, line height, 12 zero bytes), then a
// 16-bit glyph index for each code from 0 to last, then 16 bytes per glyph. The refusals come
// before out is cleared, so they leave it untouched.
bool EncodeFont(const FontSpec& spec, std::vector<uint8_t>& out, std::string& error) {
  if (spec.glyphs.empty()) return error = "a font needs at least one glyph", false;
  uint32_t last = kSpace;  // code 1 draws as the space: the table must reach it
  for (const FontGlyphSpec& glyph : spec.glyphs) {
    for (uint32_t code : glyph.codes) {
      if (code > 0xFFFF) return error = "character code " + std::to_string(code) + " above 65535", false;
      if (code > last) last = code;
    }
  }
  // Indexed by code, hence last + 1 entries: at least 33, as last starts at 32. A code that no
  // glyph lists keeps 0 and so points to the first glyph; a code listed twice goes to the later
  // glyph.
  std::vector<uint16_t> table(last + 1, 0);
  for (size_t i = 0; i < spec.glyphs.size(); ++i)
    for (uint32_t code : spec.glyphs[i].codes) table[code] = static_cast<uint16_t>(i);
  out.clear();
  PutU32(out, TwoDee::Text::kFontVersion);
  PutU32(out, static_cast<uint32_t>(spec.glyphs.size()));
  PutU16(out, static_cast<uint16_t>(last));
  uint8_t height[4];
  float lineHeight = spec.lineHeight;
  uint32_t bits = 0;
  static_assert(sizeof(bits) == sizeof(lineHeight));
  // Copies the float's bit pattern into an integer, so it can be stored little-endian like the
  // other fields.
  std::memcpy(&bits, &lineHeight, sizeof(bits));
  qon::StoreLE32(height, bits);
  out.insert(out.end(), height, height + 4);
  for (int i = 0; i < 3; ++i) PutU32(out, 0);  // not read
  for (uint16_t glyph : table) PutU16(out, glyph);
  for (const FontGlyphSpec& glyph : spec.glyphs) {
    PutU16(out, glyph.x0);
    PutU16(out, glyph.y0);
    PutU16(out, glyph.x1);
    PutU16(out, glyph.y1);
    PutU16(out, 0);  // not read
    PutU16(out, static_cast<uint16_t>(glyph.width));
    PutU16(out, static_cast<uint16_t>(glyph.advance));
    PutU16(out, 0);  // not read
  }
  return true;
}

bool ScaleFont(uint32_t factor, FontSpec& spec, AssetImage& sheet, std::string& error) {
  return ScaleFont(factor, factor, spec, sheet, error);
}

// Checks everything before changing anything, so a refusal leaves spec and sheet as they were. The
// sheet must hold four bytes for each pixel of its width and height.
bool ScaleFont(uint32_t across, uint32_t down, FontSpec& spec, AssetImage& sheet, std::string& error) {
  constexpr uint32_t kMaxFactor = 16;
  for (const uint32_t factor : {across, down}) {
    if (factor < 1 || factor > kMaxFactor) return error = "scale " + std::to_string(factor) + " is not 1-16", false;
  }
  const auto fits = [](int64_t value, uint32_t factor, int64_t low, int64_t high) {
    // In 64 bits the product cannot wrap, so an oversized value is seen as such and negative
    // widths and advances keep their sign.
    const int64_t scaled = value * factor;
    return scaled >= low && scaled <= high;
  };
  const std::string at = "at scale " + std::to_string(across) + (across != down ? "x" + std::to_string(down) : "");
  for (const FontGlyphSpec& g : spec.glyphs) {
    if (!fits(g.x0, across, 0, UINT16_MAX) || !fits(g.x1, across, 0, UINT16_MAX) || !fits(g.y0, down, 0, UINT16_MAX) ||
        !fits(g.y1, down, 0, UINT16_MAX)) {
      return error = "a glyph edge passes 16 bits " + at, false;
    }
    if (!fits(g.width, across, INT16_MIN, INT16_MAX) || !fits(g.advance, across, INT16_MIN, INT16_MAX)) {
      return error = "a glyph width or advance passes 16 bits " + at, false;
    }
  }
  if (!fits(sheet.width, across, 0, UINT16_MAX) || !fits(sheet.height, down, 0, UINT16_MAX)) {
    return error = "the sheet passes 65,535 pixels " + at, false;
  }
  for (FontGlyphSpec& g : spec.glyphs) {
    g.x0 = static_cast<uint16_t>(g.x0 * across), g.y0 = static_cast<uint16_t>(g.y0 * down);
    g.x1 = static_cast<uint16_t>(g.x1 * across), g.y1 = static_cast<uint16_t>(g.y1 * down);
    // The factor is made signed first; otherwise a negative width would be converted to unsigned
    // for the multiplication.
    g.width = static_cast<int16_t>(g.width * static_cast<int32_t>(across));
    g.advance = static_cast<int16_t>(g.advance * static_cast<int32_t>(across));
  }
  spec.lineHeight *= static_cast<float>(down);
  AssetImage large;
  large.width = sheet.width * across;
  large.height = sheet.height * down;
  large.rgba.resize(size_t{large.width} * large.height * 4);
  for (uint32_t y = 0; y < large.height; ++y) {
    for (uint32_t x = 0; x < large.width; ++x) {
      // Dividing the target position by the factors finds its source pixel, so each one fills a
      // block without blending. With a 2-pixel-wide sheet at 3 by 3, target (5, 8) reads source
      // (1, 2), which is pixel 5 at byte 20.
      const size_t from = (size_t{y / down} * sheet.width + x / across) * 4;
      std::memcpy(&large.rgba[(size_t{y} * large.width + x) * 4], &sheet.rgba[from], 4);
    }
  }
  // Replaced only now, because the loop reads the old pixels and the old width.
  sheet = std::move(large);
  return true;
}

}  // namespace Assets
