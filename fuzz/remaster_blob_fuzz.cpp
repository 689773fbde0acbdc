// The remastered data validators from arbitrary bytes: the first byte picks
// the format, the rest is the file. A file that passes is read whole through
// the readers' accessors (the builder's dump walks every record), so a
// validator that lets a bad reference through shows up as a read outside the
// exact-size copy.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "scene/blob_load.h"
#include "scene/index_format.h"
#include "scene/room_data_format.h"
#include "tools/remaster/remaster_dump.h"

namespace {

struct Format {
  blob::Validator validate;
  std::string (*dump)(const uint8_t* data, uint32_t size);
};

// Add a format's validator (and its dump) here.
const Format kFormats[] = {
    {room_data::ValidateRoomData, DumpRoomData},
    {index_file::ValidateIndex, DumpIndex},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const Format& format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
  const uint32_t fileSize = static_cast<uint32_t>(size - 1);
  std::unique_ptr<uint8_t[]> file(new uint8_t[fileSize > 0 ? fileSize : 1]);
  if (fileSize > 0) std::memcpy(file.get(), data + 1, fileSize);
  std::string error;
  if (blob::ValidateBytes(file.get(), fileSize, "fuzz", format.validate, &error)) {
    const std::string text = format.dump(file.get(), fileSize);
    if (text.empty()) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
