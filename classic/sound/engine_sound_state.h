#pragma once
// The engine side's own sound state: sounds started this frame, the start-up
// record, the pause, the talk voice and the digital-effect slots.

#include <cstdint>

#include "classic/sound/sound_manager.h"

namespace vrask {

inline constexpr int kPendingSoundLimit = 10;
inline constexpr int kDigitalFxSlots = 200;          // slots 1-199 are filled
inline constexpr uint32_t kDigitalFxSizeLimit = 102400;
inline constexpr int kTalkVoiceSpeaking = 2;

struct TalkVoiceRequest {
  uint32_t voiceId = 0;
  uint32_t value = 0;
  int kind = 0;
};

struct EngineSoundState {
  int pendingSounds[kPendingSoundLimit] = {};
  int pendingCount = 0;
  SoundInitRecord initRecord;
  bool musicAvailable = false;
  bool voiceAvailable = false;
  bool soundPaused = false;
  int savedMasterVolume = 0;
  // Talk voice.
  int talkState = 0;                 // 0 none, 2 speaking a voiced line
  TalkVoiceRequest request;
  int requestCount = 0;
  bool mouthOpen = false;
  bool voiceLineFlag = false;
  // "classic/monster.sou".
  int digitalSoundFile = -1;         // engine file handle
  uint32_t digitalFxOffsets[kDigitalFxSlots] = {};
};

}  // namespace vrask
