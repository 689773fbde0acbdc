// Feeds arbitrary bytes to the classic engine's picture decoders: image strips,
// z-plane strips and row run-length pictures. Each decoder writes into a buffer
// exactly as large as its picture, so any read past the input or write past
// the picture is caught by the sanitizers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "classic/graphics/strip_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int height = data[0] == 0 ? 1 : data[0];
  const uint8_t transparent = data[1];
  const uint8_t selector = data[2];
  const uint8_t* body = data + 3;
  const size_t bodySize = size - 3;
  // Copied so that the input ends exactly where the decoder must stop reading.
  const std::vector<uint8_t> input(body, body + bodySize);
  switch (selector % 3) {
    case 0: {
      std::vector<uint8_t> picture(static_cast<size_t>(height - 1) * vrask::kBufferPitch + vrask::kStripWidth);
      bool stripIsTransparent = false;
      vrask::decodeStrip(input.data(), input.size(), picture.data(), height, transparent, &stripIsTransparent);
      break;
    }
    case 1: {
      std::vector<uint8_t> plane(static_cast<size_t>(height - 1) * vrask::kMaskPitch + 1);
      vrask::decodeZPlaneStrip(input.data(), input.size(), plane.data(), height, (selector & 4) != 0);
      break;
    }
    default: {
      const int width = 1 + transparent % 64;
      std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
      vrask::decodeRowRunLength(input.data(), input.size(), picture.data(), width, width, height);
      break;
    }
  }
  return 0;
}
