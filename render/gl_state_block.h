#pragma once
// The render-state block: the blend, depth and colour-mask settings that drawing
// code edits as a value and the renderer sends lazily. Its 16 bytes (colour
// mask, depth test, depth write, blend, equation, three zero bytes, source
// factor LE32, destination factor LE32) are what the state CRC covers, so the
// sprite batch can compare states by one number.

#include <array>
#include <cstdint>

#include "render/gl_api.h"

namespace Renderer {

struct GLStateBlock {
  uint8_t colourMask = 7;         // bit 0 red, 1 green, 2 blue, 3 alpha
  uint8_t depthTest = 1;          // 0 off, non-zero on
  uint8_t depthWrite = 1;
  uint8_t blend = 1;
  uint8_t blendEquation = 0;      // code for BlendEquationToGL
  uint8_t reserved[3] = {0, 0, 0};  // always zero: hashed with the rest
  uint32_t sourceFactor = 4;      // code for BlendFactorToGL
  uint32_t destinationFactor = 5;

  std::array<uint8_t, 16> Bytes() const;  // the 16 hashed bytes in file order
  bool operator==(const GLStateBlock& other) const { return Bytes() == other.Bytes(); }
};

// Items addressed by SetRenderState.
enum RenderStateItem : uint32_t {
  kStateColourMask = 0,
  kStateDepthTest = 1,
  kStateDepthWrite = 2,
  kStateBlend = 3,
  kStateSourceFactor = 4,
  kStateDestinationFactor = 5,
  kStateBlendEquation = 6,
};

GLenum BlendFactorToGL(uint32_t code);    // 0..9 as listed; any other code is GL_ONE
GLenum BlendEquationToGL(uint32_t code);  // 1 subtract, 2 reverse subtract, 3 min, 4 max; else add

struct ColourMaskBits {
  bool red, green, blue, alpha;
};
ColourMaskBits UnpackColorMask(uint32_t mask);

}  // namespace Renderer
