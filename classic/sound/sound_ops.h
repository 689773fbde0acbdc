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

// Pausing for the engine's own screens, group volumes (0 master, 1 effects,
// 2 voice, 3 music; 0-127) and what the start-up found.
void pauseSound();
int getSoundVolume(int group);
void setSoundVolume(int group, int volume);
bool musicAvailable();
bool voiceAvailable();

// The talk voice: kind 2 a spoken line, 1 a voice played without text.
void startTalkVoice(uint32_t voiceId, uint32_t value, int kind);
void stopTalkVoice();
bool isTalkVoicePlaying();

// Savegames: the sound state (bytes written, -1 on failure; 0 restored, else
// failed), the digital effects' file offsets by slot and their reload, the
// digital sound file's size (0 unknown) and the music volume fades.
int saveSoundState(uint8_t* buffer, uint32_t size);
int restoreSoundState(const uint8_t* buffer, uint32_t size);
uint32_t digitalFxOffset(int slot);
void loadDigitalSoundFx(uint32_t offset);
uint32_t digitalSoundFileSize();
void resetMusicVolumeFades();

}  // namespace vrask
