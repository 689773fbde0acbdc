#include "classic/engine/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "classic/engine/data_files.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"

namespace vrask {

namespace {

// The one non-local exit of the engine. Private: only runEngineJob catches it.
struct EngineBailOut {};
struct EngineQuit {};

int& guardDepth() {
  static int depth = 0;
  return depth;
}

void showText(const char* text, int kind) {
  VraskState& state = vraskState();
  if (state.queries.showMessageBox) {
    state.queries.showMessageBox(text, kind, 255);
  } else {
    hostDebugPrint(kind == 1 ? kErrorPrefix : "[TREMK]", text);
  }
}

}  // namespace

EngineExit runEngineJob(const std::function<void()>& body) {
  EngineExit result;
  ++guardDepth();
  try {
    body();
  } catch (const EngineBailOut&) {
    result.fatal = true;
    result.message = std::string(kErrorPrefix) + " " + vraskState().fatalText;
  } catch (const EngineQuit&) {
    result.fatal = false;
  }
  --guardDepth();
  return result;
}

void fatalError(const char* format, ...) {
  VraskState& state = vraskState();
  va_list args;
  va_start(args, format);
  vsnprintf(state.fatalText, sizeof(state.fatalText), format, args);
  va_end(args);
  if (guardDepth() == 0) {
    // A fatal error outside an engine job is a programming mistake of the caller:
    // no error screen (nothing would ever answer its key), the process ends.
    std::fprintf(stderr, "%s %s (outside the engine job)\n", kErrorPrefix, state.fatalText);
    std::abort();
  }
  showText(state.fatalText, 1);
  bail_out(state.fatalText);
  throw EngineBailOut{};
}

void quitEngine() {
  bail_out(nullptr);
  if (guardDepth() == 0) std::abort();
  throw EngineQuit{};
}

void showWarning(const char* format, ...) {
  char text[kFatalTextSize];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  showText(text, 0);
}

void bail_out(const char* text) {
  hostDebugPrint("[TREMK]", "bail_out() called, VM shutting down!");
  VraskState& state = vraskState();
  if (state.queries.shutdownSound) state.queries.shutdownSound();
  hostRemoveTimer();
  freeEngineTables();
  closeDataFile();
  if (text) std::printf("%s\n", text);
}

}  // namespace vrask
