/*
 * Puts a pitch shifter behind the System's lock and manages the unit's tie to a channel. The tie
 * is stored as a handle value, so DisconnectAll has to resolve it before it can reach the
 * channel's record.
 */
#include "audio/backend/dsp.h"

#include "audio/backend/channel_state.h"
#include "audio/backend/system.h"

namespace mixer {

Result Dsp::SetParameterFloat(int index, float value) {
  auto lock = system_->Lock();
  if (index == kPitch) {
    // The negated test refuses zero, negative values and NaN, and leaves the old pitch in place.
    if (!(value > 0.0f)) return Result::kInvalidParam;
    shifter_.SetPitch(value);
    return Result::kOk;
  }
  if (index == kFftSize) {
    shifter_.SetFftSize(static_cast<uint32_t>(value));
    return Result::kOk;
  }
  return Result::kInvalidParam;
}

float Dsp::GetParameterFloat(int index) const {
  auto lock = system_->Lock();
  if (index == kPitch) return shifter_.Pitch();
  if (index == kFftSize) return static_cast<float>(shifter_.FftSize());
  return 0.0f;
}

Result Dsp::SetActive(bool active) {
  auto lock = system_->Lock();
  active_ = active;
  return Result::kOk;
}

bool Dsp::GetActive() const {
  auto lock = system_->Lock();
  return active_;
}

Result Dsp::Reset() {
  auto lock = system_->Lock();
  shifter_.Reset();
  return Result::kOk;
}

Result Dsp::DisconnectAll() {
  auto lock = system_->Lock();
  if (channel_ != 0) {
    if (System::ChannelState* state = system_->Resolve(channel_)) {
      // Cleared only if the channel still points back at this unit, so another unit there stays
      // connected.
      if (state->dsp == this) state->dsp = nullptr;
    }
  }
  channel_ = 0;
  return Result::kOk;
}

}  // namespace mixer
