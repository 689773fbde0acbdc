/*
 * Turns the sequencer's voice settings into samples across two threads. ZindleQueueToneSnapshot
 * converts divisors and attenuations to frequencies and amplitudes and publishes them at head;
 * ZindleFillAudio mixes four voices from the snapshots at tail and then gives their slots back.
 * The tick moves only head and the fill only tail; ZindleResetTone writes both, which is why a
 * starting stream calls it before the fill is registered.
 */
#include "zindle/tone_generator.h"

#include <atomic>
#include <cstring>

#include "audio/pcm_stream_hooks.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// Four voices at 31 add up to 124, which still fits a signed 8-bit sample.
constexpr uint8_t kLoudness[16] = {31, 25, 20, 16, 12, 10, 8, 6, 5, 4, 3, 2, 2, 1, 0, 0};
constexpr uint32_t kMaster = 128;
constexpr uint32_t kDivisorClock = 111843;
constexpr uint16_t kNoiseFrequency = 1000;
constexpr int kVoices = 4;

struct Snapshot {
  uint16_t frequency[kVoices] = {};
  uint8_t amplitude[kVoices] = {};
};

struct Voice {
  uint32_t halfPeriod = 0;  // 16.16 samples
  uint32_t phase = 0;
  int64_t samplesLeft = 0;  // 16.16 samples of the current snapshot
  bool high = false;
  uint8_t amplitude = 0;
};

// The tick appends at head; the fill consumes from tail. Indices run freely;
// a slot is index % capacity.
struct ToneState {
  Snapshot ring[kToneSnapshots];
  // The capacity has to divide 2^32, as 1024 does, or the slot order would break where an index
  // wraps.
  std::atomic<uint32_t> head{0};
  std::atomic<uint32_t> tail{0};
  // The fill's own.
  Voice voices[kVoices];
  uint32_t rate = 48000;
  // Must not be zero: the shifts and XORs of noiseBit would then give zero for ever.
  uint32_t noise = 0x1234567u;
  bool streaming = false;
};

ToneState& tone() {
  static ToneState state;
  return state;
}

bool noiseBit(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x & 1;
}

}  // namespace

void ZindleQueueToneSnapshot() {
  ToneState& t = tone();
  const SequencerState& q = zs().sequencer;
  const uint32_t head = t.head.load(std::memory_order_relaxed);
  if (head - t.tail.load(std::memory_order_acquire) >= kToneSnapshots) return;
  Snapshot& snap = t.ring[head % kToneSnapshots];
  for (int k = 0; k < kVoices; ++k) {
    const uint16_t divisor = k < 3 ? q.divisors[k] : 0;
    snap.frequency[k] = k < 3 ? static_cast<uint16_t>(divisor != 0 ? kDivisorClock / divisor : 0) : kNoiseFrequency;
    const uint8_t attenuation = q.attenuation[k] < 16 ? q.attenuation[k] : 15;
    snap.amplitude[k] = static_cast<uint8_t>(kLoudness[attenuation] * kMaster / 128);
  }
  // Release order makes the filled slot visible to the fill no later than the new head.
  t.head.store(head + 1, std::memory_order_release);
}

void ZindleFillAudio(void* samples, uint32_t bytes) {
  ToneState& t = tone();
  int8_t* out = static_cast<int8_t*>(samples);
  std::memset(out, 0, bytes);
  const uint32_t tail = t.tail.load(std::memory_order_relaxed);
  const uint32_t count = t.head.load(std::memory_order_acquire) - tail;
  bool underrun = false;
  uint32_t used = 0;
  for (int k = 0; k < kVoices; ++k) {
    Voice& v = t.voices[k];
    uint32_t j = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
      if (v.samplesLeft < 65536) {
        if (count == 0) break;  // nothing ever queued: silence
        if (j >= count) underrun = true;
        // Each voice walks the same snapshots from tail; when they run out, the last one is
        // repeated, so the tone holds.
        const Snapshot& snap = t.ring[(tail + (j < count ? j : count - 1)) % kToneSnapshots];
        // About 202.8 samples at 48000; adding to what is left carries the fraction over, so
        // snapshots keep their length on average.
        v.samplesLeft += static_cast<int64_t>(t.rate * 65536.0 * kSnapshotSeconds);
        const uint16_t frequency = snap.frequency[k];
        // Half a cycle is rate / (2 x frequency) samples: 1118 Hz at 48000 gives 21.47.
        v.halfPeriod = frequency != 0 ? static_cast<uint32_t>(static_cast<uint64_t>(t.rate) * 32768u / frequency) : 1000u * 65536u;
        v.amplitude = frequency != 0 ? snap.amplitude[k] : 0;
        if (j < count) ++j;
      }
      v.phase += 65536;
      while (v.halfPeriod != 0 && v.phase >= v.halfPeriod) {
        v.phase -= v.halfPeriod;
        v.high = k == 3 ? noiseBit(t.noise) : !v.high;
      }
      if (v.high) out[i] = static_cast<int8_t>(out[i] + v.amplitude);
      v.samplesLeft -= 65536;
    }
    used = j;
  }
  // Stored only after all four voices have read the slots, since the tick may overwrite them from
  // here on.
  t.tail.store(tail + used, std::memory_order_release);
  if (underrun) {
    // A higher rate stretches each snapshot over more samples, so the ring drains more slowly.
    ++t.rate;
  } else if (count - used > 256) {
    --t.rate;
  }
}

bool ZindleStartToneStream() {
  ToneState& t = tone();
  if (!t.streaming) {
    // Snapshots a stopped stream left behind (or that no stream took) are not
    // this stream's sound: it starts from an empty ring.
    ZindleResetTone(t.rate);
    t.streaming = hostStartPcmStream(&ZindleFillAudio);
  }
  return t.streaming;
}

void ZindleStopToneStream() {
  ToneState& t = tone();
  if (!t.streaming) return;
  hostStopPcmStream();
  t.streaming = false;
}

void ZindleResetTone(uint32_t rate) {
  ToneState& t = tone();
  t.head.store(0);
  t.tail.store(0);
  for (Voice& v : t.voices) v = Voice{};
  t.rate = rate;
}

int ZindleToneQueued() { return static_cast<int>(tone().head.load() - tone().tail.load()); }

uint32_t ZindleToneRate() { return tone().rate; }

}  // namespace zindle
