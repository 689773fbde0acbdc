#pragma once
// Shared vocabulary of the software mixer: results, sound modes, file
// callbacks and the channel events that System::Update hands to callbacks.

#include <cstdint>

namespace mixer {

inline constexpr int kOutputRate = 48000;   // frames per second of the mixed output
inline constexpr int kOutputChannels = 2;   // stereo

// Channel priorities: 0 is the most important, 256 the least. Every play
// starts at the default; when all channels are busy a new sound takes the
// channel of the least important priority that is not more important than the
// default, the oldest among equals.
inline constexpr int kMostImportant = 0;
inline constexpr int kLeastImportant = 256;
inline constexpr int kDefaultPriority = 128;

enum class Result : int {
  kOk = 0,
  kInvalidHandle,    // a stale or null channel, sound or group
  kInvalidParam,
  kInvalidPosition,  // a position past the sound's end
  kNoChannel,        // every channel plays a sound more important than a new one
  kFileNotFound,
  kFileBad,
  kFormat,           // the data is not a bank, or a sub-sound cannot be decoded
  kNotReady,
};

// Mode bits of sounds and channels.
enum Mode : uint32_t {
  kLoopOff = 0x1,
  kLoopNormal = 0x2,
  kMode2D = 0x8,
  kCreateStream = 0x80,   // decode while playing instead of into memory
  kOpenUser = 0x100,      // a user stream whose samples a callback makes
  kAccurateTime = 0x4000,
};
inline constexpr uint32_t kLoopBits = kLoopOff | kLoopNormal;

// File callbacks return these codes.
inline constexpr int kFileOk = 0;
inline constexpr int kFileBad = 13;
inline constexpr int kFileEof = 16;
inline constexpr int kFileNotFound = 18;

struct FileCallbacks {
  int (*open)(const char* name, uint32_t* size, void** handle) = nullptr;
  int (*close)(void* handle) = nullptr;
  int (*read)(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) = nullptr;  // kFileEof when short
  int (*seek)(void* handle, uint32_t position) = nullptr;                              // from the start
};

// A sound's identity that stays safe to hold after the sound is gone:
// System::FindSound answers null for a released sound.
using SoundId = uint32_t;
inline constexpr SoundId kNoSound = 0;

enum class ChannelEventType : uint8_t {
  kEnd,        // played out, stopped, or stopped by a delay
  kSyncPoint,  // the position passed one of the sound's sync points
};

// One queued channel event. It holds ids and copies only: by the time Update
// runs the callback the channel may already be reused.
struct ChannelEvent {
  uint32_t channel = 0;       // the channel's handle value (see Channel::Value)
  ChannelEventType type = ChannelEventType::kEnd;
  SoundId sound = kNoSound;   // the sound that was playing
  uint64_t userData = 0;
  int syncPoint = -1;         // index into the sound's sync points
};

using ChannelCallback = void (*)(const ChannelEvent& event);

}  // namespace mixer
