#pragma once
// The engine's host hooks: plain functions over a handful of globals that the
// game shell and the in-game overlay also read and write between the engine
// job's yields. The engine never talks to the window, the input devices or the
// audio device itself. The hooks run on the engine job; only the audio calls
// take a lock (the audio lock of the audio services).

#include <cstddef>
#include <cstdint>

namespace vrask {

inline constexpr int kClassicFrameBytes = 320 * 200 * 2;
inline constexpr uint32_t kClassicHeapId = 1;  // the runtime heap "Vrask" that SysMalloc serves from

struct HostState {
  int8_t runGate = -1;              // 0 holds the job at its next wait, n > 0 lets n more through, < 0 runs freely
  int pendingKey = 0;
  int mouseX = 0;
  int mouseY = 0;
  int heldButtons = 0;              // bit 0 and bit 1: the two buttons
  int latchedButtons = 0;           // clicks not yet seen by hostGetMouse
  int slotZeroFlag = 0;
  int16_t slotZeroStash = -1;
  int classicCursorVisible = 1;
  void (*timerCallback)() = nullptr;
  int timerRate = 0;
  void (*secondCallback)() = nullptr;
  int secondRate = 0;
  int frameSize = 0;
  const uint16_t* publishedFrame = nullptr;
  uint8_t timerInstalled = 0;
  int16_t roomChangeTarget = 0;     // the engine's room-change target (stashed with slot 0)
  bool snapshotRoomChange = false;  // the frame snapshot's room-change flag, set while a room change is synced
  bool restartOrLoad = false;       // started, reset or loaded a savegame since the last snapshot fill
  bool userInputCopy = false;       // the pass's copy of "cursor on", which the snapshot publishes
  bool passWait = false;            // inside a pass's own tick wait: saves and loads may run there
  // Yield point: null yields the running job (qon::Job::Yield); a host or a
  // test may put its own here.
  void (*yieldJob)() = nullptr;
  // Runs the host commands queued for the engine (set by the command ring).
  void (*runHostCommands)() = nullptr;
  // Receives the engine's log lines besides the debug sink; a host or a test may set it.
  void (*logLine)(const char* prefix, const char* text) = nullptr;
};

void hostWaitTick();
void hostYieldTick();
bool hostCanYield();                        // a wait can hand control to the host (a job or a yield hook)
int hostInstallTimer(void (*callback)());   // 128000
void hostRemoveTimer();
int hostGetKey();
void hostPostKey(int code);
void hostGetMouse(int16_t* x, int16_t* y, int16_t* buttons);  // latched clicks are seen once
void hostGetMousePos(int* x, int* y);
void hostSetMousePos(int x, int y);
int hostLanguageIndex();
bool hostSubtitlesOn();
int hostSpeechIdle();
int hostSyncAudio();
int hostSyncAudioAndConfirm();
void hostStopSoundEffects();
void hostStopAllSounds();
int hostSlotZeroSaved();
void hostSetSlotZeroSaved(int value);
void hostMarkSlotZeroSaved();
void hostMarkSlotZeroLoaded();
void hostSetClassicCursorVisible(int flag);
int hostClassicCursorVisible();
void hostDebugPrint(const char* prefix, const char* text);   // the debug sink ("prefix text")
void* SysMalloc(size_t size);   // from the classic heap (id 1); null when it is exhausted
void SysFree(void* block);

// Audio hooks: each takes the audio lock around one call of the audio client.
int hostIsSpeechPlaying();
void hostStopMusicGroup();
void hostStopSfxGroup();
void hostStopSpeech();
void hostStartSound(int voiceId, int kind);
void hostStartMusicCue(const void* player, int sound);
void hostStopMusicCue(const void* player, int sound);
void hostStopAllMusicCues();
void hostSetMusicCueVolume(const void* player, int sound, int volume);
void hostSetMusicCueLayerOn(const void* player, int sound, int channel, int on);
void hostSetMusicCueLayerVolume(const void* player, int sound, int channel, int volume);
void hostSetMusicCueSpeed(const void* player, int sound, int newIncrement, int baseIncrement);
void hostSetMusicCueTranspose(const void* player, int sound, int channel, int semitones);
void hostSetMusicCueDetune(const void* player, int sound, int channel, int detune);
void hostJumpMusicCue(const void* player, int sound, int track, int baseIncrement, int targetTicks, int tempo);

}  // namespace vrask
