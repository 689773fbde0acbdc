#pragma once
// Savegame entry points of the main loop's pending save or load request and
// of the options screen. Until savegames are built, every save and load fails
// (the scripts see the failure codes and go on) and no slot can be read.

namespace vrask {

inline constexpr int kSaveDescriptionSize = 40;

bool saveGameSlot(int slot);
bool loadGameSlot(int slot);
// The description the next save writes (cut to 39 bytes and a zero).
void setSaveDescription(const char* text);
// False when the slot cannot be opened; else the saved description and whether
// its version matches this game's.
bool readSlotDescription(int slot, char description[kSaveDescriptionSize], bool* versionMatches);

}  // namespace vrask
