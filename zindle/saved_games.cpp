/*
 * Moves the game between its running state and a scrambled save stream. Saving builds the image
 * first, opens the stream, compares sizes and then writes byte by byte. Loading reads the length
 * word, then the bytes it announces, unscrambles them and has them parsed into a separate
 * SavedGame before that is applied. The slot check runs the same parser over a buffer in memory
 * and drops the result. Save and load share the key and the handles in the file state.
 */
#include "zindle/saved_games.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_file_shim.h"
#include "zindle/data_files.h"
#include "zindle/fatal_error.h"
#include "zindle/host_interface.h"
#include "zindle/save_stream.h"
#include "zindle/sound_queue.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr uint32_t kLongestStream = 0xFFFF;  // the length word's reach

}  // namespace

int ZindleSaveGame(int slot) {
  ZindleState& s = zs();
  const std::vector<uint8_t> image = ZindleBuildSaveImage();
  const int handle = ZindleOpenFile(ZindleSaveStreamName(slot), "w");
  if (handle == kNoHandle) return kGameNotSaved;
  const uint32_t capacity = ClassicFileShim::Capacity(s.files.handles[handle]);
  // The capacity is known only from an open handle, so the stream is opened before the size can be
  // compared.
  if (image.size() > capacity || image.size() > kLongestStream) {
    ZindleDebug("save %d: the game needs %zu bytes, the stream holds %u; nothing written", slot, image.size(),
                capacity < kLongestStream ? capacity : kLongestStream);
    ZindleCloseFile(handle);
    return kGameNotSaved;
  }
  s.files.key = fmt::kDataKey;
  s.files.bytesWritten = 0;
  for (uint8_t byte : image) ZindleWriteByte(byte, handle);
  ZindleCloseFile(handle);
  return kGameSaved;
}

int ZindleLoadGame(int slot) {
  ZindleState& s = zs();
  const int handle = ZindleOpenFile(ZindleSaveStreamName(slot), "r");
  if (handle == kNoHandle) return kGameNotLoaded;
  s.files.key = fmt::kDataKey;
  std::vector<uint8_t> bytes(2);
  const uint32_t head = ZindleReadItems(bytes.data(), 1, 2, handle);
  for (uint8_t& b : bytes) b ^= fmt::kDataKey;
  // Low byte first: 0xB8, 0x09 give 0x09B8, or 2488. A head of fewer than two bytes counts as
  // length 0, so no body is read.
  const uint32_t length = head == 2 ? static_cast<uint32_t>(bytes[0] | (bytes[1] << 8)) : 0;
  if (length > 2) {
    bytes.resize(length);
    const uint32_t got = ZindleReadItems(bytes.data() + 2, 1, length - 2, handle);
    // A short read leaves fewer bytes than the length word names, and the parser gets that real
    // size.
    bytes.resize(2 + got);
    for (uint32_t i = 2; i < bytes.size(); ++i) bytes[i] ^= fmt::kDataKey;
  }
  ZindleCloseFile(handle);
  auto game = std::make_unique<SavedGame>();
  std::string why;
  if (!ZindleReadSaveImage(bytes.data(), head == 2 ? bytes.size() : 0, s.index.roomCount, game.get(), &why)) {
    ZindleDebug("load %d: refused, nothing changed: %s", slot, why.c_str());
    return kGameNotLoaded;
  }
  // No path below reports failure, so every check has to come before this point.
  ZindleApplySavedGame(*game, bytes.data());
  ZindleStopAllSounds();
  // The next load opens its data file again.
  ZindleCloseFile(s.files.cachedHandle);
  s.files.cachedFile = kNoCachedFile;
  s.files.cachedHandle = kNoHandle;
  return kGameLoaded;
}

bool ZindleCheckSavedImage(const uint8_t* image, size_t size, std::string* why) {
  if (image == nullptr || size < 2) {
    if (why != nullptr) *why = "no length word";
    return false;
  }
  const uint32_t length = static_cast<uint32_t>((image[0] ^ fmt::kDataKey) | ((image[1] ^ fmt::kDataKey) << 8));
  // As a load reads it: the length word, then at most the rest of the stream.
  const size_t kept = length > 2 ? std::min<size_t>(length, size) : 2;
  std::vector<uint8_t> bytes(image, image + kept);
  for (uint8_t& b : bytes) b ^= fmt::kDataKey;
  auto game = std::make_unique<SavedGame>();
  return ZindleReadSaveImage(bytes.data(), bytes.size(), fmt::kMaxRoom + 1, game.get(), why);
}

}  // namespace zindle
