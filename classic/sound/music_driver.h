#pragma once
// The music driver: the sound system's slot-1 driver, owner of every sound
// with an "MDhd" chunk. It plays up to 8 sounds at once on 8 players, each with
// its sequencer (same index), its hooks and its parts on the General-MIDI port;
// around them a queue of commands deferred until the music reaches a marker,
// and 8 volume fades. Its own 26 commands are sound commands 256-281.
//
// Queue items and fades name sounds and players by number and index only.

#include <cstdint>

namespace vrask {

struct SoundDriver;

inline constexpr int kPlayerCount = 8;
inline constexpr int kPlayerHookBytes = 66;
inline constexpr int kQueueItems = 64;          // a ring: at most 63 items
inline constexpr int kQueueItemWords = 8;
inline constexpr int kFadeSlots = 8;
inline constexpr int kNoGroup = 0xFFFF;
inline constexpr int kMusicStateBytes = 3544;   // the saved block
inline constexpr int kMusicDriverId = 0x50;

// Hook bytes: 0 jump, 1 transpose, 2-17 part on, 18-33 part volume, 34-49
// program, 50-65 part transpose (by MIDI channel).
enum HookIndex : int {
  kHookJump = 0,
  kHookTranspose = 1,
  kHookPartOn = 2,
  kHookPartVolume = 18,
  kHookProgram = 34,
  kHookPartTranspose = 50,
};

struct SequencePlayer {
  int8_t parts = -1;          // head of its part list
  // Its part on each MIDI channel (the list holds at most one a channel): a
  // note finds its part without walking the list.
  int8_t channelParts[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t state = 0;          // 0 free, 1 playing
  int sound = 0;
  int group = kNoGroup;
  uint8_t priority = 128;
  uint8_t volume = 127;
  uint8_t effectiveVolume = 0;
  int8_t pan = 0;
  int8_t transpose = 0;
  int8_t detune = 0;
  uint8_t hooks[kPlayerHookBytes] = {};
};

// Kind 0 trigger {sound, marker}; kind 1 command {sound command number, six arguments}.
struct QueueItem {
  int32_t words[kQueueItemWords] = {};
};

struct DeferredCommandQueue {
  QueueItem items[kQueueItems];
  int head = 0;
  int tail = 0;
  int pendingTriggers = 0;
  uint8_t openTrigger = 0;
  uint8_t openMarker = 0;
  int openSound = 0;
  bool clearedFlag = false;
};

struct VolumeFade {
  uint8_t active = 0;
  int8_t player = -1;
  uint8_t currentVolume = 0;
  int duration = 0;           // 60 Hz steps
  int remaining = 0;
  int8_t step = 0;
  int8_t sign = 1;
  uint8_t remainder = 0;
  int accumulator = 0;
};

struct MusicDriverState {
  SequencePlayer players[kPlayerCount];
  DeferredCommandQueue queue;
  VolumeFade fades[kFadeSlots];
  int fadeClock = 0;          // microseconds towards the next 60 Hz fade step
  bool fadesRunning = false;
  int paused = 1;             // 1 before start-up and after shut-down
  int busyCount = 1;
  int8_t id = 0;
};

const SoundDriver& musicDriver();

// Used by the sequencer and the port.
const void* playerIdentity(int player);          // what the audio client is told
void stopPlayer(int player);
void reportMarker(int player, int marker);       // runs the deferred commands waiting for it
int setPlayerTranspose(int player, int relative, int semitones);   // 0 / -1
void resetMusicFades();                          // every fade slot idle

}  // namespace vrask
