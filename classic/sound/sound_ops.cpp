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

}  // namespace vrask
