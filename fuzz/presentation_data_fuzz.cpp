// Feeds arbitrary bytes to the presentation's file readers: the first byte
// picks the font directory or the clip data, the rest is the file. What a
// reader accepts is read whole (every entry and a best-font search; every
// listed record's key), so a read outside the file shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/clip_data.h"
#include "scene/font_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t* file = data + 1;
  const uint32_t fileSize = static_cast<uint32_t>(size - 1);
  std::string error;
  volatile int64_t sum = 0;
  if (data[0] & 1) {
    std::unique_ptr<ClipData> clip = ClipData::FromBytes(file, fileSize, "fuzz.clip", &error);
    if (!clip) return 0;
    for (uint32_t i = 0; i < clip->GetRecordCount(); ++i) sum = sum + clip->GetRecordKey(i);
  } else {
    std::vector<FontDirectoryEntry> entries;
    if (!FontDirectory::Parse(file, fileSize, &entries, &error)) return 0;
    FontDirectory directory(entries, 1.5f, nullptr);
    for (const FontDirectoryEntry& entry : entries) {
      sum = sum + directory.FindBestEntry(entry.face, entry.size, static_cast<uint8_t>(~entry.style), false);
    }
  }
  return 0;
}
