#include "runtime/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace qon {

bool IsDebugLogEnabled() {
  static const bool enabled = std::getenv("ZEMBROLIA_DEBUG") != nullptr;
  return enabled;
}

void DebugLog(const char* format, ...) {
  if (!IsDebugLogEnabled()) {
    return;
  }
  // Formatted into a bounded local buffer so that a message is written in one piece.
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fputs(line, stderr);
  std::fputc('\n', stderr);
}

}  // namespace qon
