#pragma once
// printf-style formatting into a fixed buffer. Returns the number of characters
// written, or -1 when the text did not fit; the buffer then holds as much as
// fits and is always terminated (a size of 0 writes nothing).

#include <cstdarg>
#include <cstddef>

int FormatText(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatTextV(char* buffer, size_t size, const char* format, va_list arguments);
