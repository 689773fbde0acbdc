#pragma once
// UTF-8 <-> UTF-16 conversion for text handed to or taken from the operating
// system's wide-character interfaces.

#include <cstddef>

namespace qon {

// Converts the whole text including its NUL. False, with the buffer untouched,
// for null text or when the converted length (NUL included) is not below
// `capacity` (in UTF-16 units). Malformed UTF-8 becomes U+FFFD.
bool Utf8ToWide(const char* text, char16_t* buffer, size_t capacity);

// Converts the whole wide text including its NUL. False, with the buffer
// untouched, for null text, for an unpaired surrogate, or when the UTF-8 form
// (NUL included) is not below `capacity` bytes.
bool WideToUtf8(const char16_t* text, char* buffer, size_t capacity);

}  // namespace qon
