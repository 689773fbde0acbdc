// Feeds arbitrary bytes to the sprite bundle validation; a blob it accepts is
// walked whole (every page, frame, image and key), so that any offset, count
// or key read outside the blob shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "twodee/bundle_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TwoDee::BundleBlob blob;
  std::string error;
  if (!blob.Assign(std::vector<uint8_t>(data, data + size), error)) return 0;
  volatile size_t sum = 0;
  for (uint32_t p = 0; p < blob.GetPageCount(); ++p) {
    const TwoDee::BundlePage page = blob.GetPage(p);
    sum = sum + page.width + page.height;
    for (uint32_t f = 0; f < page.frameCount; ++f) {
      const TwoDee::BundleFrame frame = blob.GetFrame(p, f);
      sum = sum + static_cast<size_t>(frame.x) + static_cast<size_t>(frame.source.width);
      if (frame.key) sum = sum + std::strlen(frame.key);
    }
  }
  for (uint32_t i = 0; i < blob.GetImageCount(); ++i) {
    const TwoDee::BundleImage image = blob.GetImage(i);
    if (image.key) sum = sum + std::strlen(image.key);
  }
  return 0;
}
