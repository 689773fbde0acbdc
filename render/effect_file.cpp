#include "render/effect_file.h"

#include <algorithm>
#include <cstring>

namespace Renderer {

uint32_t UniformValueBytes(uint32_t type) {
  static constexpr uint32_t kBytes[kUniformTypeCount] = {0, 4, 8, 12, 16, 16, 36, 64, 0};
  return type < kUniformTypeCount ? kBytes[type] : 0;
}

void ScrambleEffectText(uint8_t* text, size_t length) {
  const uint8_t key = static_cast<uint8_t>(length & 0xFF);
  for (size_t i = 0; i < length; ++i) text[i] ^= key;
}

namespace {

// Cursor over the payload. A field that lies past the payload's end reads as
// 0 (and a name copy takes only the bytes that remain): the payload's tables
// are read in order and whatever is missing at the end counts as 0.
class PayloadCursor {
 public:
  PayloadCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() {
    if (size_ - pos_ < 1) {
      pos_ = size_;
      return 0;
    }
    return data_[pos_++];
  }
  uint16_t U16() {
    if (size_ - pos_ < 2) {
      pos_ = size_;
      return 0;
    }
    const uint16_t value = qon::LoadLE16(data_ + pos_);
    pos_ += 2;
    return value;
  }
  uint32_t U32() {
    if (size_ - pos_ < 4) {
      pos_ = size_;
      return 0;
    }
    const uint32_t value = qon::LoadLE32(data_ + pos_);
    pos_ += 4;
    return value;
  }
  // Copies count bytes, or as many as remain; returns how many were copied.
  size_t Bytes(void* out, size_t count) {
    const size_t taken = std::min(count, size_ - pos_);
    if (taken > 0) std::memcpy(out, data_ + pos_, taken);
    pos_ += taken;
    return taken;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool Fail(std::string& error, const char* what) {
  error = what;
  return false;
}

bool ReadName(PayloadCursor& cursor, char* out, uint32_t* lengthOut, std::string& error) {
  const uint16_t length = cursor.U16();
  if (length >= kEffectNameCapacity) return Fail(error, "name of 48 bytes or more");
  const size_t copied = cursor.Bytes(out, length);
  out[copied] = '\0';
  if (lengthOut) *lengthOut = static_cast<uint32_t>(copied);
  return true;
}

}  // namespace

bool ParseEffectFile(const uint8_t* file, size_t size, EffectDescription& out, std::string& error) {
  out = EffectDescription{};
  if (size < kEffectHeaderBytes) return Fail(error, "file shorter than its header");
  if (qon::LoadLE32(file) != kEffectFileTag) return Fail(error, "not an SHBN file");
  const uint32_t payloadSize = qon::LoadLE32(file + 4);
  if (payloadSize > size - kEffectHeaderBytes) return Fail(error, "payload runs past the file");
  const uint8_t* payload = file + kEffectHeaderBytes;
  PayloadCursor cursor(payload, payloadSize);

  uint8_t count = cursor.Byte();
  if (count > kMaxEffectAttributes) return Fail(error, "more than 8 attributes");
  out.attributeCount = count;
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadName(cursor, out.attributes[i], nullptr, error)) return false;

  count = cursor.Byte();
  if (count > kMaxEffectSamplerStates) return Fail(error, "more than 4 sampler states");
  out.samplerCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bytes[5] = {};
    cursor.Bytes(bytes, sizeof(bytes));
    out.samplers[i] = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
  }

  count = cursor.Byte();
  if (count > kMaxEffectUniforms) return Fail(error, "more than 40 uniforms");
  out.uniformCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    EffectUniformDesc& uniform = out.uniforms[i];
    if (!ReadName(cursor, uniform.name, &uniform.nameLength, error)) return false;
    const uint8_t type = cursor.Byte();
    if (type >= kUniformTypeCount) return Fail(error, "unknown uniform type");
    uniform.type = type;
    if (type == kUniformTexture) uniform.samplerIndex = cursor.Byte();
  }

  // The text lengths follow the tables; a payload that ends before them has no
  // texts (V = F = 0) and so no program, but its description stands.
  cursor.U32();
  out.vertexLength = cursor.U32();
  cursor.U32();
  out.fragmentLength = cursor.U32();
  const uint64_t textStart = uint64_t{kEffectHeaderBytes} + payloadSize;
  if (textStart + out.vertexLength + out.fragmentLength > size) return Fail(error, "shader texts run past the file");
  out.vertexOffset = static_cast<uint32_t>(textStart);
  out.fragmentOffset = static_cast<uint32_t>(textStart + out.vertexLength);
  return true;
}

}  // namespace Renderer
