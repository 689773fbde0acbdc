// Feeds arbitrary bytes to the "global.gsv" reader with its migrations. Every
// block it gives must lie in range, and writing it out and reading it back
// must give the same bytes as a current-version file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/saves/save_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  saves::SaveSettingsBlock block;
  const saves::ReadOutcome outcome = saves::ReadSettingsBytes(data, size, 1, &block);
  if (!saves::SettingsInRange(block) || block.version != 7) std::abort();
  uint8_t bytes[saves::kSettingsBlockSize];
  saves::EncodeSettings(block, bytes);
  saves::SaveSettingsBlock again;
  const saves::ReadOutcome second = saves::ReadSettingsBytes(bytes, sizeof(bytes), 1, &again);
  if (second != saves::ReadOutcome::kRead) std::abort();
  uint8_t bytesAgain[saves::kSettingsBlockSize];
  saves::EncodeSettings(again, bytesAgain);
  if (std::memcmp(bytes, bytesAgain, sizeof(bytes)) != 0) std::abort();
  (void)outcome;
  return 0;
}
