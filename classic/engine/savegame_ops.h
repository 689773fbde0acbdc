#pragma once
// Savegames: the whole engine state as one chunked stream (layout in
// savegame_format.h and docs/formats/classic-savegame.md). Slot 0 is a quick
// save kept in engine memory (temp resource 3), slot 1000 only measures, slot
// 999 leaves the data file's handle alone; every other slot is a full save
// with the sound state, written through the file shim into the save buffer the
// game shell owns ("SAVE:Slot%d").
//
// A save is built whole in memory first: it fails (false) before anything is
// written when the slot's buffer is too small, and every transfer checks its
// count. A load reads and checks the whole stream, and the engine image it
// holds, before it changes anything: a refused load (false) leaves the game
// as it was.

#include <cstdint>

namespace vrask {

bool saveGameSlot(int slot);                      // 1 saved, 0 failed
// 1 loaded, 0 refused (the game is untouched). A savegame of another version
// is refused with the engine's warning box, which waits for a key, unless
// warn is false: a host that asked for the load tells the player itself.
bool loadGameSlot(int slot, bool warn = true);
// The full request of a pass: default cursor, the save or load, variable 71
// (201/202, 203/204), the cursor back, the slot-0 marks of the host.
bool runSaveRequest(int slot);
bool runLoadRequest(int slot, bool warn = true);
void setSaveDescription(const char* text);        // what the next save writes; cut at 39 characters
// Reads a slot's version word and description (the options screen's list).
// False when the slot cannot be opened or holds no savegame; versionMatches
// says whether this game can load it.
bool readSlotDescription(int slot, char description[40], bool* versionMatches);
uint32_t lastSaveSize();                          // bytes the last save or measuring pass took

}  // namespace vrask
