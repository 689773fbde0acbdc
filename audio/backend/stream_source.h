#pragma once
// The decode-ahead state of one stream: the decoder of the sub-sound that
// plays and a ring of decoded frames between the decoder (the stream thread,
// or the pulling thread in manual mode) and the mixer.
//
// Locks: decodeMutex guards the decoder and is held while a chunk decodes;
// ringMutex guards the ring and is held only to copy frames in or out. A
// thread that holds decodeMutex may take ringMutex, never the other way round.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/backend/bank_format.h"
#include "audio/backend/block_file.h"
#include "audio/backend/decoder.h"

namespace mixer {

class StreamSource {
 public:
  StreamSource() = default;
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  // Sets the decoder (already positioned at frame), the loops (0 none, -1
  // forever, else that many times back to the start) and the ring size,
  // empties the ring and decodes a first chunk. length 0 = endless.
  // makeDecoder runs under decodeMutex, so it may read File(); it returns null
  // for data that does not decode, and the stream then ends at once.
  void Start(const std::function<std::unique_ptr<Decoder>(BlockFile&)>& makeDecoder, uint64_t frame,
             uint64_t length, int loops, uint32_t ringFrames);
  // Moves the decoder to frame with the loops given and refills; false when the decoder refuses.
  bool Restart(uint64_t frame, int loops);
  void Stop();                             // drops the decoder: the stream rests
  // Decodes until the ring holds at least wantFrames frames or is full; returns whether it decoded anything.
  bool DecodeAhead(uint32_t wantFrames);
  // Copies up to frames frames out of the ring; *ended when nothing more will come.
  uint32_t Pop(float* out, uint32_t frames, bool* ended);
  bool NeedsData();                        // room for a chunk and the decoder has more
  int Channels() const { return channels_; }

  BlockFile& File() { return file_; }      // the bank file; used under decodeMutex
  std::mutex decodeMutex;

 private:
  uint32_t DecodeChunkLocked(uint32_t frames);  // decodeMutex held

  BlockFile file_;
  std::unique_ptr<Decoder> decoder_;
  uint64_t length_ = 0;
  uint64_t decodePosition_ = 0;
  int loops_ = 0;  // loops left at the decode position: 0 none, -1 forever
  bool decoderDone_ = true;
  int channels_ = 1;

  std::mutex ringMutex_;
  std::vector<float> ring_;
  uint32_t ringCapacity_ = 0;  // frames
  uint32_t ringHead_ = 0;      // frame index of the oldest frame
  uint32_t ringCount_ = 0;
  bool ringEnded_ = false;     // the decoder is done: what is in the ring is the rest
};

}  // namespace mixer
