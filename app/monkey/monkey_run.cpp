#include "app/monkey/monkey_run.h"

// Sections: what a crash or a hang prints; the program's run under the
// stream; the run as a whole.

#include <SDL2/SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "app/monkey/room_view.h"
#include "app/monkey/split_mix.h"
#include "app/program_wiring.h"
#include "audio/backend/mixer_types.h"
#include "audio/orvel_client.h"
#include "audio/orvel_client_impl.h"
#include "game/input/window_settings.h"
#include "game/saves/save_manager.h"
#include "game/saves/save_records.h"
#include "game/screen/game_task.h"
#include "game/shell/program_entry.h"
#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/task_stack.h"
#include "platform/user_folder.h"
#include "render/frame_signature_gl_api.h"
#include "render/gl_api.h"
#include "runtime/countdown_timer.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"
#include "tools/zindle/png_writer.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/menu_task.h"

namespace monkey {
namespace {

// --- What a crash or a hang prints ---

// Where the run is, kept for a signal handler: written by the main thread
// after each frame into the half the handler does not read.
char g_where[2][256] = {"(starting)", "(starting)"};
std::atomic<int> g_whereHalf{0};
std::atomic<uint64_t> g_frames{0};
std::atomic<bool> g_watching{false};

void SetWhere(const char* text) {
  const int next = 1 - g_whereHalf.load();
  std::snprintf(g_where[next], sizeof(g_where[next]), "%s", text);
  g_whereHalf.store(next);
}

void WriteAll(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t wrote = write(STDOUT_FILENO, text, left);
    if (wrote <= 0) return;
    text += wrote;
    left -= static_cast<size_t>(wrote);
  }
}

void OnCrash(int signal) {
  WriteAll("zem_monkey: FOUND a crash (");
  WriteAll(strsignal(signal));
  WriteAll(") at ");
  WriteAll(g_where[g_whereHalf.load()]);
  WriteAll("\n");
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchCrashes() {
  for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(s, &OnCrash);
}

// A frame that does not end: the report, and the process ends.
void WatchForHangs(double seconds) {
  uint64_t seen = g_frames.load();
  auto since = std::chrono::steady_clock::now();
  while (g_watching.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const uint64_t now = g_frames.load();
    if (now != seen) {
      seen = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since > std::chrono::duration<double>(seconds)) {
      char line[400];
      std::snprintf(line, sizeof(line), "zem_monkey: FOUND a hang (no frame for %.0f s) at %s\n", seconds,
                    g_where[g_whereHalf.load()]);
      WriteAll(line);
      _exit(kFound);
    }
  }
}

// --- The program's run under the stream ---

// Input pushed by the run comes from this mouse and carries this mark on its
// keys; anything else (the pointer moves of the program's own warps, keys
// typed into the display) is left out, or it would feed into the run.
constexpr Uint32 kMonkeyMouse = 0x4D4B;
constexpr Uint32 kMonkeyKeys = 0x4D4B;
int OnlyTheStreamsInput(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event->key.keysym.unused == kMonkeyKeys ? 1 : 0;
    case SDL_MOUSEMOTION:
      return event->motion.which == kMonkeyMouse ? 1 : 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event->button.which == kMonkeyMouse ? 1 : 0;
    case SDL_MOUSEWHEEL:
      return 0;
    default:
      return 1;
  }
}

constexpr const char* kFatalBox = "a fatal box";

// The program's clock for its countdowns (the key gap among them).
uint32_t g_clockMs = 1000;
uint32_t ClockMs() { return g_clockMs; }

// Each frame's time on the program's clock: the one given, or drawn from
// the range given with a generator of its own (the stream's draws stay as
// they are).
class FrameTimes {
 public:
  FrameTimes(uint64_t seed, uint32_t low, uint32_t high) : random_(seed ^ 0x46524D54494D4553ull), low_(low), high_(high) {}
  uint32_t Next() {
    if (high_ <= low_) return low_;
    return low_ + static_cast<uint32_t>(random_.Next() % (high_ - low_ + 1));
  }

 private:
  SplitMix64 random_;
  uint32_t low_, high_;
};

// What the whole run shares across the program's starts.
struct RunState {
  explicit RunState(const MonkeyOptions& o)
      : options(o),
        stream(o.seed, o.mix, o.width, o.height),
        watch(o.limits),
        frameTimes(o.seed, o.frameMs, o.frameMsHigh) {}

