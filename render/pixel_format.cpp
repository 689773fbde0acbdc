/*
 * Maps texture format codes to GL upload parameters and derives level sizes, opacity and padding
 * from them. A compressed level has two sizes: as stored, with each side's block count rounded
 * down, and as uploaded, rounded up. PadCompressedLevel turns the first into the second. The
 * functions share no state.
 */
#include "render/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace Renderer {

UploadFormat UploadFormatFor(uint32_t code) {
  UploadFormat f;
  switch (code) {
    case kFormatRgb565: f = {true, false, GL_RGBA, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0}; break;
    case kFormatRgba4444: f = {true, false, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 0}; break;
    case kFormatRgb888: f = {true, false, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE, 3, 0}; break;
    case kFormatRgba8:
    case kFormatRgba8b:
    case kFormatPngRgb:
    case kFormatPngRgba: f = {true, false, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, 0}; break;
    case kFormatDxt1: f = {true, true, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8}; break;
    case kFormatDxt5: f = {true, true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16}; break;
    case kFormatR8: f = {true, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 0}; break;
    case kFormatRg8: f = {true, false, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 0}; break;
    default: break;
  }
  return f;
}

uint32_t BitsPerPixel(uint32_t code) {
  switch (code) {
    case kFormatRgb565:
    case kFormatRgba4444:
    case kFormatRg8: return 16;
    case kFormatRgb888: return 24;
    case kFormatDxt1: return 4;
    case kFormatDxt5:
    case kFormatR8: return 8;
    // Codes without a case also give 32, so the result does not tell whether a code is known.
    default: return 32;
  }
}

uint32_t CompressedBlocks(uint32_t side) { return side <= 4 ? 1 : side / 4; }

// Side 10 gives 3 blocks here but 2 in CompressedBlocks. Sides up to 4, zero included, give 1 in
// both, so neither count is ever 0 and this one is never the smaller.
uint32_t UploadBlocks(uint32_t side) { return side <= 4 ? 1 : (side / 4) + ((side % 4) != 0 ? 1 : 0); }

uint64_t LevelByteSize(uint32_t code, uint32_t width, uint32_t height) {
  const UploadFormat f = UploadFormatFor(code);
  if (!f.uploads) return 0;
  if (f.compressed) return uint64_t{CompressedBlocks(width)} * CompressedBlocks(height) * f.blockBytes;
  return uint64_t{width} * height * f.bytesPerPixel;
}

// A 6 x 6 DXT1 level is stored as one 8-byte block but uploads as 2 x 2 blocks, 32 bytes.
uint64_t UploadLevelByteSize(uint32_t code, uint32_t width, uint32_t height) {
  const UploadFormat f = UploadFormatFor(code);
  if (!f.compressed) return LevelByteSize(code, width, height);
  return uint64_t{UploadBlocks(width)} * UploadBlocks(height) * f.blockBytes;
}

namespace {

// A colour block (the 8 bytes of DXT1, the second 8 of DXT5) whose every
// texel decodes with the largest blue: both endpoints at 31 and no texel on
// DXT1's transparent fourth entry (the 3-colour mode, endpoint 0 <= endpoint 1).
bool ColourBlockOpaque(const uint8_t* block, bool threeColourMode) {
  const uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
  const bool full0 = (c0 & 31) == 31, full1 = (c1 & 31) == 31;
  const bool threeColours = threeColourMode && c0 <= c1;
  for (int i = 0; i < 16; ++i) {
    // Two bits per texel, lowest first: texel 6 is bits 4 and 5 of block[5].
    const uint32_t index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    // Mixed entries reach full blue only if both endpoints do, while an endpoint no texel uses is
    // ignored. With c0 = 31 and c1 = 0, a block of all 0 indices passes and a single index 2 fails
    // it.
    const bool full = index == 0 ? full0 : index == 1 ? full1 : (threeColours && index == 3) ? false : full0 && full1;
    if (!full) return false;
  }
  return true;
}

}  // namespace

// Opacity is read from the blue channel, where the (Co, Cg, alpha, Y) order keeps alpha. False
// also covers a null level and formats not examined, such as RGBA4444.
bool AllTexelsOpaque(uint32_t code, uint32_t width, uint32_t height, const uint8_t* level) {
  if (level == nullptr) return false;
  const uint64_t texels = uint64_t{width} * height;
  switch (code) {
    case kFormatRgb565:
      for (uint64_t i = 0; i < texels; ++i) {
        if ((level[2 * i] & 31) != 31) return false;
      }
      return true;
    case kFormatRgb888:
      for (uint64_t i = 0; i < texels; ++i) {
        if (level[3 * i + 2] != 255) return false;
      }
      return true;
    case kFormatRgba8:
    case kFormatRgba8b:
    case kFormatPngRgb:
    case kFormatPngRgba:
      for (uint64_t i = 0; i < texels; ++i) {
        if (level[4 * i + 2] != 255) return false;
      }
      return true;
    case kFormatDxt1:
    case kFormatDxt5: {
      const bool dxt1 = code == kFormatDxt1;
      // Counts stored blocks, so level must be the data before padding.
      const uint64_t blocks = uint64_t{CompressedBlocks(width)} * CompressedBlocks(height);
      const size_t blockBytes = dxt1 ? 8 : 16;
      for (uint64_t b = 0; b < blocks; ++b) {
        const uint8_t* block = level + b * blockBytes + (dxt1 ? 0 : 8);
        if (!ColourBlockOpaque(block, dxt1)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// Reads LevelByteSize bytes from level and writes UploadLevelByteSize bytes to out; the two must
// not overlap.
void PadCompressedLevel(uint32_t code, uint32_t width, uint32_t height, const uint8_t* level, uint8_t* out) {
  const size_t blockBytes = UploadFormatFor(code).blockBytes;
  const uint32_t haveX = CompressedBlocks(width), haveY = CompressedBlocks(height);
  const uint32_t needX = UploadBlocks(width), needY = UploadBlocks(height);
  for (uint32_t y = 0; y < needY; ++y) {
    // Rows past the stored ones repeat the last: at 6 x 6, haveY is 1 and needY is 2, so both
    // target rows copy row 0.
    const uint8_t* row = level + size_t{std::min(y, haveY - 1)} * haveX * blockBytes;
    uint8_t* target = out + size_t{y} * needX * blockBytes;
    std::memcpy(target, row, haveX * blockBytes);
    for (uint32_t x = haveX; x < needX; ++x) {
      std::memcpy(target + x * blockBytes, row + (haveX - 1) * blockBytes, blockBytes);
    }
  }
}

}  // namespace Renderer
