#pragma once
// Multi-line text: TwoDee::Text::TextLayout carries every option; WrapLines
// breaks a text into lines that fit the wrap width (only at blanks and line
// feeds), and DrawLayout draws them with a sprite font, each line aligned in
// the wrap width, the block aligned around the position or centred in a box,
// with an optional drop shadow and colour spans.
//
// Blanks are the six ASCII blanks (space, tab, line feed, vertical tab, form
// feed, carriage return); bytes 133 and 151 also end a line's trailing blanks
// in one scan only (see WrapLines). Lines point into the caller's text.

#include <cstdint>

#include "runtime/array.h"
#include "runtime/colour.h"
#include "runtime/vector2.h"
#include "twodee/text/colour_span.h"

namespace TwoDee {
class SpriteBuffer;
}

namespace TwoDee::Text {

class SpriteFont;

enum HAlign : uint32_t { kAlignStart = 0, kAlignCentre = 1, kAlignEnd = 2 };
enum VAlign : uint32_t { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2 };

struct TextLayout {
  uint32_t hAlign = kAlignStart;     // within the wrap width, line by line
  uint32_t vAlign = kAlignTop;       // the position is the block's top, middle or bottom
  qon::Vector2 position;
  qon::Vector2 offset;               // added to position
  float wrapWidth = 0.0f;            // screen units after scaling
  float boxHeight = 0.0f;            // non-zero: the block is centred in a box this high below the position
  qon::Vector2 scale{1.0f, 1.0f};    // glyph sizes, advances and line height
  float depth = 0.0f;
  qon::Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Array<ColourSpan> spans;      // owned; copied with the layout
  bool shadow = true;                // a shadow pass is drawn first, at the same depth
  qon::Colour shadowColour{0.0f, 0.0f, 0.0f, 1.0f};
  qon::Vector2 shadowOffset{1.0f, 1.0f};
  uint8_t captionColour = 0;         // not read here: a button's stored layout gives its caption colour with it
  float lineSpacing = 0.0f;          // extra space between lines
  uint32_t flipFlags = 0;            // SpriteFont FlipFlags
};

// One laid-out line: [begin, end) of the caller's text (never holding the
// line feed), the block origin (position + offset), the unused width at the
// right of its last word, and its 0-based number.
struct LineRecord {
  const char* begin = nullptr;
  const char* end = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float leftover = 0.0f;
  uint32_t index = 0;
};

bool IsBlank(uint8_t byte);  // the six ASCII blanks

// Appends the lines of `text`. True when a word wider than the wrap width
// stopped the layout: the lines made so far stay, the rest of the text is
// dropped. An empty text gives no lines.
bool WrapLines(qon::Array<LineRecord>& lines, const char* text, const SpriteFont& font, const TextLayout& layout);
void DrawLayout(SpriteBuffer* buffer, const char* text, const SpriteFont& font, const TextLayout& layout);
// One line: moved by its alignment, shadow first, then the text with the
// layout's spans keyed by lineIndex.
void DrawLine(SpriteBuffer* buffer, const char* begin, const char* end, float x, float y, float leftover,
              float blockHeight, const SpriteFont& font, const TextLayout& layout, uint32_t lineIndex);
// A default layout with these values (position becomes the offset), drawn.
void DrawText(SpriteBuffer* buffer, const char* text, const SpriteFont& font, const qon::Vector2& position,
              uint32_t hAlign, float wrapWidth, const qon::Colour& colour, float depth, bool shadow);
// (line height x scale.y + lineSpacing) x (lines - 1) + line height x scale.y; 0 without lines.
float MeasureLayoutHeight(const char* text, const SpriteFont& font, const TextLayout& layout);

}  // namespace TwoDee::Text
