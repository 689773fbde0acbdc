// Feeds arbitrary bytes to the presentation's file readers: the first byte
// picks the reader (0 the font directory, 1 the clip data, 2 the sprite
// bundle; modulo 3), the rest is the file. What a reader accepts is read whole
// (every entry and a best-font search; every listed record's key; every
// picture part and sprite of the bundle), so a read outside the file shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/bundle.h"
#include "scene/clip_data.h"
#include "scene/font_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t* file = data + 1;
  const uint32_t fileSize = static_cast<uint32_t>(size - 1);
  std::string error;
  volatile int64_t sum = 0;
  switch (data[0] % 3) {
    case 1: {
      std::unique_ptr<ClipData> clip = ClipData::FromBytes(file, fileSize, "fuzz.clip", &error);
      if (!clip) return 0;
      for (uint32_t i = 0; i < clip->GetRecordCount(); ++i) sum = sum + clip->GetRecordKey(i);
      break;
    }
    case 2: {
      // Images are not made: the fuzz build has no resource manager.
      std::unique_ptr<Bundle> bundle(Bundle::FromBytes(file, fileSize, "fuzz.bundle", &error));
      if (!bundle) return 0;
      for (uint32_t hash : {0u, 1u, 0xFFFFFFFFu}) {
        if (const BundlePicture* picture = bundle->FindPicture(hash)) {
          for (const BundlePicturePart& part : picture->parts) sum = sum + part.width + static_cast<int64_t>(part.texture.size());
        }
        if (const BundleSprite* sprite = bundle->FindSprite(hash)) sum = sum + sprite->x + static_cast<int64_t>(sprite->surface.size());
        sum = sum + (bundle->FindByHash(hash).IsNull() ? 0 : 1);
      }
      sum = sum + bundle->GetPictureCount() + bundle->GetSpriteCount();
      break;
    }
    default: {
      std::vector<FontDirectoryEntry> entries;
      if (!FontDirectory::Parse(file, fileSize, &entries, &error)) return 0;
      FontDirectory directory(entries, 1.5f, nullptr);
      for (const FontDirectoryEntry& entry : entries) {
        sum = sum + directory.FindBestEntry(entry.face, entry.size, static_cast<uint8_t>(~entry.style), false);
      }
      break;
    }
  }
  return 0;
}
