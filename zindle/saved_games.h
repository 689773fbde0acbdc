#pragma once
// Saving and loading the game through the save streams "SAVE_ZL:n", every
// byte scrambled with the data key. A save is built whole before anything is
// written: one that does not fit the slot writes nothing. A load reads and
// checks the whole stream before it changes anything: a refused one leaves the
// game as it was.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zindle {

int ZindleSaveGame(int slot);   // 0 saved, 2 the stream did not open or the game does not fit
int ZindleLoadGame(int slot);   // 3 loaded, 5 the stream did not open or was refused

// Checks a slot's scrambled stream image of `size` bytes as a load would,
// without the data files (any room number counts as one the index holds) and
// without touching any state: false, with the reason, when a load would
// refuse it.
bool ZindleCheckSavedImage(const uint8_t* image, size_t size, std::string* why);

}  // namespace zindle
