/*
 * Puts SDL behind the Host functions: one window with its OpenGL context, the event queue, the
 * pointer and the window's stored placement. Window, context and settings sit in one static
 * record, which the event handlers and the Host functions share. HostCreateWindow has to come
 * first; queries made without a window give a neutral answer. HostPumpEvents then drains the queue
 * and hands events to the Game, while size changes also go to the Renderer's viewports. The
 * settings hold the windowed placement even in fullscreen, so that leaving it can restore the
 * window.
 */
#include "game/shell/sdl_host.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/input/host_input_events.h"
#include "game/shell/game.h"
#include "game/tasks/ui_task_interfaces.h"
#include "render/render_device.h"

namespace {

// A null window or context means there is none at present. The last pointer position is kept after
// scaling, in the units the Game was given.
struct HostState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  WindowSettings settings;
  bool relativeMouse = false;
  bool audio = false;
  float lastPointerX = 0.0f;
  float lastPointerY = 0.0f;
};

// Built on first use and kept for the life of the process, so the settings outlast a closed
// window.
HostState& Host() {
  static HostState state;
  return state;
}

// The record comes by value and goes back with a new size, so its other fields keep what the
// caller's viewport had.
Renderer::ViewportRecord ViewportOf(int32_t width, int32_t height, Renderer::ViewportRecord record) {
  record.width = static_cast<uint32_t>(width);
  record.height = static_cast<uint32_t>(height);
  return record;
}

// Where SDL can't tell the mode, the viewport stays as it was.
void RefreshFullscreenViewport() {
  SDL_DisplayMode mode{};
  if (Host().window != nullptr && SDL_GetWindowDisplayMode(Host().window, &mode) == 0) {
    Renderer::SetFullscreenViewport(ViewportOf(mode.w, mode.h, Renderer::GetFullscreenViewport()));
  }
}

// A 32 x 32 icon of our own (a framed blue square): the window manager shows it.
void SetWindowIcons(SDL_Window* window) {
  constexpr int kSize = 32;
  // Static because SDL_CreateRGBSurfaceFrom does not copy: the surface points into this array for
  // as long as it lives.
  static uint32_t pixels[kSize * kSize];
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The frame is three pixels wide: columns and rows 0 to 2 and 29 to 31.
      const bool border = x < 3 || y < 3 || x >= kSize - 3 || y >= kSize - 3;
      pixels[y * kSize + x] = border ? 0xFFE0B040u : 0xFF305080u;
    }
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(pixels, kSize, kSize, 32, kSize * 4, 0x00FF0000u, 0x0000FF00u,
                                               0x000000FFu, 0xFF000000u);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  // SDL keeps its own copy of the icon, so the surface can go at once.
  SDL_FreeSurface(icon);
}

// A display whose bounds can't be read is left out, so a place in this list need not be SDL's
// display index. When SDL reports an error instead of a count, the list is empty.
std::vector<DisplayBounds> ReadDisplayBounds() {
  std::vector<DisplayBounds> displays;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect rect{};
    if (SDL_GetDisplayBounds(i, &rect) == 0) displays.push_back({rect.x, rect.y, rect.w, rect.h});
  }
  return displays;
}

// The display the window opens on: the one holding its position, else the first.
int DisplayOf(const WindowSettings& settings) {
  const int count = SDL_GetNumVideoDisplays();
  const SDL_Point point{settings.x, settings.y};
  for (int i = 0; i < count; ++i) {
    SDL_Rect rect{};
    // The right and bottom edges are outside the rectangle: with two 1920 wide displays side by
    // side from 0, x = 1919 is on the first and x = 1920 on the second.
    if (SDL_GetDisplayBounds(i, &rect) == 0 && SDL_PointInRect(&point, &rect)) return i;
  }
  return 0;
}

