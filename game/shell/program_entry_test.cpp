// The program entry end to end: exit statuses and what is (not) made on the
// way. Each test runs the whole entry once: thread and memory managers up and
// down and SDL started and stopped, as the executable does. That needs a
// process with none of them up yet: ctest gives every test its own, and when
// the whole test program runs (the window tests before keep SDL and the
// managers until the process ends) each entry test runs again alone in a
// fresh process of this program.
#include "game/shell/program_entry.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/saves/save_storage.h"
#include "game/shell/least_shell_services.h"
#include "game/shell/sdl_host.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"

namespace {

// Records whether the window existed when the input controller was set up, and
// asks the window to close at once.
class ClosingInput : public LeastInput {
 public:
  void Init() override {
    sawWindow = HostGetWindow() != nullptr;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(HostGetWindow());
    SDL_PushEvent(&close);
  }
  static inline bool sawWindow = false;
};

const char* const kArguments[] = {"zembrolia", "--DisableFMODDSP"};

constexpr const char* kAloneVariable = "ZEM_PROGRAM_ENTRY_ALONE";

// When an earlier test of this process left SDL, the memory manager or the
// thread manager up, runs the calling test again alone in a fresh process of
// this program and fails unless that run passes; true then (the caller
// returns). False in a process fit for the entry.
bool RanAloneInAFreshProcess() {
  const bool leftUp = SDL_WasInit(0) != 0 || HostGetWindow() != nullptr || qon::MemoryManager::Instance().IsUp() ||
                      qon::ThreadManager::Instance().IsInitialized();
  if (!leftUp || std::getenv(kAloneVariable) != nullptr) return false;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv(kAloneVariable, "1", 1);
    execl("/proc/self/exe", "zem_game_shell_tests", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  EXPECT_GT(child, 0) << "fork failed";
  if (child > 0) waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test alone in a fresh process failed";
  return true;
}

TEST(ProgramEntry, ARefusedHeapRegionMakesNoWindowAndExitsWith255) {
  if (RanAloneInAFreshProcess()) return;
  ProgramSetup setup;
  setup.heaps.globalRegion = 0xFFFFFFFFu;  // more than a 32-bit region can hold: the system refuses it
  EXPECT_EQ(RunProgram(2, kArguments, std::move(setup)), 255);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video was started";
  EXPECT_EQ(HostGetWindow(), nullptr);
}

// Run where no display exists (a text console, ssh without X): SDL falls back on
// a driver that shows nothing. The program says so and ends at once.
TEST(ProgramEntry, WithoutADisplayTheProgramSaysSoAndEndsWith255) {
  if (RanAloneInAFreshProcess()) return;
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : names) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ProgramSetup setup;
  setup.subsystems.input = std::make_unique<ClosingInput>();
  ClosingInput::sawWindow = false;
  testing::internal::CaptureStderr();
  const int status = RunProgram(2, kArguments, std::move(setup));
  const std::string errors = testing::internal::GetCapturedStderr();
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(status, 255);
  EXPECT_NE(errors.find("no display was found"), std::string::npos) << errors;
  EXPECT_FALSE(ClosingInput::sawWindow) << "the game started without a display";
  EXPECT_EQ(HostGetWindow(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(ProgramEntry, OnlyADriverAskedForByNameMayShowNothing) {
  struct Case {
    const char* driver;
    const char* requested;
    bool windowless;
  };
  const Case cases[] = {
      {"x11", nullptr, false},        {"wayland", nullptr, false},      {"KMSDRM", nullptr, false},
      {"offscreen", nullptr, true},   {"dummy", nullptr, true},         {"evdev", nullptr, true},
      {"offscreen", "", true},        {"offscreen", "offscreen", false}, {nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWindowlessVideoDriver(c.driver, c.requested), c.windowless)
        << (c.driver ? c.driver : "null") << " asked for " << (c.requested ? c.requested : "nothing");
  }
}

// A file-size limit (ulimit -f) below a save's size: the write fails and is
// answered as a failed save, the old file stays, and the program lives on.
TEST(ProgramEntry, AWritePastTheFileSizeLimitFailsLikeAnyFailedSave) {
  if (RanAloneInAFreshProcess()) return;
  ProgramSetup setup;
  setup.heaps.globalRegion = 0xFFFFFFFFu;  // the program ends at once, after its preparation
  ASSERT_EQ(RunProgram(2, kArguments, std::move(setup)), 255);

  char pattern[] = "/tmp/zem_file_limit_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern, path = folder + "/savegame.003";
  std::ofstream(path) << "the old save";
  saves::StorageCallbacks callbacks;
  saves::SaveStorage storage(&callbacks);
  int32_t completion = -1;
  storage.SetCompletionCallback([](void* context, int32_t code) { *static_cast<int32_t*>(context) = code; },
                                &completion);
  const std::vector<uint8_t> bytes(90464, 0x33);
  saves::StorageWriteRequest request;
  std::snprintf(request.path, sizeof(request.path), "%s", path.c_str());
  request.buffer = bytes.data();
  request.size = bytes.size();
  request.slot = 3;

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const rlimit limit{16384, saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int32_t result = storage.Save(&request, true);
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(result, saves::kSaveFailed);
  EXPECT_EQ(completion, saves::kCompletionFailed);
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "the old save");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1) << "the failed write's temporary file is gone";
  std::filesystem::remove_all(folder);
}

TEST(ProgramEntry, ClosingTheWindowEndsTheProgramWithStatus0) {
  if (RanAloneInAFreshProcess()) return;
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(chdir(ZEM_DEMO_DATA_DIR), 0);
  ProgramSetup setup;
  setup.subsystems.input = std::make_unique<ClosingInput>();
  EXPECT_EQ(RunProgram(2, kArguments, std::move(setup)), 0);
  EXPECT_TRUE(ClosingInput::sawWindow);
  EXPECT_EQ(HostGetWindow(), nullptr) << "the window outlived the program";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(ProgramEntry, AContextThatCannotBeMadeEndsStartUpWithStatus255) {
  if (RanAloneInAFreshProcess()) return;
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Mesa then offers nothing newer than OpenGL 2.1: no 3.0 core context.
  setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
  ASSERT_EQ(chdir(ZEM_DEMO_DATA_DIR), 0);
  ProgramSetup setup;
  setup.subsystems.input = std::make_unique<ClosingInput>();
  ClosingInput::sawWindow = false;
  EXPECT_EQ(RunProgram(2, kArguments, std::move(setup)), 255);
  EXPECT_FALSE(ClosingInput::sawWindow) << "Init ran without a context";
  EXPECT_EQ(HostGetWindow(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL was left running";
}

}  // namespace
