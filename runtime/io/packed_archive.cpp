#include "runtime/io/packed_archive.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "runtime/debug_log.h"
#include "runtime/io/compressed_stream.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/packed_file.h"
#include "runtime/io/packed_file_stream.h"

namespace qon {

PackedArchive::~PackedArchive() { Close(); }

bool PackedArchive::Open(IStream* stream, const Path& archivePath, Heap* heap) {
  Close();
  ScopedLock guard(lock_);
  archivePath_ = archivePath;
  stream_ = stream;
  heap_ = heap;
  open_ = true;
  openError_.clear();
  if (stream_ == nullptr || !stream_->IsOpen() || !ReadDirectory()) {
    if (openError_.empty()) {
      openError_ = "archive stream is not open";
    }
    DebugLog("PackedArchive::Open: '%s' refused: %s", archivePath_.GetText(), openError_.c_str());
    Close();
    return false;
  }
  return true;
}

void PackedArchive::Close() {
  ScopedLock guard(lock_);
  for (impl::PackedFile* member : openMembers_) {
    member->Orphan();
  }
  openMembers_.clear();
  hashes_.clear();
  hashes_.shrink_to_fit();
  entries_.clear();
  entries_.shrink_to_fit();
  count_ = 0;
  fileSize_ = 0;
  dataEnd_ = 0;
  backToBack_ = false;
  if (stream_ != nullptr) {
    stream_->Close();
    delete stream_;
    stream_ = nullptr;
  }
  if (open_) {
    archivePath_.Clear();
  }
  open_ = false;
}

bool PackedArchive::Refuse(const char* what, uint64_t value) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s (%" PRIu64 ")", what, value);
  openError_ = line;
  return false;
}

namespace {

// The parts as the writer lays them: the tables right after the header, the
// data area right after them, the members' ranges in offset order each
// beginning where the one before ended from offset 0 on, the last ending
// within 4 GiB of the file's start.
bool AreLaidBackToBack(const packed::Header& header, const std::vector<packed::Entry>& entries) {
  const uint64_t hashBytes = uint64_t{packed::kHashRecordSize} * entries.size();
  const uint64_t entryBytes = uint64_t{packed::kEntrySize} * entries.size();
  if (header.hashTableOffset != packed::kHeaderSize || header.entryTableOffset != packed::kHeaderSize + hashBytes ||
      header.dataOffset != packed::kHeaderSize + hashBytes + entryBytes) {
    return false;
  }
  const uint32_t dataOffset = header.dataOffset;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;  // offset, stored size
  ranges.reserve(entries.size());
  for (const packed::Entry& entry : entries) ranges.emplace_back(entry.offset, entry.storedSize);
  std::sort(ranges.begin(), ranges.end());
  uint64_t end = 0;
  for (const auto& [offset, size] : ranges) {
    if (offset != end) return false;
    end = offset + size;
  }
  return dataOffset + end <= (uint64_t{1} << 32);
}

}  // namespace

bool PackedArchive::ReadDirectory() {
  const uint64_t fileSize = stream_->GetSize();
  uint8_t headerBytes[packed::kHeaderSize] = {};
  stream_->Lock();  // the seeks and reads below belong together
  struct Unlocker {
    IStream* s;
    ~Unlocker() { s->Unlock(); }
  } unlocker{stream_};

  if (stream_->Seek(0, SeekOrigin::Begin) != 0 || stream_->Read(headerBytes, sizeof(headerBytes)) != sizeof(headerBytes)) {
    header_ = packed::Header{};
    return Refuse("file is shorter than the 40-byte header; size", fileSize);
  }
  header_ = packed::LoadHeader(headerBytes);
  if (header_.magic != packed::kMagic) {
    return Refuse("magic is not KAPQ; read", header_.magic);
  }
  if (!(header_.version == packed::kVersion)) {  // a NaN fails too
    return Refuse("version is not 1.0; bits", LoadLE32(headerBytes + packed::kHeaderVersionAt));
  }
  // Only whole records are read: a table size that is not a multiple of its
  // record size leaves the remainder unread (12 and 61 bytes hold 3 members).
  const uint32_t count = header_.hashTableBytes / packed::kHashRecordSize;
  if (header_.entryTableBytes / packed::kEntrySize != count) {
    return Refuse("entry table size does not match the member count; entry table bytes", header_.entryTableBytes);
  }
  const uint64_t hashBytes = static_cast<uint64_t>(count) * packed::kHashRecordSize;
  const uint64_t entryBytes = static_cast<uint64_t>(count) * packed::kEntrySize;
  if (header_.hashTableOffset + hashBytes > fileSize) {
    return Refuse("hash table passes the end of the file; offset", header_.hashTableOffset);
  }
  if (header_.entryTableOffset + entryBytes > fileSize) {
    return Refuse("entry table passes the end of the file; offset", header_.entryTableOffset);
  }

  // Only the tables are checked here. Members are checked one by one when they
  // are opened, so one damaged member never hides the intact ones; a table out
  // of order is searched as it stands (a member may then not be found, but a
  // search never yields another member's entry for a name).
  std::vector<uint8_t> raw(static_cast<size_t>(std::max(hashBytes, entryBytes)));
  if (stream_->Seek(header_.hashTableOffset, SeekOrigin::Begin) != header_.hashTableOffset ||
      stream_->Read(raw.data(), static_cast<uint32_t>(hashBytes)) != hashBytes) {
    return Refuse("hash table could not be read; offset", header_.hashTableOffset);
  }
  hashes_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    hashes_[i] = LoadLE32(raw.data() + i * packed::kHashRecordSize);
  }
  if (stream_->Seek(header_.entryTableOffset, SeekOrigin::Begin) != header_.entryTableOffset ||
      stream_->Read(raw.data(), static_cast<uint32_t>(entryBytes)) != entryBytes) {
    return Refuse("entry table could not be read; offset", header_.entryTableOffset);
  }
  entries_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    entries_[i] = packed::LoadEntry(raw.data() + i * packed::kEntrySize);
    dataEnd_ = std::max(dataEnd_, static_cast<uint64_t>(header_.dataOffset) + entries_[i].offset + entries_[i].storedSize);
  }
  count_ = count;
  fileSize_ = fileSize;
  backToBack_ = AreLaidBackToBack(header_, entries_);
  return true;
}

