#pragma once
// The program's contact with SDL's video, event and window services: start-up
// of SDL with the window and its OpenGL context, presentation, fullscreen,
// relative mouse mode, the cursor, warps and the window's placement record.
// The host class (SdlGame) calls these; main thread only.
//
// SDL's audio starts apart from the rest: a machine without sound still gets
// its window (the audio client then plays nothing).

#include <cstdint>

struct SDL_Window;

// The window's placement; x or y 0x2FFF0000 is "centred on the first display".
struct WindowSettings {
  static constexpr int32_t kCentred = 0x2FFF0000;
  int32_t width = 1280;
  int32_t height = 720;
  int32_t x = kCentred;
  int32_t y = kCentred;
  uint8_t maximized = 0;
  uint8_t fullscreen = 0;
};

bool HostCreateWindow();   // SDL, the "Zembrolia" window and its OpenGL 3.0 core context; false undoes it all
bool HostShutdown();       // window and context destroyed, SDL quit; true
bool HostPumpEvents();     // drains the event queue; true when it took at least one event
void HostPresent();        // buffer swap, then 1 ms
void HostSetFullscreen(bool fullscreen);
bool HostIsFullscreen();
void HostSetRelativeMouse(bool relative);
void HostShowCursor(bool visible);
void HostWarpMouse(int32_t x, int32_t y);  // only while the window has mouse focus
void HostScalePointer(float* x, float* y); // window pixels to the windowed viewport's pixels
const WindowSettings& HostGetWindowSettings();
SDL_Window* HostGetWindow();               // null before creation and after shutdown
bool HostIsAudioAvailable();               // SDL's audio started
