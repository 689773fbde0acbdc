// Feeds arbitrary bytes to the game-slot reader with its migrations. The first
// byte picks the file's length (so that small inputs reach every version's
// size): 0 the rest as it is, 1-4 the rest padded with zeros to 82,272,
// 86,368, 90,464 or 90,465 bytes. A slot that is read must write back as a
// current-version file that reads as itself; a refused one leaves the record
// and the Zindle slot untouched.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/saves/save_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const size_t kLengths[] = {0, saves::kGameSlotSize, saves::kGameSlotV4Size, saves::kGameSlotV6Size,
                                    saves::kGameSlotV6Size + 1};
  const size_t pick = data[0] % 5;
  const uint8_t* body = data + 1;
  const size_t bodySize = size - 1;
  std::vector<uint8_t> file(pick == 0 ? bodySize : kLengths[pick], 0);
  if (!file.empty()) std::memcpy(file.data(), body, std::min(bodySize, file.size()));

  auto buffers = std::make_unique<saves::SlotReadBuffers>();
  auto record = std::make_unique<saves::GameSlotRecord>();
  auto zindle = std::make_unique<saves::ZindleSlotRecord>();
  saves::ResetGameSlot(record.get());
  saves::ResetZindleSlot(zindle.get());
  if (bodySize > 0 && (body[0] & 1) != 0) zindle->image[0] = 1;  // sometimes the Zindle slot is in use
  const bool zindleWasUsed = zindle->InUse();
  const saves::GameSlotReadResult result =
      saves::ReadGameSlotBytes(file.data(), file.size(), buffers.get(), record.get(), zindle.get());
  if (result.outcome == saves::ReadOutcome::kRefused) {
    if (record->info.valid != 0 || result.zindleFilled || zindle->InUse() != zindleWasUsed) std::abort();
    return 0;
  }
  if (record->version != 7 || (result.zindleFilled && zindleWasUsed)) std::abort();
  std::vector<uint8_t> written(saves::kGameSlotSize);
  saves::EncodeGameSlot(*record, written.data());
  auto again = std::make_unique<saves::GameSlotRecord>();
  if (saves::ReadGameSlotBytes(written.data(), written.size(), buffers.get(), again.get(), nullptr).outcome !=
      saves::ReadOutcome::kRead) {
    std::abort();
  }
  std::vector<uint8_t> rewritten(saves::kGameSlotSize);
  saves::EncodeGameSlot(*again, rewritten.data());
  if (written != rewritten) std::abort();
  return 0;
}