const packed::Entry* PackedArchive::Find(const Path& path) const {
  // A plain lower-bound search, written out: it must also behave on a table
  // that is out of order (it then lands somewhere, and the hash decides).
  const uint32_t hash = path.GetHash();
  size_t first = 0;
  size_t size = hashes_.size();
  while (size > 0) {
    const size_t half = size / 2;
    if (hashes_[first + half] < hash) {
      first += half + 1;
      size -= half + 1;
    } else {
      size = half;
    }
  }
  if (first == hashes_.size() || hashes_[first] != hash) {
    return nullptr;
  }
  return &entries_[first];
}

bool PackedArchive::Contains(const Path& path) {
  ScopedLock guard(lock_);
  return open_ && Find(path) != nullptr;
}

impl::PackedFile* PackedArchive::OpenMember(const Path& path, int32_t, int32_t) {
  ScopedLock guard(lock_);
  const packed::Entry* entry = open_ ? Find(path) : nullptr;
  if (entry == nullptr) {
    return nullptr;
  }
  // Computed wide: a wrapped offset must not land on another member's bytes.
  const uint64_t start = static_cast<uint64_t>(header_.dataOffset) + entry->offset;
  const uint64_t end = start + entry->storedSize;
  if (start > fileSize_ || (start == fileSize_ && entry->storedSize > 0)) {
    DebugLog("PackedArchive::OpenMember: '%s' in '%s' starts at %" PRIu64 ", past the end of the file (%" PRIu64
             " bytes); refused",
             path.GetText(), archivePath_.GetText(), start, fileSize_);
    return nullptr;
  }
  if (end > fileSize_) {
    // A cut member delivers the bytes that are there; its reads come up short.
    DebugLog("PackedArchive::OpenMember: '%s' in '%s' is cut: %" PRIu64 " of %u stored bytes are in the file",
             path.GetText(), archivePath_.GetText(), fileSize_ - start, entry->storedSize);
  }
  IStream* memberStream = nullptr;
  if (entry->IsCompressed()) {
    if (entry->storedSize == 0) {
      // A range of length 0 would mean "to the end of the file": other members' bytes.
      DebugLog("PackedArchive::OpenMember: compressed '%s' in '%s' holds no bytes; refused", path.GetText(),
               archivePath_.GetText());
      return nullptr;
    }
    auto* compressed = CompressedStream<FileStream>::Create(archivePath_, start, entry->storedSize,
                                                            kCompressedBlockSize, entry->unpackedSize, heap_);
    if (!compressed->IsOpen()) {
      // Refused for want of descriptors, the member is whole: its report can say so.
      if (platform::IsDescriptorShortage(errno)) platform::RememberOpenRefusedForWantOfDescriptors(path.GetText());
      delete compressed;
      return nullptr;
    }
    platform::ForgetOpenRefusal(path.GetText());
    memberStream = compressed;
  } else {
    memberStream = new PackedFileStream(stream_, static_cast<uint32_t>(start), entry->storedSize);
  }
  auto* file = new impl::PackedFile(this, memberStream, path);
  openMembers_.push_back(file);
  return file;
}

void PackedArchive::ForgetMember(impl::PackedFile* file) {
  ScopedLock guard(lock_);
  openMembers_.erase(std::remove(openMembers_.begin(), openMembers_.end(), file), openMembers_.end());
}

}  // namespace qon
