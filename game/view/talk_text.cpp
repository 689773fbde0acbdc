/*
 * Places the classic game's talk texts over the scaled picture, and draws or measures them.
 * LayoutTalkText does the shared work: it maps the classic position to the screen, bounds the
 * width, sets colours and shadow, then widens the wrap width for long words. DrawTalkText and
 * MeasureTalkText both start from that layout, so a measured box matches what is drawn.
 * SplitPrompt stands apart and cuts a prompt around its bracketed part.
 */
#include "game/view/talk_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "classic/host/classic_frame_snapshot.h"
#include "twodee/text/sprite_font.h"

namespace {

constexpr float kClassicWidth = 320.0f;
constexpr float kPixelAspect = 1.2f;  // classic pixels are 1.2 times as high as wide
constexpr uint8_t kCaptionCharset = 7;
constexpr uint8_t kNarrowCharset = 4;

// Red is the lowest byte and alpha the highest: 0xFF0000FF is opaque red.
qon::Colour FromRgba(uint32_t rgba) {
  const auto channel = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; };
  return qon::Colour(channel(0), channel(8), channel(16), channel(24));
}

// v + (box - v) x 0.25, on left, top, width and height alike (the same as on
// centres and half sizes: the mix is linear).
DisplayRect Limits(const DisplayRect& view, const DisplayRect& box) {
  // A box 1440 wide at 240, in a view 1920 wide at 0, gives limits 1800 wide starting at 60. Text
  // may thus reach past the picture, but not to the view's edge.
  const auto mix = [](float v, float b) { return v + (b - v) * 0.25f; };
  return DisplayRect{mix(view.left, box.left), mix(view.top, box.top), mix(view.width, box.width),
                     mix(view.height, box.height)};
}

}  // namespace

bool LayoutTalkText(const vrask::ClassicTalkText& entry, const TwoDee::Text::SpriteFont* font,
                    const TalkTextScene& scene, TwoDee::Text::TextLayout* layout) {
  // Callers must check the result: on false the layout is not written.
  if (font == nullptr || entry.text[0] == '\0') return false;
  const bool centred = entry.centred != 0;
  float anchorX = entry.x;
  float anchorY = entry.y;
  if (entry.charset == kCaptionCharset) anchorY -= 3.0f;

  // The room's box on screen, at the classic picture's aspect.
  const float rows = scene.classicOnlyRoom ? 200.0f : 144.0f;
  // With 200 rows the aspect is 320 / 240, or 4:3; with 144 rows it is 320 / 172.8, about 1.85.
  const DisplayRect box = FitRect(kClassicWidth / (rows * kPixelAspect), scene.view);
  anchorX = box.left + anchorX / kClassicWidth * box.width;
  anchorY = box.top + anchorY / rows * box.height;
  const DisplayRect limits = Limits(scene.view, box);
  const float limitsRight = limits.Right();

  float width = font->MeasureString(entry.text).x;
  if (centred) {
    // The nearer limit decides, so the text stays centred on its anchor. With limits 60 to 1860
    // and an anchor at 300, the width is at most 480. An anchor outside the limits makes the width
    // negative, which is dealt with before wrapping.
    width = std::min(width, 2.0f * std::min(anchorX - limits.left, limitsRight - anchorX));
    anchorX -= width / 2.0f;
  } else {
    width = std::min(width, limitsRight - anchorX);
  }
  if (anchorX < 0.0f) {
    anchorX = 0.0f;
  } else if (anchorX > limitsRight - width) {
    anchorX = limitsRight - width;
  }
  // Whole pixels, with a little slack for rounding errors: 99.95 becomes 100, while 99.8 becomes
  // 99.
  anchorX = std::floor(anchorX + 0.1f);
  anchorY = std::floor(anchorY + 0.1f);

  const float fade = 1.0f - scene.classicWeight;
  qon::Colour colour = FromRgba(entry.rgba);
  // The exact comparison holds because a zero byte divides to exactly 0. MeasureTalkText relies on
  // the zero alpha to report such a text as not shown.
  if (colour.r == 0.0f && colour.g == 0.0f && colour.b == 0.0f) colour.a = 0.0f;  // pure black is not shown
  colour.a *= Smoothstep(fade);

  *layout = TwoDee::Text::TextLayout();
  layout->hAlign = centred ? TwoDee::Text::kAlignCentre : TwoDee::Text::kAlignStart;
  layout->position = qon::Vector2(anchorX, anchorY);
  layout->depth = kTalkTextDepth;
  layout->colour = colour;
  // Bounded by the array's size, so a larger count in the entry cannot read past the end.
  const int spans = std::min<int>(entry.colourChangeCount, vrask::kTalkColourChanges);
  for (int i = 0; i < spans; ++i) {
    const vrask::ClassicTalkColourChange& change = entry.colourChanges[i];
    TwoDee::Text::ColourSpan span;
    span.colour = FromRgba(change.rgba);
    span.colour.a *= fade;  // spans fade linearly, the text itself smoothed
    span.line = static_cast<uint32_t>(change.line);
    span.column = static_cast<uint32_t>(change.column);
    layout->spans.PushBack(span);
  }
  layout->shadow = entry.charset == 5 || entry.charset == 6;
  // On a black screen the shadow is grey, since a black one would not show.
  layout->shadowColour = scene.blackScreen ? qon::Colour(0.32156864f, 0.33333334f, 0.32156864f, 1.0f)
                                           : qon::Colour(0.0f, 0.0f, 0.0f, 1.0f);
  layout->shadowOffset = entry.charset == 5 ? qon::Vector2(4.0f, 4.0f) : qon::Vector2(8.0f, 8.0f);
  if (entry.charset == kCaptionCharset) {
    layout->lineSpacing = -0.25f * font->GetLineHeight();
  } else if (entry.charset == kNarrowCharset) {
    layout->lineSpacing = -0.15f * font->GetLineHeight();
  }

  // A text squeezed to nothing (its anchor on a limit) starts from one
  // character's width, so that widening can grow it.
  if (!(width > 0.0f)) width = std::max(font->MeasureRun(entry.text, 1).x, font->GetLineHeight());
  layout->wrapWidth = width;

  // Widening: while a single word is wider than the wrap width, the width
  // grows by a quarter and the text moves to keep inside the limits.
  const float limitsCentre = limits.left + limits.width / 2.0f;
  qon::Array<TwoDee::Text::LineRecord> lines;
  // Ends once no word is too wide, or at the step limit, when a word may still not fit. Each step
  // compounds: 100 becomes 125, then 156.25.
  for (int step = 0; step < kTalkWidenLimit; ++step) {
    lines.Clear();
    if (!TwoDee::Text::WrapLines(lines, entry.text, *font, *layout)) break;
    const float grow = layout->wrapWidth * 0.25f;
    layout->wrapWidth += grow;
    if (centred) {
      const float towards = limitsCentre - layout->position.x;
      const float move = std::min(std::fabs(towards), grow / 2.0f);
      layout->position.x += towards < 0.0f ? -move : move;
    } else {
      // Moving left by the growth keeps the right edge in place until the text reaches 0: at x 10
      // with a growth of 25 it moves only 10.
      layout->position.x -= std::min(grow, layout->position.x);
    }
  }
  return true;
}

