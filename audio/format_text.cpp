/*
 * FormatText only gathers its arguments; FormatTextV does the formatting and the checks.
 */
#include "audio/format_text.h"

#include <cstdio>

int FormatTextV(char* buffer, size_t size, const char* format, va_list arguments) {
  if (!buffer || size == 0) return -1;
  const int needed = std::vsnprintf(buffer, size, format, arguments);  // always terminates
  // needed excludes the terminator: "abcd" in 4 bytes needs 4, so the result is -1.
  if (needed < 0 || static_cast<size_t>(needed) >= size) return -1;
  return needed;
}

int FormatText(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = FormatTextV(buffer, size, format, arguments);
  va_end(arguments);
  return result;
}
