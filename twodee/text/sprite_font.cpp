/*
 * Turns a font file and its glyph sheet into a font, then measures and draws byte strings with it.
 * Load opens the file, makes the sheet ready, reads and parses the bytes and ends in the Create
 * overload that takes a parsed file; the overload for raw bytes joins that path at the parsing
 * step. The constructor copies the code table and metrics and gives the glyph rectangles to the
 * sheet held by the base. MeasureRun and DrawRun walk the text with the same decoder and glyph
 * lookup, so they agree on line breaks and on skipped glyphs.
 */
#include "twodee/text/sprite_font.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/render_type_descriptors.h"
#include "runtime/debug_log.h"
#include "runtime/latin1_text.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/path.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "twodee/sprite_buffer.h"
#include "twodee/surface_sheet.h"
#include "twodee/text/font_file.h"
#include "twodee/usable_surface.h"

namespace TwoDee::Text {

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kNoBreakSpace = 160;
constexpr uint8_t kBacktick = 96;
constexpr uint8_t kDoubleQuote = 34;
constexpr uint8_t kSpaceStandIn = 1;  // code 1 draws as a space

// |y| + 0.5 truncated, with the sign of y.
float RoundHalfAwayFromZero(float y) {
  // Rounding the magnitude keeps both signs symmetric: -2.5 gives 2.5 + 0.5 = 3 and so -3, where
  // truncating y + 0.5 directly would give -2.
  const float magnitude = std::trunc(std::fabs(y) + 0.5f);
  return y < 0.0f ? -magnitude : magnitude;
}

}  // namespace

SpriteFont::SpriteFont(const qon::ResourceHandle& sheetTexture, const FontFile& file)
    : MultiSurface(new SurfaceSheet(sheetTexture, static_cast<uint32_t>(file.glyphs.size())), true),
      lineHeight_(file.lineHeight),
      charCount_(static_cast<uint32_t>(file.charToGlyph.size())),
      glyphCount_(static_cast<uint32_t>(file.glyphs.size())) {
  charToGlyph_ = std::make_unique<uint16_t[]>(charCount_ == 0 ? 1 : charCount_);
  // The copy has to be complete before the code 1 entry is set, because GetGlyphIndex reads the
  // space's entry from this same table.
  for (uint32_t c = 0; c < charCount_; ++c) charToGlyph_[c] = file.charToGlyph[c];
  // Code 1 draws as a space. A table too short to hold the space gives it the
  // glyph every code past the table draws with (glyph 0).
  if (kSpaceStandIn < charCount_) charToGlyph_[kSpaceStandIn] = static_cast<uint16_t>(GetGlyphIndex(kSpace));
  metrics_ = std::make_unique<GlyphMetrics[]>(glyphCount_ == 0 ? 1 : glyphCount_);
  SurfaceSheet* sheet = GetSheet();
  for (uint32_t i = 0; i < glyphCount_; ++i) {
    const FontFileGlyph& glyph = file.glyphs[i];
    // Frame i and metrics_[i] describe the same glyph. The rectangle only selects texels; the
    // drawn width comes from the metrics and the height from the line height, so the picture is
    // stretched to fit.
    sheet->SetFrameRect(i, glyph.x0, glyph.y0, glyph.x1, glyph.y1, false);
    metrics_[i] = {static_cast<float>(glyph.width), static_cast<float>(glyph.advance)};
  }
}

SpriteFont::~SpriteFont() {
  charToGlyph_.reset();
  metrics_.reset();
}

SpriteFont* SpriteFont::Create(const qon::ResourceHandle& sheetTexture, const FontFile& file) {
  // Codes past the table fall back to glyph 0, so a font made here has at least that glyph. The
  // caller owns the result.
  if (file.glyphs.empty()) return nullptr;
  return new SpriteFont(sheetTexture, file);
}

SpriteFont* SpriteFont::Create(const qon::ResourceHandle& sheetTexture, const uint8_t* data, size_t size) {
  FontFile file;
  std::string error;
  if (!ParseFontFile(data, size, file, error)) {
    qon::DebugLog("TwoDee::Text::SpriteFont::Create: %s\n", error.c_str());
    return nullptr;
  }
  return Create(sheetTexture, file);
}

SpriteFont* SpriteFont::Load(qon::ResourceManager* manager, const char* key, qon::ResourceLoadContext* context) {
  qon::FileStream stream;
  if (!stream.Open(qon::Path(key), qon::OpenExisting, qon::AccessRead)) {
    qon::DebugLog("TwoDee::Text::SpriteFont::Load: cannot open %s\n", key);
    return nullptr;
  }
  std::string sheetName;
  if (!MakeFontSheetName(key, sheetName)) {
    qon::DebugLog("TwoDee::Text::SpriteFont::Load: no glyph sheet name for %s\n", key);
    return nullptr;
  }
  qon::ResourceHandle sheet =
      manager ? manager->GetByClass(Renderer::RNativeSurfaceType().GetName(), qon::String(sheetName.c_str()))
              : qon::ResourceHandle();
  // The order matters: the manager is tested before it is used, and the surface is looked at only
  // once loading has succeeded. A null manager got an empty handle above and ends here.
  if (!manager || !manager->EnsureLoaded(sheet) || !GetUsableSurface(sheet)) {
    qon::DebugLog("TwoDee::Text::SpriteFont::Load: glyph sheet %s of %s did not load\n", sheetName.c_str(), key);
    return nullptr;
  }
  std::vector<uint8_t> bytes(stream.GetSize());
  stream.SetPosition(0);
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  const uint32_t got =
      context ? context->Read(&stream, bytes.data(), size, 0, nullptr, nullptr) : stream.Read(bytes.data(), size);
  stream.Close();
  // The buffer was sized from the stream, so fewer bytes would leave a zero-filled tail that could
  // pass for glyph data. An empty file gets through here and is refused by the parser.
  if (got != size) {
    qon::DebugLog("TwoDee::Text::SpriteFont::Load: short read of %s, %u of %u bytes\n", key, got, size);
    return nullptr;
  }
  FontFile file;
  std::string error;
  if (!ParseFontFile(bytes.data(), bytes.size(), file, error)) {
    qon::DebugLog("TwoDee::Text::SpriteFont::Load: %s: %s\n", key, error.c_str());
    return nullptr;
  }
  return Create(sheet, file);
}

