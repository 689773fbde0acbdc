#include "zindle/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/debug_log.h"
#include "zindle/host_interface.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// The one non-local exit; only ZindleRunGuarded catches it.
struct ZindleExit {};

int g_guardDepth = 0;

}  // namespace

bool ZindleRunGuarded(const std::function<void()>& body) {
  if (g_guardDepth > 0) {
    body();
    return true;
  }
  ++g_guardDepth;
  bool normal = true;
  try {
    body();
  } catch (const ZindleExit&) {
    normal = false;
  }
  --g_guardDepth;
  return normal;
}

bool ZindleInsideGuard() { return g_guardDepth > 0; }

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
  if (g_guardDepth == 0) {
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
