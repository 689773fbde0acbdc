// The mixing loop of mixer::System: per block, every playing channel fetches
// its source frames, resamples them to the output rate (linear interpolation;
// a step of exactly 1 copies the samples unchanged), runs its DSP, and adds
// them to the output under its volume, fade and the volumes and fades of its
// groups; the master limiter keeps the sum below full scale and hands it out
// its look-ahead later. Delays, ends and sync points are exact to the frame
// of the mixer's clock.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/backend/channel_state.h"
#include "audio/backend/stream_source.h"
#include "audio/backend/system.h"

namespace mixer {

namespace {
constexpr uint32_t kBlockFrames = 1024;
constexpr double kMaxStep = 32.0;

// Did the position reach frame while moving on from `from` by `advance` frames
// in a sound of `length` frames (looping: positions wrap)?
bool passed(uint64_t frame, uint64_t from, uint64_t advance, uint64_t length, bool looping) {
  if (advance == 0) return false;
  const uint64_t to = from + advance;
  if (!looping || length == 0) return frame > from && frame <= to;
  if (advance >= length) return true;
  if (to < length) return frame > from && frame <= to;
  return frame > from || frame <= to - length;
}

// Linear interpolation of the window's frames at positions frac + j x step
// into out, j < wanted, while both neighbours are there (past the end of an
// ended source the right neighbour is silence). Returns the frames made.
template <int kChannels>
uint32_t resample(const float* window, uint32_t windowFrames, bool sourceEnded, double frac, double step,
                  uint32_t wanted, float* out) {
  const uint64_t limit = sourceEnded ? windowFrames : std::max(windowFrames, 1u) - 1;
  uint32_t produced = 0;
  for (; produced < wanted; ++produced) {
    const double p = frac + produced * step;
    const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(p));
    if (i >= limit) break;
    const float t = static_cast<float>(p - static_cast<double>(i));
    const float* a = window + i * kChannels;
    for (int c = 0; c < kChannels; ++c) {
      const float b = i + 1 < windowFrames ? a[kChannels + c] : 0.0f;
      out[produced * kChannels + c] = t == 0.0f ? a[c] : a[c] + (b - a[c]) * t;
    }
  }
  return produced;
}

// The output loops take restrict pointers and split off a remainder, so the
// main part vectorises.
[[gnu::noinline]] void addStereo(float* __restrict out, const float* __restrict in, float gain, uint32_t samples) {
  const uint32_t body = samples & ~3u;
  for (uint32_t i = 0; i < body; ++i) out[i] += in[i] * gain;
  for (uint32_t i = body; i < samples; ++i) out[i] += in[i] * gain;
}

[[gnu::noinline]] void addMono(float* __restrict out, const float* __restrict in, float gain, float constant,
                               uint32_t frames) {
  const uint32_t body = frames & ~3u;
  for (uint32_t j = 0; j < body; ++j) {
    const float v = in[j] * gain * constant;
    out[j * 2] += v;
    out[j * 2 + 1] += v;
  }
  for (uint32_t j = body; j < frames; ++j) {
    const float v = in[j] * gain * constant;
    out[j * 2] += v;
    out[j * 2 + 1] += v;
  }
}
}  // namespace

void System::Mix(float* out, uint32_t frames) {
  auto lock = Lock();
  std::fill(out, out + static_cast<size_t>(frames) * kOutputChannels, 0.0f);
  if (!initialised_) return;
  while (frames > 0) {
    const uint32_t n = std::min(frames, kBlockFrames);
    MixBlock(out, n);
    limiter_.Process(out, n);
    out += static_cast<size_t>(n) * kOutputChannels;
    frames -= n;
  }
}

void System::MixBlock(float* out, uint32_t frames) {
  if (mixGains_.size() < frames) {
    mixGains_.resize(frames);
    groupGains_.resize(frames);
  }
  for (auto& state : channels_) {
    if (state->playing) MixChannel(*state, out, frames);
  }
  clock_ += frames;
  for (auto& group : groups_) {
    group->fade_.Prune(clock_);
    if (group->delayEnd_ != 0 && group->delayEnd_ <= clock_ && group->delayStop_) {
      group->delayEnd_ = 0;
      StopGroupLocked(group.get());
    }
  }
  for (auto& state : channels_) {
    if (state->playing) state->fade.Prune(clock_);
  }
}

