/*
 * Carries out calls made on a channel handle by changing the slot record that the System keeps for
 * it. Most setters just store a value under the lock, which is held until the method returns.
 * Changes that make data read ahead out of date, in position, loop mode or loop count, go through
 * SetChannelPosition. AddDsp keeps two links in step: the record's pointer to the unit and the
 * unit's handle value of the channel.
 */
#include "audio/backend/channel.h"

#include "audio/backend/channel_state.h"
#include "audio/backend/stream_source.h"
#include "audio/backend/system.h"

namespace mixer {

// Every call locks the system and resolves the handle; a stale handle reaches nothing.
#define ZEM_CHANNEL_STATE(fail)                         \
  if (!system_) return fail;                            \
  auto lock = system_->Lock();                          \
  System::ChannelState* state = system_->Resolve(value_); \
  if (!state) return fail

// A handle that resolves is the whole test; the paused flag is not looked at.
bool Channel::IsPlaying() const {
  ZEM_CHANNEL_STATE(false);
  return true;
}

Result Channel::Stop() {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  system_->EndChannel(*state);
  return Result::kOk;
}

Result Channel::SetPaused(bool paused) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  state->paused = paused;
  return Result::kOk;
}

bool Channel::GetPaused() const {
  ZEM_CHANNEL_STATE(false);
  return state->paused;
}

Result Channel::SetVolume(float volume) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  state->volume = volume;
  return Result::kOk;
}

float Channel::GetVolume() const {
  ZEM_CHANNEL_STATE(0.0f);
  return state->volume;
}

Result Channel::SetFrequency(float hertz) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  // Written as a negation so that NaN is refused along with negative rates; zero is accepted.
  if (!(hertz >= 0.0f)) return Result::kInvalidParam;
  state->frequency = hertz;
  return Result::kOk;
}

float Channel::GetFrequency() const {
  ZEM_CHANNEL_STATE(0.0f);
  return state->frequency;
}

Result Channel::SetPosition(uint32_t milliseconds) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  // Counts in the sound's own rate, not the one given to SetFrequency: 1500 ms of a 48000 Hz sound
  // is frame 72000.
  const uint64_t frame = static_cast<uint64_t>(milliseconds) * state->sound->GetDefaultFrequency() / 1000u;
  return system_->SetChannelPosition(*state, frame);
}

Result Channel::GetPosition(uint32_t* milliseconds) const {
  *milliseconds = 0;
  // The result is zeroed before this point, so a stale handle yields 0; the pointer must not be
  // null.
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  const uint32_t rate = static_cast<uint32_t>(state->sound->GetDefaultFrequency());
  *milliseconds = rate == 0 ? 0 : static_cast<uint32_t>(state->position * 1000u / rate);
  return Result::kOk;
}

Result Channel::SetMode(uint32_t mode) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  const uint32_t loopBits = mode & kLoopBits;
  // A mode without loop bits changes nothing and still succeeds.
  if (loopBits == 0) return Result::kOk;
  // Taken before the mode changes, because Looping() reads it.
  const bool wasLooping = state->Looping();
  state->mode = (state->mode & ~kLoopBits) | loopBits;
  // A stream decodes ahead: it starts again from the position under the new loop mode.
  if (state->Looping() != wasLooping && state->stream && !state->sound->userStream_) {
    // Seeking to the current position drops nothing from the listener's place. User streams are
    // left out and keep what they have already decoded.
    return system_->SetChannelPosition(*state, state->position);
  }
  return Result::kOk;
}

Result Channel::SetLoopCount(int count) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  if (count < -1) return Result::kInvalidParam;
  // An unchanged count returns early and spares the re-read below.
  if (count == state->loopCount) return Result::kOk;
  state->loopCount = count;
  // What was fetched or decoded ahead was read under the old count: it is
  // read again from the position under the new one.
  if (state->sound->userStream_) return Result::kOk;
  // Unlike SetMode, this applies to memory sounds too, since they also fetch ahead.
  return system_->SetChannelPosition(*state, state->position);
}

Result Channel::SetPriority(int priority) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  if (priority < kMostImportant || priority > kLeastImportant) return Result::kInvalidParam;
  state->priority = priority;
  return Result::kOk;
}

int Channel::GetPriority() const {
  ZEM_CHANNEL_STATE(kLeastImportant);
  return state->priority;
}

Result Channel::SetUserData(uint64_t data) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  state->userData = data;
  return Result::kOk;
}

uint64_t Channel::GetUserData() const {
  ZEM_CHANNEL_STATE(0);
  return state->userData;
}

Result Channel::SetCallback(ChannelCallback callback) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  state->callback = callback;
  return Result::kOk;
}

Sound* Channel::GetCurrentSound() const {
  ZEM_CHANNEL_STATE(nullptr);
  return state->sound;
}

ChannelGroup* Channel::GetChannelGroup() const {
  ZEM_CHANNEL_STATE(nullptr);
  return state->group;
}

Result Channel::AddDsp(int index, Dsp* dsp) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  if (index != 0 || !dsp) return Result::kInvalidParam;
  // A unit sits on one channel at a time, so its former channel lets go first. If that channel has
  // ended, Resolve gives null and there is nothing to undo. Adding a unit to the channel it is
  // already on clears the link here and sets it again below.
  if (dsp->channel_ != 0) {
    if (System::ChannelState* other = system_->Resolve(dsp->channel_)) other->dsp = nullptr;
  }
  // The unit being replaced is marked free; otherwise it would still name this channel.
  if (state->dsp) state->dsp->channel_ = 0;
  state->dsp = dsp;
  // Kept as a handle value, not a pointer, so it goes stale with the channel.
  dsp->channel_ = state->Value();
  return Result::kOk;
}

Dsp* Channel::GetDsp(int index) const {
  ZEM_CHANNEL_STATE(nullptr);
  return index == 0 ? state->dsp : nullptr;
}

Result Channel::AddFadePoint(uint64_t clock, float volume) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  // Points are placed on the system's clock, the same one GetAudibility evaluates them against.
  state->fade.Add(clock, volume);
  return Result::kOk;
}

Result Channel::RemoveFadePoints(uint64_t from, uint64_t to) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  state->fade.Remove(from, to);
  return Result::kOk;
}

Result Channel::SetDelay(uint64_t startClock, uint64_t endClock, bool stopChannel) {
  ZEM_CHANNEL_STATE(Result::kInvalidHandle);
  state->delayStart = startClock;
  state->delayEnd = endClock;
  state->delayStop = stopChannel;
  return Result::kOk;
}

uint64_t Channel::GetDspClock() const {
  ZEM_CHANNEL_STATE(0);
  return system_->clock_;
}

float Channel::GetAudibility() const {
  ZEM_CHANNEL_STATE(0.0f);
  // Only the channel's own fade counts here; its volume and its group's gain are not included.
  return state->fade.GainAt(system_->clock_);
}

#undef ZEM_CHANNEL_STATE

}  // namespace mixer
