#include "classic/engine/savegame_ops.h"

namespace vrask {

bool saveGameSlot(int) { return false; }
bool loadGameSlot(int) { return false; }
void setSaveDescription(const char*) {}
bool readSlotDescription(int, char*, bool*) { return false; }

}  // namespace vrask
