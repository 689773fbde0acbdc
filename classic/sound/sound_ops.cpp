#include "classic/sound/sound_ops.h"

namespace vrask {

namespace {
// Group volumes as the start-up sets them, kept so that the option keys and
// the options screen read back what they set.
constexpr int kStartVolumes[4] = {127, 127, 96, 96};
int g_volumes[4] = {127, 127, 96, 96};
}  // namespace

void openDigitalSoundFile() {}
void initSound() {
  for (int group = 0; group < 4; ++group) g_volumes[group] = kStartVolumes[group];
}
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

void pauseSound() {}
int getSoundVolume(int group) { return group >= 0 && group < 4 ? g_volumes[group] : -1; }
void setSoundVolume(int group, int volume) {
  if (group >= 0 && group < 4) g_volumes[group] = volume;
}
bool musicAvailable() { return false; }
bool voiceAvailable() { return false; }
void startTalkVoice(uint32_t, uint32_t, int) {}
void stopTalkVoice() {}
bool isTalkVoicePlaying() { return false; }

}  // namespace vrask
