/*
 * Turns the engine's sound calls into numbered commands of the sound manager. Starts are collected
 * in pendingSounds, and flushSoundQueue issues them before it runs the scripts' deferred list and
 * empties both. Queries look at the waiting starts as well as at the drivers. initSound has to
 * come first, because the manager refuses volumes and starts until its start-up has run, and
 * updateSound then keeps things moving once a frame.
 */
#include "classic/sound/sound_ops.h"

#include <algorithm>
#include <cstdint>

#include "classic/engine/engine_heap.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_system.h"

namespace vrask {

// Sections: the sound data table, start-up, the frame, starting and stopping,
// volumes and pausing, savegames, queries for the data layer.

namespace {

constexpr int kVariableLastSound = 23;
constexpr int kVariableSoundResult = 56;
constexpr int kDigitalOnlySound = -7;     // reaches the digital driver directly
constexpr int kDeferredStart[2] = {271, 8};  // music command 15 deferring sound command 8

EngineSoundState& es() { return soundSystem().engine; }

// The sound data table: a loaded sound's bytes from its engine memory header
// on, cut to its "SOUN" block.
const uint8_t* engineSoundData(int sound, uint32_t* size) {
  const ResourceTypeTable& table = vraskState().resources.types[kResSound];
  if (sound < 0 || sound >= table.count || static_cast<size_t>(sound) >= table.address.size()) return nullptr;
  const uint8_t* block = table.address[sound];
  if (!block) return nullptr;
  const uint32_t bytes = heapBlockSize(block);
  // The block must hold the heap header, a 4-byte tag and a 4-byte length, or the read of the
  // length below would run past its end.
  if (bytes < kHeapBlockHeader + 8) return nullptr;
  const uint32_t blockLength = qon::LoadBE32(block + kHeapBlockHeader + 4);
  *size = kHeapBlockHeader + std::min(bytes - kHeapBlockHeader, blockLength);
  // The pointer is to the heap header, not to the tag, which is why the size counts the header
  // too. With 100 bytes behind the header, a stated length of 80 gives header + 80, and one of 500
  // gives header + 100.
  return block;
}

// The deferred list: entries of {n, n words}.
template <typename Visit>
void forDeferredEntries(Visit visit) {
  const ScriptState& s = scriptState();
  for (int at = 0; at < s.soundQueuePosition;) {
    const int n = s.soundQueue[at];
    // A negative count or an entry reaching past the filled part ends the walk, since the place of
    // the next entry is then unknown. A good entry {3, 271, 8, 5} has n = 3 and moves on by 4
    // words.
    if (n < 0 || at + 1 + n > s.soundQueuePosition) break;
    visit(s.soundQueue + at + 1, n);
    at += 1 + n;
  }
}

}  // namespace

void initSound() {
  EngineSoundState& e = es();
  e.initRecord = SoundInitRecord{};
  e.initRecord.command = &SoundCommand;
  e.initRecord.soundData = &engineSoundData;
  e.initRecord.headerOffset = sound_format::kHeaderOffset;
  e.initRecord.outputPort = 0;
  soundStartUp(e.initRecord);
  e.musicAvailable = true;
  e.voiceAvailable = true;
  // Volumes come after the start-up, which sets its own defaults and before which they are
  // refused. Under the full master a setting of 96 gives (96 + 1) x 127 / 128 = 96.
  SoundCommand(6, 127);
  SoundCommand(17, 3, 96);
  SoundCommand(17, 2, 96);
}

void shutdownSound() {
  SoundCommand(1);
  hostStopSfxGroup();
  hostStopMusicGroup();
  hostStopSpeech();
}

void updateSound() {
  // A shut-down run by the timer step cannot stop its own timer, so the engine's next frame does
  // it here.
  stopPendingSoundTimer();
  updateTalkVoice();
  flushSoundQueue();
}

// Starts go out before the deferred commands, so a deferred command can already act on a sound
// started in the same frame.
void flushSoundQueue() {
  EngineSoundState& e = es();
  updateTalkVoice();
  const int count = e.pendingCount;
  e.pendingCount = 0;
  for (int i = count - 1; i >= 0; --i) {
    const int sound = e.pendingSounds[i];
    // A 0 is a start that stopSound took back.
    if (sound == 0) continue;
    getGlob(kResSound, sound);  // loads it when needed and marks it used
    SoundCommand(8, sound);
  }
  forDeferredEntries([](const int16_t* words, int n) {
    int args[7] = {};
    // words[0] is the command, so an entry of n words brings n - 1 arguments. The rest stay 0, and
    // those after the seventh are dropped.
    for (int i = 0; i < 7 && i + 1 < n; ++i) args[i] = words[i + 1];
    const int result =
        n > 0 ? SoundCommand(words[0], args[0], args[1], args[2], args[3], args[4], args[5], args[6]) : -1;
    // Written for each entry, so the variable ends with the last result. An empty entry counts as
    // -1.
    writeVariable(kVariableSoundResult, result);
  });
  scriptState().soundQueuePosition = 0;
}

// A start beyond the limit is dropped silently. The same sound may be queued twice and is then
// started twice.
void queueSoundStart(int sound) {
  EngineSoundState& e = es();
  if (e.pendingCount < kPendingSoundLimit) e.pendingSounds[e.pendingCount++] = sound;
}

void startSound(int sound) {
  writeVariable(kVariableLastSound, sound);
  if (!isGlobLoaded(kResSound, sound)) getGlob(kResSound, sound);
  queueSoundStart(sound);
}

// Reads seven arguments whatever the command, so args must point to at least that many.
int runSoundCommandNow(int command, const int* args) {
  const int result = SoundCommand(command, args[0], args[1], args[2], args[3], args[4], args[5], args[6]);
  writeVariable(kVariableSoundResult, result);
  return result;
}

// Short lists are filled up with zeros, which gives runSoundCommandNow its seven arguments. With a
// count of 0 the command is 0, which answers -1 by number.
void soundDriverCommand(const int16_t* args, int count) {
  int words[12] = {};
  for (int i = 0; i < 12 && i < count; ++i) words[i] = args[i];
  runSoundCommandNow(words[0], words + 1);
}

void stopSound(int sound) {
  if (sound == kDigitalOnlySound) {
    // This call goes past the numbered entry, which would take the lock, so it is taken here.
    SoundLockGuard guard;
    digitalDriver().stop(sound);
  } else {
    SoundCommand(9, sound);
  }
  EngineSoundState& e = es();
  for (int i = 0; i < e.pendingCount; ++i) {
    // Cleared in place instead of removed: the other starts keep their order, and flushSoundQueue
    // skips the 0.
    if (e.pendingSounds[i] == sound) e.pendingSounds[i] = 0;
  }
  hostSyncAudio();
}

void stopMusic() { stopAllSounds(); }

void stopAllSounds() {
  SoundCommand(11);
  es().pendingCount = 0;
  SoundCommand(256 + 16);
  hostStopAllSounds();
  hostStopSpeech();
}

// A start still waiting for the frame's end, in either list, counts as running. A script that
// starts a sound and at once waits for it would otherwise go on too early.
bool isSoundRunning(int sound) {
  if (sound == 0 && isTalkVoicePlaying()) return true;
  const EngineSoundState& e = es();
  for (int i = 0; i < e.pendingCount; ++i) {
    if (e.pendingSounds[i] == sound) return true;
  }
  bool deferred = false;
  forDeferredEntries([&](const int16_t* words, int n) {
    if (n >= 3 && words[0] == kDeferredStart[0] && words[1] == kDeferredStart[1] && words[2] == sound) deferred = true;
  });
  if (deferred) return true;
  return isGlobLoaded(kResSound, sound) && getSoundStatus(sound, 1) > 0;
}

// Unlike isSoundRunning, this leaves waiting starts out. A refusal of -1 reads as not playing.
bool isSoundPlaying(int sound) { return getSoundStatus(sound, 1) > 0; }

int getSoundStatus(int sound, int kind) {
  if (kind == 1 && sound == kDigitalOnlySound) {
    SoundLockGuard guard;
    return digitalDriver().status(sound);
  }
  if (kind == 1) return SoundCommand(13, sound);
  if (kind == 0) return SoundCommand(12, sound);
  return 0;
}

// -1 is outside the volume range, so the commands change nothing and answer the current setting.
int getSoundVolume(int group) { return group == 0 ? SoundCommand(6, -1) : SoundCommand(17, group, -1); }

void setSoundVolume(int group, int volume) {
  if (group == 0) {
    SoundCommand(6, volume);
  } else {
    SoundCommand(17, group, volume);
  }
}

void pauseSound() {
  EngineSoundState& e = es();
  // A second pause would save the 0 set by the first, and resumeSound would then bring back
  // silence. With a master of 100, only the first pause sees the 100.
  if (e.soundPaused) return;
  e.soundPaused = true;
  SoundCommand(2);
  e.savedMasterVolume = SoundCommand(6, -1);
  SoundCommand(6, 0);
}

void resumeSound() {
  EngineSoundState& e = es();
  if (!e.soundPaused) return;
  e.soundPaused = false;
  SoundCommand(6, e.savedMasterVolume);
  SoundCommand(3);
}

bool soundMusicAvailable() { return es().musicAvailable; }
bool soundVoiceAvailable() { return es().voiceAvailable; }

int saveSoundState(uint8_t* buffer, uint32_t size) {
  // The cap keeps a size above INT32_MAX from turning negative in the conversion to int.
  return soundSaveState(buffer, static_cast<int>(std::min<uint32_t>(size, INT32_MAX)));
}

int restoreSoundState(const uint8_t* buffer, uint32_t size) {
  return soundRestoreState(buffer, static_cast<int>(std::min<uint32_t>(size, INT32_MAX)));
}

void resetMusicVolumeFades() { resetMusicFades(); }

void installSoundQueries() {
  EngineQueries& q = vraskState().queries;
  q.soundBusy = [](int number) { return isSoundRunning(number); };
  q.soundPlaying = [](int number) { return isSoundPlaying(number); };
  // Suspend and resume use the bare commands, so they leave soundPaused and the saved master
  // volume of pauseSound untouched.
  q.suspendSound = [] { SoundCommand(2); };
  q.resumeSound = [] { SoundCommand(3); };
  q.shutdownSound = &shutdownSound;
  q.lockSound = &enterSoundLock;
  q.unlockSound = &leaveSoundLock;
}

}  // namespace vrask
