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
    uint8_t latin;
    if (code == 0x2122) {
      latin = 153;
    } else if (code == 0x2019) {
      latin = '\'';
    } else if (code < 256) {
      latin = static_cast<uint8_t>(code);
    } else {
      latin = ' ';
    }
    buffer[used++] = static_cast<char>(latin);
  }
  buffer[used] = 0;
}

}  // namespace qon
