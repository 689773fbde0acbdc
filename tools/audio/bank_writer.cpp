/*
 * Packs sounds into one bank: a header, a table of fixed-size entries, then the encoded data of
 * each sound back to back. A first pass checks and encodes everything, because the size of Vorbis
 * data is known only after encoding and the table needs each offset. The second pass fills the
 * buffer, so *bytes is untouched when a sound is refused.
 */
#include "tools/audio/bank_writer.h"

#include <algorithm>
#include <set>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"

namespace audiotools {

bool WriteBank(const std::vector<BankSound>& sounds, std::vector<uint8_t>* bytes, std::string* error) {
  using namespace mixer;
  if (sounds.size() > kBankMaxEntries) {
    *error = "too many sounds";
    return false;
  }
  std::set<uint32_t> hashes;
  std::vector<std::vector<uint8_t>> data(sounds.size());
  for (size_t i = 0; i < sounds.size(); ++i) {
    const BankSound& s = sounds[i];
    // A name must be shorter than its field, so at least one zero byte follows it. An inner zero
    // would cut it short for the hash, which reads a C string.
    if (s.name.empty() || s.name.size() >= kBankNameSize || s.name.find('\0') != std::string::npos) {
      *error = "bad sound name \"" + s.name + "\"";
      return false;
    }
    // Catches a repeated name as well as two different names whose hashes collide.
    if (!hashes.insert(qon::HashName(s.name.c_str())).second) {
      *error = "two sounds share the name hash of \"" + s.name + "\"";
      return false;
    }
    // The channel check comes first, so the remainder never divides by zero. An odd number of
    // samples in stereo is refused, as it would end in half a frame.
    if ((s.channels != 1 && s.channels != 2) || s.rate < static_cast<int>(kMinSampleRate) ||
        s.rate > static_cast<int>(kMaxSampleRate) || s.samples.size() % static_cast<size_t>(s.channels) != 0) {
      *error = "unsupported format of \"" + s.name + "\"";
      return false;
    }
    if (s.codec == Codec::kPcm16) {
      data[i].resize(s.samples.size() * 2);
      for (size_t k = 0; k < s.samples.size(); ++k) qon::StoreLE16(data[i].data() + k * 2, static_cast<uint16_t>(s.samples[k]));
    } else if (!EncodeVorbis(s.samples, s.channels, s.rate, s.vorbisQuality, &data[i])) {
      *error = "Vorbis encoding of \"" + s.name + "\" failed";
      return false;
    }
  }
  const uint32_t tableOffset = kBankHeaderSize;
  uint64_t dataOffset = tableOffset + static_cast<uint64_t>(sounds.size()) * kBankEntrySize;
  uint64_t total = dataOffset;
  for (const auto& d : data) total += d.size();
  // Summed in 64 bits; below this limit the 32-bit sizes and offsets stored later cannot be cut
  // off.
  if (total > UINT32_MAX) {
    *error = "bank larger than 4 GB";
    return false;
  }
  // Zero-filled, so the rest of each name field and entry bytes 66 and 67, which are not written
  // below, stay 0.
  bytes->assign(static_cast<size_t>(total), 0);
  uint8_t* out = bytes->data();
  std::copy(kBankMagic, kBankMagic + 4, out);
  qon::StoreLE32(out + 4, kBankVersion);
  qon::StoreLE32(out + 8, static_cast<uint32_t>(sounds.size()));
  qon::StoreLE32(out + 12, tableOffset);
  for (size_t i = 0; i < sounds.size(); ++i) {
    const BankSound& s = sounds[i];
    uint8_t* entry = out + tableOffset + i * kBankEntrySize;
    std::copy(s.name.begin(), s.name.end(), entry);
    entry[64] = static_cast<uint8_t>(s.codec);
    entry[65] = static_cast<uint8_t>(s.channels);
    qon::StoreLE32(entry + 68, static_cast<uint32_t>(s.rate));
    // Counts frames, not samples: 2000 stereo samples are stored as 1000.
    qon::StoreLE32(entry + 72, static_cast<uint32_t>(s.samples.size() / static_cast<size_t>(s.channels)));
    // Counted from the start of the bank, and moved on by each sound's encoded size without
    // padding.
    qon::StoreLE32(entry + 76, static_cast<uint32_t>(dataOffset));
    qon::StoreLE32(entry + 80, static_cast<uint32_t>(data[i].size()));
    std::copy(data[i].begin(), data[i].end(), out + dataOffset);
    dataOffset += data[i].size();
  }
  return true;
}

}  // namespace audiotools
