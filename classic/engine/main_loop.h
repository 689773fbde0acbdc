#pragma once
// The engine's main routine: start-up, one engine pass per game tick until the
// quit flag is set, restart and shut-down. engineMain is the body of the
// cooperative job "Vrask"; it yields only inside the host waits.

#include <cstdint>

#include "classic/engine/fatal_error.h"

namespace vrask {

inline constexpr char kInterpreterVersion[] = "7.0.2 (Jun  3 2016 16:17:50)";

// The job body. Returns 0; 1 when the command line was refused (the usage text
// was printed). Fatal errors and quits end it through the engine's one
// non-local exit, caught here.
int engineMain(int argc, const char* const* argv);
int32_t vraskJobEntry(void* data);    // the job's entry: engineMain(1, {""})

bool parseCommandLine(int argc, const char* const* argv);  // false after printing the usage text
void initEngine();
void startupEngine();
void resetEngineState();
void runEnginePass();                 // false-free: returns after the pass's endClassicPass
void engineTimerTick();
void installEngineTimer();
void removeEngineTimer();
void setMachineVariables();
void loadCharset(int n);
void setCharset(int n);
[[noreturn]] void restartGame();      // back to the restart point of engineMain

const EngineExit& lastEngineExit();  // how the last engineMain ended

// Resets every engine record (data layer, interpreter and the parts' stand-ins)
// for the next engine in this process.
void resetWholeEngine();

}  // namespace vrask
