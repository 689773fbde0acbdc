#pragma once
// The "SHBN" effect file: everything the reader and the asset builder must agree
// on, and the parser of its description. Layout (little-endian):
//   "SHBN", u32 P, P payload bytes, V bytes of vertex text, F bytes of fragment text.
// Payload: u8 A, A x (u16 L, L name bytes); u8 S, S x 5 sampler bytes
// (wrap S, wrap T, min, mag, mip); u8 U, U x (u16 L, L name bytes, u8 type
// [, u8 sampler index when type is 8]); u32 reserved, u32 V, u32 reserved, u32 F.
// Each shader text is stored XORed with the low byte of its own length.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/byte_order.h"

namespace Renderer {

constexpr uint32_t kEffectFileTag = qon::MakeTag('S', 'H', 'B', 'N');
constexpr uint32_t kEffectHeaderBytes = 8;
constexpr uint32_t kMaxEffectAttributes = 8;
constexpr uint32_t kMaxEffectSamplerStates = 4;
// Room lighting with eight lights needs 33 uniforms.
constexpr uint32_t kMaxEffectUniforms = 40;
constexpr uint32_t kEffectNameCapacity = 48;  // names are at most 47 bytes and always terminated
constexpr uint8_t kNoSamplerState = 0xFF;

enum UniformType : uint32_t {
  kUniformNone = 0,
  kUniformFloat = 1,
  kUniformVec2 = 2,
  kUniformVec3 = 3,
  kUniformVec4 = 4,
  kUniformMat2 = 5,
  kUniformMat3 = 6,
  kUniformMat4 = 7,
  kUniformTexture = 8,
};
constexpr uint32_t kUniformTypeCount = 9;

// Bytes of the uniform's slot in the value block. Texture uniforms hold their
// texture reference beside the block (an address never lives in the block),
// so they take no bytes in it.
uint32_t UniformValueBytes(uint32_t type);

// Sampler-state byte values (anything else in the file means the other choice).
constexpr uint8_t kSamplerWrapRepeat = 1;     // else clamp to edge
constexpr uint8_t kSamplerFilterLinear = 1;   // else nearest

struct EffectSamplerState {
  uint32_t wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0, mipFilter = 0;  // the file's bytes, widened
};

struct EffectUniformDesc {
  char name[kEffectNameCapacity] = {};
  uint32_t nameLength = 0;
  uint32_t type = 0;
  uint8_t samplerIndex = kNoSamplerState;
};

struct EffectDescription {
  uint32_t attributeCount = 0;
  char attributes[kMaxEffectAttributes][kEffectNameCapacity] = {};
  uint32_t samplerCount = 0;
  EffectSamplerState samplers[kMaxEffectSamplerStates];
  uint32_t uniformCount = 0;
  EffectUniformDesc uniforms[kMaxEffectUniforms];
  uint32_t vertexLength = 0;
  uint32_t fragmentLength = 0;
  uint32_t vertexOffset = 0;    // file offsets of the two texts
  uint32_t fragmentOffset = 0;
};

// Parses a whole effect file image. The payload is read in order; a field that
// lies past its end reads as 0 and a name takes only the bytes that remain, so
// a payload that ends after its tables describes an effect without texts.
// Refuses (false, with `error` set) a wrong tag, a payload or texts that run
// past the file, tables longer than their limits, names of 48 bytes or more
// and unknown uniform types.
bool ParseEffectFile(const uint8_t* file, size_t size, EffectDescription& out, std::string& error);

// XORs every byte with the low 8 bits of the length: encodes and decodes alike.
void ScrambleEffectText(uint8_t* text, size_t length);

}  // namespace Renderer
