#pragma once
// A sound of the mixer: a bank (whose sub-sounds are the playable sounds), one
// sub-sound, or a user stream. Memory sounds hold their decoded frames; stream
// sounds share their top sound's decode-ahead source, so a stream plays one
// sub-sound at a time. Sounds are made and released by the System.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/backend/bank_format.h"
#include "audio/backend/mixer_types.h"

namespace mixer {

class SoundGroup;
class StreamSource;
class System;

class Sound {
 public:
  SoundId Id() const { return id_; }
  const std::string& Name() const { return entry_.name; }
  Sound* GetSubSoundParent() const { return parent_; }
  int GetNumSubSounds() const { return static_cast<int>(subSounds_.size()); }
  Sound* GetSubSound(int index) const;            // null out of range
  uint32_t GetLengthMs() const;                   // frames x 1000 / rate, truncated
  uint32_t GetLengthFrames() const { return entry_.length; }
  float GetDefaultFrequency() const { return static_cast<float>(entry_.rate); }
  int Channels() const { return entry_.channels; }
  bool IsStream() const { return stream_ != nullptr || (parent_ && parent_->stream_ != nullptr); }
  bool IsPlayable() const { return playable_; }
  uint32_t Mode() const { return mode_; }

  // Sync points at a time in ms; the channel callback hears each one the position passes.
  Result AddSyncPoint(uint32_t milliseconds, const char* name);
  int GetNumSyncPoints() const { return static_cast<int>(syncPoints_.size()); }
  uint64_t SyncPointFrame(int index) const { return syncPoints_[static_cast<size_t>(index)].frame; }

  Result SetSoundGroup(SoundGroup* group);  // null leaves the current group
  SoundGroup* GetSoundGroup() const { return group_; }

 private:
  friend class Channel;
  friend class System;
  struct SyncPoint {
    uint64_t frame;
    std::string name;
  };

  System* system_ = nullptr;
  SoundId id_ = kNoSound;
  Sound* parent_ = nullptr;
  std::vector<std::unique_ptr<Sound>> subSounds_;
  BankEntry entry_;
  int subIndex_ = -1;
  uint32_t mode_ = 0;
  bool playable_ = false;
  bool userStream_ = false;
  std::vector<float> pcm_;                   // memory sounds: interleaved frames
  std::shared_ptr<StreamSource> stream_;     // the top sound of a stream
  std::vector<SyncPoint> syncPoints_;
  SoundGroup* group_ = nullptr;
  // User streams.
  uint32_t userRequestBytes_ = 0;
  int userBytesPerSample_ = 1;
  uint32_t userRingFrames_ = 0;
  void (*userRead_)(void*, uint32_t, void*) = nullptr;
  void* userContext_ = nullptr;
};

// Sounds that share an instance policy; the client picks a random member.
class SoundGroup {
 public:
  explicit SoundGroup(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  int GetNumSounds() const { return static_cast<int>(members_.size()); }
  Sound* GetSound(int index) const;  // null out of range

 private:
  friend class Sound;
  friend class System;
  std::string name_;
  std::vector<Sound*> members_;  // in the order they joined
};

}  // namespace mixer
