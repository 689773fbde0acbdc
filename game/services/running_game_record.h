#pragma once
// The part of the running game's description that the classic game task
// writes every frame. The save manager's running description
// (saves::SaveSlotInfo) is built on it, so what the task writes is what a
// save carries.

#include <cstdint>

struct RunningGameRecord {
  float playSeconds = 0.0f;
  uint8_t classicArt = 0;  // the classic look was shown
};
