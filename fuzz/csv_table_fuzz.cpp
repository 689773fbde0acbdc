// Feeds arbitrary bytes to the two-column CSV loader through a memory stream
// over an exact-size copy, then reads every key and value it kept and finds
// each key again: the loader must stay inside the stream and keep only whole
// strings, whatever the quotes, commas and line lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/io/csv_loader.h"
#include "runtime/io/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  qon::MemoryStream stream(bytes.get(), static_cast<uint32_t>(size), false);
  qon::SortedMap<qon::String, qon::String> table;
  if (qon::ReadCsvKeyValues(&stream, table) != 0) std::abort();
  for (uint32_t i = 0; i < table.Count(); ++i) {
    const qon::String& key = table.KeyAt(i);
    volatile size_t lengths = std::strlen(key.CStr()) + std::strlen(table.ValueAt(i).CStr());
    (void)lengths;
    if (table.FindValue(key) == nullptr) std::abort();
  }
  return 0;
}
