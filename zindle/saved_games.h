#pragma once
// Saving and loading the game through the save streams "SAVE_ZL:n", every
// byte scrambled with the data key. A save is built whole before anything is
// written: one that does not fit the slot writes nothing. A load reads and
// checks the whole stream before it changes anything: a refused one leaves the
// game as it was.

namespace zindle {

int ZindleSaveGame(int slot);   // 0 saved, 2 the stream did not open or the game does not fit
int ZindleLoadGame(int slot);   // 3 loaded, 5 the stream did not open or was refused

}  // namespace zindle
