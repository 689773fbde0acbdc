#include "game/shell/program_entry.h"

#include <csignal>

#include "game/shell/program_switches.h"
#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

void RunGame(Game& game, uint8_t& result) {
  result = game.PreInit() ? 1 : 0;
  if (result == 0) return;  // no window was made
  result = HostCreateWindow() ? 1 : 0;
  if (result == 0) return;
  result &= game.Init(HostGetWindow()) ? 1 : 0;
  if (result == 1) {
    game.Run();
    // A fiber job that is still running gets its ticks to end.
    while (game.GetState() == kGameJob && game.Tick()) {
    }
    result &= game.Shutdown() ? 1 : 0;
  }
  // A start that failed ends the program with 255, whether the player accepted
  // the fatal box or closed the window.
  if (game.HasFailedStartup()) result = 0;
  result &= HostShutdown() ? 1 : 0;
}

int RunProgram(int argc, const char* const* argv, ProgramSetup setup) {
  PrepareProcess();
  qon::ThreadManager::Instance().Initialize();
  qon::MemoryManager::Instance().Initialize();
  ReadProgramSwitches(argc, argv, &GetProgramSwitches());
  uint8_t result = 1;
  {
    SdlGame game(std::move(setup.subsystems), setup.heaps);
    RunGame(game, result);
  }
  qon::MemoryManager::Instance().Shutdown();
  qon::ThreadManager::Instance().Deinitialize();
  return result == 1 ? 0 : 255;
}