// Before the window exists the fullscreen viewport is the desktop's size.
bool StartFullscreen(const WindowSettings& settings) {
  // On a failure here neither the viewport nor the Renderer's mode has been touched, and the
  // caller goes on windowed.
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(DisplayOf(settings), &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  Renderer::SetFullscreenViewport(ViewportOf(mode.w, mode.h, Renderer::GetFullscreenViewport()));
  return Renderer::SetFullscreen(true);
}

// Window pixels to the pointer position the game works with.
void OnMouseMotion(const SDL_MouseMotionEvent& event) {
  HostState& host = Host();
  float x, y;
  // In relative mode the movement counts, not the cursor's place, so the position is built up from
  // the last one: 100 and a movement of 5 give 105 before scaling.
  if (host.relativeMouse) {
    x = host.lastPointerX + static_cast<float>(event.xrel);
    y = host.lastPointerY + static_cast<float>(event.yrel);
  } else {
    x = static_cast<float>(event.x);
    y = static_cast<float>(event.y);
  }
  HostScalePointer(&x, &y);
  host.lastPointerX = x;
  host.lastPointerY = y;
  if (Game* game = Game::Get()) game->OnMouseMove(x, y);
}

void OnMouseButton(const SDL_MouseButtonEvent& event) {
  float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
  HostScalePointer(&x, &y);
  // The mask holds just the button of this event, not others still held: a right press sends 4,
  // and the release of any button sends 0.
  int32_t buttons = 0;
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (event.button == SDL_BUTTON_LEFT) buttons |= 1;
    if (event.button == SDL_BUTTON_MIDDLE) buttons |= 2;
    if (event.button == SDL_BUTTON_RIGHT) buttons |= 4;
  }
  if (Game* game = Game::Get()) game->OnMouseButton(buttons, x, y);
}

void OnMouseWheel(const SDL_MouseWheelEvent& event) {
  Game* game = Game::Get();
  GameTask* root = game != nullptr ? game->GetTaskRoot() : nullptr;
  // The wheel goes to the gameplay overlay alone; without a game, task root or overlay the turn is
  // dropped.
  if (GameplayOverlay* overlay = root != nullptr ? root->GetOverlay() : nullptr) overlay->OnMouseWheel(event.y);
}

// The window's placement into "Settings.ini"; when it could not be kept the
// player hears of it, once a session, as of the other settings.
void KeepWindowSettings(const WindowSettings& settings) {
  if (HostWriteSettings(settings)) return;
  // Read straight after the failed write, before another call can change errno.
  const int why = errno;
  Game* game = Game::Get();
  if (SaveManagerService* saves = game != nullptr ? game->GetSaveManager() : nullptr) {
    saves->TellSettingsNotKept(SettingsFilePath().c_str(), why);
  }
}

