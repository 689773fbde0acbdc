#pragma once
// Reader of "ftx" pictures: one or two bytes per pixel (font glyph sheets).

#include <atomic>
#include <cstdint>
#include <vector>

#include "render/imaging/image_reader.h"

namespace Renderer::Imaging {

class FtxReader final : public ImageReader {
 public:
  const char* Extension() const override { return "ftx"; }
  uint32_t GetWidth() const override { return width_; }
  uint32_t GetHeight() const override { return height_; }
  uint32_t GetFormat() const override { return format_; }
  uint32_t GetPitch() const override { return width_ * bytesPerPixel_; }
  const uint8_t* NextRow() override;
  bool IsReady() const override { return decoded_.load(std::memory_order_acquire); }
  bool Decode(const uint8_t* file, size_t size) override;
  bool Release() override;

  uint32_t GetDecodedSize() const { return decodedSize_; }
  uint32_t GetHeaderTail() const { return headerTail_; }  // the header's last u32, kept as read

 private:
  std::atomic<bool> decoded_{false};
  uint32_t width_ = 0, height_ = 0, bytesPerPixel_ = 0, format_ = 0;
  uint32_t decodedSize_ = 0, headerTail_ = 0;
  std::vector<uint8_t> data_;
  uint32_t row_ = 0;
};

}  // namespace Renderer::Imaging
