/*
 * Reads option text as numbers through strtol in base 0, so "0x28" is 40 and "010" is 8, with the
 * list parser handing each piece between commas to ParseInt.
 */
#include "tools/classic/option_numbers.h"

#include <cerrno>
#include <cstdlib>

namespace option_numbers {

bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (*end != 0) return false;
  *value = static_cast<int>(v);
  return true;
}

bool ParseNumberInRange(const std::string& text, long low, long high, long* value) {
  if (text.empty()) return false;
  // A successful strtol leaves errno as it was, so an old error would look like an overflow.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

bool ParseIntList(const std::string& text, std::vector<int>* values) {
  size_t start = 0;
  // The <= lets the empty piece after a trailing comma reach ParseInt, which refuses it.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    int value = 0;
    if (!ParseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &value)) {
      return false;
    }
    values->push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace option_numbers