  const MonkeyOptions& options;
  InputStream stream;
  ScreenWatch watch;
  std::vector<InputRecord> pending;  // records not yet pushed, in time order
  size_t next = 0;
  uint32_t timeMs = 0;  // the run's clock
  uint32_t lastStep = 0;
  int32_t pointerX = 0, pointerY = 0;
  int life = 0;
  int findings = 0;
  bool stop = false;
  uint64_t frames = 0;
  std::map<std::string, uint32_t> screens;  // frames on each screen
  std::map<std::string, uint32_t> rooms;    // frames of the classic game by room and look
  std::map<int32_t, uint32_t> entries;      // how often the classic game went into each room
  int32_t lastRoom = -1;
  FrameTimes frameTimes;
  int32_t saveSlot = -1;                    // the saved game's slot, -1 without one
};

// The flags that change the run, as given.
std::string SameSettings(const MonkeyOptions& o) {
  const MonkeyOptions defaults;
  std::string text;
  const InputMix& m = o.mix;
  if (!o.save.empty()) text += " --save " + o.save;
  const std::string mix = m.ToString();
  if (mix != (o.save.empty() ? InputMix() : InputMix::Rooms()).ToString()) text += " --mix " + mix;
  if (o.width != defaults.width || o.height != defaults.height) {
    text += " --window " + std::to_string(o.width) + "x" + std::to_string(o.height);
  }
  if (o.frameMsHigh > o.frameMs) {
    text += " --frame-ms " + std::to_string(o.frameMs) + "-" + std::to_string(o.frameMsHigh);
  } else if (o.frameMs != defaults.frameMs) {
    text += " --frame-ms " + std::to_string(o.frameMs);
  }
  if (o.firstRun) text += " --first-run";
  return text;
}

// A finding, counted, with what plays the run again to it.
void PrintFinding(RunState* run, const char* kind, const std::string& what, const std::string& screen, uint32_t step,
                  uint32_t atMs) {
  ++run->findings;
  std::printf("zem_monkey: FOUND %s: %s\n  on %s, seed %llu, step %u at %.3f s (life %d)\n", kind, what.c_str(),
              screen.c_str(), static_cast<unsigned long long>(run->options.seed), step, atMs / 1000.0, run->life);
  std::printf("  again: zem_monkey --seed %llu --seconds %.3f%s\n", static_cast<unsigned long long>(run->options.seed),
              run->timeMs / 1000.0, SameSettings(run->options).c_str());
  std::fflush(stdout);
}

class MonkeyGame : public SdlGame {
 public:
  MonkeyGame(ShellSubsystems subsystems, RunState* run) : SdlGame(std::move(subsystems)), run_(run), room_(this) {}

