#include "render/effect_file.h"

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

// Bounded cursor over the payload: every read checks what remains.
class PayloadCursor {
 public:
  PayloadCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Byte(uint8_t& out) {
    if (size_ - pos_ < 1) return false;
    out = data_[pos_++];
    return true;
  }
  bool U16(uint16_t& out) {
    if (size_ - pos_ < 2) return false;
    out = qon::LoadLE16(data_ + pos_);
    pos_ += 2;
    return true;
  }
  bool Bytes(void* out, size_t count) {
    if (size_ - pos_ < count) return false;
    std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  size_t Position() const { return pos_; }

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
  uint16_t length = 0;
  if (!cursor.U16(length)) return Fail(error, "name length past the payload");
  if (length >= kEffectNameCapacity) return Fail(error, "name of 48 bytes or more");
  if (!cursor.Bytes(out, length)) return Fail(error, "name past the payload");
  out[length] = '\0';
  if (lengthOut) *lengthOut = length;
  return true;
}

}  // namespace

bool ParseEffectFile(const uint8_t* file, size_t size, EffectDescription& out, std::string& error) {
  out = EffectDescription{};
  if (size < kEffectHeaderBytes) return Fail(error, "file shorter than its header");
  if (qon::LoadLE32(file) != kEffectFileTag) return Fail(error, "not an SHBN file");
  const uint32_t payloadSize = qon::LoadLE32(file + 4);
  if (payloadSize > size - kEffectHeaderBytes) return Fail(error, "payload runs past the file");
  if (payloadSize < kEffectTrailerBytes) return Fail(error, "payload without its text lengths");
  const uint8_t* payload = file + kEffectHeaderBytes;
  const size_t tableBytes = payloadSize - kEffectTrailerBytes;
  PayloadCursor cursor(payload, tableBytes);

  uint8_t count = 0;
  if (!cursor.Byte(count)) return Fail(error, "attribute count missing");
  if (count > kMaxEffectAttributes) return Fail(error, "more than 8 attributes");
  out.attributeCount = count;
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadName(cursor, out.attributes[i], nullptr, error)) return false;

  if (!cursor.Byte(count)) return Fail(error, "sampler-state count missing");
  if (count > kMaxEffectSamplerStates) return Fail(error, "more than 4 sampler states");
  out.samplerCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bytes[5];
    if (!cursor.Bytes(bytes, sizeof(bytes))) return Fail(error, "sampler state past the payload");
    out.samplers[i] = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
  }

  if (!cursor.Byte(count)) return Fail(error, "uniform count missing");
  if (count > kMaxEffectUniforms) return Fail(error, "more than 16 uniforms");
  out.uniformCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    EffectUniformDesc& uniform = out.uniforms[i];
    if (!ReadName(cursor, uniform.name, &uniform.nameLength, error)) return false;
    uint8_t type = 0;
    if (!cursor.Byte(type)) return Fail(error, "uniform type missing");
    if (type >= kUniformTypeCount) return Fail(error, "unknown uniform type");
    uniform.type = type;
    if (type == kUniformTexture && !cursor.Byte(uniform.samplerIndex)) return Fail(error, "sampler index missing");
  }

  const uint8_t* trailer = payload + tableBytes;
  out.vertexLength = qon::LoadLE32(trailer + 4);
  out.fragmentLength = qon::LoadLE32(trailer + 12);
  const uint64_t textStart = uint64_t{kEffectHeaderBytes} + payloadSize;
  if (textStart + out.vertexLength + out.fragmentLength > size) return Fail(error, "shader texts run past the file");
  out.vertexOffset = static_cast<uint32_t>(textStart);
  out.fragmentOffset = static_cast<uint32_t>(textStart + out.vertexLength);
  return true;
}

}  // namespace Renderer
