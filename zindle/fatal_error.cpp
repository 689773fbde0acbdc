#include "zindle/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/debug_log.h"
#include "runtime/job.h"
#include "zindle/host_interface.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// The one non-local exit; only ZindleRunGuarded catches it.
struct ZindleExit {};

// Guards by the stack they run on: the interpreter's job and the host's own
// stack (the save manager runs a frame directly while the job waits inside
// one). An exit is caught by the outermost guard of its own stack.
struct Guard {
  const void* owner = nullptr;
  int depth = 0;
};
Guard g_guards[2];

const void* currentStack() { return qon::Job::GetCurrent().Get(); }

Guard* guardOf(const void* owner) {
  for (Guard& g : g_guards) {
    if (g.depth > 0 && g.owner == owner) return &g;
  }
  return nullptr;
}

}  // namespace

bool ZindleRunGuarded(const std::function<void()>& body) {
  const void* owner = currentStack();
  if (guardOf(owner)) {
    body();
    return true;
  }
  Guard* slot = nullptr;
  for (Guard& g : g_guards) {
    if (g.depth == 0) slot = &g;
  }
  if (!slot) {  // both stacks already guarded: cannot happen with one job
    std::fprintf(stderr, "Zindle: a third stack entered the interpreter\n");
    std::abort();
  }
  slot->owner = owner;
  slot->depth = 1;
  bool normal = true;
  try {
    body();
  } catch (const ZindleExit&) {
    normal = false;
  }
  slot->depth = 0;
  slot->owner = nullptr;
  return normal;
}

bool ZindleInsideGuard() { return guardOf(currentStack()) != nullptr; }

void ZindleDebug(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  qon::DebugLog("[ZINDLE] %s", text);
  if (zs().host.debugLine) zs().host.debugLine(text);
}

void ZindleFatalError(int code) {
  ZindleState& s = zs();
  s.host.lastError = code;
  ZindleDebug("ERROR #%d", code);
  if (!ZindleInsideGuard()) {
    // Outside every guarded entry point a fatal error is a caller's mistake.
    std::fprintf(stderr, "Zindle: ERROR #%d outside the interpreter's guard\n", code);
    std::abort();
  }
  s.text.messageColour = 5;
  ZindleClearMessageLine();
  char line[16];
  const int length = std::snprintf(line, sizeof(line), "ERROR #%d", code);
  for (int i = 0; i < length && i < kMessageLine; ++i) s.text.message[i] = static_cast<uint8_t>(line[i]);
  s.text.messageDirty = true;
  ZindleDrawTextLines();
  ZindleShutdown();
  throw ZindleExit{};
}

void ZindleDataError(const char* format, ...) {
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ZindleDebug("%s", text);
  ZindleFatalError(kErrorBadData);
}

}  // namespace zindle
