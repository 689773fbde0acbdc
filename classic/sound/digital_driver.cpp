/*
 * Plays one sample at a time through a single buffer shared by the timer and the output. A start
 * checks the sound's chunks and resets the play position, the timer's step resamples the next
 * stretch into the buffer, and the output's fill routine copies it out and marks it empty. All of
 * them work on the one DigitalDriverState in the sound system. The static functions are reached
 * through the SoundDriver table that digitalDriver hands out.
 */
#include "classic/sound/digital_driver.h"

#include <cstring>

#include "classic/sound/sound_format.h"
#include "classic/sound/sound_outputs.h"
#include "classic/sound/sound_system.h"

namespace vrask {

namespace {

namespace sf = sound_format;

DigitalDriverState& dd() { return soundSystem().digital; }

const DeviceEntry kDevice{{'S', 'B', 'L', ' '}, 0};

// currentSound keeps its number after the sample has ended, so the number alone does not tell that
// it plays.
bool isCurrentAndPlaying(int sound) { return dd().playing != 0 && dd().currentSound == sound; }

// The sample count of a "WVdt" record, or -1 when its length is below 2 or its
// samples would run past the chunk.
int checkedSampleCount(const SoundChunk& data) {
  // Covers the length bytes read next and keeps the unsigned subtraction below from wrapping.
  if (data.length < sf::kEffectSamples) return -1;
  const uint32_t length = data.data[sf::kEffectLength] | (data.data[sf::kEffectLength + 1] << 8) |
                          (static_cast<uint32_t>(data.data[sf::kEffectLength + 2]) << 16);
  if (length < 2) return -1;
  // The stored length counts two parameter bytes before the samples: 12 means ten samples.
  const uint32_t samples = length - 2;
  if (samples > data.length - sf::kEffectSamples) return -1;
  return static_cast<int>(samples);
}

void resample(uint8_t* out, int count) {
  DigitalDriverState& d = dd();
  const SoundChunk data = findSoundChunk(d.currentSound, sf::kTagWVdt, 0);
  // The sound was changed or dropped under the sample: it ends here.
  const bool intact = data && checkedSampleCount(data) >= d.sampleCount;
  // A null pointer skips the loop, so the whole buffer becomes silence and the sample is marked as
  // ended.
  const uint8_t* samples = intact && d.sampleCount > 0 ? data.data + sf::kEffectSamples : nullptr;
  int i = 0;
  for (; i < count && samples; ++i) {
    // The first sample has no left neighbour; previousSample, 128 after a start, lets it rise from
    // silence.
    const uint32_t a = d.position == 0 ? d.previousSample : samples[d.position - 1];
    const uint32_t b = samples[d.position];
    const int v = static_cast<int>((a * (65536u - d.phase) + b * d.phase) >> 16);
    // Volume scales the distance from the midpoint 128, not the byte itself: v = 0 at volume 127
    // gives (-128 * 127 >> 7) + 128 = 1.
    out[i] = static_cast<uint8_t>((((v - 128) * d.digitalVolume) >> 7) + 128);
    d.phase += d.step;
    // The whole part of the phase moves the position, by several samples at once for high rates;
    // the fraction stays for the next byte.
    d.position += static_cast<int>(d.phase >> 16);
    d.phase &= 0xFFFF;
    if (d.position >= d.sampleCount) {
      ++i;
      break;
    }
  }
  if (i < count) {
    std::memset(out + i, 128, static_cast<size_t>(count - i));
    d.playing = 0;
  }
}

int init(const SoundInitRecord&) {
  dd().outputOpen = soundDigitalOutput().Open(kDigitalRate, 8, 0, kDigitalBufferBytes, &digitalFill);
  return dd().outputOpen ? 0 : -1;
}

int terminate() {
  if (dd().outputOpen) soundDigitalOutput().Close();
  dd().outputOpen = false;
  return 0;
}

int pause() {
  dd().paused = true;
  return 0;
}

int resume() {
  dd().paused = false;
  return 0;
}

// A volume of zero ends the sample instead of muting it, so raising the volume later does not
// bring it back.
void volumeChanged() {
  DigitalDriverState& d = dd();
  d.digitalVolume = groupVolumeOf(d.currentGroup);
  if (d.digitalVolume == 0) d.playing = 0;
}

// Answers 0 without starting anything while the master volume is 0. A playing sample gives way to
// an equal or higher priority, and a refused sound answers -1.
int start(int sound) {
  DigitalDriverState& d = dd();
  if (soundMasterVolume() == 0) return 0;
  const SoundChunk header = findSoundChunk(sound, sf::kTagWVhd, 0);
  const SoundChunk data = findSoundChunk(sound, sf::kTagWVdt, 0);
  if (!header || !data || header.length <= sf::kWVhdPriority) return -1;
  const uint8_t priority = header.data[sf::kWVhdPriority];
  if (d.playing != 0 && priority < d.currentPriority) return -1;
  // The last check comes before the first change to the state, so a refused start leaves the
  // current sample playing.
  const int samples = checkedSampleCount(data);
  if (samples < 0) return -1;
  d.currentSound = sound;
  // Only the group is reset; digitalVolume keeps its last value until setGroup or volumeChanged
  // works it out again.
  d.currentGroup = kNoGroup;
  d.currentPriority = priority;
  d.sampleCount = samples;
  d.step = digitalStepForRate(data.data[sf::kEffectRate]);
  d.position = 0;
  d.phase = 0;
  d.previousSample = 128;
  d.playing = kDigitalPlaying;
  return 0;
}

int stop(int sound) {
  if (!isCurrentAndPlaying(sound)) return -1;
  dd().playing = 0;
  return 0;
}

int stopAll() {
  dd().playing = 0;
  return 0;
}

int status(int sound) { return isCurrentAndPlaying(sound) ? 1 : 0; }

// Asks only for the current sound, playing or not; a group at volume 0 ends the sample.
int setGroup(int sound, int group) {
  DigitalDriverState& d = dd();
  if (sound != d.currentSound) return -1;
  d.currentGroup = group;
  d.digitalVolume = groupVolumeOf(group);
  if (d.digitalVolume == 0) d.playing = 0;
  return 0;
}

// The "WVdt" parameter byte that commands 0 (kind 1) and 2 read and write.
uint8_t* parameterByte(int sound) {
  const SoundChunk data = findSoundChunk(sound, sf::kTagWVdt, 0);
  if (!data || data.length <= sf::kWVdtParameterByte) return nullptr;
  return const_cast<uint8_t*>(data.data) + sf::kWVdtParameterByte;  // the sound's own bytes in the engine heap
}

// Command 1 changes the priority of the running sample only, and the next start reads the header's
// again. Command 2 writes into the sound's own chunk, so its value stays there and the sound need
// not be playing.
int command(int number, const int* a) {
  DigitalDriverState& d = dd();
  switch (number) {
    case 0:
      if (a[1] == 0) return isCurrentAndPlaying(a[0]) ? d.currentPriority : -1;
      if (a[1] == 1) {
        const uint8_t* byte = parameterByte(a[0]);
        return byte ? *byte : -1;
      }
      return -1;
    case 1:
      if (!isCurrentAndPlaying(a[0])) return -1;
      d.currentPriority = static_cast<uint8_t>(a[1]);
      return 0;
    case 2: {
      uint8_t* byte = parameterByte(a[0]);
      if (!byte) return -1;
      *byte = static_cast<uint8_t>(a[1]);
      return 0;
    }
    case 3: return isCurrentAndPlaying(a[0]) ? 0 : -1;
    default: return -1;
  }
}

int8_t id() { return kDigitalDriverId; }

int deviceEntries(const DeviceEntry** entries) {
  *entries = &kDevice;
  return 1;
}

SoundDriver makeDriver() {
  SoundDriver driver;
  driver.tag = sf::kTagWVhd;
  driver.init = &init;
  driver.terminate = &terminate;
  driver.pause = &pause;
  driver.resume = &resume;
  driver.volumeChanged = &volumeChanged;
  driver.start = &start;
  driver.stop = &stop;
  driver.stopAll = &stopAll;
  driver.status = &status;
  driver.setGroup = &setGroup;
  driver.command = &command;
  driver.id = &id;
  driver.deviceEntries = &deviceEntries;
  return driver;
}

}  // namespace

const SoundDriver& digitalDriver() {
  static const SoundDriver driver = makeDriver();
  return driver;
}

// The code is a divisor of 1,000,000: code 211 gives 1,000,000 / 45 = 22,222 Hz and a step of
// 66,047, just over one input sample per output byte. Codes from 241 up pass 65,535 Hz, where the
// product needs 64 bits.
uint32_t digitalStepForRate(int rateCode) {
  const uint64_t rate = 1000000u / static_cast<uint64_t>(256 - (rateCode & 0xFF));
  return static_cast<uint32_t>(rate * 65536u / kDigitalRate);
}

// A buffer is filled on one step and becomes ready on a later one; until the output takes it, no
// further samples are used up.
void digitalBufferStep() {
  DigitalDriverState& d = dd();
  if (d.bufferState != 0) {
    d.bufferState = 2;
    return;
  }
  // A paused sample keeps its position, so it goes on from the same place after resume.
  if (d.playing != 0 && !d.paused) {
    resample(d.outputBuffer, kDigitalBufferBytes);
  } else {
    std::memset(d.outputBuffer, 128, sizeof(d.outputBuffer));
  }
  d.bufferState = 1;
  ++d.filledBuffers;
}

// Holds the sound lock while it uses the shared buffer. Only a ready buffer is copied; one that is
// empty or just filled gives silence and keeps its state, and bytes past the buffer's size are
// silence too.
int digitalFill(uint8_t* destination, int length) {
  SoundLockGuard guard;
  DigitalDriverState& d = dd();
  if (length < 0) return 0;
  const int copied = length < kDigitalBufferBytes ? length : kDigitalBufferBytes;
  if (d.bufferState == 2) {
    std::memcpy(destination, d.outputBuffer, static_cast<size_t>(copied));
    d.bufferState = 0;
  } else {
    std::memset(destination, 128, static_cast<size_t>(copied));
  }
  if (length > copied) std::memset(destination + copied, 128, static_cast<size_t>(length - copied));
  return length / 2;
}

}  // namespace vrask
