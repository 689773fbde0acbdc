#pragma once
// The packed archive's on-disk layout, shared by the reader (PackedArchive)
// and the writer (tools/packer). Every number both sides must agree on lives
// here; neither side restates one. All fields are little-endian and are read
// and written field by field.
//
//   header      40 bytes at offset 0
//   hash table  count x u32 name hashes, sorted ascending (unsigned)
//   entry table count x 20-byte entries, entry i belongs to hash i
//   data area   member bytes; entry offsets are relative to its start

#include <cstdint>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"

namespace qon::packed {

constexpr uint32_t kMagic = MakeTag('K', 'A', 'P', 'Q');
constexpr float kVersion = 1.0f;

constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kHashRecordSize = 4;
constexpr uint32_t kEntrySize = 20;

// Header field offsets.
constexpr uint32_t kHeaderMagicAt = 0;
constexpr uint32_t kHeaderVersionAt = 4;
constexpr uint32_t kHeaderHashTableOffsetAt = 8;
constexpr uint32_t kHeaderEntryTableOffsetAt = 12;
constexpr uint32_t kHeaderMemberCountAt = 16;  // informational: the writer stores the count, the reader ignores it
constexpr uint32_t kHeaderDataOffsetAt = 20;
constexpr uint32_t kHeaderHashTableBytesAt = 24;
constexpr uint32_t kHeaderEntryTableBytesAt = 28;
constexpr uint32_t kHeaderReserved32At = 32;  // written 0, never read
constexpr uint32_t kHeaderReserved36At = 36;  // written 0, never read

// Entry field offsets.
constexpr uint32_t kEntryOffsetAt = 0;
constexpr uint32_t kEntryReserved4At = 4;  // written 0, never read
constexpr uint32_t kEntryStoredSizeAt = 8;
constexpr uint32_t kEntryUnpackedSizeAt = 12;
constexpr uint32_t kEntryFlagsAt = 16;

constexpr uint32_t kEntryFlagCompressed = 1;  // the member is one zlib stream; other bits are ignored

struct Header {
  uint32_t magic = 0;
  float version = 0.0f;
  uint32_t hashTableOffset = 0;
  uint32_t entryTableOffset = 0;
  uint32_t memberCount = 0;
  uint32_t dataOffset = 0;
  uint32_t hashTableBytes = 0;
  uint32_t entryTableBytes = 0;
};

struct Entry {
  uint32_t offset = 0;  // relative to the data area
  uint32_t storedSize = 0;
  uint32_t unpackedSize = 0;
  uint32_t flags = 0;

  bool IsCompressed() const { return (flags & kEntryFlagCompressed) != 0; }
};

inline Header LoadHeader(const uint8_t* bytes) {  // bytes holds kHeaderSize bytes
  Header h;
  h.magic = LoadLE32(bytes + kHeaderMagicAt);
  h.version = LoadLEFloat(bytes + kHeaderVersionAt);
  h.hashTableOffset = LoadLE32(bytes + kHeaderHashTableOffsetAt);
  h.entryTableOffset = LoadLE32(bytes + kHeaderEntryTableOffsetAt);
  h.memberCount = LoadLE32(bytes + kHeaderMemberCountAt);
  h.dataOffset = LoadLE32(bytes + kHeaderDataOffsetAt);
  h.hashTableBytes = LoadLE32(bytes + kHeaderHashTableBytesAt);
  h.entryTableBytes = LoadLE32(bytes + kHeaderEntryTableBytesAt);
  return h;
}

inline void StoreHeader(const Header& h, uint8_t* bytes) {  // writes kHeaderSize bytes
  StoreLE32(bytes + kHeaderMagicAt, h.magic);
  StoreLEFloat(bytes + kHeaderVersionAt, h.version);
  StoreLE32(bytes + kHeaderHashTableOffsetAt, h.hashTableOffset);
  StoreLE32(bytes + kHeaderEntryTableOffsetAt, h.entryTableOffset);
  StoreLE32(bytes + kHeaderMemberCountAt, h.memberCount);
  StoreLE32(bytes + kHeaderDataOffsetAt, h.dataOffset);
  StoreLE32(bytes + kHeaderHashTableBytesAt, h.hashTableBytes);
  StoreLE32(bytes + kHeaderEntryTableBytesAt, h.entryTableBytes);
  StoreLE32(bytes + kHeaderReserved32At, 0);
  StoreLE32(bytes + kHeaderReserved36At, 0);
}

inline Entry LoadEntry(const uint8_t* bytes) {  // bytes holds kEntrySize bytes
  Entry e;
  e.offset = LoadLE32(bytes + kEntryOffsetAt);
  e.storedSize = LoadLE32(bytes + kEntryStoredSizeAt);
  e.unpackedSize = LoadLE32(bytes + kEntryUnpackedSizeAt);
  e.flags = LoadLE32(bytes + kEntryFlagsAt);
  return e;
}

inline void StoreEntry(const Entry& e, uint8_t* bytes) {  // writes kEntrySize bytes
  StoreLE32(bytes + kEntryOffsetAt, e.offset);
  StoreLE32(bytes + kEntryReserved4At, 0);
  StoreLE32(bytes + kEntryStoredSizeAt, e.storedSize);
  StoreLE32(bytes + kEntryUnpackedSizeAt, e.unpackedSize);
  StoreLE32(bytes + kEntryFlagsAt, e.flags);
}

// The name hash a member is stored under: the program's name hash of its
// canonical path (lower case, '/' separators, no leading or trailing '/').
// The hash folds case and treats '\' as '/', so only the separators at the
// ends must be trimmed before hashing.
inline uint32_t MemberNameHash(const char* canonicalName) { return HashName(canonicalName); }

}  // namespace qon::packed
