/*
 * Holds the text conversions around the localization tables: hashing a classic text for the
 * search, unescaping stored texts, turning 8-bit text into UTF-8 and choosing a language index.
 * The functions keep no state between calls. UnescapeText writes to a plain buffer that the caller
 * provides, while the conversions fill a qon::String.
 */
#include "game/text/localization_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/user_language.h"
#include "runtime/latin1_text.h"
#include "runtime/string.h"

namespace {

// Windows-1252 in 0x80-0x9F; 0 marks the five codes that stand for nothing.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr uint32_t kServiceMark = 0x2120;

// Encodes a code point below 0x10000; returns the byte count.
int EncodeUtf8(uint32_t code, char* bytes) {
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  // For 0x20AC this gives 0xE2, 0x82 and 0xAC.
  bytes[0] = static_cast<char>(0xE0 | (code >> 12));
  bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

}  // namespace

int32_t HashTextKey(const char* text) {
  if (text == nullptr) return 0;
  uint32_t h = 0;
  uint32_t m = 7901;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    uint32_t c = *p;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      ++m;
      h ^= c * m;
    }
  }
  return static_cast<int32_t>(h);
}

void UnescapeText(char* destination, const char* source) {
  // Each step reads at least as many bytes as it writes, so out never passes in; this is what lets
  // both point to the same buffer.
  char* out = destination;
  const char* in = source;
  while (*in != 0) {
    if (*in == '\\') {
      if (in[1] == 'n') {
        *out++ = '\n';
        in += 2;
        continue;
      }
      // An escaped backquote is copied below without passing the quote test, so it stays a
      // backquote.
      if (in[1] != 0) {
        ++in;  // the backslash goes; the character after it is copied below
      }
    } else if (*in == '`') {
      *out++ = '"';
      ++in;
      continue;
    }
    *out++ = *in++;
  }
  *out = 0;
}

void ClassicTextToUtf8(const char* text, qon::String& out) {
  // The text must not lie inside out, which is emptied before the text is read.
  out.Clear();
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  // Latin-1 letters need at most two bytes, but codes such as 0x80 need three, so this room can
  // run out.
  if (length != 0) out.Reserve(std::min<size_t>(length * 2, qon::String::kMaxCapacity));
  const size_t capacity = out.GetCapacity();
  size_t used = 0;
  char* buffer = out.GetWritableBuffer();
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    uint32_t code = byte;
    if (byte >= 0x80 && byte <= 0x9F) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) continue;
    } else if (byte == 0xFF) {
      code = kServiceMark;
    }
    char bytes[3];
    const int n = EncodeUtf8(code, bytes);
    if (used + n > capacity) continue;  // a character that does not fit is dropped
    std::memcpy(buffer + used, bytes, n);
    used += n;
  }
  // used may equal the capacity, so the terminator needs the buffer to have one byte beyond it.
  buffer[used] = 0;
}

void Utf8ToLatin1(const char* text, qon::String& out) { qon::Utf8ToLatin1(text, out); }

void CapitalizeFirstLetter(qon::String& text) {
  // An empty string gives the terminator here and is left alone.
  const char first = text.CStr()[0];
  if (first >= 'a' && first <= 'z') text.GetWritableBuffer()[0] = static_cast<char>(first - 'a' + 'A');
}

int32_t LanguageFromLocaleCode(const char* code) {
  if (code == nullptr) return 0;
  // The whole code must match, so "fr_FR" would give 0; the caller passes the bare language.
  if (std::strcmp(code, "fr") == 0) return 1;
  if (std::strcmp(code, "it") == 0) return 2;
  if (std::strcmp(code, "de") == 0) return 3;
  // The locale code is "es", although the tables and localized names use "sp".
  if (std::strcmp(code, "es") == 0) return 4;
  return 0;
}

int32_t GetDefaultLanguage() { return LanguageFromLocaleCode(platform::GetUserLanguage().c_str()); }
