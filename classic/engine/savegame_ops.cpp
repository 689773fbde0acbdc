#include "classic/engine/savegame_ops.h"

namespace vrask {

bool saveGameSlot(int) { return false; }
bool loadGameSlot(int) { return false; }

}  // namespace vrask