qon::Vector2 SpriteFont::MeasureRun(const char* text, uint32_t length) const {
  float height = lineHeight_;
  float width = 0.0f;
  float line = 0.0f;
  // NextLatin1Character moves i past the one or more bytes of a character, so the loop has no step
  // of its own.
  for (size_t i = 0; i < length;) {
    const uint8_t code = qon::NextLatin1Character(text, length, i);
    if (code == kLineFeed) {
      width = line > width ? line : width;
      line = 0.0f;
      height += lineHeight_;
      continue;
    }
    const uint32_t glyph = GetGlyphIndex(code);
    if (glyph < glyphCount_) line += metrics_[glyph].advance;
  }
  // The last line has no line feed to fold it into the width. Advances may be negative, but width
  // starts at 0 and never drops below it. Empty text measures one line high.
  width = line > width ? line : width;
  return {width, height};
}

qon::Vector2 SpriteFont::MeasureString(const char* text) const {
  return MeasureRun(text, static_cast<uint32_t>(std::strlen(text)));
}

void SpriteFont::DrawRun(SpriteBuffer* buffer, const char* text, uint32_t length, const qon::Vector2& position,
                         const qon::Vector2& scale, float depth, qon::Colour colour, uint32_t flipFlags,
                         const qon::Array<ColourSpan>* spans, uint32_t lineKey) const {
  if (!buffer) return;
  const SurfaceSheet& sheet = *GetSheet();
  const qon::ResourceHandle& texture = sheet.GetSurface();
  const float lineStep = lineHeight_ * scale.y;
  float penX = std::trunc(position.x);
  float top = RoundHalfAwayFromZero(position.y);
  float bottom = lineStep + top;
  const bool withSpans = spans != nullptr && !spans->IsEmpty();
  for (size_t i = 0; i < length;) {
    const size_t column = i;  // spans count bytes: a character is at its first byte
    uint8_t code = qon::NextLatin1Character(text, length, i);
    if (code == kLineFeed) {
      penX = position.x;
      // Below zero this differs from RoundHalfAwayFromZero: a bottom of -3 gives -2 here and -3
      // there.
      top = std::trunc(bottom + 0.5f);
      bottom = lineStep + top;
      continue;
    }
    // Replacing the code before the lookup makes frame, width and advance all come from the
    // substitute.
    if (code == kNoBreakSpace) code = kSpace;
    else if (code == kBacktick) code = kDoubleQuote;
    const uint32_t glyph = GetGlyphIndex(code);
    if (glyph >= glyphCount_) continue;
    const GlyphMetrics& metrics = metrics_[glyph];
    // Code 1 shares the space's glyph but is not code 32, so it still adds a quad.
    if (code != kSpace) {
      // uv is a copy, so the flips leave the sheet's frame untouched.
      TextureRect uv = sheet.GetFrame(glyph);
      if (flipFlags & kFlipVertical) std::swap(uv.v0, uv.v1);
      if (flipFlags & kFlipHorizontal) std::swap(uv.u0, uv.u1);
      qon::Colour drawn = colour;
      if (withSpans) {
        // The last span that has started wins: search from the end.
        for (uint32_t k = spans->Count(); k-- > 0;) {
          const ColourSpan& span = (*spans)[k];
          // lineKey holds for the whole run: a line feed neither raises it nor restarts column,
          // which counts from the start of text.
          if (span.line < lineKey || (span.line == lineKey && column >= span.column)) {
            drawn = span.colour;
            break;
          }
        }
      }
      // Only the right edge uses the rounded pen: pen 7.5, width 8 and scale 0.75 give 8 + 6 = 14,
      // while the left edge stays at 7.5.
      const float right = std::trunc(penX + 0.5f) + metrics.width * scale.x;
      buffer->AddSprite(penX, top, right, bottom, depth, uv.u0, uv.v0, uv.u1, uv.v1, drawn.r, drawn.g, drawn.b,
                        drawn.a, texture);
    }
    penX += metrics.advance * scale.x;
  }
}

void SpriteFont::DrawString(SpriteBuffer* buffer, const char* text, const qon::Vector2& position, float depth,
                            qon::Colour colour, uint32_t flipFlags) const {
  DrawRun(buffer, text, static_cast<uint32_t>(std::strlen(text)), position, qon::Vector2(1.0f, 1.0f), depth, colour,
          flipFlags, nullptr, 0);
}

void SpriteFont::DrawStringRange(SpriteBuffer* buffer, const char* text, uint32_t length,
                                 const qon::Vector2& position, float depth, qon::Colour colour,
                                 uint32_t flipFlags) const {
  DrawRun(buffer, text, length, position, qon::Vector2(1.0f, 1.0f), depth, colour, flipFlags, nullptr, 0);
}

}  // namespace TwoDee::Text
