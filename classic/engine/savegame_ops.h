#pragma once
// Savegame entry points of the main loop's pending save or load request.
// Until savegames are built, every save and load fails (the scripts see the
// failure codes and go on).

namespace vrask {

bool saveGameSlot(int slot);
bool loadGameSlot(int slot);

}  // namespace vrask
