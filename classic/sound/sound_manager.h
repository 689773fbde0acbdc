#pragma once
// The sound manager: the front of the classic sound system, reached through one
// numbered entry. Commands 0-18 are its own (start-up, shut-down, pause, save
// and restore, volumes, start, stop and query of a sound); 256-1023 go to the
// driver in slot number / 256 (1 music, 2 digital, 3 empty). The drivers are
// stepped by a 3 ms periodic timer of the game shell.
//
// Threads: every command and every timer step runs under one recursive sound
// lock. The sound lock comes before the audio lock (the audio-client hooks take
// that one inside). The timer is stopped only once the sound lock is released,
// so its thread never waits for a lock its stopper holds. A shut-down run by the
// timer step itself (a deferred command) never waits for its own thread: the
// timer steps do nothing from then on, and the next sound call of another
// thread (at the latest the engine's next frame) stops the timer.
//
// Commands that take addresses (0 start-up, 4 save, 5 restore, 15 call back)
// are the typed calls below; by number they answer -1.

#include <cstdint>

#include "runtime/critical_section.h"

namespace vrask {

// The bytes of a loaded sound from the start the header offset counts from,
// and how many bytes there are; null when the sound is not loaded.
using SoundDataLookup = const uint8_t* (*)(int sound, uint32_t* size);

struct DeviceEntry {
  char name[4] = {};
  uint8_t value = 0;
};

struct SoundInitRecord;

// A driver's entries; absent entries are null.
struct SoundDriver {
  uint32_t tag = 0;
  int (*init)(const SoundInitRecord& record) = nullptr;
  int (*terminate)() = nullptr;
  int (*pause)() = nullptr;
  int (*resume)() = nullptr;
  int (*save)(uint8_t* destination, int size) = nullptr;           // bytes written, or -1
  int (*checkRestore)(const uint8_t* source, int size) = nullptr;  // bytes restore would take, or -1 for a bad block
  int (*restore)(const uint8_t* source, int size) = nullptr;       // bytes taken
  void (*volumeChanged)() = nullptr;
  int (*start)(int sound) = nullptr;
  int (*stop)(int sound) = nullptr;
  int (*query)(int sound) = nullptr;
  int (*stopAll)() = nullptr;
  int (*status)(int sound) = nullptr;
  int (*setGroup)(int sound, int group) = nullptr;
  int (*command)(int number, const int* args) = nullptr;           // seven arguments
  void (*timer)() = nullptr;
  int8_t (*id)() = nullptr;
  int (*deviceEntries)(const DeviceEntry** entries) = nullptr;     // the count
};

struct SoundInitRecord {
  int (*command)(int number, int a1, int a2, int a3, int a4, int a5, int a6, int a7) = nullptr;  // kept for the engine
  int reserved = 0;
  SoundDataLookup soundData = nullptr;
  int headerOffset = 16;
  int deviceCount = 0;                   // written by the start-up
  const DeviceEntry* devices = nullptr;  // written by the start-up
  int outputPort = 0;
};

inline constexpr int kSoundGroups = 8;
inline constexpr int kMaxDeviceEntries = 8;
inline constexpr int kSoundSlots = 4;  // slots 1-3

struct SoundManagerState {
  bool started = false;
  uint32_t versionWord = 0;
  DeviceEntry devices[kMaxDeviceEntries];
  int deviceCount = 0;
  int masterVolume = 127;
  int groupSetting[kSoundGroups] = {127, 127, 127, 127, 127, 127, 127, 127};
  int groupVolume[kSoundGroups] = {127, 127, 127, 127, 127, 127, 127, 127};
  int groupPlayerLimit[kSoundGroups] = {127, 127, 127, 127, 127, 127, 127, 127};
  void (*slotOneTimer)() = nullptr;
  SoundDataLookup soundData = nullptr;
  int headerOffset = 16;
  int callContext = 0;
  bool inTimer = false;           // keeps timer steps from overlapping
  void* timerHandle = nullptr;
  void* timerToStop = nullptr;    // stopped once the outermost lock is released off the timer's thread
  int lockDepth = 0;
};

// A span of bytes inside a loaded sound.
struct SoundChunk {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  explicit operator bool() const { return data != nullptr; }
};

// The numbered entry: -1 for every refusal.
int SoundCommand(int number, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, int a5 = 0, int a6 = 0, int a7 = 0);
// Typed commands.
int soundStartUp(SoundInitRecord& record);                          // command 0: the version word or -1
int soundSaveState(uint8_t* destination, int size);                 // command 4
int soundRestoreState(const uint8_t* source, int size);             // command 5: 0, or -1 with nothing changed
int soundCallBack(void (*function)(void* user, void* data), void* user, void* data);  // command 15

// For the drivers (called with the sound lock held).
int dispatchSoundCommand(int number, const int* args);              // the numbered dispatch, callContext untouched
SoundChunk findSoundChunk(int sound, uint32_t tag, int index);
int groupVolumeOf(int group);
int groupPlayerLimitOf(int group);
int getCallContext();
void setCallContext(int value);
int soundMasterVolume();

void soundTimerCallback();                   // the 3 ms step, on the timer's thread
void stopPendingSoundTimer();                // stops a timer that a shut-down left to be stopped
qon::CriticalSection& soundLock();

// The sound lock as two calls, for holders outside the sound system (the
// engine heap takes it while it moves, places or frees sound blocks): entering
// counts like a guard, and leaving the outermost one stops a timer that a
// shut-down asked to stop.
void enterSoundLock();
void leaveSoundLock();

// Takes the sound lock; releasing the outermost one stops a timer that a
// shut-down asked to stop.
class SoundLockGuard {
 public:
  SoundLockGuard() { enterSoundLock(); }
  ~SoundLockGuard() { leaveSoundLock(); }
  SoundLockGuard(const SoundLockGuard&) = delete;
  SoundLockGuard& operator=(const SoundLockGuard&) = delete;
};

}  // namespace vrask