uint32_t System::FetchSource(ChannelState& state, float* out, uint32_t frames, bool* ended) {
  *ended = false;
  const Sound& sound = *state.sound;
  const int channels = sound.entry_.channels;
  if (state.stream) {
    uint32_t got = 0;
    for (;;) {
      bool streamEnded = false;
      got += state.stream->Pop(out + static_cast<size_t>(got) * channels, frames - got, &streamEnded);
      if (got == frames) return got;
      if (streamEnded) {
        *ended = true;
        return got;
      }
      // Manual mode decodes on the pulling thread; otherwise the stream thread is behind.
      if (active_ != OutputMode::kManual || !state.stream->DecodeAhead(frames - got)) return got;
    }
  }
  const uint64_t length = sound.entry_.length;
  uint32_t got = 0;
  while (got < frames) {
    if (state.fetchPosition >= length) {
      if ((state.mode & kLoopNormal) != 0 && state.fetchLoopsLeft != 0 && length > 0) {
        state.fetchPosition = 0;
        if (state.fetchLoopsLeft > 0) --state.fetchLoopsLeft;
        continue;
      }
      *ended = true;
      break;
    }
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames - got, length - state.fetchPosition));
    std::memcpy(out + static_cast<size_t>(got) * channels, sound.pcm_.data() + state.fetchPosition * channels,
                static_cast<size_t>(n) * channels * sizeof(float));
    state.fetchPosition += n;
    got += n;
  }
  return got;
}

void System::MixChannel(ChannelState& state, float* out, uint32_t frames) {
  const uint64_t blockStart = clock_;
  // The stop delay of the channel or of a group above it.
  uint64_t endClock = state.delayEnd;
  bool stopAtEnd = state.delayStop;
  for (const ChannelGroup* g = state.group; g; g = g->parent_) {
    if (g->delayEnd_ != 0 && (endClock == 0 || g->delayEnd_ < endClock)) {
      endClock = g->delayEnd_;
      stopAtEnd = g->delayStop_;
    }
  }
  uint32_t first = 0;
  if (state.delayStart > blockStart) first = static_cast<uint32_t>(std::min<uint64_t>(frames, state.delayStart - blockStart));
  uint32_t last = frames;
  bool reachesEnd = false;
  if (endClock != 0 && endClock < blockStart + frames) {
    last = endClock <= blockStart ? 0 : static_cast<uint32_t>(endClock - blockStart);
    last = std::max(last, first);
    reachesEnd = true;
  }
  const bool paused = state.paused || GroupPaused(state.group);

  if (!paused && last > first && state.frequency > 0.0f) {
    const Sound& sound = *state.sound;
    const int channels = sound.entry_.channels;
    const uint32_t wanted = last - first;
    const double step = std::min(kMaxStep, static_cast<double>(state.frequency) / kOutputRate);
    const uint64_t need = static_cast<uint64_t>(std::floor(state.frac + (wanted - 1) * step)) + 2;
    if (state.window.size() < need * channels) state.window.resize(need * channels);
    if (state.windowFrames < need && !state.sourceEnded) {
      bool ended = false;
      const uint32_t got = FetchSource(state, state.window.data() + static_cast<size_t>(state.windowFrames) * channels,
                                       static_cast<uint32_t>(need - state.windowFrames), &ended);
      state.windowFrames += got;
      state.sourceEnded = ended;
    }
    // How many output frames the fetched frames carry. A step of exactly 1 from
    // a whole position reads the window as it stands (no copy); otherwise the
    // frames are interpolated into resampled_.
    uint32_t produced = 0;
    float* source = nullptr;
    if (step == 1.0 && state.frac == 0.0) {
      const uint32_t available = state.sourceEnded ? state.windowFrames : std::max(state.windowFrames, 1u) - 1;
      produced = std::min(wanted, available);
      source = state.window.data();
    } else {
      if (resampled_.size() < static_cast<size_t>(wanted) * channels) resampled_.resize(static_cast<size_t>(wanted) * channels);
      float* into = resampled_.data();
      produced = channels == 1 ? resample<1>(state.window.data(), state.windowFrames, state.sourceEnded, state.frac, step, wanted, into)
                               : resample<2>(state.window.data(), state.windowFrames, state.sourceEnded, state.frac, step, wanted, into);
      source = resampled_.data();
    }
    // Advance the position past the frames that were passed.
    const double moved = state.frac + produced * step;
    uint64_t advance = static_cast<uint64_t>(moved);
    state.frac = moved - static_cast<double>(advance);
    if (advance > state.windowFrames) {
      advance = state.windowFrames;
      state.frac = 0.0;
    }
    const uint64_t length = sound.entry_.length;
    const bool looping = state.Looping() && length > 0;
    for (int s = 0; s < sound.GetNumSyncPoints(); ++s) {
      if (passed(sound.SyncPointFrame(s), state.position, advance, length, looping)) {
        ChannelEvent event;
        event.channel = state.Value();
        event.type = ChannelEventType::kSyncPoint;
        event.sound = sound.id_;
        event.userData = state.userData;
        event.syncPoint = s;
        events_.push_back(event);
        eventCallbacks_.push_back(state.callback);
      }
    }

    if (produced > 0) {
      if (state.dsp && state.dsp->active_) state.dsp->shifter_.Process(source, produced, channels);
      AddToOutput(state, blockStart + first, source, produced, channels, out + static_cast<size_t>(first) * kOutputChannels);
    }
    // Only now drop the passed frames: the source may point into the window.
    if (advance > 0) {
      std::memmove(state.window.data(), state.window.data() + advance * channels,
                   static_cast<size_t>(state.windowFrames - advance) * channels * sizeof(float));
      state.windowFrames -= static_cast<uint32_t>(advance);
      state.position += advance;
      if (looping) {
        // The loops are counted where they are heard: the last pass then
        // keeps its positions and sync points.
        const uint64_t wraps = state.position / length;
        if (state.loopCount > 0) {
          state.loopCount -= static_cast<int>(std::min<uint64_t>(wraps, static_cast<uint64_t>(state.loopCount)));
        }
        state.position %= length;
      }
    }
    if (state.sourceEnded && state.windowFrames == 0) {
      EndChannel(state);
      return;
    }
  }
  if (reachesEnd && stopAtEnd && state.playing && (endClock == state.delayEnd)) EndChannel(state);
}

