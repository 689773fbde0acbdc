// The program entry end to end: exit statuses and what is (not) made on the
// way. Each test runs the whole entry once: thread and memory managers up and
// down, as the executable does (ctest gives every test its own process).
#include "game/shell/program_entry.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "game/shell/least_shell_services.h"
#include "game/shell/sdl_host.h"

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

TEST(ProgramEntry, ARefusedHeapRegionMakesNoWindowAndExitsWith255) {
  ProgramSetup setup;
  setup.heaps.globalRegion = 0xFFFFFFFFu;  // more than a 32-bit region can hold: the system refuses it
  EXPECT_EQ(RunProgram(2, kArguments, std::move(setup)), 255);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video was started";
  EXPECT_EQ(HostGetWindow(), nullptr);
}

TEST(ProgramEntry, ClosingTheWindowEndsTheProgramWithStatus0) {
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
