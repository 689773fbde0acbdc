// Feeds arbitrary bytes to the Zindle saved-game reader as an unscrambled
// stream image (and, scrambled, to the check a slot's image gets before a
// load), then puts an accepted one into a fresh interpreter (without
// data files: a use record that must load ends in fatal error 14) and saves
// it again. Every input must be refused with a reason or restored: never a
// crash or a read outside the image.

#include <cstdint>
#include <string>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/save_stream.h"
#include "zindle/saved_games.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  zindle::SavedGame game;
  std::string why;
  // The same bytes as a slot holds them, scrambled, checked before any load.
  zindle::ZindleCheckSavedImage(data, size, &why);
  if (!zindle::ZindleReadSaveImage(data, size, zindle::fmt::kRoomEntries, &game, &why)) return 0;
  zindle_fuzz::FreshInterpreter();
  zindle::ZindleRunGuarded([&] {
    zindle::ZindleApplySavedGame(game, data);
    zindle::ZindleBuildSaveImage();
  });
  return 0;
}
