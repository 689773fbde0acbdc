/*
 * Turns stored or generated samples into interleaved floats behind the Decoder interface.
 * OpenEntryDecoder picks a decoder by the bank entry's codec, while OpenUserDecoder wraps a
 * callback that fills raw buffers. Callers then pull frames with Read, and a count below the
 * request from the bank-backed PCM decoder means its data ended or a file read failed, which
 * Failed tells apart.
 */
#include <algorithm>
#include <vector>

#include "audio/backend/block_file.h"
#include "audio/backend/decoder.h"
#include "runtime/byte_order.h"

namespace mixer {

std::unique_ptr<Decoder> OpenVorbisDecoder(BlockFile& file, const BankEntry& entry);

namespace {

class PcmDecoder : public Decoder {
 public:
  PcmDecoder(BlockFile& file, const BankEntry& entry) : file_(file), entry_(entry) {}
  uint32_t Read(float* out, uint32_t frames) override {
    if (failed_) return 0;
    // position_ never passes entry_.length, because Seek refuses larger frames and Read clamps
    // here, so the subtraction cannot wrap. With length 1000, position 900 and 256 frames asked, n
    // is 100.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, entry_.length - position_));
    const uint32_t bytes = n * entry_.channels * 2;
    scratch_.resize(bytes);
    // At the end n is 0 and the file is left alone, so a normal end is not recorded as a failure.
    if (n > 0 && !file_.Read(entry_.dataOffset + position_ * entry_.channels * 2, scratch_.data(), bytes)) {
      // The failure sticks: Seek does not clear it, and later reads return 0.
      failed_ = true;
      return 0;
    }
    for (uint32_t i = 0; i < n * entry_.channels; ++i) {
      // The int16_t cast restores the sign before scaling: 0x8000 becomes -1.0 and 0x7FFF just
      // under 1.0.
      out[i] = static_cast<float>(static_cast<int16_t>(qon::LoadLE16(scratch_.data() + i * 2))) / 32768.0f;
    }
    position_ += n;
    return n;
  }
  bool Seek(uint64_t frame) override {
    if (frame > entry_.length) return false;
    position_ = frame;
    return true;
  }
  bool Failed() const override { return failed_; }
  int Channels() const override { return entry_.channels; }

 private:
  // Held by reference, so the file must outlive the decoder.
  BlockFile& file_;
  BankEntry entry_;
  uint64_t position_ = 0;
  bool failed_ = false;
  std::vector<uint8_t> scratch_;
};

class UserDecoder : public Decoder {
 public:
  UserDecoder(int channels, int bytesPerSample, uint32_t requestBytes, UserReadCallback read, void* context)
      : channels_(channels), bytesPerSample_(bytesPerSample), read_(read), context_(context) {
    const uint32_t frameBytes = static_cast<uint32_t>(channels * bytesPerSample);
    // Rounds down to whole frames, but never below one: with 4-byte frames, 1001 becomes 1000 and
    // 3 becomes 4.
    requestBytes_ = std::max(frameBytes, requestBytes / frameBytes * frameBytes);
    chunk_.resize(requestBytes_);
  }
  // Whole requests only: the callback always sees requests of the declared size.
  uint32_t Read(float* out, uint32_t frames) override {
    const uint32_t frameBytes = static_cast<uint32_t>(channels_ * bytesPerSample_);
    uint32_t done = 0;
    while (done < frames) {
      // Frames left from the last request are used up before the callback runs again, so the sizes
      // passed to Read need not match the request size.
      if (have_ == used_) {
        read_(chunk_.data(), requestBytes_, context_);
        have_ = requestBytes_ / frameBytes;
        used_ = 0;
      }
      const uint32_t n = std::min(frames - done, have_ - used_);
      const uint8_t* src = chunk_.data() + used_ * frameBytes;
      for (uint32_t i = 0; i < n * static_cast<uint32_t>(channels_); ++i) {
        out[done * channels_ + i] = bytesPerSample_ == 1
                                        ? static_cast<float>(static_cast<int8_t>(src[i])) / 128.0f
                                        : static_cast<float>(static_cast<int16_t>(qon::LoadLE16(src + i * 2))) / 32768.0f;
      }
      used_ += n;
      done += n;
    }
    return done;
  }
  bool Seek(uint64_t) override { return true; }  // a generated signal has no position to go back to
  bool Failed() const override { return false; }
  int Channels() const override { return channels_; }

 private:
  int channels_;
  int bytesPerSample_;
  UserReadCallback read_;
  void* context_;
  uint32_t requestBytes_ = 0;
  std::vector<uint8_t> chunk_;
  uint32_t have_ = 0;  // frames in chunk_
  uint32_t used_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenEntryDecoder(BlockFile& file, const BankEntry& entry) {
  if (!entry.usable || !file.IsOpen()) return nullptr;
  if (entry.codec == static_cast<uint8_t>(Codec::kPcm16)) return std::make_unique<PcmDecoder>(file, entry);
  if (entry.codec == static_cast<uint8_t>(Codec::kVorbis)) return OpenVorbisDecoder(file, entry);
  return nullptr;
}

std::unique_ptr<Decoder> OpenUserDecoder(int channels, int bytesPerSample, uint32_t requestBytes,
                                         UserReadCallback read, void* context) {
  // These checks also keep the frame size nonzero, which the constructor divides by.
  if ((channels != 1 && channels != 2) || (bytesPerSample != 1 && bytesPerSample != 2) || !read) return nullptr;
  return std::make_unique<UserDecoder>(channels, bytesPerSample, requestBytes, read, context);
}

}  // namespace mixer
