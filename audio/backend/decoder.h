#pragma once
// Decoders turn one sub-sound's bytes (or a user callback) into interleaved
// float frames. A decoder belongs to one sound or stream and is used by one
// thread at a time.

#include <cstdint>
#include <memory>

#include "audio/backend/bank_format.h"

namespace mixer {

class BlockFile;

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Up to frames frames into out (channels x frames floats); fewer only at the
  // end of the data or on a decoding error (then Failed()).
  virtual uint32_t Read(float* out, uint32_t frames) = 0;
  virtual bool Seek(uint64_t frame) = 0;  // false past the end or on error
  virtual bool Failed() const = 0;
  virtual int Channels() const = 0;
};

// PCM or Vorbis data of a bank entry read through the file; null when the
// entry is unusable or its data does not decode (Vorbis headers, length,
// channel count or rate that disagree with the table).
std::unique_ptr<Decoder> OpenEntryDecoder(BlockFile& file, const BankEntry& entry);

// A user stream: each request asks the callback for requestBytes bytes of
// signed 8-bit (bytesPerSample 1) or signed 16-bit little-endian samples.
using UserReadCallback = void (*)(void* data, uint32_t bytes, void* context);
std::unique_ptr<Decoder> OpenUserDecoder(int channels, int bytesPerSample, uint32_t requestBytes,
                                         UserReadCallback read, void* context);

}  // namespace mixer
