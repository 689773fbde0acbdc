/*
 * Inflates or deflates one zlib stream through block buffers, moving compressed bytes from or to
 * the inner stream. Reading pulls input into A, inflates it into B and copies from B to the
 * caller; writing deflates the caller's bytes straight into B, which goes to the inner stream when
 * it is full. Init has to succeed first, and the mode it sets decides which path works. lock_
 * guards the zlib state and the position within Read, Write and Flush, while async requests go
 * through the shared AsyncIO service.
 */
#include "runtime/io/compressed_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/heap.h"
#include "runtime/io/async_io.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/type_descriptor.h"

namespace qon {

namespace {

// zlib's memory comes from the stream's heap like its buffers.
voidpf HeapAlloc(voidpf opaque, uInt items, uInt size) {
  return static_cast<Heap*>(opaque)->Allocate(static_cast<size_t>(items) * size);
}
void HeapFree(voidpf opaque, voidpf address) { static_cast<Heap*>(opaque)->Free(address); }

}  // namespace

uint8_t* CompressedStreamBase::AllocateBlock() {
  if (heap_ != nullptr) {
    return static_cast<uint8_t*>(heap_->Allocate(blockSize_));
  }
  return new (std::nothrow) uint8_t[blockSize_];
}

void CompressedStreamBase::FreeBlock(uint8_t* block) {
  if (block == nullptr) {
    return;
  }
  if (heap_ != nullptr) {
    heap_->Free(block);
  } else {
    delete[] block;
  }
}

void CompressedStreamBase::SetUpZlib() {
  // Null zalloc and zfree tell zlib to use its own default allocator, so having no heap needs no
  // further setup.
  zlib_ = z_stream{};
  if (heap_ != nullptr) {
    zlib_.zalloc = &HeapAlloc;
    zlib_.zfree = &HeapFree;
    zlib_.opaque = heap_;
  }
}

// The derived part is already destroyed here, so the inner stream can no longer be reached;
// CloseBase does not ask for it.
CompressedStreamBase::~CompressedStreamBase() { CloseBase(); }

bool CompressedStreamBase::Init(int32_t mode, uint32_t blockSize, uint32_t size, Heap* heap) {
  // An earlier use is closed before mode_ changes, because CloseBase picks inflateEnd or
  // deflateEnd by the old mode.
  CloseBase();
  mode_ = mode;
  blockSize_ = blockSize != 0 ? blockSize : kDefaultBlockSize;
  size_ = mode == kModeRead ? size : 0;
  position_ = 0;
  heap_ = heap != nullptr ? heap : FileSystem::Instance().GetHeap();
  ended_ = false;
  outputPending_ = false;
  blockA_ = AllocateBlock();
  blockB_ = AllocateBlock();
  // Both ranges start empty, so the first Read finds nothing to copy and has to call Refill.
  consumedA_ = fillA_ = blockA_;
  currentB_ = endB_ = blockB_;
  SetUpZlib();
  open_ = true;
  if (blockA_ == nullptr || blockB_ == nullptr) {
    CloseBase();
    return false;
  }
  if (mode == kModeWrite) {
    if (deflateInit(&zlib_, Z_DEFAULT_COMPRESSION) != Z_OK) {
      CloseBase();
      return false;
    }
    zlibReady_ = true;
    zlib_.next_out = blockB_;
    zlib_.avail_out = blockSize_;
  }
  // Read mode starts zlib on the first input, so a stream that is never read costs no zlib state.
  return open_;
}

void CompressedStreamBase::DoClose() {
  if (open_) {
    CancelPendingRequests();
    Flush();
  }
  CloseBase();
}

void CompressedStreamBase::CancelPendingRequests() { AsyncIO::Instance().CancelStreamRequests(this); }

void CompressedStreamBase::CloseBase() {
  if (open_) {
    CancelPendingRequests();
  }
  if (zlibReady_) {
    if (mode_ == kModeRead) {
      inflateEnd(&zlib_);
    } else {
      deflateEnd(&zlib_);
    }
    zlibReady_ = false;
  }
  FreeBlock(blockA_);
  FreeBlock(blockB_);
  blockA_ = consumedA_ = fillA_ = nullptr;
  blockB_ = currentB_ = endB_ = nullptr;
  open_ = false;
}

// Overwrites A from its start, so Read calls it only once the earlier input is used up. A zero
// read leaves ended_ unset, and a later Read asks the inner stream again.
bool CompressedStreamBase::Refill() {
  const uint32_t got = GetInnerStream().Read(blockA_, blockSize_);
  if (got == 0) {
    return false;
  }
  consumedA_ = blockA_;
  fillA_ = blockA_ + got;
  if (!zlibReady_) {
    if (inflateInit(&zlib_) != Z_OK) {
      ended_ = true;
      return false;
    }
    zlibReady_ = true;
  }
  return true;
}

uint32_t CompressedStreamBase::Read(void* buffer, uint32_t count) {
  ScopedLock guard(lock_);
  if (!open_ || mode_ != kModeRead) {
    return 0;
  }
  // Never deliver past the size given at open, whatever the zlib data holds.
  const uint32_t wanted = std::min(count, size_ - std::min(position_, size_));
  // With size_ 50000, position_ 30000 and count 30000, wanted is min(30000, 20000) = 20000.
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t total = 0;
  while (total < wanted) {
    // Leftover output from an earlier call goes out first; when B is empty, take is 0 and the loop
    // falls through to inflate.
    const uint32_t take = std::min(static_cast<uint32_t>(endB_ - currentB_), wanted - total);
    std::memcpy(out + total, currentB_, take);
    currentB_ += take;
    total += take;
    if (total == wanted) {
      break;
    }
    if (ended_) {
      break;
    }
    // Pending output is fetched before more input. If B was filled exactly, A is used up and zlib
    // holds nothing more, inflate returns Z_BUF_ERROR, the flag clears and the next pass refills.
    if (consumedA_ == fillA_ && !outputPending_) {
      if (!Refill()) {
        break;  // the inner stream ended before the zlib stream did: a short read
      }
    }
    zlib_.next_in = consumedA_;
    zlib_.avail_in = static_cast<uInt>(fillA_ - consumedA_);
    zlib_.next_out = blockB_;
    zlib_.avail_out = blockSize_;
    const int result = inflate(&zlib_, Z_SYNC_FLUSH);
    consumedA_ = zlib_.next_in;
    currentB_ = blockB_;
    endB_ = zlib_.next_out;
    // A full output block may leave more output inside zlib even with no input left.
    outputPending_ = zlib_.avail_out == 0;
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result == Z_BUF_ERROR) {
      outputPending_ = false;  // no progress possible without more input
    } else if (result != Z_OK) {
      ended_ = true;  // damaged data: keep what was inflated, then stop
    }
  }
  position_ += total;
  return total;
}

