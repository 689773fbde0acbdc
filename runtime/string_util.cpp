/*
 * Three-way text comparison and bounded copying, both accepting null text.
 */
#include "runtime/string_util.h"

#include <cstring>

namespace qon {
namespace {

int CompareText(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const int order = std::strcmp(a, b);  // strcmp compares as unsigned char
  // Reduces strcmp's result to its sign: 57 gives 1 - 0 = 1, -3 gives 0 - 1 = -1.
  return (order > 0) - (order < 0);
}

}  // namespace

int StringCompare(const StringBase& string, const char* text) { return CompareText(string.CStr(), text); }

int StringCompare(const char* text, const StringBase& string) { return CompareText(text, string.CStr()); }

char* StringCopy(char* destination, size_t size, const char* text) {
  // Must precede size - 1 below, which would wrap for 0.
  if (size == 0) return destination;
  const size_t count = text == nullptr ? 0 : strnlen(text, size - 1);
  // memmove allows text to overlap the destination.
  if (count != 0) std::memmove(destination, text, count);
  destination[count] = '\0';
  return destination;
}

}  // namespace qon
