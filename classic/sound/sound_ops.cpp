#include "classic/sound/sound_ops.h"

namespace vrask {

void openDigitalSoundFile() {}
void initSound() {}
void shutdownSound() {}
void updateSound() {}
void resumeSound() {}
void startSound(int) {}
void stopSound(int) {}
void stopMusic() {}
void stopAllSounds() {}
bool isSoundRunning(int) { return false; }
void runQueuedSoundCommands(const int16_t*, int) {}
void soundDriverCommand(const int16_t*, int) {}

// Until the sound system saves its state, a save holds the size its state
// takes (4 + the music driver's 3,544 bytes), all zero.
int saveSoundState(uint8_t* buffer, uint32_t size) {
  constexpr uint32_t kStateBytes = 3548;
  if (size < kStateBytes) return -1;
  for (uint32_t i = 0; i < kStateBytes; ++i) buffer[i] = 0;
  return static_cast<int>(kStateBytes);
}
int restoreSoundState(const uint8_t*, uint32_t) { return 0; }
uint32_t digitalFxOffset(int) { return 0; }
void loadDigitalSoundFx(uint32_t) {}
uint32_t digitalSoundFileSize() { return 0; }
void resetMusicVolumeFades() {}

}  // namespace vrask
