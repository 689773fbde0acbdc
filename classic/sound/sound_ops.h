#pragma once
// Classic sound entry points the engine loop and the script commands call.
// The sound parts fill them; until then sounds are never busy and every
// command is accepted and forgotten.

#include <cstdint>

namespace vrask {

void openDigitalSoundFile();
void initSound();
void shutdownSound();
void updateSound();
void resumeSound();
void startSound(int sound);
void stopSound(int sound);
void stopMusic();
void stopAllSounds();
bool isSoundRunning(int sound);
void runQueuedSoundCommands(const int16_t* queue, int count);  // the sound command queue, count words
void soundDriverCommand(const int16_t* args, int count);

}  // namespace vrask
