// Ogg Vorbis sub-sounds through libvorbisfile, reading the entry's byte range
// through the bank's block file. Seeks and lengths are sample-exact.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/backend/block_file.h"
#include "audio/backend/decoder.h"

namespace mixer {

namespace {

// A window of the bank's block file that libvorbisfile sees as a whole file. cursor counts from
// start, not from the file's beginning, and stays within 0 to size: reads are clamped to what is
// left and seeks outside are refused, so size - cursor cannot wrap.
struct Range {
  BlockFile* file;
  uint64_t start;
  uint64_t size;
  uint64_t cursor;
};

size_t rangeRead(void* buffer, size_t size, size_t count, void* source) {
  Range& r = *static_cast<Range*>(source);
  if (size == 0) return 0;
  const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(size) * count, r.size - r.cursor);
  if (want == 0) return 0;
  if (!r.file->Read(r.start + r.cursor, buffer, static_cast<uint32_t>(want))) {
    // libvorbisfile gets 0 both at the end of the data and on a failed read, and tells them apart
    // by errno.
    errno = EIO;
    return 0;
  }
  r.cursor += want;
  return static_cast<size_t>(want / size);
}

int rangeSeek(void* source, ogg_int64_t offset, int whence) {
  Range& r = *static_cast<Range*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(r.cursor);
  else if (whence == SEEK_END) base = static_cast<int64_t>(r.size);
  const int64_t target = base + offset;
  // A target equal to size is valid, because libvorbisfile seeks to the end to learn the length.
  if (target < 0 || target > static_cast<int64_t>(r.size)) return -1;
  r.cursor = static_cast<uint64_t>(target);
  return 0;
}

long rangeTell(void* source) { return static_cast<long>(static_cast<Range*>(source)->cursor); }

class VorbisDecoder : public Decoder {
 public:
  ~VorbisDecoder() override {
    if (open_) ov_clear(&file_);
  }
  bool Open(BlockFile& file, const BankEntry& entry) {
    range_ = Range{&file, entry.dataOffset, entry.dataSize, 0};
    channels_ = entry.channels;
    length_ = entry.length;
    // The close callback is null because the block file belongs to the caller; it has to outlive
    // the decoder. libvorbisfile keeps the address of range_, so the decoder must not move once
    // opened.
    const ov_callbacks callbacks = {rangeRead, rangeSeek, nullptr, rangeTell};
    if (ov_open_callbacks(&range_, &file_, nullptr, 0, callbacks) != 0) return false;
    // Set before the checks below, so that the destructor also clears a stream they reject.
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels != entry.channels || static_cast<uint32_t>(info->rate) != entry.rate) return false;
    // With a single logical stream the format checked above holds for every frame, so Read can
    // ignore section and index pcm by channels_.
    if (ov_streams(&file_) != 1) return false;
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    return total == static_cast<ogg_int64_t>(entry.length);
  }
  uint32_t Read(float* out, uint32_t frames) override {
    uint32_t done = 0;
    while (done < frames && !failed_ && position_ < length_) {
      float** pcm = nullptr;
      int section = 0;
      // Stops at the table's length: at position 900 of 1000, a request for 256 frames asks for
      // 100, and Read returns 100 without setting failed_. One call may give fewer frames than
      // asked, hence the loop.
      const long want = static_cast<long>(std::min<uint64_t>(frames - done, length_ - position_));
      const long got = ov_read_float(&file_, &pcm, static_cast<int>(std::min<long>(want, 4096)), &section);
      if (got < 0) {
        if (got == OV_HOLE) continue;  // a gap in the data: go on with what follows
        failed_ = true;
        break;
      }
      if (got == 0) {
        failed_ = position_ < length_;  // the table promised more
        break;
      }
      float* frames = out + static_cast<size_t>(done) * channels_;
      if (channels_ == 2) {
        const float* left = pcm[0];
        const float* right = pcm[1];
        for (long i = 0; i < got; ++i) {
          frames[i * 2] = left[i];
          frames[i * 2 + 1] = right[i];
        }
      } else {
        for (long i = 0; i < got; ++i) {
          for (int c = 0; c < channels_; ++c) frames[i * channels_ + c] = pcm[c][i];
        }
      }
      done += static_cast<uint32_t>(got);
      position_ += static_cast<uint64_t>(got);
    }
    return done;
  }
  bool Seek(uint64_t frame) override {
    // Seeking to length_ itself is allowed, and the next Read then returns 0 without failing. A
    // failure is final, since failed_ is never reset.
    if (frame > length_ || failed_) return false;
    if (ov_pcm_seek(&file_, static_cast<ogg_int64_t>(frame)) != 0) {
      failed_ = true;
      return false;
    }
    position_ = frame;
    return true;
  }
  bool Failed() const override { return failed_; }
  int Channels() const override { return channels_; }

 private:
  OggVorbis_File file_;
  Range range_{};
  int channels_ = 0;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
  bool open_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(BlockFile& file, const BankEntry& entry) {
  auto decoder = std::make_unique<VorbisDecoder>();
  if (!decoder->Open(file, entry)) return nullptr;
  return decoder;
}

}  // namespace mixer
