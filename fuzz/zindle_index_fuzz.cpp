// Feeds arbitrary bytes to the Zindle interpreter's index reader as an
// unscrambled index image. Every input must end in a filled index or fatal
// error 14: never a crash or a read outside the image.

#include <cstdint>
#include <vector>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  zindle_fuzz::FreshInterpreter(false);
  // A copy of exactly the input's size, so that a read past it is caught.
  const std::vector<uint8_t> image(data, data + size);
  zindle::ZindleRunGuarded([&] { zindle::ZindleParseIndex(image.data(), image.size()); });
  const zindle::ResourceIndex& index = zindle::zs().index;
  if (index.roomCount > zindle::fmt::kRoomEntries || index.costumeCount > zindle::fmt::kCostumeEntries ||
      index.scriptCount > zindle::fmt::kScriptEntries || index.soundCount > zindle::fmt::kSoundEntries) {
    __builtin_trap();
  }
  return 0;
}