  void Run() override {
    UseManualClock();
    SDL_SetEventFilter(&OnlyTheStreamsInput, nullptr);
    run_->watch.Reset();
    run_->lastRoom = -1;
    const uint32_t endMs = static_cast<uint32_t>(run_->options.seconds * 1000.0);
    // The stream (and the run's clock) goes on once the program shows its
    // first screen: how long the start takes depends on the machine.
    // From a saved game it goes on once that game plays.
    bool streaming = false;
    uint32_t startingMs = 0;
    while ((!run_->stop || shotPending_) && run_->timeMs < endMs && !IsQuitRequested()) {
      const uint32_t frameMs = run_->frameTimes.Next();
      if (streaming) {
        run_->timeMs += frameMs;
        if (!shotPending_) PushDueInput();  // the picture of a finding shows it as it was found
      } else {
        startingMs += frameMs;
      }
      g_clockMs += frameMs;
      AdvanceClock(frameMs / 1000.0);
      // Loads end between two frames, however long they take in real time:
      // the run plays the same way on a slow machine and a fast one.
      WaitForLoads();
      // The frame's GL work is summed up as it goes: that is the picture the
      // watch compares. Unless asked, nothing is drawn (the software
      // rasteriser would take most of the run's time).
      drawing_ = run_->options.draw || (shotPending_ && shotDelay_ == 0);
      frameWork_.Begin(!drawing_);
      RunFrame();
      picture_ = frameWork_.End();
      if (auto* client = dynamic_cast<OrvelClientImpl*>(GetAudioClient())) {
        std::vector<float> samples(static_cast<size_t>(mixer::kOutputRate) * frameMs / 1000 * 2);
        client->Mixer().Mix(samples.data(), static_cast<uint32_t>(samples.size() / 2));
      }
      g_frames.store(++run_->frames);
      if (!streaming) streaming = run_->saveSlot < 0 ? CurrentScreen().id != nullptr : SavedGamePlays();
      if (shotPending_) {
        WriteShot();
      } else if (streaming) {
        AfterFrame();
      } else if (startingMs >= run_->options.limits.transitionMs + (run_->saveSlot < 0 ? 0 : kLoadMs)) {
        if (run_->saveSlot < 0) {
          Report("a start that shows nothing", "no screen after " + std::to_string(startingMs) + " ms", "no screen",
                 run_->lastStep, run_->timeMs);
        } else {
          Report("a saved game that does not play",
                 run_->options.save + " did not play after " + std::to_string(startingMs) + " ms",
                 CurrentScreen().name, run_->lastStep, run_->timeMs);
        }
        run_->stop = true;
      }
    }
    if (IsQuitRequested() && !run_->stop && run_->timeMs < endMs) {
      std::printf("zem_monkey: the program was quit at %.3f s (step %u); it starts again\n", run_->timeMs / 1000.0,
                  run_->lastStep);
    }
    Quit();
  }

  // From the title's first frame that takes input, the saved game is loaded
  // as the load menu loads it; true once it plays.
  bool SavedGamePlays() {
    const ScreenState state = CurrentScreen();
    if (!loadAsked_ && state.waiting && state.name == "Main Menu") {
      if (SaveManager* saves = SaveManager::Get()) {
        saves->QueueLoad(run_->saveSlot);
        loadAsked_ = true;
      }
    }
    return loadAsked_ && room_.GamePlays();
  }

  // The Game's resource manager has no load under way (10 s at most: a load
  // that waits for a frame ends in the frames).
  void WaitForLoads() {
    qon::ResourceManager* resources = GetResourceManager();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (resources != nullptr && resources->IsLoading() && std::chrono::steady_clock::now() < until) {
      resources->Update();
      std::this_thread::yield();
    }
  }

  bool Present() override {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(HostGetWindow(), &width, &height);
    if (drawing_ && shotPending_ && width > 0 && height > 0) {
      pixels_.resize(static_cast<size_t>(width) * height * 4);
      Renderer::Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
      Renderer::Gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
      pixelsWidth_ = width;
      pixelsHeight_ = height;
    }
    return SdlGame::Present();
  }

  void ShowFatalStartupError(const char* key) override {
    // Once: the box's text, when it shows, says less than the file and why.
    fatalReported_ = true;
    std::string what = std::string("\"") + (key != nullptr ? key : "") + "\"";
    if (GetFailedFile()[0] != 0 || GetFailedReason()[0] != 0) {
      what += std::string(" (") + GetFailedFile() + ": " + GetFailedReason() + ")";
    }
    Report(kFatalBox, what, CurrentScreen().name, run_->lastStep, run_->timeMs);
    run_->stop = !run_->options.keepGoing;
    SdlGame::ShowFatalStartupError(key);
  }

 private:
  void PushDueInput() {
    while (true) {
      if (run_->next == run_->pending.size()) {
        run_->pending.clear();
        run_->next = 0;
        if (run_->stream.GetTimeMs() > run_->timeMs) return;
        run_->stream.NextStep(&run_->pending, &room_);
        continue;
      }
      const InputRecord& record = run_->pending[run_->next];
      if (record.atMs > run_->timeMs) return;
      Push(record);
      run_->lastStep = record.step;
      ++run_->next;
    }
  }

