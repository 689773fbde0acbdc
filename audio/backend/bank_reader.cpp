/*
 * Reads a sound bank's header and sub-sound table from a byte source into a list of entries. The
 * header is checked before the table is fetched in one read, and then each row is decoded on its
 * own. A fault in the header or the table's extent fails the whole call, while a fault in one row
 * only leaves that entry marked unusable, so positions in the list still match table indexes.
 */
#include <cstring>

#include "audio/backend/bank_format.h"
#include "runtime/byte_order.h"

namespace mixer {

namespace {

uint32_t le32(const uint8_t* p) { return qon::LoadLE32(p); }

BankEntry parseEntry(const uint8_t* bytes, uint32_t fileSize) {
  BankEntry entry;
  const void* zero = std::memchr(bytes, 0, kBankNameSize);
  if (zero) {
    entry.name.assign(reinterpret_cast<const char*>(bytes), static_cast<const uint8_t*>(zero) - bytes);
    entry.nameValid = true;
  }
  entry.codec = bytes[64];
  entry.channels = bytes[65];
  entry.rate = le32(bytes + 68);
  entry.length = le32(bytes + 72);
  entry.dataOffset = le32(bytes + 76);
  entry.dataSize = le32(bytes + 80);
  const bool codecKnown = entry.codec == static_cast<uint8_t>(Codec::kPcm16) || entry.codec == static_cast<uint8_t>(Codec::kVorbis);
  const bool formatOk = (entry.channels == 1 || entry.channels == 2) && entry.rate >= kMinSampleRate && entry.rate <= kMaxSampleRate;
  // Subtracting only after the offset check keeps the unsigned difference from wrapping. In a
  // 1000-byte file, offset 900 with size 200 fails because just 100 bytes remain.
  const bool rangeOk = entry.dataOffset <= fileSize && entry.dataSize <= fileSize - entry.dataOffset;
  bool sizeOk = true;
  if (entry.codec == static_cast<uint8_t>(Codec::kPcm16)) {
    // Widened to 64 bits because 0x80000000 mono frames times 2 would wrap to 0 in 32 bits. A
    // matching entry has, for example, 4800 mono frames and 9600 bytes.
    sizeOk = static_cast<uint64_t>(entry.length) * entry.channels * 2 == entry.dataSize;
  }
  entry.usable = codecKnown && formatOk && rangeOk && sizeOk;
  return entry;
}

}  // namespace

bool ReadBankTable(BankByteSource& source, std::vector<BankEntry>* entries, std::string* error) {
  entries->clear();
  const uint32_t size = source.Size();
  uint8_t header[kBankHeaderSize];
  if (size < kBankHeaderSize || !source.Read(0, header, kBankHeaderSize)) {
    *error = "shorter than a bank header";
    return false;
  }
  if (std::memcmp(header, kBankMagic, 4) != 0) {
    *error = "not a sound bank (magic)";
    return false;
  }
  if (le32(header + 4) != kBankVersion) {
    *error = "unknown bank version " + std::to_string(le32(header + 4));
    return false;
  }
  const uint32_t count = le32(header + 8);
  const uint32_t tableOffset = le32(header + 12);
  if (count > kBankMaxEntries) {
    *error = "too many sub-sounds: " + std::to_string(count);
    return false;
  }
  const uint64_t tableBytes = static_cast<uint64_t>(count) * kBankEntrySize;
  if (tableOffset > size || tableBytes > size - tableOffset) {
    *error = "sub-sound table outside the file";
    return false;
  }
  // The table is known to fit the file by now, which bounds this allocation. The largest count,
  // 65535, takes 5,504,940 bytes, so the 32-bit cast below loses nothing.
  std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
  if (tableBytes > 0 && !source.Read(tableOffset, table.data(), static_cast<uint32_t>(tableBytes))) {
    *error = "sub-sound table unreadable";
    return false;
  }
  entries->reserve(count);
  for (uint32_t i = 0; i < count; ++i) entries->push_back(parseEntry(table.data() + static_cast<size_t>(i) * kBankEntrySize, size));
  return true;
}

}  // namespace mixer
