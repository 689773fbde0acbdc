/*
 * Turns the state block into its fixed byte layout and its small numeric codes into GL enums and
 * flags, all without touching GL.
 */
#include "render/gl_state_block.h"

#include "runtime/byte_order.h"

namespace Renderer {

std::array<uint8_t, 16> GLStateBlock::Bytes() const {
  std::array<uint8_t, 16> out{};
  out[0] = colourMask;
  out[1] = depthTest;
  out[2] = depthWrite;
  out[3] = blend;
  out[4] = blendEquation;
  out[5] = reserved[0];
  out[6] = reserved[1];
  out[7] = reserved[2];
  // Explicit little-endian storage makes the bytes, and any hash of them, the same on every host.
  qon::StoreLE32(&out[8], sourceFactor);
  qon::StoreLE32(&out[12], destinationFactor);
  return out;
}

GLenum BlendFactorToGL(uint32_t code) {
  static constexpr GLenum kFactors[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR,          GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR,    GL_ONE_MINUS_DST_COLOR,
                                        GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
  // The bound must match the table length. The block's defaults, 4 and 5, give ordinary alpha
  // blending.
  return code < 10 ? kFactors[code] : GL_ONE;
}

GLenum BlendEquationToGL(uint32_t code) {
  switch (code) {
    case 1: return GL_FUNC_SUBTRACT;
    case 2: return GL_FUNC_REVERSE_SUBTRACT;
    case 3: return GL_MIN;
    case 4: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// The default mask 7 enables red, green and blue and leaves alpha off.
ColourMaskBits UnpackColorMask(uint32_t mask) {
  return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
}

}  // namespace Renderer
