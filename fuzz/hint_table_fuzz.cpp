// Feeds arbitrary bytes to the hint table's load check on an exact-size copy.
// A table it accepts is walked as a reader would walk it, with plain reads
// that nothing checks: every entry, its unread offset's target, its groups and
// every offset word's target. A reference the check let through that leaves
// the copy shows under the sanitizers; a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/byte_order.h"
#include "scene/blob_load.h"
#include "scene/hint_table.h"

namespace {

volatile uint32_t g_sink = 0;

// The byte an offset field names (when it names one).
void touchTarget(const uint8_t* block, int64_t field) {
  const int32_t offset = static_cast<int32_t>(qon::LoadLE32(block + field));
  if (offset != 0) g_sink = g_sink + block[field + offset];
}

// A counted array's first element, or -1 when its offset is 0.
int64_t arrayStart(const uint8_t* block, int64_t field, uint32_t* count) {
  *count = qon::LoadLE32(block + field);
  const int32_t offset = static_cast<int32_t>(qon::LoadLE32(block + field + 4));
  if (offset == 0) {
    *count = 0;
    return -1;
  }
  return field + 4 + offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t bytes = static_cast<uint32_t>(size);
  std::unique_ptr<uint8_t[]> block(new uint8_t[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(block.get(), data, size);
  std::string error;
  if (!blob::ValidateBytes(block.get(), bytes, "fuzz.hints", kHintTableHeader, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const uint8_t* b = block.get();
  uint32_t entries = 0;
  const int64_t entriesAt = arrayStart(b, 0, &entries);
  for (uint32_t e = 0; e < entries; ++e) {
    const int64_t entry = entriesAt + 28 * static_cast<int64_t>(e);
    g_sink = g_sink + qon::LoadLE32(b + entry) + qon::LoadLE32(b + entry + 4) + qon::LoadLE32(b + entry + 8) +
             qon::LoadLE32(b + entry + 12);
    touchTarget(b, entry + 16);
    uint32_t groups = 0;
    const int64_t groupsAt = arrayStart(b, entry + 20, &groups);
    for (uint32_t g = 0; g < groups; ++g) {
      const int64_t group = groupsAt + 12 * static_cast<int64_t>(g);
      g_sink = g_sink + qon::LoadLE32(b + group);
      uint32_t words = 0;
      const int64_t wordsAt = arrayStart(b, group + 4, &words);
      for (uint32_t w = 0; w < words; ++w) touchTarget(b, wordsAt + 4 * static_cast<int64_t>(w));
    }
  }
  return 0;
}
