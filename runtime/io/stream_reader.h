#pragma once
// qon::StreamReaderBase reads text from any qon::IStream, one virtual stream
// call per character. qon::StreamReader<qon::MemoryStream> reads the memory
// stream's buffer directly: no virtual call and no lock per character. It takes
// the stream's position and size when it attaches; read the stream only through
// the reader while it is attached.

#include <cstdint>

#include "runtime/io/memory_stream.h"
#include "runtime/io/text_reader.h"

namespace qon {

class StreamReaderBase : public TextReader {
 public:
  StreamReaderBase() = default;
  ~StreamReaderBase() override { Close(); }

  // Closes first. A borrowed stream is only forgotten on Close; an owned one is closed.
  bool Attach(IStream* stream, bool borrowed);
  void Close() override;

  char ReadChar() override;
  uint32_t ReadString(StringBase& string, uint32_t max) override;
  uint32_t ReadBytes(void* buffer, uint32_t n) override;
  char PeekChar() override;
  void PeekString(StringBase& string, uint32_t n) override;  // reads n bytes, leaves "" in string
  void PeekBytes(void* buffer, uint32_t n) override;         // reads n bytes, leaves a NUL at the start
  bool ReadLine(StringBase& line) override;
  bool ReadLine(char* buffer, uint32_t n) override;
  uint32_t ReadString(StringBase& string) override;
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;
  bool CanSeek() override;

  IStream* GetStream() const { return stream_; }

 protected:
  virtual void OnAttach() {}

  IStream* stream_ = nullptr;
  bool borrowed_ = false;
};

template <typename S>
class StreamReader;

template <>
class StreamReader<MemoryStream> final : public StreamReaderBase {
 public:
  StreamReader() = default;
  ~StreamReader() override { Close(); }

  void Close() override;  // leaves the stream at the reader's position, then detaches
  char ReadChar() override;
  uint32_t ReadBytes(void* buffer, uint32_t n) override;
  char PeekChar() override;
  bool ReadLine(StringBase& line) override;
  bool ReadLine(char* buffer, uint32_t n) override;
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;

  char ReadCharDirect() {  // the non-virtual core of ReadChar
    if (position_ >= size_) {
      return 0;
    }
    return data_[position_++];  // a single byte needs no swap, whatever the attribute
  }

 private:
  void OnAttach() override;
  void SyncToStream();    // the stream's position = ours
  void SyncFromStream();  // ours = the stream's position

  const char* data_ = nullptr;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
};

}  // namespace qon
