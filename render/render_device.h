#pragma once
// The render device: the process-wide front of the renderer (there is no device
// object). It keeps the windowed and fullscreen viewport records, the GL
// defaults and the pixel projection. Main thread only, after the GL context
// exists.

#include <cstdint>

namespace Renderer {

struct ViewportRecord {
  uint32_t width = 1280;
  uint32_t height = 720;
  uint32_t extra0 = 4;  // stored and returned unchanged
  uint32_t extra1 = 0;
};

bool InitDevice();  // loads GL entry points, binds the vertex array object, applies the defaults
bool BindBackBuffer();
void Clear();       // whole framebuffer, scissor or not; the colour mask is restored afterwards
// Only that rectangle (GL window coordinates; nothing when it is empty).
// Afterwards the colour mask and the scissor test are as before, the scissor
// box that of the last EnableScissor.
void ClearRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void DrawTriangles(uint32_t first, uint32_t triangleCount);
bool Finish();
bool SetFullscreen(bool fullscreen);
bool IsFullscreen();
bool IsLimitedMode();  // nothing sets limited mode: always false
bool SetWindowedViewport(const ViewportRecord& record);
bool SetFullscreenViewport(const ViewportRecord& record);
ViewportRecord GetViewport();
uint32_t GetViewportWidth();
uint32_t GetViewportHeight();
ViewportRecord GetWindowedViewport();
ViewportRecord GetFullscreenViewport();
void ApplyViewport();  // glViewport once initialised; always resets the pixel projection
bool IsDeviceInitialised();

void ResetDevice();  // back to the start-up state without touching GL (tests)

}  // namespace Renderer
