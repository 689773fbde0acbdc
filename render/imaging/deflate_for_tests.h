#pragma once
// zlib-compresses bytes the way the DXT and FTX files store their payloads;
// for tests that write such files by hand.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace Renderer::Imaging {

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 6), Z_OK);
  out.resize(size);
  return out;
}

}  // namespace Renderer::Imaging
