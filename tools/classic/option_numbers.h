#pragma once
// Numbers in the runners' command-line options and the tools' readable texts:
// "40", "0x28", "4,200,201".

#include <string>
#include <vector>

namespace option_numbers {

// A whole decimal, octal or 0x hex number; false for empty text or trailing characters.
bool ParseInt(const std::string& text, int* value);

// As ParseInt, and false too for a number outside [low, high] or beyond a long.
bool ParseNumberInRange(const std::string& text, long low, long high, long* value);

// Comma-separated numbers appended to `values`; false at the first that is not one.
bool ParseIntList(const std::string& text, std::vector<int>* values);

}  // namespace option_numbers
