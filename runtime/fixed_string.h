#pragma once
// qon::FixedString<N>: a string over an inline buffer of N + 1 bytes that never
// grows. Every write is cut at N characters. The program uses N = 255 for
// formatted names and paths and N = 256 for qualified type names.

#include <cstdint>

#include "runtime/string_base.h"

namespace qon {

template <uint16_t N>
class FixedString : public StringBase {
  static_assert(N >= 1 && N < StringBase::kUnknownLength, "capacity must fit a 16-bit length");

 public:
  FixedString() : StringBase(buffer_, N) {}
  FixedString(const char* text) : StringBase(buffer_, N) { Assign(text); }  // NOLINT: implicit like C text
  FixedString(const FixedString& other) : StringBase(buffer_, N) { Assign(other); }
  FixedString(const StringBase& other) : StringBase(buffer_, N) { Assign(other); }  // NOLINT

  FixedString& operator=(const FixedString& other) {
    Assign(other);
    return *this;
  }
  FixedString& operator=(const StringBase& other) {
    Assign(other);
    return *this;
  }
  FixedString& operator=(const char* text) {
    Assign(text);
    return *this;
  }

 private:
  char buffer_[N + 1];
};

}  // namespace qon
