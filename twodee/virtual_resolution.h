#pragma once
// Virtual resolution: screen layouts are authored in units of a screen that is
// always 720 units high and as wide as the viewport's aspect ratio makes it, so
// one virtual unit is (viewport height / 720) pixels in both directions. These
// read the renderer's current viewport (windowed or fullscreen) on every call.

#include <cstdint>

#include "runtime/vector2.h"

namespace TwoDee {

constexpr float kVirtualHeight = 720.0f;
// Virtual units to the 985-line high-resolution room target.
constexpr float kVirtualToSceneScale = 985.0f / 720.0f;

float GetVirtualHeight();             // always 720
float GetVirtualWidth();              // viewport width / height x 720; 0 for a zero-height viewport
uint32_t GetScreenWidth();            // viewport width in pixels
uint32_t GetScreenHeight();           // viewport height in pixels
bool IsWiderThan14x9();               // strictly wider than 14:9 (exact integer test)
qon::Vector2 VirtualToScreen(qon::Vector2 point);      // virtual units -> viewport pixels
qon::Vector2 ScaleVirtualToScene(qon::Vector2 point);  // virtual units -> room-target pixels

}  // namespace TwoDee
