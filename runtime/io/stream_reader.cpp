/*
 * Reads characters, byte runs and lines through a stream's own calls or, for a memory stream,
 * straight from its buffer. The memory reader advances a position of its own, so the stream's
 * position goes stale during direct reads; operations that go through the stream copy the position
 * out first and back in afterwards. Closing hands the final position back before the stream
 * pointer is dropped. Both readers feed the same ReadTextLine template, which keeps their line
 * splitting identical.
 */
#include "runtime/io/stream_reader.h"

#include <algorithm>

namespace qon {

// --- StreamReaderBase ---

bool StreamReaderBase::Attach(IStream* stream, bool borrowed) {
  // Close is virtual, so a memory reader writes its position back to the old stream before stream_
  // is overwritten.
  Close();
  open_ = true;
  stream_ = stream;
  borrowed_ = borrowed;
  // Runs after stream_ is set, because the memory reader's override takes its data, size and
  // position from it.
  OnAttach();
  return open_;
}

void StreamReaderBase::Close() {
  if (!open_) {
    return;
  }
  if (stream_ != nullptr && !borrowed_) {
    stream_->Close();
  }
  stream_ = nullptr;
  open_ = false;
}

char StreamReaderBase::ReadChar() {
  char ch = 0;
  if (stream_ == nullptr || stream_->Read(&ch, 1) != 1) {
    return 0;
  }
  return ch;  // a single byte needs no swap, whatever the attribute
}

uint32_t StreamReaderBase::ReadBytes(void* buffer, uint32_t n) {
  const uint32_t got = stream_ != nullptr ? stream_->Read(buffer, n) : 0;
  // Written even when nothing was read: with got = 0 the NUL lands at index 0 and the buffer holds
  // an empty string.
  static_cast<char*>(buffer)[got] = 0;
  return got;
}

uint32_t StreamReaderBase::ReadString(StringBase& string, uint32_t max) {
  const uint32_t n = std::min<uint32_t>(string.GetCapacity(), max);
  return ReadBytes(string.GetWritableBuffer(), n);
}

uint32_t StreamReaderBase::ReadString(StringBase& string) { return ReadString(string, string.GetCapacity()); }

char StreamReaderBase::PeekChar() {
  if (stream_ == nullptr || !stream_->CanSeek()) {
    return 0;
  }
  char ch = 0;
  if (stream_->Read(&ch, 1) != 1) {
    return 0;
  }
  stream_->SetPosition(stream_->Tell() - 1);
  return ch;
}

void StreamReaderBase::PeekBytes(void* buffer, uint32_t n) {
  if (CanSeek()) {
    ReadBytes(buffer, n);
    static_cast<char*>(buffer)[0] = 0;
  }
}

void StreamReaderBase::PeekString(StringBase& string, uint32_t n) {
  if (CanSeek()) {
    ReadString(string, n);
    string.Clear();
  }
}

bool StreamReaderBase::ReadLine(char* buffer, uint32_t n) { return ReadTextLine(*this, buffer, n); }

bool StreamReaderBase::ReadLine(StringBase& line) {
  return ReadLine(line.GetWritableBuffer(), line.GetCapacity());
}

uint32_t StreamReaderBase::Seek(int64_t offset, SeekOrigin origin) {
  return stream_ != nullptr ? stream_->Seek(offset, origin) : 0;
}

bool StreamReaderBase::CanSeek() { return stream_ != nullptr && stream_->CanSeek(); }

// --- StreamReader<MemoryStream> ---

void StreamReader<MemoryStream>::OnAttach() {
  auto* memory = static_cast<MemoryStream*>(stream_);
  data_ = memory != nullptr ? memory->GetData() : nullptr;
  size_ = memory != nullptr ? memory->GetSize() : 0;
  SyncFromStream();
}

void StreamReader<MemoryStream>::SyncToStream() {
  if (stream_ != nullptr) stream_->SetPosition(position_);
}

void StreamReader<MemoryStream>::SyncFromStream() { position_ = stream_ != nullptr ? stream_->Tell() : 0; }

void StreamReader<MemoryStream>::Close() {
  if (open_) {
    // Must precede the base Close, which nulls stream_ and would leave nothing to write the
    // position to.
    SyncToStream();
  }
  StreamReaderBase::Close();
  data_ = nullptr;
  position_ = size_ = 0;
}

char StreamReader<MemoryStream>::ReadChar() { return ReadCharDirect(); }

char StreamReader<MemoryStream>::PeekChar() { return position_ < size_ ? data_[position_] : 0; }

uint32_t StreamReader<MemoryStream>::ReadBytes(void* buffer, uint32_t n) {
  // After one ReadChar from the start, position_ is 1 while the stream is still at 0; without this
  // step the first byte would be delivered twice.
  SyncToStream();
  const uint32_t got = StreamReaderBase::ReadBytes(buffer, n);
  SyncFromStream();
  return got;
}

bool StreamReader<MemoryStream>::ReadLine(char* buffer, uint32_t n) {
  struct Direct {
    StreamReader* reader;
    char ReadChar() { return reader->ReadCharDirect(); }
  } direct{this};
  return ReadTextLine(direct, buffer, n);
}

bool StreamReader<MemoryStream>::ReadLine(StringBase& line) {
  return ReadLine(line.GetWritableBuffer(), line.GetCapacity());
}

uint32_t StreamReader<MemoryStream>::Seek(int64_t offset, SeekOrigin origin) {
  SyncToStream();
  const uint32_t position = StreamReaderBase::Seek(offset, origin);
  SyncFromStream();
  return position;
}

}  // namespace qon
