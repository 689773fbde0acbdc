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
