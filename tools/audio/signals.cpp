/*
 * Synthesises tones, noise and sweeps as interleaved 16-bit samples, and converts such samples to
 * and from WAV files held in memory. Both generators compute one value per frame, scale it by gain
 * and fade, clamp it in a shared helper and copy it to each channel. The WAV reader walks the
 * chunks up to the sample data, while the writer emits one fixed 44-byte header followed by the
 * samples.
 */
#include "tools/audio/signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/byte_order.h"

namespace audiotools {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Clamping comes before the scaling, so a gain above 1 flattens the peaks instead of wrapping
// round in the 16-bit cast.
int16_t toSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// The smaller of two 5 ms ramps wins, which also covers sounds shorter than both together. At
// 48000 Hz a ramp is 240 frames: frame 120 gets 0.5, and the first and last frames get 0. Needs i
// below frames, because the subtraction is unsigned.
double envelope(uint32_t i, uint32_t frames, int rate, bool fade) {
  if (!fade) return 1.0;
  const double ramp = rate * 0.005;
  const double head = std::min(1.0, i / ramp);
  const double tail = std::min(1.0, (frames - 1 - i) / ramp);
  return std::min(head, tail);
}
}  // namespace

std::vector<int16_t> MakeTone(Wave wave, double hertz, uint32_t frames, int channels, int rate, double gain, bool fade) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  // The fixed seed makes the noise the same on each call.
  uint32_t noise = 22222;
  for (uint32_t i = 0; i < frames; ++i) {
    const double phase = std::fmod(hertz * i / rate, 1.0);
    double v = 0;
    switch (wave) {
      case Wave::kSine: v = std::sin(2 * kPi * phase); break;
      case Wave::kSquare: v = phase < 0.5 ? 1.0 : -1.0; break;
      case Wave::kSaw: v = 2.0 * phase - 1.0; break;
      case Wave::kNoise:
        noise = noise * 1103515245u + 12345u;
        // Takes 15 of the upper bits, 0 to 32767, and maps them to -1 up to just below 1.
        v = static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
        break;
    }
    const int16_t s = toSample(v * gain * envelope(i, frames, rate, fade));
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = s;
  }
  return out;
}

std::vector<int16_t> MakeSweep(double fromHertz, double toHertz, uint32_t frames, int channels, int rate, double gain) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  double phase = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    const double hertz = fromHertz + (toHertz - fromHertz) * i / std::max<uint32_t>(1, frames);
    // The phase is summed step by step because the frequency changes; multiplying the current
    // frequency by the time would bend the sweep.
    phase += hertz / rate;
    const int16_t s = toSample(std::sin(2 * kPi * phase) * gain * envelope(i, frames, rate, true));
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = s;
  }
  return out;
}

bool ReadWav(const std::vector<uint8_t>& bytes, WavData* wav, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = qon::LoadLE32(bytes.data() + at + 4);
    const size_t body = at + 8;
    // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap, whereas
    // adding size to body could on a 32-bit size_t.
    if (size > bytes.size() - body) {
      *error = "chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      const uint16_t format = qon::LoadLE16(bytes.data() + body);
      wav->channels = qon::LoadLE16(bytes.data() + body + 2);
      wav->rate = static_cast<int>(qon::LoadLE32(bytes.data() + body + 4));
      const uint16_t bits = qon::LoadLE16(bytes.data() + body + 14);
      if (format != 1 || bits != 16 || (wav->channels != 1 && wav->channels != 2)) {
        *error = "only 16-bit PCM mono or stereo WAV files are read";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!haveFormat) {
        *error = "data before the format chunk";
        return false;
      }
      // Rounds down to whole frames: 7 bytes of stereo hold 3 samples, of which 2 are kept. The
      // format check has already limited channels to 1 or 2, so the division is defined.
      const size_t count = size / 2 / static_cast<size_t>(wav->channels) * static_cast<size_t>(wav->channels);
      wav->samples.resize(count);
      for (size_t i = 0; i < count; ++i) wav->samples[i] = static_cast<int16_t>(qon::LoadLE16(bytes.data() + body + i * 2));
      return true;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in size.
    at = body + size + (size & 1);
  }
  *error = "no data chunk";
  return false;
}

std::vector<uint8_t> WriteWav(const WavData& wav) {
  const uint32_t dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
  std::vector<uint8_t> out(44 + dataBytes);
  uint8_t* p = out.data();
  std::memcpy(p, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36.
  qon::StoreLE32(p + 4, 36 + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  qon::StoreLE32(p + 16, 16);
  qon::StoreLE16(p + 20, 1);
  qon::StoreLE16(p + 22, static_cast<uint16_t>(wav.channels));
  qon::StoreLE32(p + 24, static_cast<uint32_t>(wav.rate));
  qon::StoreLE32(p + 28, static_cast<uint32_t>(wav.rate * wav.channels * 2));
  qon::StoreLE16(p + 32, static_cast<uint16_t>(wav.channels * 2));
  qon::StoreLE16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  qon::StoreLE32(p + 40, dataBytes);
  for (size_t i = 0; i < wav.samples.size(); ++i) qon::StoreLE16(p + 44 + i * 2, static_cast<uint16_t>(wav.samples[i]));
  return out;
}

}  // namespace audiotools
