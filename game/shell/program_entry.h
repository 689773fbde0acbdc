#pragma once
// The program's entry sequence, shared by the executable and its tests:
// thread and memory managers, the command-line switches, the host object,
// RunGame, and the way back down. The exit status is 0 when every step
// reported success and the start did not fail (Game::FailStartup), else 255.

#include <cstdint>

#include "game/shell/game.h"

// What the process needs before anything else runs: a write past the
// file-size limit fails (EFBIG) and is reported like any failed write, instead
// of the limit's signal ending the program in the middle of a save.
void PrepareProcess();

// Drives the Game through its slots: pre-initialisation (heaps), the window,
// Init, the run loop, the ticks that let a running fiber job end, Shutdown and
// the host's shut-down. result is cleared by the first step that fails.
void RunGame(Game& game, uint8_t& result);

struct ProgramSetup {
  ShellSubsystems subsystems;
  GameHeapSizes heaps;
};

int RunProgram(int argc, const char* const* argv, ProgramSetup setup);
