#pragma once
// OrvelClient: the program's one audio interface. Everything that makes a sound
// goes through it: the classic engine (through its host hooks), the game shell
// (start-up, ticks, art-mode switch, options, menu music), the overlay and the
// menus (interface sounds, commentary) and the earlier game's tone generator.
// The single instance is created on first use by GetAudioClient; its one
// implementation (OrvelClientImpl) plays through our own mixer.
//
// Threads: every operation is called on the main thread and takes the main
// audio lock (OrvelAudioLock, recursive), so the classic sound timer may call
// in too. Channel callbacks run inside Update on the caller's thread.
//
// Index: data fields; slots 0-22 (start-up, classic sounds, cues, volumes);
// slots 23-38 (commentary, interface sounds, pause and resume); slots 39-45
// (PCM stream, menu music streams); free functions.

#include <cstdint>

#include "runtime/critical_section.h"

class OrvelClient {
 public:
  // A menu music stream: an entry of the client's stream pool, valid until its
  // channel ends. Callers only pass it back.
  struct MusicStream;
  // Fills byteCount bytes of signed 8-bit mono samples at 48 kHz; runs on the
  // mixer's stream thread, must not block and must fill every byte.
  using PcmFill = void (*)(void* samples, uint32_t byteCount);

  virtual ~OrvelClient();

  // Data the callers write directly before they call the matching operation.
  float voiceVolume = 1.0f;    // percent; SetVoiceVolume
  float musicVolume = 1.0f;    // percent; SetMusicVolume; also read by the PCM stream
  float effectsVolume = 1.0f;  // percent; SetSfxVolume
  float speechVolume = 1.0f;   // percent; SetSpeechVolume (commentary ducking writes 10 or 100)
  int32_t musicQuality = 1;    // 0 the "Classic" music group is audible, 1 the "HQ" group
  int32_t effectsQuality = 1;  // 0 classic effect recordings, 1 remastered; the art-mode switch writes it
  int32_t germanVoice = 0;     // 0 English voice lines, 1 German

  // Slots 0-22.
  virtual void Update() = 0;                                   // once per game tick: release queue, mixer callbacks
  virtual bool Init() = 0;                                     // mixer, groups, banks, name maps; always true
  virtual bool StartSound(int soundNumber, int ignored) = 0;   // voice line and/or effect of the audio mapping; true when an effect started
  virtual void StopSpeechIfPlaying() = 0;
  virtual void StopSfxGroup() = 0;                             // both "InGame" and "InMenu"
  virtual void StopSpeech() = 0;                               // "Voice"/"InGame"; clears the speech flag
  virtual void StopMusicGroup() = 0;                           // cue parts and music streams
  virtual bool IsSpeechPlaying() = 0;
  // Music cues: player is the classic sequence player's identity (0 = none), cue the music sound 1-102.
  virtual bool StartMusicCue(int64_t player, int cue) = 0;     // false when all 8 player entries are taken
  virtual void StopMusicCue(int64_t player, int cue) = 0;      // the playing part fades out over 1 s
  virtual void SetMusicCueVolume(int64_t player, int cue, float volume) = 0;  // 0-1, part channels only
  virtual void StopAllMusicCues() = 0;                         // stops every player's cue and forgets them
  virtual void JumpMusicCue(int64_t player, int cue, int part, float milliseconds) = 0;
  virtual void SetMusicCueSpeed(int64_t player, int cue, float ratio) = 0;      // below 0.3 ignored
  virtual void SetMusicCueTranspose(int64_t player, int cue, float factor) = 0;
  virtual void SetMusicCueDetune(int64_t player, int cue, float factor) = 0;
  virtual void SetMusicCueLayerOn(int64_t player, int cue, int layerId, int on) = 0;
  virtual void SetMusicCueLayerVolume(int64_t player, int cue, int layerId, float volume) = 0;  // layer 16: all
  virtual void SetMusicQuality(int mode) = 0;                  // store musicQuality first; cross-fades over 0.5 s
  virtual void SetMusicVolume(float percent) = 0;              // "Music" gain = percent / 100
  virtual void SetSfxVolume(float percent) = 0;                // "SFX"
  virtual void SetVoiceVolume(float percent) = 0;              // "Voice" (speech and commentary)
  virtual void SetSpeechVolume(float percent) = 0;             // "Voice"/"InGame" only

  // Slots 23-38: commentary, named interface sounds, pause and resume.
  virtual uint32_t PlayCommentary(const char* name) = 0;       // length in ms; 0 for an unknown name
  virtual bool IsCommentaryPlaying() = 0;
  virtual uint32_t GetCommentaryPosition() = 0;                // ms
  virtual void StopCommentary() = 0;
  virtual void PauseCommentary() = 0;
  virtual void ResumeCommentary() = 0;
  virtual bool IsCommentaryPaused() = 0;
  virtual bool PlaySfxVolume(const char* name, float volume) = 0;  // effect name or sound-group name
  virtual bool PlaySfx(const char* name) = 0;                  // PlaySfxVolume(name, 1.0)
  virtual void PauseVoice() = 0;
  virtual void ResumeVoice() = 0;
  virtual void PauseSfx() = 0;                                 // "SFX"/"InGame"; menu sounds keep playing
  virtual void ResumeSfx() = 0;
  virtual void PauseMusic() = 0;                               // "Classic" and "HQ"
  virtual void ResumeMusic() = 0;
  virtual bool IsMusicPaused() = 0;

  // Slots 39-45: the earlier game's tone stream and the menu music streams.
  virtual bool StartPcmStream(PcmFill fill) = 0;               // plays outside "Music" and fades "Music" out
  virtual void StopPcmStream() = 0;                            // fades "Music" back
  virtual MusicStream* PlayMusicStream(const char* name, bool startPaused, bool loop) = 0;  // null: unknown or pool full
  virtual void FadeOutMusicStream(MusicStream* stream) = 0;    // to 0 over 0.5 s, then stops
  virtual void SetMusicStreamVolume(MusicStream* stream, float volume) = 0;
  virtual void SetMusicStreamPaused(MusicStream* stream, bool paused) = 0;
  virtual void FadeMusicStream(MusicStream* stream, float target, float seconds, bool stopAtEnd) = 0;

  // Start-up step of the game shell: Init, then the audio mapping. Always true.
  bool Start();
  // Reads "audio/audiomapping.info"; a missing or short file leaves the mapping as it was.
  virtual void LoadAudioMapping() = 0;
};

// The single client, created on first use (null only when allocation fails).
OrvelClient* GetAudioClient();
// Deletes the client; the next GetAudioClient makes a fresh, uninitialised one. Returns 0.
int DestroyAudioClient();
// Tests that listen to the program: the clients made from now on mix only when
// their mixer is pulled (OrvelClientImpl::Mixer().Mix), so what they hear
// follows the test's own clock. Off by default (the output device pulls).
void SetAudioClientPulledByHand(bool byHand);
// The recursive main audio lock that every client operation takes.
qon::CriticalSection& OrvelAudioLock();

// "--DisableFMODDSP": no pitch-shift units, so speed changes of classic music change pitch too.
// Set before Init.
void SetAudioDspEnabled(bool enabled);
bool AudioDspEnabled();

// Where the client reads the current room number (room substitutions of some
// effects). The game shell sets it; without one the room is 255 (none).
void SetAudioRoomSource(int (*currentRoom)());
