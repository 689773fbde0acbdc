#pragma once
// qon::TextReader: the character-level reader interface (characters, byte
// runs, strings, lines). qon::StreamReaderBase implements it over any stream;
// qon::StreamReader<qon::MemoryStream> reads a memory stream's buffer directly.
//
// Lines end at LF, at CR (which also takes the character after it, the LF of a
// CR-LF pair), or at the end of the data. ReadLine returns false when the line
// ended at the end of the data (or at a NUL byte): a last line without a line
// break is not reported as a line. A line longer than the buffer gives its
// first n characters; the next character is dropped and the rest comes back as
// a line of its own.

#include <cstdint>

#include "runtime/io/stream.h"
#include "runtime/string_base.h"

namespace qon {

class TextReader {
 public:
  virtual ~TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  virtual void Close() = 0;                                        // detach from the stream
  virtual char ReadChar() = 0;                                     // 0 at the end of the data
  virtual uint32_t ReadString(StringBase& string, uint32_t max) = 0;  // min(capacity, max) bytes at most
  virtual uint32_t ReadBytes(void* buffer, uint32_t n) = 0;        // NUL after the bytes: buffer holds n + 1
  virtual char PeekChar() = 0;                                     // 0 at the end or when the stream cannot seek
  virtual void PeekString(StringBase& string, uint32_t n) = 0;
  virtual void PeekBytes(void* buffer, uint32_t n) = 0;
  virtual bool ReadLine(StringBase& line) = 0;                     // at most the line's capacity characters
  virtual bool ReadLine(char* buffer, uint32_t n) = 0;             // n characters and a NUL
  virtual uint32_t ReadString(StringBase& string) = 0;             // up to the capacity
  virtual uint32_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual bool CanSeek() = 0;

  bool IsOpen() const { return open_; }

 protected:
  TextReader() = default;

  bool open_ = false;
};

// The line rule shared by every reader; Reader provides ReadChar.
template <typename Reader>
bool ReadTextLine(Reader& reader, char* buffer, uint32_t n) {
  uint32_t i = 0;
  char ch;
  for (;;) {
    ch = reader.ReadChar();
    if (i < n && ch != 0 && ch != '\n' && ch != '\r') {
      buffer[i++] = ch;
      continue;
    }
    break;
  }
  buffer[i] = 0;
  if (ch == '\r') {
    return reader.ReadChar() != 0;
  }
  return ch != 0;
}

}  // namespace qon
