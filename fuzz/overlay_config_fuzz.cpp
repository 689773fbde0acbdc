// Feeds arbitrary bytes to the overlay's verb sprite table reader
// ("ui/vraskoverlay.config.csv") through a memory stream over an exact-size
// copy: it must stay inside the stream, and every name it keeps is a whole
// string of at most 15 characters (the reader's line buffer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/io/memory_stream.h"
#include "ui/overlay/overlay_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  qon::MemoryStream stream(bytes.get(), static_cast<uint32_t>(size), false);
  const UI::VerbSpriteNames names = UI::ReadVerbSpriteNames(&stream);
  for (const qon::String& name : names.names) {
    if (std::strlen(name.CStr()) > 15) std::abort();
  }
  return 0;
}
