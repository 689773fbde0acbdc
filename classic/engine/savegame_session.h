#pragma once
// What the savegame code keeps between calls: the description the next save
// writes, the size the last measuring pass counted and the sound-state
// outcome of the last load. Part of the engine's state record (VraskState::save).

#include <cstdint>

namespace vrask {

struct SaveSessionState {
  char description[40] = {};     // 39 characters and a zero
  uint32_t measuredSize = 0;     // bytes the last save (or measuring pass) took
  bool fullSave = false;         // the save or load under way carries the sound state
  bool soundRestoreFailed = false;
};

}  // namespace vrask
