#pragma once
// TwoDee::Text::SpriteFont: a bitmap font. A glyph sheet texture cut into one
// frame per glyph (the MultiSurface base holds the sheet), per-glyph width and
// advance, and a table from byte character codes to glyphs: the Latin-1
// codes. Texts come as UTF-8 (the tables) or as Latin-1: a well-formed UTF-8 sequence is one
// character, its Latin-1 code, an overlong or ill-formed one a space, and any other
// byte itself (qon::NextLatin1Character). Runs are measured and
// drawn into a sprite buffer. Loaded as the "font" resource from a font file
// beside its FTX glyph sheet.
//
// A glyph is usable when its index is below the glyph count; unusable glyphs
// are skipped without advancing. Codes past the table use glyph 0.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/array.h"
#include "runtime/colour.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "twodee/multi_surface.h"
#include "twodee/text/colour_span.h"

namespace qon {
class ResourceLoadContext;
class ResourceManager;
}  // namespace qon

namespace TwoDee {
class SpriteBuffer;
}

namespace TwoDee::Text {

struct FontFile;

struct GlyphMetrics {
  float width = 0.0f;    // drawn width, font pixels
  float advance = 0.0f;  // pen movement, font pixels
};

// DrawRun's flip flags.
enum FlipFlags : uint32_t {
  kFlipVertical = 1,    // v0 and v1 swapped: upside down
  kFlipHorizontal = 2,  // u0 and u1 swapped: mirrored left to right
};

class SpriteFont final : public MultiSurface {
 public:
  // The "font" loader: the file `key`, its glyph sheet (key up to its last '.'
  // + "ftx", made loaded through `manager`), read through `context` (null:
  // plain reads). Null for a missing file or sheet, a sheet without pixels or
  // a file ParseFontFile refuses.
  static SpriteFont* Load(qon::ResourceManager* manager, const char* key, qon::ResourceLoadContext* context);
  // A font from file bytes over a glyph sheet that is already a resource.
  static SpriteFont* Create(const qon::ResourceHandle& sheetTexture, const uint8_t* data, size_t size);
  static SpriteFont* Create(const qon::ResourceHandle& sheetTexture, const FontFile& file);
  ~SpriteFont() override;

  // (widest line's advance sum, lineHeight x lines), unscaled; bytes 160 and
  // '`' are measured as themselves.
  qon::Vector2 MeasureRun(const char* text, uint32_t length) const;
  qon::Vector2 MeasureString(const char* text) const;
  // Glyph quads: pen x starts at position.x truncated, the first line's top at
  // position.y rounded half away from zero; a line feed returns to position.x
  // and moves the top to (bottom + 0.5) truncated. 160 draws as a space and
  // '`' as '"'; spaces advance without a quad. With spans, a glyph takes the
  // colour of the last span whose line is before lineKey, or is lineKey with
  // column <= the byte index its character starts at. Nothing when the buffer
  // is null.
  void DrawRun(SpriteBuffer* buffer, const char* text, uint32_t length, const qon::Vector2& position,
               const qon::Vector2& scale, float depth, qon::Colour colour, uint32_t flipFlags,
               const qon::Array<ColourSpan>* spans, uint32_t lineKey) const;
  void DrawString(SpriteBuffer* buffer, const char* text, const qon::Vector2& position, float depth,
                  qon::Colour colour, uint32_t flipFlags = 0) const;
  void DrawStringRange(SpriteBuffer* buffer, const char* text, uint32_t length, const qon::Vector2& position,
                       float depth, qon::Colour colour, uint32_t flipFlags = 0) const;

  float GetLineHeight() const { return lineHeight_; }
  uint32_t GetGlyphCount() const { return glyphCount_; }
  uint32_t GetCharCount() const { return charCount_; }  // last character code + 1
  uint32_t GetGlyphIndex(uint8_t code) const { return code < charCount_ ? charToGlyph_[code] : 0; }
  bool IsUsable(uint32_t glyph) const { return glyph < glyphCount_; }
  const GlyphMetrics& GetMetrics(uint32_t glyph) const { return metrics_[glyph]; }  // glyph < glyph count

 private:
  SpriteFont(const qon::ResourceHandle& sheetTexture, const FontFile& file);

  float lineHeight_ = 0.0f;
  std::unique_ptr<uint16_t[]> charToGlyph_;
  uint32_t charCount_ = 0;
  std::unique_ptr<GlyphMetrics[]> metrics_;
  uint32_t glyphCount_ = 0;
};

}  // namespace TwoDee::Text