  void Push(const InputRecord& record) {
    // The pointer outside the window (made smaller by Alt+Return) reaches
    // another window: the program is not told.
    if (record.kind == InputRecord::kMove || record.kind == InputRecord::kButtonDown ||
        record.kind == InputRecord::kButtonUp) {
      int width = 0, height = 0;
      SDL_GetWindowSize(HostGetWindow(), &width, &height);
      if (record.x >= width || record.y >= height) return;
    }
    SDL_Event event{};
    const Uint32 window = SDL_GetWindowID(HostGetWindow());
    switch (record.kind) {
      case InputRecord::kMove:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = window;
        event.motion.which = kMonkeyMouse;
        event.motion.x = record.x;
        event.motion.y = record.y;
        event.motion.xrel = record.x - run_->pointerX;
        event.motion.yrel = record.y - run_->pointerY;
        run_->pointerX = record.x;
        run_->pointerY = record.y;
        break;
      case InputRecord::kButtonDown:
      case InputRecord::kButtonUp:
        event.type = record.kind == InputRecord::kButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window;
        event.button.which = kMonkeyMouse;
        event.button.button = record.button;
        event.button.state = record.kind == InputRecord::kButtonDown ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = record.x;
        event.button.y = record.y;
        break;
      case InputRecord::kKeyDown:
      case InputRecord::kKeyUp:
        event.type = record.kind == InputRecord::kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window;
        event.key.state = record.kind == InputRecord::kKeyDown ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = record.key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(record.key);
        event.key.keysym.mod = record.mod;
        event.key.keysym.unused = kMonkeyKeys;
        if (record.kind == InputRecord::kKeyDown) {
          run_->watch.OnKeyDown(record.step, run_->timeMs, record.key, record.mod);
        }
        break;
    }
    SDL_PushEvent(&event);
  }

  ScreenState CurrentScreen() {
    ScreenState state;
    TaskStack* menus = GetTaskRoot() != nullptr ? GetTaskRoot()->GetMenuStack() : nullptr;
    Task* top = menus != nullptr ? menus->GetTop() : nullptr;
    state.id = top;
    state.name = top != nullptr ? top->GetName().CStr() : "no screen";
    if (auto* title = dynamic_cast<UI::MainMenuTask*>(top); title != nullptr && title->IsPauseMenu()) {
      state.name = "Pause Menu";
    }
    auto* menu = dynamic_cast<UI::MenuTask*>(top);
    state.menu = menu != nullptr;
    state.waiting = menu != nullptr && menu->IsInputEnabled();
    state.settling = (menu != nullptr && !menu->IsInputEnabled()) || GetState() == kGameJob;
    state.picture = picture_;
    return state;
  }

  void AfterFrame() {
    room_.AfterFrame();
    ScreenState state = CurrentScreen();
    state.lookAtOdds = room_.LookAtOdds();
    ++run_->screens[state.name];
    if (const std::string room = room_.RoomAndLook(); !room.empty()) ++run_->rooms[room];
    if (const int32_t room = room_.ShownRoom(); room > 0 && room != run_->lastRoom) {
      if (run_->lastRoom > 0) ++run_->entries[room];  // a room change in play, not a start or a load
      run_->lastRoom = room;
    }
    if (run_->options.trace && (state.id != traced_.id || state.waiting != traced_.waiting || !tracedAny_)) {
      std::printf("  %9.3f s  step %6u  %s%s\n", run_->timeMs / 1000.0, run_->lastStep, state.name.c_str(),
                  state.menu ? (state.waiting ? " (takes input)" : " (no input)") : "");
      traced_ = state;
      tracedAny_ = true;
    }
    char where[256];
    std::snprintf(where, sizeof(where), "seed %llu, step %u, %.3f s, life %d, on %s",
                  static_cast<unsigned long long>(run_->options.seed), run_->lastStep, run_->timeMs / 1000.0,
                  run_->life, state.name.c_str());
    SetWhere(where);

    run_->watch.OnFrame(run_->timeMs, run_->lastStep, state);
    if (run_->watch.HasFinding()) {
      const Finding& found = run_->watch.GetFinding();
      const char* kinds[] = {"a key left unanswered", "a screen that stopped answering", "a transition that never ends",
                             "a look at odds with the overlay"};
      Report(kinds[found.kind], found.what, found.screen, found.step, found.atMs);
      run_->watch.ClearFinding();
      run_->stop = !run_->options.keepGoing;
    }
    const char* fatal = GetFatalText();
    if (fatal != nullptr && fatal[0] != 0 && !fatalReported_) {
      fatalReported_ = true;
      Report(kFatalBox, fatal, state.name, run_->lastStep, run_->timeMs);
      run_->stop = !run_->options.keepGoing;
    }
  }

