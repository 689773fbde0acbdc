/*
 * Holds one timed line of subtitle text and draws it over the scene. A matching message overwrites
 * the text, position, colour and remaining time; each Update takes time off, and DrawOverlay draws
 * nothing once that time is used up. A file-level pointer names the instance activated last, which
 * GetCurrent hands out.
 */
#include "scene/special_subtitles_handler.h"

#include <cstring>

#include "classic/host/classic_message_ring.h"
#include "classic/host/classic_screen.h"
#include "runtime/byte_order.h"
#include "runtime/vector3.h"
#include "scene/scene_host.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"

namespace {

constexpr uint32_t kTextAt = 0, kXAt = 256, kYAt = 260, kColourAt = 264, kDurationAt = 268;
SpecialSubtitlesHandler* g_current = nullptr;

}  // namespace

SpecialSubtitlesHandler* SpecialSubtitlesHandler::GetCurrent() { return g_current; }

void SpecialSubtitlesHandler::Activate() {
  text_[0] = 0;
  x_ = y_ = 0;
  colour_ = 0;
  remaining_ = 0.0f;
  g_current = this;
}

void SpecialSubtitlesHandler::Deactivate() {
  // If a newer instance was activated before this one is deactivated, the pointer already names
  // the newer one and must stay.
  if (g_current == this) g_current = nullptr;
}

void SpecialSubtitlesHandler::OnMessage(const vrask::ClassicMessage* message) {
  if (message == nullptr || message->type != kMessageType) return;
  const uint8_t* p = message->payload;
  std::memcpy(text_, p + kTextAt, kTextBytes - 1);
  text_[kTextBytes - 1] = 0;  // at most 255 characters, whatever the payload holds
  x_ = static_cast<int32_t>(qon::LoadLE32(p + kXAt));
  y_ = static_cast<int32_t>(qon::LoadLE32(p + kYAt));
  colour_ = qon::LoadLE32(p + kColourAt);
  remaining_ = qon::LoadLEFloat(p + kDurationAt);
}

void SpecialSubtitlesHandler::Update(float seconds) {
  remaining_ -= seconds;
  if (remaining_ < 0.0f) remaining_ = 0.0f;
}

void SpecialSubtitlesHandler::DrawOverlay(int32_t) {
  // Written as a negated test so that a NaN duration from the payload also draws nothing.
  if (!(remaining_ > 0.0f)) return;
  SceneHost* host = GetGame();
  if (host == nullptr) return;
  const TwoDee::Text::SpriteFont* font = host->GetTextFont(0);
  TwoDee::SpriteBuffer* buffer = host->GetTextBuffer();
  if (font == nullptr || buffer == nullptr) return;  // not loaded yet: this frame shows nothing
  const qon::Vector2 frame =
      host->ClassicToRemasteredPoint(qon::Vector2(static_cast<float>(x_), static_cast<float>(y_)), false);
  const qon::Vector2 screen = host->ProjectToScreen(qon::Vector3(frame.x, frame.y, 0.0f));
  const qon::Colour colour = qon::Colour::FromRGBA(vrask::paletteIndexToRgba(static_cast<uint16_t>(colour_)));
  uint32_t width = 0, height = 0;
  host->GetViewportSize(&width, &height);
  const float w = static_cast<float>(width);
  const float textWidth = font->MeasureString(text_).x;
  float px = screen.x;
  // Pulls back a line that would cross the right edge: at width 1920, 1700 + 300 passes 1776, so
  // px becomes 1476.
  if (px + textWidth > kRightEdge * w) px = kRightEdge * w - textWidth;
  // Tested after the right edge, so the left margin wins for a line too wide for both: 1776 - 2000
  // gives -224, which becomes 144.
  if (px < kLeftEdge * w) {
    px = kLeftEdge * w;
  } else if (px > kRightEdge * w) {
    px = kRightEdge * w;
  }
  float wrap = textWidth;
  if (textWidth < 0.0f) wrap = 0.0f;
  // 85 % is the gap between the margins, so at width 1920 a line starting at 144 wraps by 144 +
  // 1632 = 1776.
  if (textWidth > kMaxWrapShare * w) wrap = kMaxWrapShare * w;
  TwoDee::Text::DrawText(buffer, text_, *font, qon::Vector2(px, screen.y), TwoDee::Text::kAlignCentre, wrap, colour,
                         kDepth, false);
}
