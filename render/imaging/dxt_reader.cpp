/*
 * Turns a block-compressed picture file held in memory into its blocks for every mip level, kept
 * compressed and laid end to end. Decode checks the header and works out the exact size through
 * DecodedSizeFor before it allocates, then inflates into a local buffer and fills the members only
 * after that succeeds. NextRow then walks level 0 alone, while Release empties the reader and also
 * starts each Decode, so a failed call leaves no rows of an earlier picture.
 */
#include "render/imaging/dxt_reader.h"

#include <algorithm>
#include <cstring>

#include "render/imaging/image_file_format.h"
#include "render/imaging/inflate_exact.h"
#include "render/pixel_format.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"

namespace Renderer::Imaging {

uint64_t DxtReader::DecodedSizeFor(uint32_t format, uint32_t width, uint32_t height, uint32_t levels) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return 0;
  if (levels == 0 || levels > kDxtMaxLevels) return 0;
  // A block covers 4 x 4 pixels and takes 16 bytes in DXT5, 8 in both DXT1 kinds.
  const uint64_t blockBytes = format == kFormatDxt5 ? 16 : 8;
  uint64_t total = kDxtSlackBytes;
  for (uint32_t i = 0; i < levels; ++i) {
    total += uint64_t{CompressedBlocks(width)} * CompressedBlocks(height) * blockBytes;
    // Sides halve rounding down but stay at least 1, so a 20 x 12 picture goes 10 x 6, 5 x 3, 2 x
    // 1, 1 x 1.
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  return total;
}

bool DxtReader::Decode(const uint8_t* file, size_t size) {
  Release();
  if (size < kDxtHeaderBytes) {
    qon::DebugLog("Renderer::Imaging::DxtReader: %zu bytes is shorter than the header\n", size);
    return false;
  }
  const bool hasLevels = file[0] == static_cast<uint8_t>(kDxtMipMarker);
  const uint32_t headerBytes = hasLevels ? kDxtMipHeaderBytes : kDxtHeaderBytes;
  // A file of 12 to 15 bytes passes the first check, yet with the marker its level count would be
  // read past the end.
  if (size < headerBytes) return false;
  uint32_t format = kFormatDxt1;
  if (std::memcmp(file + 1, kDxt5Tag, 3) == 0) format = kFormatDxt5;
  else if (std::memcmp(file + 1, kDxt1AlphaTag, 3) == 0) format = kFormatDxt1Alpha;
  const uint32_t width = qon::LoadLE32(file + 4);
  const uint32_t height = qon::LoadLE32(file + 8);
  const uint32_t levels = hasLevels ? qon::LoadLE32(file + 12) : 1;
  const uint64_t decodedSize = DecodedSizeFor(format, width, height, levels);
  const size_t compressedSize = size - headerBytes;
  if (decodedSize == 0 || !InflateSizePlausible(compressedSize, decodedSize)) {
    qon::DebugLog("Renderer::Imaging::DxtReader: refused header %ux%u, %u levels\n", width, height, levels);
    return false;
  }
  const uint32_t blockBytes = format == kFormatDxt5 ? 16 : 8;
  const uint64_t level0 = uint64_t{CompressedBlocks(width)} * CompressedBlocks(height) * blockBytes;
  // Rows of level 0: width / 2 bytes (DXT1) or width bytes (DXT5) for sides that
  // are multiples of 4; otherwise rounded up so that `height` rows always cover
  // the level (a 2 x 2 DXT1 level still has its whole 8-byte block in 2 rows).
  const uint32_t pitch = static_cast<uint32_t>((level0 + height - 1) / height);
  // Rounding the pitch up can make the rows longer than the blocks: 12 x 30 DXT1 has 168 block
  // bytes and pitch 6, so its rows need 180 bytes against a decoded size of 176.
  std::vector<uint8_t> data(std::max<uint64_t>(decodedSize, uint64_t{pitch} * height), 0);
  // The stream holds only blocks; the spare bytes after them keep the zeros set above.
  const size_t blockData = static_cast<size_t>(decodedSize - kDxtSlackBytes);
  if (!InflateExact(file + headerBytes, compressedSize, data.data(), blockData)) {
    qon::DebugLog("Renderer::Imaging::DxtReader: block data does not inflate to %zu bytes\n", blockData);
    return false;
  }
  width_ = width;
  height_ = height;
  levels_ = levels;
  format_ = format;
  pitch_ = pitch;
  // The side and level limits keep the total far below 4 GiB, so the cast loses nothing.
  decodedSize_ = static_cast<uint32_t>(decodedSize);
  data_ = std::move(data);
  row_ = 0;
  decoded_.store(true, std::memory_order_release);
  return true;
}

const uint8_t* DxtReader::NextRow() {
  if (data_.empty() || row_ >= height_) return nullptr;
  return &data_[size_t{row_++} * pitch_];
}

bool DxtReader::Release() {
  decoded_.store(false, std::memory_order_release);
  data_.clear();
  data_.shrink_to_fit();
  width_ = height_ = levels_ = pitch_ = format_ = decodedSize_ = row_ = 0;
  return true;
}

}  // namespace Renderer::Imaging