void System::AddToOutput(const ChannelState& state, uint64_t clock, const float* source, uint32_t frames, int channels,
                         float* target) {
  // Gains: the channel's volume and fade, then each group's up to the master.
  // While no fade moves over the stretch (the usual case) one gain covers it.
  float constant = state.volume;
  float gain = 1.0f;
  bool steady = state.fade.Steady(clock, frames, &gain);
  for (const ChannelGroup* g = state.group; g; g = g->parent_) {
    constant *= g->volume_;
    float groupGain = 1.0f;
    if (!g->fade_.Empty()) {
      if (g->fade_.Steady(clock, frames, &groupGain)) gain *= groupGain;
      else steady = false;
    }
  }
  if (steady) {
    if (channels == 1) addMono(target, source, gain, constant, frames);
    else addStereo(target, source, gain * constant, frames * 2);
    return;
  }
  float* gains = mixGains_.data();
  state.fade.Fill(clock, frames, gains);
  for (const ChannelGroup* g = state.group; g; g = g->parent_) {
    if (!g->fade_.Empty()) {
      g->fade_.Fill(clock, frames, groupGains_.data());
      for (uint32_t j = 0; j < frames; ++j) gains[j] *= groupGains_[j];
    }
  }
  if (channels == 1) {
    for (uint32_t j = 0; j < frames; ++j) {
      const float v = source[j] * gains[j] * constant;
      target[j * 2] += v;
      target[j * 2 + 1] += v;
    }
  } else {
    for (uint32_t j = 0; j < frames; ++j) {
      const float g = gains[j] * constant;
      target[j * 2] += source[j * 2] * g;
      target[j * 2 + 1] += source[j * 2 + 1] * g;
    }
  }
}

}  // namespace mixer
