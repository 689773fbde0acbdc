#pragma once
// What the classic engine needs of the layers above it: the game shell, the
// room presentation and the audio client. The engine reaches them only through
// these interfaces; the program hands in its implementations before it starts
// the engine job, tests and tools use the headless ones (headless_host.h).
// Everything here is called on the main thread unless a line says otherwise.

#include <cstdint>

#include "runtime/critical_section.h"

namespace qon {
class String;
}

// A spoken line of the localization: the talk text of a voice reference.
struct LocalizedSpokenLine {
  const char* text = nullptr;
};

// The game's localization tables.
class IClassicLocalization {
 public:
  virtual ~IClassicLocalization() = default;
  virtual bool IsLoaded() = 0;
  virtual int GetLanguageIndex() = 0;                           // 0-4: English, French, Italian, German, Spanish
  // The translation of key (case-insensitive match) or key itself; found says which. Null or empty keys come back as given.
  virtual const char* Lookup(const char* key, uint8_t* found) = 0;
  virtual const LocalizedSpokenLine* LookupLine(uint32_t key, uint16_t part) = 0;  // null for key 0 or no match
};

// Save-slot buffers owned by the save manager: slot -> buffer and size; false when the slot has none.
using SaveStreamCallback = bool (*)(int slot, char** buffer, uint32_t* size);

// Services of the game shell.
class IClassicShellServices {
 public:
  virtual ~IClassicShellServices() = default;
  virtual const char* FormatSaveSlotName(int slot) = 0;         // "SAVE:Slot%d" in a static buffer; copy at once
  virtual uint8_t GetSubtitles() = 0;                           // non-zero = on
  virtual uint8_t GetInterfaceFlagA() = 0;                      // non-zero: publish the classic frame at every wait
  virtual uint8_t ClassicPictureShown() = 0;                    // set while the classic picture is fully shown
  virtual float ArtFadeCurrent() = 0;                           // cross-fade between classic and remastered art
  virtual float ArtFadeTarget() = 0;
  virtual IClassicLocalization* GetLocalization() = 0;          // exists whenever the engine runs
  virtual void CapitalizeFirstLetter(qon::String& text) = 0;    // upper-cases a lower-case ASCII first letter
  virtual void ClearClassicObjectMap() = 0;
  virtual void OpenZindleMenuFromGame() = 0;
  // A periodic 3 ms timer calling callback on its own thread; null on failure. The period is not used.
  virtual void* StartMultimediaTimer(int period, void (*callback)()) = 0;
  virtual void StopMultimediaTimer(void* handle) = 0;           // waits for a running callback; null is ignored
};

// Services of the room presentation.
class IClassicPresentationServices {
 public:
  virtual ~IClassicPresentationServices() = default;
  // Remaining display time of the special-subtitles handler in seconds; false when no handler exists.
  virtual bool SpecialSubtitlesTime(float* seconds) = 0;
};

// The audio client as the classic engine uses it. "player" is the sound
// system's sequence player, passed only as an identity; "sound" the classic
// sound number. Nothing reports a failure to the engine.
class IClassicAudioClient {
 public:
  virtual ~IClassicAudioClient() = default;
  virtual bool IsSpeechPlaying() = 0;
  virtual void StopSfxGroup() = 0;
  virtual void StopAllMusicCues() = 0;                          // also forgets the playing cues
  virtual void StopMusicGroup() = 0;
  virtual void StopSpeech() = 0;                                // stops the voice group, clears the speech flag
  virtual void StartSound(int voiceId, int kind) = 0;
  virtual void StartMusicCue(const void* player, int sound) = 0;
  virtual void StopMusicCue(const void* player, int sound) = 0;
  virtual void SetMusicCueVolume(const void* player, int sound, float volume) = 0;          // 0-1
  virtual void SetMusicCueLayerOn(const void* player, int sound, int channel, int on) = 0;
  virtual void SetMusicCueLayerVolume(const void* player, int sound, int channel, float volume) = 0;  // channel 16: all
  virtual void SetMusicCueSpeed(const void* player, int sound, float speed) = 0;
  virtual void SetMusicCueTranspose(const void* player, int sound, float factor) = 0;  // pitch factor
  virtual void SetMusicCueDetune(const void* player, int sound, float factor) = 0;     // pitch factor
  virtual void JumpMusicCue(const void* player, int sound, int track, float milliseconds) = 0;
};

// Services of the audio layer: the single client and the lock every caller holds around it.
class IClassicAudioServices {
 public:
  virtual ~IClassicAudioServices() = default;
  virtual IClassicAudioClient* GetAudioClient() = 0;            // created on first use
  virtual qon::CriticalSection& AudioLock() = 0;
};

// The services the engine uses; set before the engine job starts. Null members
// fall back to the headless services.
struct ClassicHostServices {
  IClassicShellServices* shell = nullptr;
  IClassicPresentationServices* presentation = nullptr;
  IClassicAudioServices* audio = nullptr;
};

void SetClassicHostServices(const ClassicHostServices& services);
IClassicShellServices& ClassicShell();
IClassicPresentationServices& ClassicPresentation();
IClassicAudioServices& ClassicAudio();
