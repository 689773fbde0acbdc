// Feeds arbitrary bytes as text to the fonts' UTF-8 reader: character by
// character (every read moves on by one to four bytes, and no sequence reads
// as a byte below 0x80 but a space or U+2019's apostrophe), as a
// whole string (the same characters as one by one), and measured and drawn
// through a small font that has a glyph for every code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/latin1_text.h"
#include "runtime/string.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"

namespace {

// Two glyphs, codes 0-255 alternating between them.
std::vector<uint8_t> SmallFont() {
  constexpr uint32_t kCodes = 256, kGlyphs = 2;
  std::vector<uint8_t> file(26 + 2 * kCodes + 16 * kGlyphs, 0);
  qon::StoreLE32(&file[0], 5);
  qon::StoreLE32(&file[4], kGlyphs);
  qon::StoreLE16(&file[8], kCodes - 1);
  qon::StoreLEFloat(&file[10], 10.0f);
  for (uint32_t code = 0; code < kCodes; ++code) qon::StoreLE16(&file[26 + 2 * code], static_cast<uint16_t>(code % 2));
  for (uint32_t glyph = 0; glyph < kGlyphs; ++glyph) {
    uint8_t* record = &file[26 + 2 * kCodes + 16 * glyph];
    qon::StoreLE16(record + 0, static_cast<uint16_t>(8 * glyph));
    qon::StoreLE16(record + 4, static_cast<uint16_t>(8 * glyph + 8));
    qon::StoreLE16(record + 6, 10);
    qon::StoreLE16(record + 10, 6);
    qon::StoreLE16(record + 12, static_cast<uint16_t>(7 + glyph));
  }
  return file;
}

TwoDee::Text::SpriteFont* Font() {
  static std::unique_ptr<TwoDee::Text::SpriteFont> font = [] {
    const std::vector<uint8_t> bytes = SmallFont();
    std::unique_ptr<TwoDee::Text::SpriteFont> made(
        TwoDee::Text::SpriteFont::Create(qon::ResourceHandle(), bytes.data(), bytes.size()));
    if (!made) std::abort();
    return made;
  }();
  return font.get();
}

std::string ByCharacter(const char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length;) {
    const size_t start = i;
    const uint8_t c = qon::NextLatin1Character(text, length, i);
    if (i <= start || i - start > 4 || i > length) std::abort();
    if (c < 0x80 && i - start > 1 && c != ' ' && c != '\'') std::abort();
    if (i - start == 1 && c != static_cast<uint8_t>(text[start])) std::abort();
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 60000) return 0;  // the whole-string reader holds at most 65,534 bytes
  const char* text = reinterpret_cast<const char*>(data);
  (void)ByCharacter(text, size);
  // The whole-string reader stops at the first zero byte, as the texts do.
  const std::string terminated(text, strnlen(text, size));
  qon::String whole;
  qon::Utf8ToLatin1(terminated.c_str(), whole);
  if (std::string(whole.CStr()) != ByCharacter(terminated.data(), terminated.size())) std::abort();
  TwoDee::Text::SpriteFont* font = Font();
  volatile float sink = font->MeasureRun(text, static_cast<uint32_t>(size)).x;
  (void)sink;
  static TwoDee::SpriteBuffer buffer(600, 0, false, false);
  font->DrawRun(&buffer, text, static_cast<uint32_t>(size), {0, 0}, {1, 1}, 0, qon::Colour(1, 1, 1, 1), 0, nullptr, 0);
  buffer.Clear();
  return 0;
}
