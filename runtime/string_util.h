#pragma once
// Free helpers over C text and strings.

#include <cstddef>

#include "runtime/string_base.h"

namespace qon {

// -1, 0 or 1 in strcmp order, comparing bytes as unsigned values. Null text
// compares as the empty text.
int StringCompare(const StringBase& string, const char* text);
int StringCompare(const char* text, const StringBase& string);

// Copies text into a destination of `size` bytes and always terminates it:
// at most size - 1 characters and a NUL, nothing at all when size is 0.
// Null text copies as the empty text. Returns the destination.
char* StringCopy(char* destination, size_t size, const char* text);

}  // namespace qon
