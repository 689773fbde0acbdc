// zem_twodee_demo [--data <folder>] [--frames N] [--screenshot <file.png>] [--size <W>x<H>]
//                 [--event <frame>:<what>]...
// Opens a window with the renderer's GL context and draws the 2D toolkit demo
// scene and its controls panel until the window is closed or Escape is
// pressed. --frames N stops after N frames stepped by 1/60 s each (with a
// fixed random seed, so every run draws the same pictures); --screenshot
// writes the last frame's back buffer as a PNG before it is shown. --event
// queues an input event before that frame's events are read: key:<up|down|
// left|right|enter>, move:<x>,<y>, down:<x>,<y> or up:<x>,<y> (window
// coordinates, left mouse button).
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "demo/twodee/twodee_demo_input.h"
#include "demo/twodee/twodee_demo_layout.h"
#include "demo/twodee/twodee_demo_panel.h"
#include "demo/twodee/twodee_demo_scene.h"
#include "render/gl_api.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/texture_cache.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/random.h"
#include "runtime/resource_manager.h"
#include "runtime/stopwatch.h"
#include "runtime/thread_manager.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/png_file.h"
#include "twodee/twodee_resources.h"

namespace {

// One --event argument. Frames count from 0, and several events may name the same frame: they are
// then queued in the order of the command line.
struct ScriptedEvent {
  int frame = 0;
  SDL_Event event{};
};

struct Options {
  std::string data = ZEM_TWODEE_DEMO_DATA;
  std::vector<ScriptedEvent> events;
  int frames = 0;  // 0: until closed
  std::string screenshot;
  int width = 1280;
  int height = 720;
};

// <frame>:key:<name> or <frame>:<move|down|up>:<x>,<y>.
bool ParseEvent(const char* text, ScriptedEvent& out) {
  // The 15-character limits in both scans leave room for the terminating zero.
  char kind[16] = {}, name[16] = {};
  int x = 0, y = 0;
  // Both conversions must succeed: "3:key:up" gives frame 3 and "up", while "3:move:10,20" stops
  // after the 3, returns 1 and goes on to the pointer pattern below.
  if (std::sscanf(text, "%d:key:%15s", &out.frame, name) == 2) {
    const struct {
      const char* name;
      SDL_Keycode key;
    } keys[] = {{"up", SDLK_UP}, {"down", SDLK_DOWN}, {"left", SDLK_LEFT}, {"right", SDLK_RIGHT},
                {"enter", SDLK_RETURN}};
    for (const auto& k : keys) {
      if (std::strcmp(name, k.name) != 0) continue;
      out.event.type = SDL_KEYDOWN;
      out.event.key.keysym.sym = k.key;
      // A negative frame is refused, since the frame counter starts at 0 and would never match it.
      return out.frame >= 0;
    }
    return false;
  }
  // The letter set ends at the colon, so "5:down:100,200" yields 5, "down", 100 and 200. A missing
  // coordinate gives fewer than four conversions and is refused.
  if (std::sscanf(text, "%d:%15[a-z]:%d,%d", &out.frame, kind, &x, &y) != 4 || out.frame < 0) return false;
  if (std::strcmp(kind, "move") == 0) {
    out.event.type = SDL_MOUSEMOTION;
    out.event.motion.x = x;
    out.event.motion.y = y;
    return true;
  }
  if (std::strcmp(kind, "down") == 0 || std::strcmp(kind, "up") == 0) {
    // Only "down" and "up" get this far, so the first letter tells them apart.
    out.event.type = kind[0] == 'd' ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    out.event.button.button = SDL_BUTTON_LEFT;
    out.event.button.x = x;
    out.event.button.y = y;
    return true;
  }
  return false;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value matches none of the branches below and ends as an
    // unknown argument.
    const bool hasValue = i + 1 < argc;
    if (arg == "--data" && hasValue) {
      options.data = argv[++i];
    } else if (arg == "--frames" && hasValue) {
      options.frames = std::atoi(argv[++i]);
      // atoi gives 0 for text that is no number, so that is refused here too. The comma expression
      // sets the message and returns false in one statement.
      if (options.frames <= 0) return error = "--frames needs a positive count", false;
    } else if (arg == "--event" && hasValue) {
      ScriptedEvent scripted;
      if (!ParseEvent(argv[++i], scripted)) return error = std::string("cannot read --event ") + argv[i], false;
      options.events.push_back(scripted);
    } else if (arg == "--screenshot" && hasValue) {
      options.screenshot = argv[++i];
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
          options.height <= 0)
        return error = "--size needs <width>x<height>", false;
    } else {
      return error = "unknown argument " + arg, false;
    }
  }
  // The picture is taken on the last frame, which an open-ended run does not have, so a lone
  // --screenshot means one frame. Decided after the loop, so the order of the options does not
  // matter.
  if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
  return true;
}

