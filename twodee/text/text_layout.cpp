#include "twodee/text/text_layout.h"

#include "twodee/text/sprite_font.h"

namespace TwoDee::Text {

namespace {

constexpr uint8_t kLineFeed = 10;
// Two bytes that end a line's trailing blanks as blanks do, but only in the
// scan after a word that looks for a line feed.
constexpr uint8_t kTrailingMarkA = 133;
constexpr uint8_t kTrailingMarkB = 151;

uint8_t At(const char* p) { return static_cast<uint8_t>(*p); }

}  // namespace

bool IsBlank(uint8_t byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

bool WrapLines(qon::Array<LineRecord>& lines, const char* text, const SpriteFont& font, const TextLayout& layout) {
  if (!text || *text == '\0') return false;
  const float originX = layout.position.x + layout.offset.x;
  const float originY = layout.position.y + layout.offset.y;
  const float wrapWidth = layout.wrapWidth;
  const auto width = [&](const char* from, const char* to) {
    return font.MeasureRun(from, static_cast<uint32_t>(to - from)).x * layout.scale.x;
  };
  const char* lineStart = text;  // S
  const char* lineEnd = text;    // E: one past the line's last taken word
  float remaining = wrapWidth;   // R
  float leftover = 0.0f;         // L
  uint32_t lineNumber = 0;       // N
  bool firstWord = true;
  const char* p = text;
  const auto emit = [&] {
    lines.PushBack(LineRecord{lineStart, lineEnd, originX, originY, leftover, lineNumber});
    ++lineNumber;
  };
  for (;;) {
    float wordWidth = 0.0f;  // W
    bool endLine = false;
    const char* q = p;
    while (IsBlank(At(q)) && At(q) != kLineFeed) ++q;
    if (At(q) == kLineFeed) {
      // A line feed before any word: an empty line (only at the start of the
      // text or right after a line, so the whole width is left over).
      lineStart = lineEnd = q;
      leftover = remaining;
      p = q + 1;
      endLine = true;
    } else {
      p = q;
      // The text's first word starts where its line starts: blanks that open
      // the text belong to it.
      const char* wordStart = firstWord ? lineStart : p;
      firstWord = false;
      const char* wordEnd = p;
      while (At(wordEnd) != 0 && !IsBlank(At(wordEnd))) ++wordEnd;
      const float gap = width(lineEnd, wordStart);
      wordWidth = width(wordStart, wordEnd);
      const char* feed = nullptr;
      for (const char* r = wordEnd; At(r) != 0; ++r) {
        if (At(r) == kLineFeed) {
          feed = r;
          break;
        }
        if (!IsBlank(At(r)) && At(r) != kTrailingMarkA && At(r) != kTrailingMarkB) break;
      }
      const bool fits = gap + wordWidth <= remaining;
      if (fits) {
        remaining -= gap + wordWidth;
        lineEnd = wordEnd;
        leftover = remaining;
      }
      if (feed) {
        // The bytes between the word and the line feed belong to no line.
        if (fits) p = feed + 1;
        endLine = true;
      } else if (fits) {
        p = wordEnd;
      } else {
        endLine = true;  // p stays at the word, which starts the next line
      }
    }
    if (endLine) {
      emit();
      lineStart = lineEnd = p;
      remaining = wrapWidth;
      // Written as "not within" so that a width that is not a number also
      // stops, instead of making empty lines for ever.
      if (!(wordWidth <= wrapWidth)) return true;
    }
    if (At(p) == 0) {
      if (lineStart != lineEnd) emit();
      return false;
    }
  }
}

void DrawLine(SpriteBuffer* buffer, const char* begin, const char* end, float x, float y, float leftover,
              float blockHeight, const SpriteFont& font, const TextLayout& layout, uint32_t lineIndex) {
  if (layout.hAlign == kAlignCentre) x += leftover * 0.5f;
  else if (layout.hAlign == kAlignEnd) x += leftover;
  if (layout.vAlign == kAlignMiddle) y -= blockHeight * 0.5f;
  else if (layout.vAlign == kAlignBottom) y -= blockHeight;
  const auto length = static_cast<uint32_t>(end - begin);
  if (layout.shadow) {
    font.DrawRun(buffer, begin, length, qon::Vector2(x + layout.shadowOffset.x, y + layout.shadowOffset.y),
                 layout.scale, layout.depth, layout.shadowColour, layout.flipFlags, nullptr, 0);
  }
  font.DrawRun(buffer, begin, length, qon::Vector2(x, y), layout.scale, layout.depth, layout.colour,
               layout.flipFlags, &layout.spans, lineIndex);
}

void DrawLayout(SpriteBuffer* buffer, const char* text, const SpriteFont& font, const TextLayout& layout) {
  qon::Array<LineRecord> lines;
  WrapLines(lines, text, font, layout);
  const uint32_t count = lines.Count();
  if (count == 0) return;
  const float lineStep = layout.scale.y * font.GetLineHeight();
  const float blockHeight = (lineStep + layout.lineSpacing) * static_cast<float>(count - 1) + lineStep;
  const float shift = layout.boxHeight != 0.0f ? (layout.boxHeight - blockHeight) * 0.5f : 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const LineRecord& line = lines[i];
    const float y = line.y + static_cast<float>(line.index) * lineStep + shift + static_cast<float>(i) * layout.lineSpacing;
    DrawLine(buffer, line.begin, line.end, line.x, y, line.leftover, blockHeight, font, layout, i);
  }
}

void DrawText(SpriteBuffer* buffer, const char* text, const SpriteFont& font, const qon::Vector2& position,
              uint32_t hAlign, float wrapWidth, const qon::Colour& colour, float depth, bool shadow) {
  TextLayout layout;
  layout.offset = position;
  layout.hAlign = hAlign;
  layout.wrapWidth = wrapWidth;
  layout.colour = colour;
  layout.depth = depth;
  layout.shadow = shadow;
  DrawLayout(buffer, text, font, layout);
}

float MeasureLayoutHeight(const char* text, const SpriteFont& font, const TextLayout& layout) {
  qon::Array<LineRecord> lines;
  WrapLines(lines, text, font, layout);
  if (lines.IsEmpty()) return 0.0f;
  const float lineStep = layout.scale.y * font.GetLineHeight();
  return (layout.lineSpacing + lineStep) * static_cast<float>(lines.Count() - 1) + lineStep;
}

}  // namespace TwoDee::Text
