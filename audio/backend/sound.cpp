/*
 * Answers queries about a sound and edits its sync points and group membership, taking the
 * system's lock for the edits.
 */
#include "audio/backend/sound.h"

#include <algorithm>

#include "audio/backend/system.h"

namespace mixer {

Sound* Sound::GetSubSound(int index) const {
  if (index < 0 || index >= static_cast<int>(subSounds_.size())) return nullptr;
  return subSounds_[static_cast<size_t>(index)].get();
}

uint32_t Sound::GetLengthMs() const {
  if (entry_.rate == 0) return 0;
  // The product needs 64 bits: at 48000 Hz it would overflow 32 bits after about 89 seconds.
  return static_cast<uint32_t>(static_cast<uint64_t>(entry_.length) * 1000u / entry_.rate);
}

Result Sound::AddSyncPoint(uint32_t milliseconds, const char* name) {
  auto lock = system_->Lock();
  const uint64_t frame = static_cast<uint64_t>(milliseconds) * entry_.rate / 1000u;
  syncPoints_.push_back(SyncPoint{frame, name ? name : ""});
  // Keeps the points in frame order, so adding an earlier one shifts the indices of those after
  // it.
  std::sort(syncPoints_.begin(), syncPoints_.end(), [](const SyncPoint& a, const SyncPoint& b) { return a.frame < b.frame; });
  return Result::kOk;
}

Result Sound::SetSoundGroup(SoundGroup* group) {
  if (!group) return Result::kInvalidParam;
  auto lock = system_->Lock();
  // Leaving the old group first keeps the sound in one member list; joining the same group again
  // moves it to the end.
  if (group_) {
    auto& old = group_->members_;
    old.erase(std::remove(old.begin(), old.end(), this), old.end());
  }
  group_ = group;
  group->members_.push_back(this);
  return Result::kOk;
}

Sound* SoundGroup::GetSound(int index) const {
  if (index < 0 || index >= static_cast<int>(members_.size())) return nullptr;
  return members_[static_cast<size_t>(index)];
}

}  // namespace mixer