// The back buffer, before the swap, as a PNG (GL rows count from the bottom).
bool WriteScreenshot(const std::string& path, uint32_t width, uint32_t height, std::string& error) {
  Assets::AssetImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t{width} * height * 4);
  std::vector<uint8_t> rows(image.rgba.size());
  // Rows arrive without padding, so row y starts at y * pitch, as the copy below expects.
  Renderer::Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
  Renderer::Gl().ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                            GL_UNSIGNED_BYTE, rows.data());
  const size_t pitch = size_t{width} * 4;
  // Turns the picture upright: at height 720, image row 0 is GL row 719 and image row 719 is GL
  // row 0.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(&image.rgba[y * pitch], &rows[(height - 1 - y) * pitch], pitch);
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;  // the window has no alpha to keep
  std::vector<uint8_t> png;
  if (!Assets::EncodePng(image, png, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A file that could not be opened leaves the stream failed, so this one check covers opening as
  // well as writing.
  if (!out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size())))
    return error = "cannot write " + path, false;
  return true;
}

void SetViewportFromWindow(SDL_Window* window, TwoDeeDemo::DemoInput& input) {
  // The drawable can have more pixels than the window has units, and mouse events come in window
  // units. A 1280 x 720 window with a 2560 x 1440 drawable gives a scale of 2, so a click at x =
  // 100 reaches the toolkit as 200.
  int width = 0, height = 0, windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  Renderer::SetWindowedViewport({static_cast<uint32_t>(width), static_cast<uint32_t>(height), 4, 0});
  // A window without area keeps the previous scale instead of dividing by zero.
  if (windowWidth > 0 && windowHeight > 0)
    input.SetPointerScale(static_cast<float>(width) / static_cast<float>(windowWidth),
                          static_cast<float>(height) / static_cast<float>(windowHeight));
}

// Returns the exit code 1, so a caller can report and return in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zem_twodee_demo: %s\n", message.c_str());
  return 1;
}

