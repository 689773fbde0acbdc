/*
 * Joins the per-user folder to a file name and formats numbered save-slot stream names; the slot
 * name's static buffer is the one thing kept between calls.
 */
#include "game/saves/user_files.h"

#include <cstdio>
#include <cstring>

#include "platform/user_folder.h"

bool BuildUserDataPath(const char* name, char* destination, size_t size) {
  if (destination == nullptr || size == 0) return false;
  destination[0] = 0;
  char folder[1024];
  if (!platform::GetUserFolder(folder, sizeof(folder))) return false;
  const int written = std::snprintf(destination, size, "%s/%s", folder, name != nullptr ? name : "");
  // snprintf returns the full length without the closing zero, so a result equal to size already
  // means a cut path.
  if (written < 0 || static_cast<size_t>(written) >= size) {
    destination[0] = 0;
    return false;
  }
  return true;
}

const char* FormatSaveSlotName(int slot) {
  // "SAVE:Slot" and any int fit.
  static char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "SAVE:Slot%d", slot);
  return buffer;
}
