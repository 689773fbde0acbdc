#include "game/screen/least_message_box.h"

#include <algorithm>
#include <string>

#include "game/screen/game_task_host.h"
#include "render/render_device.h"
#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"

namespace {

constexpr float kReferenceHeight = 540.0f;  // the box's words grow with the viewport above this height
constexpr float kPanelShare = 0.6f;         // of the viewport's width
constexpr const char* kCaptionGap = "      ";

}  // namespace

void DrawLeastMessageBox(GameTaskHost* host, TwoDee::SpriteBuffer* buffer, const char* text,
                         const char* const* keys, int32_t keyCount, float opacity) {
  if (buffer == nullptr || host == nullptr) return;
  // The screen dims under the box so that the player sees it waits for an answer.
  const float width = static_cast<float>(Renderer::GetViewportWidth());
  const float height = static_cast<float>(Renderer::GetViewportHeight());
  buffer->AddSprite(0, 0, width, height, 1.0f, 0, 0, 1, 1, 0, 0, 0, 0.5f * opacity, qon::ResourceHandle());

  const TwoDee::Text::SpriteFont* font = host->GetInterfaceFont();
  if (font == nullptr) return;
  const float scale = std::clamp(height / kReferenceHeight, 1.0f, 4.0f);
  const float margin = font->GetLineHeight() * scale;
  const float panelWidth = width * kPanelShare;
  std::string words = host->LookupText(text != nullptr ? text : "");
  for (int32_t i = 0; i < keyCount; ++i) {
    words += i == 0 ? "\n\n" : kCaptionGap;
    words += host->LookupText(keys[i]);
  }

  TwoDee::Text::TextLayout layout;
  layout.hAlign = TwoDee::Text::kAlignCentre;
  layout.wrapWidth = panelWidth - 2.0f * margin;
  layout.scale = qon::Vector2(scale, scale);
  layout.shadow = false;
  layout.colour.a = opacity;
  const float textHeight = TwoDee::Text::MeasureLayoutHeight(words.c_str(), *font, layout);
  const float panelHeight = std::min(height, textHeight + 2.0f * margin);
  const float left = (width - panelWidth) * 0.5f, top = (height - panelHeight) * 0.5f;
  buffer->AddSprite(left, top, left + panelWidth, top + panelHeight, 0.5f, 0, 0, 1, 1, 0.1f, 0.1f, 0.14f,
                    0.95f * opacity, qon::ResourceHandle());
  layout.offset = qon::Vector2(left + margin, top + margin);
  layout.depth = 0.0f;
  TwoDee::Text::DrawLayout(buffer, words.c_str(), *font, layout);
}

int32_t ReadLeastMessageBoxChoice(GameTaskHost* host, int32_t buttonCount) {
  if (host == nullptr || buttonCount <= 0) return -1;
  const MenuButtons buttons = host->GetMenuButtons();
  if (buttons.accept) return 0;
  if (buttons.back) return buttonCount - 1;
  return -1;
}