// Everything between the GL context and its end: resources, scene, frames.
int Run(SDL_Window* window, const Options& options) {
  std::string error;
  qon::ResourceManager manager(nullptr);
  Renderer::Init(&manager);
  TwoDee::RegisterResourceTypes(&manager);
  Renderer::LoadDefaultResources();
  TwoDeeDemo::DemoInput input;
  SetViewportFromWindow(window, input);
  Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
  Renderer::SetRenderState(Renderer::kStateDepthWrite, 0);
  Renderer::SetClearColor(TwoDeeDemo::kBackground[0] / 255.0f, TwoDeeDemo::kBackground[1] / 255.0f,
                          TwoDeeDemo::kBackground[2] / 255.0f, 1.0f);
  int result = 0;
  {
    // The inner block destroys the panel and then the scene before the toolkit, the renderer and
    // the resource manager are shut down below.
    TwoDeeDemo::Scene scene;
    TwoDeeDemo::Panel panel(&input);
    if (!scene.Load(error)) {
      result = Fail(error + " (data folder " + options.data + ")");
    } else {
      panel.Open();
      qon::Stopwatch clock;
      bool running = true;
      for (int frame = 0; running; ++frame) {
        // Pushed before the poll loop, so a scripted event is read in its own frame and takes the
        // same path as a real one.
        for (ScriptedEvent scripted : options.events)  // SDL_PushEvent stamps its copy
          if (scripted.frame == frame) SDL_PushEvent(&scripted.event);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
          if (event.type == SDL_QUIT) running = false;
          // Only clears the flag: the current frame is still updated, drawn and shown before the
          // loop ends.
          if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
          if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The new viewport and pointer scale are set before the panel is laid out again and
            // before later events are converted.
            SetViewportFromWindow(window, input);
            panel.Layout();
          }
          input.OnEvent(event);
        }
        float seconds = 1.0f / 60.0f;
        if (options.frames == 0) {
          seconds = static_cast<float>(clock.GetElapsedSeconds());
          clock.Restart();
          // After a stall of 2 s, say, the scene and the panel advance by only 0.1 s instead of
          // jumping.
          if (seconds > 0.1f) seconds = 0.1f;
        }
        scene.Update(seconds);
        panel.Update(seconds);
        // Must stay after panel.Update: the panel was given this input, and clearing earlier would
        // lose the frame's presses and clicks.
        input.EndFrame();
        Renderer::BindBackBuffer();
        Renderer::ApplyRenderState(true);
        Renderer::Clear();
        scene.Draw();
        panel.Draw();
        Renderer::TextureCache::Get().UploadDecoded();
        manager.Update();
        // Frames count from 0, so with --frames 3 the last one is frame 2.
        const bool last = options.frames != 0 && frame + 1 >= options.frames;
        if (last && !options.screenshot.empty()) {
          // Reading has to come before the swap, after which the back buffer's contents are
          // undefined. A failed write only sets the exit code, so the shutdown below still runs.
          Renderer::Finish();
          if (!WriteScreenshot(options.screenshot, Renderer::GetViewportWidth(), Renderer::GetViewportHeight(),
                               error))
            result = Fail(error);
        }
        SDL_GL_SwapWindow(window);
        if (last) running = false;
      }
    }
  }
  // The toolkit and the renderer were both handed the manager, so they let go of it before it
  // shuts down.
  TwoDee::ReleaseResourceManager();
  Renderer::Shutdown();
  Renderer::ReleaseRenderResources();
  manager.Update();
  manager.Shutdown();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr,
                 "zem_twodee_demo: %s\nusage: zem_twodee_demo [--data <folder>] [--frames N] "
                 "[--screenshot <file.png>] [--size <W>x<H>] [--event <frame>:<what>]...\n",
                 error.c_str());
    return 2;
  }
  // From here on relative paths are resolved in the data folder, the one given to --screenshot
  // included.
  if (chdir(options.data.c_str()) != 0) return Fail("cannot enter the data folder " + options.data);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(std::string("SDL_Init: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window =
      SDL_CreateWindow("Zembrolia - 2D toolkit demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window) {
    // The message is built before the cleanup, while SDL still holds the error of the failed call.
    const int failed = Fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
    SDL_Quit();
    return failed;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    const int failed = Fail(std::string("SDL_GL_CreateContext: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failed;
  }
  // An open-ended run waits for the display's refresh; a counted one steps by fixed time and need
  // not wait.
  SDL_GL_SetSwapInterval(options.frames == 0 ? 1 : 0);

  // Both services start before Run and are stopped in reverse order after it.
  qon::ThreadManager::Instance().Initialize();
  qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  qon::Random::Seed(2024);
  const int result = Run(window, options);
  // The cache's decoding threads end before the thread manager stops; GL work ended with Run.
  Renderer::TextureCache::DestroyInstance();
  qon::FileSystem::Instance().Shutdown();
  qon::ThreadManager::Instance().Deinitialize();
#if defined(ZEMBROLIA_SANITIZE)
  // Closing the context unloads the GL driver, whose own allocations then
  // look leaked to LeakSanitizer (it can no longer name their module): in
  // sanitizer builds the context and the window end with the process.
  (void)context;
#else
  // The context goes before its window, and SDL itself last. Run's shutdown needed the context, so
  // none of this can move ahead of it.
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
#endif
  // 0 is success and 1 a failure in setup, loading or the screenshot; a bad command line has
  // already returned 2.
  return result;
}
