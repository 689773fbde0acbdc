#include "game/screen/least_message_box.h"

#include <algorithm>
#include <string>

#include "game/screen/game_task_host.h"
#include "render/render_device.h"
#include "runtime/resource_handle.h"
#include "runtime/utf8.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"

namespace {

constexpr float kReferenceHeight = 540.0f;  // the box's words grow with the viewport above this height
constexpr float kFitShare = 0.95f;          // of the viewport's height the box may take before its words shrink
constexpr float kLeastScale = 0.25f;        // the words shrink no further
constexpr float kPanelShare = 0.6f;         // of the viewport's width
// The buttons' colours, those of the box drawn with its own pictures.
constexpr float kFocusedBox[3] = {0.0f, 120.0f / 255.0f, 240.0f / 255.0f};
constexpr float kFocusedCaption[3] = {0.0f, 29.0f / 255.0f, 58.0f / 255.0f};
constexpr float kCaption[3] = {0.0f, 120.0f / 255.0f, 240.0f / 255.0f};
constexpr float kButtonPadRows = 0.2f;  // of a line, above and below a caption

bool IsBreakBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The byte after the character that starts at p (UTF-8 continuation bytes belong to it).
const char* NextCharacter(const char* p) {
  ++p;
  while (qon::IsUtf8Continuation(static_cast<uint8_t>(*p))) ++p;
  return p;
}

}  // namespace

std::string BreakLongWords(const char* text, float wrapWidth,
                           const std::function<float(const char* begin, uint32_t bytes)>& measure) {
  std::string out;
  if (text == nullptr) return out;
  const char* p = text;
  while (*p != 0) {
    if (IsBreakBlank(*p)) {
      out += *p++;
      continue;
    }
    const char* word = p;
    const char* end = p;
    while (*end != 0 && !IsBreakBlank(*end)) ++end;
    const auto width = [&](const char* to) { return measure(word, static_cast<uint32_t>(to - word)); };
    // A word of one character stays whole, however wide.
    while (word < end && NextCharacter(word) < end && width(end) > wrapWidth) {
      // The longest head that fits, at least one character.
      const char* fit = NextCharacter(word);
      while (fit < end) {
        const char* next = NextCharacter(fit);
        if (width(next) > wrapWidth) break;
        fit = next;
      }
      const char* cut = fit;
      for (const char* q = fit; q > word + 1; --q) {
        const char c = q[-1];
        if (c == '/' || c == '.' || c == ',') {
          cut = q;
          break;
        }
      }
      out.append(word, cut);
      out += '\n';
      word = cut;
    }
    out.append(word, end);
    p = end;
  }
  return out;
}

void DrawLeastMessageBox(GameTaskHost* host, TwoDee::SpriteBuffer* buffer, const char* text,
                         const char* const* keys, int32_t keyCount, float opacity) {
  if (buffer == nullptr || host == nullptr) return;
  // The screen dims under the box so that the player sees it waits for an answer.
  const float width = static_cast<float>(Renderer::GetViewportWidth());
  const float height = static_cast<float>(Renderer::GetViewportHeight());
  buffer->AddSprite(0, 0, width, height, 1.0f, 0, 0, 1, 1, 0, 0, 0, 0.5f * opacity, qon::ResourceHandle());

  const TwoDee::Text::SpriteFont* font = host->GetInterfaceFont();
  if (font == nullptr) return;
  const float panelWidth = width * kPanelShare;
  const char* looked = host->LookupText(text != nullptr ? text : "");
  // The words grow with the screen, but the box with its buttons must fit on
  // it: a long text (a file's name in it, a large face) is drawn smaller.
  float scale = std::clamp(height / kReferenceHeight, 1.0f, 4.0f);
  float line = 0.0f, margin = 0.0f, textHeight = 0.0f;
  TwoDee::Text::TextLayout layout;
  layout.hAlign = TwoDee::Text::kAlignCentre;
  layout.shadow = false;
  layout.colour.a = opacity;
  std::string words;
  for (int32_t attempt = 0; attempt < 4; ++attempt) {
    line = font->GetLineHeight() * scale;
    margin = line;
    layout.wrapWidth = panelWidth - 2.0f * margin;
    layout.scale = qon::Vector2(scale, scale);
    const auto measure = [&](const char* begin, uint32_t bytes) { return font->MeasureRun(begin, bytes).x * scale; };
    words = BreakLongWords(looked, layout.wrapWidth, measure);
    textHeight = TwoDee::Text::MeasureLayoutHeight(words.c_str(), *font, layout);
    const float rows = keyCount > 0 ? 2.0f + 2.0f * kButtonPadRows : 0.0f;  // the gap and the buttons' row, in lines
    const float needed = textHeight + rows * line + 2.0f * margin;
    if (needed <= height * kFitShare || scale <= kLeastScale) break;
    scale = std::max(kLeastScale, scale * height * kFitShare / needed);
  }

  // The buttons' row under the text, each caption on its button; the first
  // (what Return chooses) shows focused, as the box with its own pictures does.
  const float pad = 0.5f * line;
  const float rowHeight = keyCount > 0 ? line + 2.0f * kButtonPadRows * line : 0.0f;
  float rowWidth = 0.0f;
  for (int32_t i = 0; i < keyCount; ++i) {
    rowWidth += (i > 0 ? line : 0.0f) + font->MeasureString(host->LookupText(keys[i])).x * scale + 2.0f * pad;
  }
  const float panelHeight = std::min(height, textHeight + (keyCount > 0 ? line + rowHeight : 0.0f) + 2.0f * margin);
  const float left = (width - panelWidth) * 0.5f, top = (height - panelHeight) * 0.5f;
  buffer->AddSprite(left, top, left + panelWidth, top + panelHeight, 0.5f, 0, 0, 1, 1, 0.1f, 0.1f, 0.14f,
                    0.95f * opacity, qon::ResourceHandle());
  layout.offset = qon::Vector2(left + margin, top + margin);
  layout.depth = 0.0f;
  TwoDee::Text::DrawLayout(buffer, words.c_str(), *font, layout);

  float x = (width - rowWidth) * 0.5f;
  const float rowTop = top + margin + textHeight + line;
  for (int32_t i = 0; i < keyCount; ++i) {
    const char* caption = host->LookupText(keys[i]);
    const float captionWidth = font->MeasureString(caption).x * scale;
    const bool focused = i == 0;
    if (focused) {
      buffer->AddSprite(x, rowTop, x + captionWidth + 2.0f * pad, rowTop + rowHeight, 0.25f, 0, 0, 1, 1, kFocusedBox[0],
                        kFocusedBox[1], kFocusedBox[2], opacity, qon::ResourceHandle());
    }
    TwoDee::Text::TextLayout button;
    button.scale = layout.scale;
    button.shadow = false;
    button.wrapWidth = captionWidth + 1.0f;
    button.offset = qon::Vector2(x + pad, rowTop + kButtonPadRows * line);
    const float* colour = focused ? kFocusedCaption : kCaption;
    button.colour = qon::Colour(colour[0], colour[1], colour[2], opacity);
    TwoDee::Text::DrawLayout(buffer, caption, *font, button);
    x += captionWidth + 2.0f * pad + line;
  }
}

int32_t ReadLeastMessageBoxChoice(GameTaskHost* host, int32_t buttonCount, bool anyAnswer) {
  if (host == nullptr || buttonCount <= 0) return -1;
  const MenuButtons buttons = host->GetMenuButtons();
  if (buttons.accept || (anyAnswer && (buttons.back || buttons.click))) return 0;
  if (buttons.back) return buttonCount - 1;
  return -1;
}
