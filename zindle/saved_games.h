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

// What a save or a load reports (the save-or-load opcode's result).
inline constexpr int kGameSaved = 0;
inline constexpr int kGameNotSaved = 2;   // the stream did not open or the game does not fit
inline constexpr int kGameLoaded = 3;
inline constexpr int kGameNotLoaded = 5;  // the stream did not open or was refused

int ZindleSaveGame(int slot);   // kGameSaved or kGameNotSaved
int ZindleLoadGame(int slot);   // kGameLoaded or kGameNotLoaded

// Checks a slot's scrambled stream image of `size` bytes as a load would,
// without the data files (any room number counts as one the index holds) and
// without touching any state: false, with the reason, when a load would
// refuse it.
bool ZindleCheckSavedImage(const uint8_t* image, size_t size, std::string* why);

}  // namespace zindle