bool CompressedStreamBase::WriteBlock(uint32_t bytes) {
  return GetInnerStream().Write(blockB_, bytes) == bytes;
}

uint32_t CompressedStreamBase::Write(const void* buffer, uint32_t count) {
  ScopedLock guard(lock_);
  if (!open_ || mode_ != kModeWrite || !zlibReady_ || ended_) {
    return 0;
  }
  zlib_.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  zlib_.avail_in = count;
  while (zlib_.avail_in > 0) {
    if (zlib_.avail_out == 0) {
      // B is sent only when full, so accepted bytes can sit in B or inside zlib until Flush.
      if (!WriteBlock(blockSize_)) {
        ended_ = true;  // the inner stream refused: nothing more can be written
        break;
      }
      zlib_.next_out = blockB_;
      zlib_.avail_out = blockSize_;
    }
    if (deflate(&zlib_, Z_NO_FLUSH) != Z_OK) {
      ended_ = true;
      break;
    }
  }
  const uint32_t accepted = count - zlib_.avail_in;
  // The buffer belongs to the caller, so zlib must not keep a pointer to it for the later Z_FINISH
  // call.
  zlib_.next_in = nullptr;
  zlib_.avail_in = 0;
  position_ += accepted;
  size_ += accepted;
  return accepted;
}

bool CompressedStreamBase::FinishDeflate() {
  for (;;) {
    const int result = deflate(&zlib_, Z_FINISH);
    // B may already hold output from Write: with 4096-byte blocks and avail_out at 1000, at least
    // 3096 bytes go out. If B arrived full, deflate reports Z_BUF_ERROR, and emptying B lets the
    // next pass continue.
    const uint32_t produced = blockSize_ - zlib_.avail_out;
    if (produced > 0 && !WriteBlock(produced)) {
      return false;
    }
    zlib_.next_out = blockB_;
    zlib_.avail_out = blockSize_;
    if (result == Z_STREAM_END) {
      return true;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      return false;
    }
  }
}

void CompressedStreamBase::Flush() {
  ScopedLock guard(lock_);
  if (!open_) {
    return;
  }
  // Only the first Flush in write mode finishes the stream; once ended_ is set, later calls just
  // flush the inner stream.
  if (mode_ == kModeWrite && zlibReady_ && !ended_) {
    FinishDeflate();
    ended_ = true;  // the zlib stream is complete; no write may follow
  }
  GetInnerStream().Flush();
}

AsyncReadRef CompressedStreamBase::ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                             void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueRead(this, buffer, count, offset, priority, userData, completion);
}

AsyncReadRef CompressedStreamBase::WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                              void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueWrite(this, buffer, count, offset, priority, userData, completion);
}

uint32_t CompressedStreamBase::Seek(int64_t, SeekOrigin) { return Tell(); }

uint32_t CompressedStreamBase::SetPosition(uint32_t) { return Tell(); }

uint32_t CompressedStreamBase::Tell() {
  ScopedLock guard(lock_);
  return position_;
}

uint32_t CompressedStreamBase::GetSize() {
  ScopedLock guard(lock_);
  return size_;
}

uint32_t CompressedStreamBase::SetSize(uint32_t) { return GetSize(); }

// The template "CompressedStream" with its one argument, FileStream; the
// generic form names its parameter with the placeholder "T0".
template <>
TypeDescriptor& CompressedStream<FileStream>::GetTypeDescriptor() const {
  // These function statics are built on the first call, in this order, since descriptor points at
  // generic and at the argument list.
  static TypeDescriptor placeholder("T0", "qon::placeholders", 0, 0);
  static const TypeDescriptor* const genericArguments[] = {&placeholder};
  static TypeDescriptor generic("CompressedStream", "qon", 0, kStreamTypeFlags, 0, nullptr, nullptr, nullptr, nullptr,
                                genericArguments, 1);
  static const TypeDescriptor* const arguments[] = {&FileStream::StaticTypeDescriptor()};
  static TypeDescriptor descriptor("CompressedStream", "qon", sizeof(CompressedStream<FileStream>), kStreamTypeFlags, 0,
                                   nullptr, nullptr, nullptr, nullptr, arguments, 1, &generic);
  return descriptor;
}

// An explicit specialization must be declared before the instantiation that would otherwise
// generate it, so this stays below GetTypeDescriptor.
template class CompressedStream<FileStream>;

}  // namespace qon
