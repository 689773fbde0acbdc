#pragma once
// The sound bank file ("ZBNK"): one file holds many sub-sounds, addressed by
// their index in the table. The reader here and the bank builder share these
// definitions; docs/formats/sound-bank.md describes the layout.
//
// Header, 16 bytes, little-endian:
//   0  4  magic "ZBNK"
//   4  4  version (1)
//   8  4  sub-sound count
//  12  4  table offset from the start of the file
// Table: count entries of 84 bytes:
//   0 64  name, zero-terminated (unused bytes zero)
//  64  1  codec (1 PCM 16-bit, 2 Ogg Vorbis)
//  65  1  channels (1 or 2)
//  66  2  reserved, 0
//  68  4  sample rate (8,000-192,000)
//  72  4  length in frames
//  76  4  data offset from the start of the file
//  80  4  data size in bytes

#include <cstdint>
#include <string>
#include <vector>

namespace mixer {

inline constexpr uint8_t kBankMagic[4] = {'Z', 'B', 'N', 'K'};
inline constexpr uint32_t kBankVersion = 1;
inline constexpr uint32_t kBankHeaderSize = 16;
inline constexpr uint32_t kBankEntrySize = 84;
inline constexpr uint32_t kBankNameSize = 64;
inline constexpr uint32_t kBankMaxEntries = 65535;
inline constexpr uint32_t kMinSampleRate = 8000;
inline constexpr uint32_t kMaxSampleRate = 192000;

enum class Codec : uint8_t { kPcm16 = 1, kVorbis = 2 };

struct BankEntry {
  std::string name;       // empty when the name field had no terminator
  bool nameValid = false;
  uint8_t codec = 0;
  uint8_t channels = 0;
  uint32_t rate = 0;
  uint32_t length = 0;    // frames
  uint32_t dataOffset = 0;
  uint32_t dataSize = 0;
  bool usable = false;    // codec, format and data range check out
};

// Reads bytes at an offset of the bank; false when they cannot be had.
class BankByteSource {
 public:
  virtual ~BankByteSource() = default;
  virtual uint32_t Size() const = 0;
  virtual bool Read(uint64_t offset, void* buffer, uint32_t count) = 0;
};

// Parses the header and the table. False (with a reason) when the file is not
// a bank or its table does not fit; a bad entry only makes that entry unusable.
bool ReadBankTable(BankByteSource& source, std::vector<BankEntry>* entries, std::string* error);

}  // namespace mixer
