/*
 * Decodes ahead into a ring of interleaved frames that Pop drains. Start or Restart positions the
 * decoder and fills a first chunk, then DecodeAhead tops the ring up when NeedsData reports room.
 * decodeMutex guards the decoder and ringMutex_ the ring's counters; where both are held,
 * decodeMutex is taken first. Pop takes only ringMutex_, so it does not wait for a chunk to be
 * decoded.
 */
#include "audio/backend/stream_source.h"

#include <algorithm>

namespace mixer {

namespace {
constexpr uint32_t kChunkFrames = 2048;
}

void StreamSource::Start(const std::function<std::unique_ptr<Decoder>(BlockFile&)>& makeDecoder, uint64_t frame,
                         uint64_t length, int loops, uint32_t ringFrames) {
  std::lock_guard<std::mutex> decodeLock(decodeMutex);
  decoder_.reset();
  decoder_ = makeDecoder(file_);
  if (decoder_ && frame > 0 && !decoder_->Seek(frame)) decoder_.reset();
  // Without a decoder one channel is assumed, so the ring still gets a valid size and Pop reports
  // the end at once.
  channels_ = decoder_ ? decoder_->Channels() : 1;
  length_ = length;
  loops_ = loops;
  decodePosition_ = frame;
  decoderDone_ = decoder_ == nullptr;
  {
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    // Room for at least two chunks, so one can be decoded while another is still being played.
    ringCapacity_ = std::max<uint32_t>(ringFrames, kChunkFrames * 2);
    ring_.assign(static_cast<size_t>(ringCapacity_) * channels_, 0.0f);
    ringHead_ = 0;
    ringCount_ = 0;
    ringEnded_ = decoderDone_;
  }
  // ringMutex_ must be released by now, since this call locks it again and std::mutex is not
  // recursive.
  DecodeChunkLocked(kChunkFrames);
}

// Reuses the open decoder, length and ring, and discards whatever was still buffered.
bool StreamSource::Restart(uint64_t frame, int loops) {
  std::lock_guard<std::mutex> decodeLock(decodeMutex);
  if (!decoder_) return false;
  loops_ = loops;
  {
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    ringHead_ = 0;
    ringCount_ = 0;
    ringEnded_ = false;
  }
  decoderDone_ = false;
  if (!decoder_->Seek(frame)) {
    decoderDone_ = true;
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    ringEnded_ = true;
    return false;
  }
  decodePosition_ = frame;
  DecodeChunkLocked(kChunkFrames);
  return true;
}

void StreamSource::Stop() {
  std::lock_guard<std::mutex> decodeLock(decodeMutex);
  decoder_.reset();
  decoderDone_ = true;
  std::lock_guard<std::mutex> ringLock(ringMutex_);
  ringCount_ = 0;
  ringEnded_ = true;
}

uint32_t StreamSource::DecodeChunkLocked(uint32_t frames) {
  if (decoderDone_ || !decoder_) return 0;
  uint32_t space = 0;
  uint32_t tail = 0;
  {
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    space = ringCapacity_ - ringCount_;
    // A Pop after this leaves the tail valid, because it moves the head up by what it takes off
    // the count: head 3000 and count 1000 give 4000, as do 3500 and 500.
    if (ringCapacity_ > 0) tail = (ringHead_ + ringCount_) % ringCapacity_;
  }
  frames = std::min(frames, space);
  if (frames == 0) return 0;
  // The decoder writes straight into the ring's free slots without the ring
  // lock: the reader only touches filled slots and moves the head forward,
  // and everything else that changes the ring holds decodeMutex as we do.
  uint32_t got = 0;
  bool finished = false;
  while (got < frames) {
    const uint32_t slot = (tail + got) % ringCapacity_;
    uint32_t want = std::min(frames - got, ringCapacity_ - slot);  // up to the ring's wrap
    if (length_ > 0) want = static_cast<uint32_t>(std::min<uint64_t>(want, length_ - decodePosition_));
    const uint32_t n = want > 0 ? decoder_->Read(ring_.data() + static_cast<size_t>(slot) * channels_, want) : 0;
    got += n;
    decodePosition_ += n;
    const bool atEnd = length_ > 0 && decodePosition_ >= length_;
    if (decoder_->Failed() || (n < want && !atEnd)) {
      finished = true;  // broken data ends the stream where it breaks
      break;
    }
    if (atEnd || (want > 0 && n == 0)) {
      // A negative loops_ is never counted down and repeats endlessly; 2 gives two more passes.
      // Each pass begins at frame 0, even if playback started later, and continues filling the
      // same chunk, so no gap arises.
      if (loops_ != 0 && length_ > 0 && decoder_->Seek(0)) {
        if (loops_ > 0) --loops_;
        decodePosition_ = 0;
        continue;
      }
      finished = true;
      break;
    }
  }
  std::lock_guard<std::mutex> ringLock(ringMutex_);
  // The new frames become visible to Pop only here, once they are fully written.
  ringCount_ += got;
  if (finished) {
    decoderDone_ = true;
    ringEnded_ = true;
  }
  return got;
}

bool StreamSource::DecodeAhead(uint32_t wantFrames) {
  std::lock_guard<std::mutex> decodeLock(decodeMutex);
  bool any = false;
  for (;;) {
    uint32_t count = 0;
    {
      std::lock_guard<std::mutex> ringLock(ringMutex_);
      count = ringCount_;
      // Checked before each chunk, so the ring can end up above wantFrames: asking for 3000 on an
      // empty ring of 4096 decodes two chunks.
      if (count >= wantFrames || count >= ringCapacity_ || ringEnded_) break;
    }
    if (DecodeChunkLocked(kChunkFrames) == 0) break;
    any = true;
  }
  return any;
}

bool StreamSource::NeedsData() {
  std::lock_guard<std::mutex> ringLock(ringMutex_);
  return !ringEnded_ && ringCapacity_ - ringCount_ >= kChunkFrames;
}

uint32_t StreamSource::Pop(float* out, uint32_t frames, bool* ended) {
  std::lock_guard<std::mutex> ringLock(ringMutex_);
  const uint32_t n = std::min(frames, ringCount_);
  // With capacity 4096, head 4000 and n 300, 96 frames come from the end and 204 from the start.
  const uint32_t run = std::min(n, ringCapacity_ - ringHead_);  // up to the ring's wrap, then from its start
  const size_t channels = static_cast<size_t>(channels_);
  std::copy_n(ring_.data() + ringHead_ * channels, run * channels, out);
  std::copy_n(ring_.data(), (n - run) * channels, out + run * channels);
  if (ringCapacity_ > 0) ringHead_ = (ringHead_ + n) % ringCapacity_;
  ringCount_ -= n;
  *ended = ringEnded_ && ringCount_ == 0;
  return n;
}

}  // namespace mixer
