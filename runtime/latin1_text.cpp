#include "runtime/latin1_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/string.h"

namespace qon {
namespace {

int LeadingOnes(uint8_t byte) {
  int n = 0;
  while (n < 8 && (byte & (0x80u >> n)) != 0) ++n;
  return n;
}

}  // namespace

void Utf8ToLatin1(const char* text, qon::String& out) {
  out.Clear();
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  if (length != 0) out.Reserve(std::min<size_t>(length, String::kMaxCapacity));
  const size_t capacity = out.GetCapacity();
  size_t used = 0;
  char* buffer = out.GetWritableBuffer();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && used < capacity) {
    const uint8_t lead = *p++;
    uint32_t code = lead;
    if ((lead & 0xC0) == 0xC0) {
      const int count = LeadingOnes(lead);
      code = lead & (0x7Fu >> count);
      bool truncated = false;
      for (int k = 1; k < count; ++k) {
        if (*p == 0) {
          truncated = true;
          break;
        }
        code = (code << 6) | (*p++ & 0x3Fu);
      }
      if (truncated) break;
    } else if (lead >= 0x80) {
      code = lead & 0x7F;  // a continuation byte on its own
    }
    buffer[used++] = static_cast<char>(Latin1Of(code));
  }
  buffer[used] = 0;
}

uint8_t Latin1Of(uint32_t codePoint) {
  if (codePoint == 0x2122) return 153;
  if (codePoint == 0x2019) return '\'';
  return codePoint < 256 ? static_cast<uint8_t>(codePoint) : ' ';
}

uint8_t NextLatin1Character(const char* text, size_t length, size_t& index) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const uint8_t lead = bytes[index++];
  // Leads C2-F4 start sequences of two to four bytes; C0 and C1 would only
  // spell ASCII again, and a Latin-1 text's letters stand alone.
  if (lead < 0xC2 || lead > 0xF4) return lead;
  const int count = LeadingOnes(lead);
  if (index + static_cast<size_t>(count - 1) > length) return lead;
  uint32_t code = lead & (0x7Fu >> count);
  for (int k = 0; k < count - 1; ++k) {
    const uint8_t next = bytes[index + static_cast<size_t>(k)];
    if ((next & 0xC0u) != 0x80u) return lead;
    code = (code << 6) | (next & 0x3Fu);
  }
  index += static_cast<size_t>(count - 1);
  return Latin1Of(code);
}

}  // namespace qon
