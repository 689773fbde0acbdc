#include "runtime/latin1_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/string.h"
#include "runtime/utf8.h"

namespace qon {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The bytes of the sequence a lead starts, 0 for a byte that starts none.
size_t SequenceLength(uint8_t lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 0;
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
  // Never a zero byte: only the terminator ends the text.
  for (size_t i = 0; i < length && used < capacity;) buffer[used++] = static_cast<char>(NextLatin1Character(text, length, i));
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
  const size_t count = SequenceLength(lead);
  if (count == 0 || index + (count - 1) > length) return lead;
  uint32_t code = lead & (0x7Fu >> count);
  for (size_t k = 0; k < count - 1; ++k) {
    const uint8_t next = bytes[index + k];
    if (!IsUtf8Continuation(next)) return lead;
    code = (code << 6) | (next & 0x3Fu);
  }
  index += count - 1;
  // The smallest code point each length may spell; below it the form is overlong.
  static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[count] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return Latin1Of(kReplacement);
  return Latin1Of(code);
}

}  // namespace qon
