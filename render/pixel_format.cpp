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
    default: return 32;
  }
}

uint32_t CompressedBlocks(uint32_t side) { return side <= 4 ? 1 : side / 4; }

uint32_t UploadBlocks(uint32_t side) { return side <= 4 ? 1 : (side / 4) + ((side % 4) != 0 ? 1 : 0); }

uint64_t LevelByteSize(uint32_t code, uint32_t width, uint32_t height) {
  const UploadFormat f = UploadFormatFor(code);
  if (!f.uploads) return 0;
  if (f.compressed) return uint64_t{CompressedBlocks(width)} * CompressedBlocks(height) * f.blockBytes;
  return uint64_t{width} * height * f.bytesPerPixel;
}

uint64_t UploadLevelByteSize(uint32_t code, uint32_t width, uint32_t height) {
  const UploadFormat f = UploadFormatFor(code);
  if (!f.compressed) return LevelByteSize(code, width, height);
  return uint64_t{UploadBlocks(width)} * UploadBlocks(height) * f.blockBytes;
}

void PadCompressedLevel(uint32_t code, uint32_t width, uint32_t height, const uint8_t* level, uint8_t* out) {
  const size_t blockBytes = UploadFormatFor(code).blockBytes;
  const uint32_t haveX = CompressedBlocks(width), haveY = CompressedBlocks(height);
  const uint32_t needX = UploadBlocks(width), needY = UploadBlocks(height);
  for (uint32_t y = 0; y < needY; ++y) {
    const uint8_t* row = level + size_t{std::min(y, haveY - 1)} * haveX * blockBytes;
    uint8_t* target = out + size_t{y} * needX * blockBytes;
    std::memcpy(target, row, haveX * blockBytes);
    for (uint32_t x = haveX; x < needX; ++x) {
      std::memcpy(target + x * blockBytes, row + (haveX - 1) * blockBytes, blockBytes);
    }
  }
}

}  // namespace Renderer
