#include "runtime/utf16.h"

#include <cstdint>

#include "runtime/utf8.h"

namespace qon {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point and advances; malformed input (bad lead or
// continuation byte, overlong form, surrogate, beyond U+10FFFF) yields
// U+FFFD and skips the longest valid prefix, at least one byte.
char32_t DecodeUtf8(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra;
  char32_t code;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (!IsUtf8Continuation(static_cast<uint8_t>(*p))) return kReplacement;  // also stops at the NUL
    const char32_t next = (code << 6) | (*p & 0x3F);
    // A second byte that can only lead to an overlong form, a surrogate or a
    // value beyond U+10FFFF is not consumed: it is read afresh.
    if (i == 0) {
      const char32_t lowest = next << (6 * (extra - 1));
      if (lowest < minimum || (lowest >= 0xD800 && lowest <= 0xDFFF) || lowest > 0x10FFFF) return kReplacement;
    }
    code = next;
    ++p;
  }
  return code;
}

template <typename Sink>
void EachUtf16Unit(const char* text, Sink sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (true) {
    const char32_t code = DecodeUtf8(p);
    if (code >= 0x10000) {
      sink(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      sink(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      sink(static_cast<char16_t>(code));
    }
    if (code == 0) return;
  }
}

// Calls sink for each UTF-8 byte (NUL included); false on an unpaired surrogate.
template <typename Sink>
bool EachUtf8Byte(const char16_t* text, Sink sink) {
  for (const char16_t* p = text;; ++p) {
    char32_t code = *p;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (p[1] < 0xDC00 || p[1] > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    if (code < 0x80) {
      sink(static_cast<char>(code));
    } else if (code < 0x800) {
      sink(static_cast<char>(0xC0 | (code >> 6)));
      sink(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      sink(static_cast<char>(0xE0 | (code >> 12)));
      sink(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      sink(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      sink(static_cast<char>(0xF0 | (code >> 18)));
      sink(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      sink(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      sink(static_cast<char>(0x80 | (code & 0x3F)));
    }
    if (code == 0) return true;
  }
}

}  // namespace

bool Utf8ToWide(const char* text, char16_t* buffer, size_t capacity) {
  if (text == nullptr || buffer == nullptr) return false;
  size_t needed = 0;
  EachUtf16Unit(text, [&](char16_t) { ++needed; });
  if (needed >= capacity) return false;
  size_t written = 0;
  EachUtf16Unit(text, [&](char16_t unit) { buffer[written++] = unit; });
  return written > 0;
}

bool WideToUtf8(const char16_t* text, char* buffer, size_t capacity) {
  if (text == nullptr || buffer == nullptr) return false;
  size_t needed = 0;
  if (!EachUtf8Byte(text, [&](char) { ++needed; })) return false;
  if (needed >= capacity) return false;
  size_t written = 0;
  EachUtf8Byte(text, [&](char byte) { buffer[written++] = byte; });
  return written > 0;
}

}  // namespace qon