  void Report(const char* kind, const std::string& what, const std::string& screen, uint32_t step, uint32_t atMs) {
    PrintFinding(run_, kind, what, screen, step, atMs);
    if (!run_->options.shot.empty()) {
      shotPending_ = true;  // the next frame presented is drawn and kept
      shotFramesLeft_ = kShotFrames;
      // A fatal box fades in over the screen: its picture is taken once it shows.
      shotDelay_ = std::string(kind) == kFatalBox ? 1000 / run_->options.frameMs : 0;
      pixels_.clear();
    }
  }

  void WriteShot() {
    if (shotDelay_ > 0) {
      --shotDelay_;
      return;
    }
    if (pixels_.empty()) {
      // A frame that presented nothing (a load, a fatal box on its way): the next one.
      if (--shotFramesLeft_ <= 0) {
        shotPending_ = false;
        std::printf("  no frame was presented for the picture\n");
      }
      return;
    }
    shotPending_ = false;
    // Bottom-up RGBA to top-down RGB.
    std::vector<uint8_t> rgb(static_cast<size_t>(pixelsWidth_) * pixelsHeight_ * 3);
    for (int y = 0; y < pixelsHeight_; ++y) {
      const uint8_t* from = &pixels_[static_cast<size_t>(pixelsHeight_ - 1 - y) * pixelsWidth_ * 4];
      uint8_t* to = &rgb[static_cast<size_t>(y) * pixelsWidth_ * 3];
      for (int x = 0; x < pixelsWidth_; ++x) {
        to[x * 3] = from[x * 4];
        to[x * 3 + 1] = from[x * 4 + 1];
        to[x * 3 + 2] = from[x * 4 + 2];
      }
    }
    if (zindle_tools::WritePng(run_->options.shot, pixelsWidth_, pixelsHeight_, rgb)) {
      std::printf("  the frame: %s\n", run_->options.shot.c_str());
    }
  }

  static constexpr uint32_t kLoadMs = 30000;  // the saved game's load, on top of the transition limit

  RunState* run_;
  RoomView room_;
  bool loadAsked_ = false;
  Renderer::FrameSignatureGlApi frameWork_;
  bool drawing_ = false;
  static constexpr int kShotFrames = 60;
  bool shotPending_ = false;
  int shotFramesLeft_ = 0;
  int shotDelay_ = 0;
  std::vector<uint8_t> pixels_;
  int pixelsWidth_ = 0, pixelsHeight_ = 0;
  uint64_t picture_ = 0;
  ScreenState traced_;
  bool tracedAny_ = false;
  bool fatalReported_ = false;
};

}  // namespace

// --- The run as a whole ---

