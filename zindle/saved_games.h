#pragma once
// Saving and loading the game through the save streams "SAVE_ZL:n". The save
// format is not written yet: a save reports 2 and a load 5, as when the stream
// does not open, and nothing changes.

namespace zindle {

int ZindleSaveGame(int slot);   // 0 saved, 2 the stream did not open
int ZindleLoadGame(int slot);   // 3 loaded, 5 the stream did not open

}  // namespace zindle
