#pragma once
// The one test every UTF-8 walker shares.

#include <cstdint>

namespace qon {

// A byte that continues a UTF-8 character (10xxxxxx): a count of characters
// skips it and a cut never falls before it.
inline bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace qon