namespace {

// The saved game's slot: the number of a savegame.NNN of the player's slots,
// else the first of them.
int32_t SlotOfSave(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  int slot = -1;
  char tail = 0;
  if (std::sscanf(name.c_str(), "savegame.%3d%c", &slot, &tail) == 1 && name.size() == 12 && slot >= 1 &&
      slot < saves::kGameSlotCount) {
    return slot;
  }
  return 1;
}

// The saved game into the per-user folder, under its slot's name (again at
// every start: the program may have saved over it).
bool PlaceSave(const std::string& from, int32_t slot) {
  char folder[1024];
  char name[32];
  if (!platform::GetUserFolder(folder, sizeof(folder)) || !saves::SlotFileName(slot, name, sizeof(name))) {
    std::fprintf(stderr, "zem_monkey: no per-user folder for the saved game\n");
    return false;
  }
  std::error_code error;
  std::filesystem::copy_file(from, std::filesystem::path(folder) / name,
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "zem_monkey: the saved game %s could not be copied: %s\n", from.c_str(),
                 error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunMonkey(const MonkeyOptions& options) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "zem_monkey: no DISPLAY: the program needs X (Xvfb will do)\n");
    return kCouldNotRun;
  }
  // A per-user folder of its own, with the window's size: the player's own stays untouched.
  char pattern[] = "/tmp/zem_monkey_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("zem_monkey: a per-user folder");
    return kCouldNotRun;
  }
  const std::string userRoot = pattern;
  setenv("XDG_DATA_HOME", userRoot.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Interrupted, the run ends there: SDL would turn the signal into a quit,
  // which the run takes for the player's and starts the program again.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  PrepareProcess();
  CatchCrashes();
  qon::ThreadManager::Instance().Initialize();
  // "Global" has its region at once: the run's own records come from it too.
  qon::MemoryManager::Instance().Initialize(GameHeapSizes().globalRegion);
  qon::CountdownTimer::SetClockForTesting(&ClockMs);
  // The program's sound is mixed as the frames go: what is heard follows the run's clock.
  SetAudioClientPulledByHand(true);

  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, into a file too
  std::string frames = std::to_string(options.frameMs);
  if (options.frameMsHigh > options.frameMs) frames += "-" + std::to_string(options.frameMsHigh);
  std::printf("zem_monkey: seed %llu, %.0f s of play, %dx%d, %s ms a frame%s%s\n",
              static_cast<unsigned long long>(options.seed), options.seconds, options.width, options.height,
              frames.c_str(), options.save.empty() ? "" : ", from ", options.save.c_str());
  std::fflush(stdout);
  g_watching.store(true);
  std::thread hangWatch(&WatchForHangs, options.hangSeconds);

  RunState run(options);
  if (!options.save.empty()) run.saveSlot = SlotOfSave(options.save);
  ProgramWiring wiring;
  int status = kNothingFound;
  const uint32_t endMs = static_cast<uint32_t>(options.seconds * 1000.0);
  while (!run.stop && run.timeMs < endMs) {
    if (run.life == 0 && !options.firstRun &&
        !HostWriteSettings({options.width, options.height, WindowSettings::kCentred, WindowSettings::kCentred, 0, 0})) {
      std::fprintf(stderr, "zem_monkey: the window's settings could not be written\n");
      status = kCouldNotRun;
      break;
    }
    if (run.saveSlot >= 0 && !PlaceSave(options.save, run.saveSlot)) {
      status = kCouldNotRun;
      break;
    }
    ++run.life;
    uint8_t result = 1;
    const uint64_t framesBefore = run.frames;
    {
      MonkeyGame game(std::move(wiring.MakeSetup().subsystems), &run);
      RunGame(game, result);
    }
    if (result != 1 && run.frames == framesBefore && run.life > 1) {
      // The program the run quit does not start again: a player starting it
      // again meets the same, so it is found, not a run that could not be had.
      PrintFinding(&run, "a start again that fails", "the program did not start again after it was quit (see above)",
                   "no screen", run.lastStep, run.timeMs);
      break;
    }
    if (result != 1 && run.frames == framesBefore) {
      std::fprintf(stderr, "zem_monkey: the program did not start (see above)\n");
      status = kCouldNotRun;
      break;
    }
  }
  g_watching.store(false);
  hangWatch.join();

  std::printf("zem_monkey: %.3f s played, %u steps, %llu frames, %d start(s), %d finding(s)\n", run.timeMs / 1000.0,
              run.stream.GetStepCount(), static_cast<unsigned long long>(run.frames), run.life, run.findings);
  std::printf("  frames by screen:");
  uint64_t watched = 0;  // the frames the stream played in
  for (const auto& entry : run.screens) watched += entry.second;
  const auto share = [watched](uint32_t frames) {
    return watched > 0 ? 100.0 * frames / static_cast<double>(watched) : 0.0;
  };
  for (const auto& [name, frames] : run.screens) std::printf(" %s %u (%.1f %%);", name.c_str(), frames, share(frames));
  std::printf("\n");
  if (!run.rooms.empty()) {
    std::printf("  frames of the classic game by room and look:");
    for (const auto& [name, frames] : run.rooms) std::printf(" %s %u (%.1f %%);", name.c_str(), frames, share(frames));
    std::printf("\n  rooms entered in play:");
    for (const auto& [room, count] : run.entries) std::printf(" room %d %u times;", static_cast<int>(room), count);
    std::printf("\n");
  }
  qon::CountdownTimer::SetClockForTesting(nullptr);
  qon::MemoryManager::Instance().Shutdown();
  qon::ThreadManager::Instance().Deinitialize();
  std::filesystem::remove_all(userRoot);
  if (status == kNothingFound && run.findings > 0) status = kFound;
  return status;
}

}  // namespace monkey