void OnWindowEvent(const SDL_WindowEvent& event) {
  HostState& host = Host();
  Game* game = Game::Get();
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
      // In fullscreen the position is the display's, and storing it would lose the place the
      // window returns to.
      if (!HostIsFullscreen()) {
        host.settings.x = event.data1;
        host.settings.y = event.data2;
        KeepWindowSettings(host.settings);
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (game == nullptr) break;
      if (HostIsFullscreen()) {
        RefreshFullscreenViewport();
      } else {
        host.settings.width = event.data1;
        host.settings.height = event.data2;
        KeepWindowSettings(host.settings);
        Renderer::SetWindowedViewport(ViewportOf(event.data1, event.data2, Renderer::GetWindowedViewport()));
      }
      // Comes after the viewport is set: the handler SdlGame subscribes reloads the fonts and
      // creates the frame target again.
      game->NotifyDisplayChanged();
      game->RedrawWindow();
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      host.settings.maximized = 1;
      KeepWindowSettings(host.settings);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      host.settings.maximized = 0;
      KeepWindowSettings(host.settings);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The window system lost what the window showed: it is drawn again
      // even when its picture stands still.
      if (game != nullptr) game->RedrawWindow();
      break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
      if (game != nullptr) game->OnMouseEnter(event.event == SDL_WINDOWEVENT_ENTER);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (game != nullptr) game->OnFocusChanged(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    case SDL_WINDOWEVENT_CLOSE: {
      // Closing is turned into the general quit event, so both end in Game::Quit. The loop in
      // HostPumpEvents picks it up like any other event.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// True when the program would run unseen. "dummy" picked by SDL itself gives true, but "dummy"
// asked for in SDL_VIDEODRIVER gives false; an empty variable counts as no request.
bool IsWindowlessVideoDriver(const char* driver, const char* requested) {
  if (driver == nullptr) return true;
  if (requested != nullptr && *requested != 0) return false;  // the user's own choice stands
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

bool HostCreateWindow() {
  HostState& host = Host();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "zembrolia: SDL could not start: %s\n", SDL_GetError());
    return false;
  }
  // Without a display SDL falls back on drivers that show nothing: the window
  // would be invisible and the program would never end.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsWindowlessVideoDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
    std::fprintf(stderr, "zembrolia: no display was found (DISPLAY and WAYLAND_DISPLAY name none that opens)\n");
    SDL_Quit();
    return false;
  }
  // Started apart from the video so that a machine without sound still gets its window;
  // HostIsAudioAvailable passes the result on.
  host.audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!host.audio) std::fprintf(stderr, "zembrolia: no sound: %s\n", SDL_GetError());
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  host.settings = HostReadSettings();
  // The stored placement may come from another set of displays, so it is checked against the
  // present ones before it is used.
  const std::vector<DisplayBounds> displays = ReadDisplayBounds();
  CheckWindowPlacement(&host.settings, displays.data(), static_cast<int32_t>(displays.size()));
  int32_t width = host.settings.width, height = host.settings.height;
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  // A start-up failure that is waiting to be shown keeps the window windowed.
  Game* game = Game::Get();
  const bool failurePending = game != nullptr && game->GetPendingFatalMessage() != nullptr;
  // StartFullscreen stands last because it changes the Renderer: it must not run when the window
  // is to stay windowed. The stored fullscreen choice is left as it is either way.
  if (host.settings.fullscreen != 0 && !failurePending && StartFullscreen(host.settings)) {
    const Renderer::ViewportRecord viewport = Renderer::GetFullscreenViewport();
    // Only the local size changes; the settings keep the windowed size for the way back.
    width = static_cast<int32_t>(viewport.width);
    height = static_cast<int32_t>(viewport.height);
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_INPUT_GRABBED;
  } else {
    Renderer::SetFullscreen(false);
  }
  if (host.settings.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  host.window = SDL_CreateWindow("Zembrolia", host.settings.x, host.settings.y, width, height, flags);
  if (host.window == nullptr) {
    std::fprintf(stderr, "zembrolia: the window could not be created: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(host.window, 640, 360);
  // Set even when the program starts in fullscreen, so that the windowed size is known at the
  // first toggle.
  Renderer::SetWindowedViewport(
      ViewportOf(host.settings.width, host.settings.height, Renderer::GetWindowedViewport()));
  // Now that the window exists, its own display mode replaces the desktop size StartFullscreen had
  // to use.
  RefreshFullscreenViewport();
  host.context = SDL_GL_CreateContext(host.window);
  if (host.context == nullptr) {
    // Without a context nothing can be drawn: start-up ends here, cleanly.
    std::fprintf(stderr, "zembrolia: no OpenGL 3.0 core context: %s\n", SDL_GetError());
    HostShutdown();
    return false;
  }
  // Needs the current context, which SDL_GL_CreateContext has just made current. It asks for swaps
  // in step with the display's refresh.
  SDL_GL_SetSwapInterval(1);
  SDL_ShowCursor(0);
  SetWindowIcons(host.window);
  return true;
}

// The context goes before the window it was made for. The nulls make a second call harmless.
void HostCloseWindow() {
  HostState& host = Host();
  if (host.context != nullptr) {
    SDL_GL_DeleteContext(host.context);
    host.context = nullptr;
  }
  if (host.window != nullptr) {
    SDL_DestroyWindow(host.window);
    host.window = nullptr;
  }
}

bool HostShutdown() {
  HostCloseWindow();
  Host().audio = false;
  SDL_Quit();
  return true;
}

// Empties the queue and tells whether it held anything. SdlGame::RunFrame calls it until it
// returns false: with three events waiting, the first call takes all three and returns true, and
// the next returns false if nothing new has come.
bool HostPumpEvents() {
  bool took = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    took = true;
    Game* game = Game::Get();
    switch (event.type) {
      case SDL_QUIT:
        if (game != nullptr) game->Quit();
        break;
      case SDL_WINDOWEVENT:
        OnWindowEvent(event.window);
        break;
      // Mouse events SDL makes from touches are left out: touch has its own path.
      case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) OnMouseMotion(event.motion);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) OnMouseButton(event.button);
        break;
      case SDL_MOUSEWHEEL:
        OnMouseWheel(event.wheel);
        break;
      default:
        HostDispatchInputEvent(event);  // keys and pads plugged in or out
        break;
    }
  }
  return took;
}

void HostPresent() {
  if (Host().window != nullptr) SDL_GL_SwapWindow(Host().window);
  // The pause falls within the time SdlGame::Present measures, so the swap time given to the pacer
  // includes at least this millisecond.
  SDL_Delay(1);
}

bool HostIsWindowShown() {
  // Without a window the answer is yes, so the game is not treated as hidden. A window merely
  // covered by others has neither flag and counts as shown.
  if (Host().window == nullptr) return true;
  return (SDL_GetWindowFlags(Host().window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

// 0.0 means the rate is unknown; SDL also uses 0 for a mode without a stated rate.
double HostGetRefreshRate() {
  SDL_DisplayMode mode{};
  if (Host().window == nullptr || SDL_GetWindowDisplayMode(Host().window, &mode) != 0) return 0.0;
  return mode.refresh_rate;
}

void HostWaitForEvent(double seconds) {
  // Cut to whole milliseconds: 0.0204 seconds wait 20, and 0.0009 become 0 and return at once. The
  // null event leaves what arrived in the queue for HostPumpEvents.
  const int milliseconds = static_cast<int>(seconds * 1000.0);
  if (milliseconds > 0) SDL_WaitEventTimeout(nullptr, milliseconds);
}

void HostSetFullscreen(bool fullscreen) {
  HostState& host = Host();
  // Without a window the stored choice stays unchanged and nothing is written.
  if (host.window == nullptr) return;
  if (fullscreen) {
    // Full screen is asked of the window manager; without one the window would
    // keep its windowed size while SDL reports the display's, and the frame,
    // drawn at the display's size, would show only in part. Covering the
    // display first gives the same window either way.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(host.window), &display) == 0) {
      // The events this causes are handled at a later pump, when the window already counts as
      // fullscreen, so the display's size does not replace the windowed one in the settings.
      SDL_SetWindowSize(host.window, display.w, display.h);
      SDL_SetWindowPosition(host.window, display.x, display.y);
    }
  }
  SDL_SetWindowFullscreen(host.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  host.settings.fullscreen = fullscreen ? 1 : 0;
  SDL_SetWindowGrab(host.window, fullscreen ? SDL_TRUE : SDL_FALSE);
  if (fullscreen) {
    RefreshFullscreenViewport();
  } else {
    // The settings still hold the last windowed placement, as move and size events don't write it
    // during fullscreen.
    SDL_SetWindowSize(host.window, host.settings.width, host.settings.height);
    SDL_SetWindowPosition(host.window, host.settings.x, host.settings.y);
    Renderer::SetWindowedViewport(
        ViewportOf(host.settings.width, host.settings.height, Renderer::GetWindowedViewport()));
  }
  KeepWindowSettings(host.settings);
}

bool HostIsFullscreen() {
  if (Host().window == nullptr) return false;
  const uint32_t flags = SDL_GetWindowFlags(Host().window);
  // The desktop flag is made of several bits, among them plain SDL_WINDOW_FULLSCREEN, so the whole
  // mask is compared; testing for any bit would also accept the other fullscreen mode.
  return (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void HostSetRelativeMouse(bool relative) {
  Host().relativeMouse = relative;
  SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void HostShowCursor(bool visible) { SDL_ShowCursor(visible ? 1 : 0); }

void HostWarpMouse(int32_t x, int32_t y) {
  HostState& host = Host();
  // Warps only while the pointer is over this window, so that it is not pulled away from another
  // program. The forced path of SdlGame::SetPointerPosition does without this check.
  if (host.window != nullptr && SDL_GetMouseFocus() == host.window) SDL_WarpMouseInWindow(host.window, x, y);
}

// Changes the position in place. With a 1280 x 720 window and a 1920 x 1080 viewport, (640, 360)
// becomes (960, 540).
void HostScalePointer(float* x, float* y) {
  if (HostIsFullscreen()) return;
  const WindowSettings& settings = Host().settings;
  const Renderer::ViewportRecord viewport = Renderer::GetWindowedViewport();
  // Equal heights are taken as no scaling needed; the size checks keep the divisions below from
  // dividing by zero.
  if (static_cast<int32_t>(viewport.height) == settings.height || settings.width <= 0 || settings.height <= 0) return;
  *x = *x / static_cast<float>(settings.width) * static_cast<float>(viewport.width);
  *y = *y / static_cast<float>(settings.height) * static_cast<float>(viewport.height);
}

// A reference to the live record: later moves, resizes and toggles show through it.
const WindowSettings& HostGetWindowSettings() { return Host().settings; }

// Null before the window is created and after it is closed, so callers check it. The window stays
// the host's to destroy.
SDL_Window* HostGetWindow() { return Host().window; }

bool HostIsAudioAvailable() { return Host().audio; }
