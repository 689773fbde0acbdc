// Feeds arbitrary bytes to the Zindle-slot reader. A slot it reads writes back
// as the file's bytes padded with zeros to 8,216; an over-size one is refused
// and the record is untouched.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/saves/save_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto record = std::make_unique<saves::ZindleSlotRecord>();
  saves::ResetZindleSlot(record.get());
  record->saveTime = -7;
  const saves::ReadOutcome outcome = saves::ReadZindleSlotBytes(data, size, record.get());
  if (size > saves::kZindleSlotSize) {
    if (outcome != saves::ReadOutcome::kRefused || record->saveTime != -7) std::abort();
    return 0;
  }
  std::vector<uint8_t> expected(saves::kZindleSlotSize, 0);
  if (size > 0) std::memcpy(expected.data(), data, size);
  std::vector<uint8_t> written(saves::kZindleSlotSize);
  saves::EncodeZindleSlot(*record, written.data());
  if (written != expected) std::abort();
  return 0;
}
