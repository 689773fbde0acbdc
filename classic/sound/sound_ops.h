#pragma once
// The engine's side of the classic sound system: what scripts, costumes, the
// option screens, savegames and the main loop call. Sounds started during a
// frame are issued once at its end (at most 10, last first); the scripts'
// deferred sound commands run there too. Also the talk voice (a spoken line is
// handed to the audio client and awaited before the talk ends) and the digital
// effects of "classic/monster.sou". Everything runs on the engine job.

#include <cstdint>

namespace vrask {

inline constexpr int kSoundStateBytes = 3548;  // what saveSoundState writes

// Start-up and the frame.
void openDigitalSoundFile();                    // fatal "Can't open '%s'"
void initSound();
void shutdownSound();
void updateSound();                             // once per engine frame
void flushSoundQueue();                         // also when a script's deferred list begins with -1

// Starting, stopping and asking.
void startSound(int sound);                     // variable 23 = sound; loads it; starts at the frame's end
void queueSoundStart(int sound);                // costume limb sounds
void stopSound(int sound);                      // also takes it off this frame's starts
void stopMusic();                               // the script command "stop the music": every sound stops
void stopAllSounds();
bool isSoundRunning(int sound);
bool isSoundPlaying(int sound);                 // the owning driver's status is above 0
int getSoundStatus(int sound, int kind);        // kind 1 status, 0 owning driver
int runSoundCommandNow(int command, const int* args);   // 11 arguments, the first 7 used; variable 56 = result
void soundDriverCommand(const int16_t* args, int count); // kernel command 122: command and its arguments

// Volumes and pausing (group 0 master, 1 effects, 2 voice, 3 music).
int getSoundVolume(int group);
void setSoundVolume(int group, int volume);
void pauseSound();                              // only the first of several pauses counts
void resumeSound();
bool soundMusicAvailable();
bool soundVoiceAvailable();

// Savegames.
int saveSoundState(uint8_t* buffer, uint32_t size);          // bytes written, or -1
int restoreSoundState(const uint8_t* buffer, uint32_t size); // 0, or -1 for a bad block with nothing changed
void resetMusicVolumeFades();                            // every music volume fade idle

// The talk voice (the talk printer calls these).
void startTalkVoice(uint32_t voiceId, uint32_t value, int kind);  // kind 2 a line with text, 1 a voice alone
void stopTalkVoice();
bool isTalkVoicePlaying();
void setTalkVoiceLineFlag();                    // the one line that ends with its reading delay, voice or not
void updateTalkVoice();

// Digital effects of "classic/monster.sou".
void loadDigitalSoundFx(uint32_t offset);       // fatal "Unable to load digital sound fx" when the slots are full
uint32_t digitalFxOffset(int slot);             // 0 when the slot holds none
uint32_t digitalSoundFileSize();                // 0 while the file is not open

// Hands the data layer its sound questions (busy, playing, suspend, resume, shut down).
void installSoundQueries();

}  // namespace vrask
