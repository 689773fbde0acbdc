/*
 * Edits one node of the group tree under the System's lock. Setters store values in the node
 * itself and do not touch its children, AddGroup relinks nodes, and Stop leaves the work to the
 * System.
 */
#include "audio/backend/channel_group.h"

#include <algorithm>

#include "audio/backend/system.h"

namespace mixer {

Result ChannelGroup::AddGroup(ChannelGroup* child) {
  if (!child || child == this) return Result::kInvalidParam;
  auto lock = system_->Lock();
  // Walks from this group up to the root. If A holds B and B holds C, then C.AddGroup(A) meets A
  // on the way and is refused.
  for (const ChannelGroup* g = this; g; g = g->parent_) {
    if (g == child) return Result::kInvalidParam;  // no cycles
  }
  // Unlinking first keeps a child in a single children_ list. Adding it again to its present
  // parent just moves it to the end.
  if (child->parent_) {
    auto& siblings = child->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  }
  child->parent_ = this;
  children_.push_back(child);
  return Result::kOk;
}

Result ChannelGroup::Stop() {
  auto lock = system_->Lock();
  // Expects the lock to be held already, hence the line above.
  system_->StopGroupLocked(this);
  return Result::kOk;
}

Result ChannelGroup::SetPaused(bool paused) {
  auto lock = system_->Lock();
  paused_ = paused;
  return Result::kOk;
}

bool ChannelGroup::GetPaused() const {
  auto lock = system_->Lock();
  return paused_;
}

Result ChannelGroup::SetVolume(float volume) {
  auto lock = system_->Lock();
  volume_ = volume;
  return Result::kOk;
}

float ChannelGroup::GetVolume() const {
  auto lock = system_->Lock();
  return volume_;
}

Result ChannelGroup::AddFadePoint(uint64_t clock, float volume) {
  auto lock = system_->Lock();
  fade_.Add(clock, volume);
  return Result::kOk;
}

Result ChannelGroup::RemoveFadePoints(uint64_t from, uint64_t to) {
  auto lock = system_->Lock();
  fade_.Remove(from, to);
  return Result::kOk;
}

Result ChannelGroup::SetDelay(uint64_t startClock, uint64_t endClock, bool stopChannels) {
  auto lock = system_->Lock();
  delayStart_ = startClock;
  delayEnd_ = endClock;
  delayStop_ = stopChannels;
  return Result::kOk;
}

uint64_t ChannelGroup::GetDspClock() const { return system_->GetDspClock(); }

float ChannelGroup::GetAudibility() const {
  auto lock = system_->Lock();
  return fade_.GainAt(system_->clock_);
}

}  // namespace mixer
