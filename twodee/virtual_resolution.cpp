/*
 * Works out the virtual screen's size and converts its units to viewport pixels or room-target
 * pixels. Nothing is cached: each viewport-based answer reads the renderer's viewport anew, so it
 * follows a resize at once.
 */
#include "twodee/virtual_resolution.h"

#include "render/render_device.h"

namespace TwoDee {

float GetVirtualHeight() { return kVirtualHeight; }

float GetVirtualWidth() {
  const Renderer::ViewportRecord viewport = Renderer::GetViewport();
  if (viewport.height == 0) return 0.0f;  // a degenerate viewport has no width in virtual units either
  return static_cast<float>(viewport.width) / static_cast<float>(viewport.height) * kVirtualHeight;
}

uint32_t GetScreenWidth() { return Renderer::GetViewport().width; }
uint32_t GetScreenHeight() { return Renderer::GetViewport().height; }

bool IsWiderThan14x9() {
  const Renderer::ViewportRecord viewport = Renderer::GetViewport();
  // In 64 bits so that no viewport size can wrap the products.
  return uint64_t{viewport.height} * 14u < uint64_t{viewport.width} * 9u;
}

qon::Vector2 VirtualToScreen(qon::Vector2 point) {
  const float virtualWidth = GetVirtualWidth();
  const Renderer::ViewportRecord viewport = Renderer::GetViewport();
  // A zero-height viewport has virtual width 0, so the test avoids dividing by it. At 1024 x 768
  // the width is 960 and both factors are 16 / 15: (90, 45) becomes (96, 48).
  const float xFactor = virtualWidth > 0.0f ? static_cast<float>(viewport.width) / virtualWidth : 0.0f;
  const float yFactor = static_cast<float>(viewport.height) / kVirtualHeight;
  return {point.x * xFactor, point.y * yFactor};
}

qon::Vector2 ScaleVirtualToScene(qon::Vector2 point) { return point.Scale(kVirtualToSceneScale); }

}  // namespace TwoDee