void DrawTalkText(const vrask::ClassicTalkText& entry, TwoDee::SpriteBuffer* buffer,
                  const TwoDee::Text::SpriteFont* font, const TalkTextScene& scene) {
  TwoDee::Text::TextLayout layout;
  if (!LayoutTalkText(entry, font, scene, &layout)) return;
  TwoDee::Text::DrawLayout(buffer, entry.text, *font, layout);
}

bool MeasureTalkText(const vrask::ClassicTalkText& entry, const TwoDee::Text::SpriteFont* font,
                     const TalkTextScene& scene, DisplayRect* box) {
  TwoDee::Text::TextLayout layout;
  // A text faded out entirely has no box either; the box is left untouched on every false return.
  if (!LayoutTalkText(entry, font, scene, &layout) || !(layout.colour.a > 0.0f)) return false;
  qon::Array<TwoDee::Text::LineRecord> lines;
  // Wrapped again here because the layout keeps the final width but not the lines.
  TwoDee::Text::WrapLines(lines, entry.text, *font, layout);
  if (lines.Count() == 0) return false;
  // Each line is aligned in the wrap width: the block is as wide as its
  // widest line, where that line's alignment puts it.
  float least = layout.wrapWidth;
  for (const TwoDee::Text::LineRecord& line : lines) least = std::min(least, line.leftover);
  // The smallest leftover belongs to the widest line. With a wrap width of 200 and leftovers 60
  // and 20, the block is 180 wide and, if centred, starts 10 further right. A negative leftover
  // counts as 0, so the block is never wider than the wrap width.
  const float widest = layout.wrapWidth - std::max(least, 0.0f);
  float left = layout.position.x + layout.offset.x;
  if (layout.hAlign == TwoDee::Text::kAlignCentre) left += (layout.wrapWidth - widest) / 2.0f;
  if (layout.hAlign == TwoDee::Text::kAlignEnd) left += layout.wrapWidth - widest;
  const qon::Vector2 shadow = layout.shadow ? layout.shadowOffset : qon::Vector2(0.0f, 0.0f);
  // A shadow to the left or above moves the box's corner; one to the right or below only adds to
  // its size.
  box->left = left + std::min(shadow.x, 0.0f);
  box->top = layout.position.y + layout.offset.y + std::min(shadow.y, 0.0f);
  box->width = widest + std::fabs(shadow.x);
  box->height = TwoDee::Text::MeasureLayoutHeight(entry.text, *font, layout) + std::fabs(shadow.y);
  return true;
}

// "Press [A] now" gives a left part of 6 characters, "Press ", and the right part " now"; the
// brackets and what they hold are in neither. The closing bracket is searched for after the
// opening one, so an earlier one is ignored. Without a complete pair the whole text is the left
// part and the right is empty; null counts as empty text.
PromptParts SplitPrompt(const char* text) {
  PromptParts parts;
  if (text == nullptr) text = "";
  const char* open = std::strchr(text, '[');
  const char* close = open != nullptr ? std::strchr(open, ']') : nullptr;
  parts.left = text;
  if (close == nullptr) {
    parts.leftLength = static_cast<uint32_t>(std::strlen(text));
    parts.right = text + parts.leftLength;
    return parts;
  }
  parts.leftLength = static_cast<uint32_t>(open - text);
  parts.right = close + 1;
  return parts;
}
