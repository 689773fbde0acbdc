/*
 * Decodes a picture of one or two bytes per pixel from a file image in memory and hands it out row
 * by row. Decode releases the old picture, checks the header against the row size, inflates into a
 * local buffer and only then fills the members, setting the ready flag last. NextRow steps through
 * that buffer until the height is reached, and Release returns everything to the empty state.
 */
#include "render/imaging/ftx_reader.h"

#include "render/imaging/image_file_format.h"
#include "render/imaging/inflate_exact.h"
#include "render/pixel_format.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"

namespace Renderer::Imaging {

bool FtxReader::Decode(const uint8_t* file, size_t size) {
  Release();
  if (size < kFtxHeaderBytes) {
    qon::DebugLog("Renderer::Imaging::FtxReader: %zu bytes is shorter than the header\n", size);
    return false;
  }
  const uint32_t bytesPerPixel = file[3] == static_cast<uint8_t>(kFtxTwoChannelMarker) ? 2 : 1;
  const uint32_t width = qon::LoadLE16(file + 4);
  const uint32_t height = qon::LoadLE16(file + 6);
  const uint32_t decodedSize = qon::LoadLE32(file + 8);
  const size_t compressedSize = size - kFtxHeaderBytes;
  // The rows handed out must lie inside what the stream fills.
  const uint64_t rowBytes = uint64_t{width} * height * bytesPerPixel;
  // A decoded size above the row bytes is accepted; the surplus is inflated and kept, but NextRow
  // does not reach it.
  if (width == 0 || height == 0 || decodedSize < rowBytes || !InflateSizePlausible(compressedSize, decodedSize)) {
    qon::DebugLog("Renderer::Imaging::FtxReader: refused header %ux%u x%u, %u bytes\n", width, height, bytesPerPixel,
                  decodedSize);
    return false;
  }
  std::vector<uint8_t> data(decodedSize);
  if (!InflateExact(file + kFtxHeaderBytes, compressedSize, data.data(), decodedSize)) {
    qon::DebugLog("Renderer::Imaging::FtxReader: pixel data does not inflate to %u bytes\n", decodedSize);
    return false;
  }
  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
  format_ = bytesPerPixel == 2 ? kFormatRg8 : kFormatR8;
  decodedSize_ = decodedSize;
  headerTail_ = qon::LoadLE32(file + 12);
  data_ = std::move(data);
  row_ = 0;
  decoded_.store(true, std::memory_order_release);
  return true;
}

const uint8_t* FtxReader::NextRow() {
  if (data_.empty() || row_ >= height_) return nullptr;
  // The index is widened before multiplying, and row_ advances only when a row is returned.
  return &data_[size_t{row_++} * width_ * bytesPerPixel_];
}

bool FtxReader::Release() {
  decoded_.store(false, std::memory_order_release);
  data_.clear();
  data_.shrink_to_fit();
  width_ = height_ = bytesPerPixel_ = format_ = decodedSize_ = headerTail_ = row_ = 0;
  return true;
}

}  // namespace Renderer::Imaging
