#pragma once
// The program's contact with SDL's video, event and window services: start-up
// of SDL with the window and its OpenGL context, presentation, fullscreen,
// relative mouse mode, the cursor, warps and the window's placement record.
// The host class (SdlGame) calls these; main thread only.
//
// SDL's audio starts apart from the rest: a machine without sound still gets
// its window (the audio client then plays nothing).

#include <cstdint>

#include "game/input/window_settings.h"

struct SDL_Window;

// SDL, the "Zembrolia" window and its OpenGL 3.0 core context; false undoes it
// all. Without a display (SDL found only a driver that shows nothing) it says
// so on stderr and fails.
bool HostCreateWindow();
// True for SDL's video drivers that show nothing (offscreen, dummy, evdev)
// unless the user asked for a driver by name (SDL_VIDEODRIVER).
bool IsWindowlessVideoDriver(const char* driver, const char* requested);
bool HostShutdown();       // window and context destroyed, SDL quit; true
// The window and its context destroyed, SDL left up: what the GL driver made
// for the context (its compiled shaders among it) goes with it, and the next
// HostCreateWindow opens another (tests that run the program many times in
// one process; quitting SDL there would unload the driver).
void HostCloseWindow();
bool HostPumpEvents();     // drains the event queue; true when it took at least one event
void HostPresent();        // buffer swap, then 1 ms
// The window shows a picture: not minimised, not hidden (true without a window).
bool HostIsWindowShown();
double HostGetRefreshRate();  // the window's display's refresh rate in Hz; 0 when it does not say
// Returns once an event waits in the queue (it stays there) or `seconds` passed.
void HostWaitForEvent(double seconds);
void HostSetFullscreen(bool fullscreen);
bool HostIsFullscreen();
void HostSetRelativeMouse(bool relative);
void HostShowCursor(bool visible);
void HostWarpMouse(int32_t x, int32_t y);  // only while the window has mouse focus
void HostScalePointer(float* x, float* y); // window pixels to the windowed viewport's pixels
const WindowSettings& HostGetWindowSettings();
SDL_Window* HostGetWindow();               // null before creation and after shutdown
bool HostIsAudioAvailable();               // SDL's audio started
