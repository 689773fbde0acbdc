#pragma once
// Reader of block-compressed "dxt" pictures (DXT1, DXT1 with alpha, DXT5), with
// or without a mip chain. The decoded data holds every level, largest first.

#include <atomic>
#include <cstdint>
#include <vector>

#include "render/imaging/image_reader.h"

namespace Renderer::Imaging {

class DxtReader final : public ImageReader {
 public:
  const char* Extension() const override { return "dxt"; }
  uint32_t GetWidth() const override { return width_; }
  uint32_t GetHeight() const override { return height_; }
  uint32_t GetFormat() const override { return format_; }
  uint32_t GetPitch() const override { return pitch_; }
  const uint8_t* NextRow() override;
  bool IsReady() const override { return decoded_.load(std::memory_order_acquire); }
  bool Decode(const uint8_t* file, size_t size) override;
  bool Release() override;

  uint32_t GetLevelCount() const { return levels_; }
  uint32_t GetDecodedSize() const { return decodedSize_; }  // all levels plus the 8 spare bytes
  const uint8_t* GetDecodedData() const { return data_.data(); }

  // Bytes of the decoded data for a picture: 8 + every level's blocks. 0 when
  // the description is impossible (zero or oversized sides, too many levels).
  static uint64_t DecodedSizeFor(uint32_t format, uint32_t width, uint32_t height, uint32_t levels);

 private:
  std::atomic<bool> decoded_{false};  // set last, once the data is complete
  uint32_t width_ = 0, height_ = 0, levels_ = 0, pitch_ = 0, format_ = 0;
  uint32_t decodedSize_ = 0;
  std::vector<uint8_t> data_;
  uint32_t row_ = 0;
};

}  // namespace Renderer::Imaging
