// Corrupt banks: a broken header or table refuses the bank, a broken entry
// only its own sub-sound; nothing crashes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/audio_test_banks.h"
#include "audio/backend/bank_format.h"
#include "audio/backend/system.h"
#include "runtime/byte_order.h"
#include "tools/audio/bank_writer.h"

namespace mixer {
namespace {

// Builds small banks in memory, damages chosen bytes and checks how far the harm spreads. Each
// test starts from a fresh validBank, patches header or entry fields at their raw offsets and
// hands the bytes to ReadBankTable through a MemorySource; the Vorbis test instead writes them to
// a folder and plays them through a System. MemorySource refers to the caller's vector without
// copying it, so that vector must outlive the source.
class MemorySource : public BankByteSource {
 public:
  explicit MemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
  bool Read(uint64_t offset, void* buffer, uint32_t count) override {
    // Offset is checked first so that the subtraction cannot wrap, and count is compared with what
    // is left instead of being added to offset. In a 10-byte bank, offset 8 with count 2 passes
    // and count 3 fails.
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    std::copy_n(bytes_.data() + offset, count, static_cast<uint8_t*>(buffer));
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Two PCM sub-sounds and one Vorbis sub-sound.
std::vector<uint8_t> validBank() {
  std::vector<uint8_t> bytes;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
  // return void.
  EXPECT_TRUE(audiotools::WriteBank({audiotest::ConstantSound("first", 100, 400),
                                     audiotest::ConstantSound("second", 200, 400),
                                     audiotest::ToneSound("third", 440, 4000, 1, 48000, Codec::kVorbis)},
                                    &bytes, &error))
      << error;
  return bytes;
}

// Counts on the table following the header directly, as in validBank's output. The pointer goes
// into the vector, so resizing the vector invalidates it. The tests patch these offsets within an
// entry: name from 0, codec at 64, channels at 65, rate at 68, length at 72, data offset at 76 and
// data size at 80.
uint8_t* entry(std::vector<uint8_t>& bytes, int index) { return bytes.data() + kBankHeaderSize + index * kBankEntrySize; }

TEST(BankReader, ReadsWhatTheWriterWrote) {
  const std::vector<uint8_t> bytes = validBank();
  MemorySource source(bytes);
  std::vector<BankEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadBankTable(source, &entries, &error));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].name, "second");
  EXPECT_EQ(entries[1].length, 400u);
  // Length counts frames and dataSize bytes: 400 frames of two bytes each make 800.
  EXPECT_EQ(entries[1].dataSize, 800u);
  EXPECT_EQ(entries[2].codec, static_cast<uint8_t>(Codec::kVorbis));
  for (const BankEntry& e : entries) EXPECT_TRUE(e.usable && e.nameValid);

  // The writer refuses what the reader could not tell apart.
  std::vector<uint8_t> out;
  // Names that differ only in case count as duplicates.
  EXPECT_FALSE(audiotools::WriteBank({audiotest::ConstantSound("Same", 1, 10), audiotest::ConstantSound("SAME", 1, 10)}, &out, &error));
  // 64 characters would fill the whole name field and leave no room for the terminating zero.
  EXPECT_FALSE(audiotools::WriteBank({audiotest::ConstantSound(std::string(64, 'x'), 1, 10)}, &out, &error));
}

TEST(BankReader, CorruptHeadersAndTablesRefuseTheBank) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Header fields patched here are the version at 4, the count at 8 and the table offset at 12.
  // The huge values also catch 32-bit arithmetic: 0xFFFFFFF0 plus the table's size would wrap to a
  // small number that seems to lie inside the file. The cut table keeps entry 0 and five bytes of
  // entry 1.
  const Case cases[] = {
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"cut header", [](std::vector<uint8_t>& b) { b.resize(10); }},
      {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"version", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 4, 2); }},
      {"count past the file", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 8, 1000); }},
      {"huge count", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 8, 0xFFFFFFFF); }},
      {"table offset past the file", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 12, 0xFFFFFFF0); }},
      {"cut table", [](std::vector<uint8_t>& b) { b.resize(kBankHeaderSize + kBankEntrySize + 5); }},
  };
  for (const Case& c : cases) {
    // Every case damages its own copy, so no damage carries over to the next.
    std::vector<uint8_t> bytes = validBank();
    c.damage(bytes);
    MemorySource source(bytes);
    std::vector<BankEntry> entries;
    std::string error;
    EXPECT_FALSE(ReadBankTable(source, &entries, &error)) << c.what;
    // A refusal must also say why.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The table may lie anywhere in the file: one that ends on its last byte is
// whole; one byte more and it is refused.
TEST(BankReader, ATableEndingOnTheFilesLastByteIsWhole) {
  // Only the offset stored in the header moves by extra; the copied table stays where it is.
  for (const uint32_t extra : {0u, 1u}) {
    std::vector<uint8_t> bytes = validBank();
    const uint32_t table = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), bytes.begin() + kBankHeaderSize, bytes.begin() + kBankHeaderSize + 3 * kBankEntrySize);
    qon::StoreLE32(bytes.data() + 12, table + extra);  // one byte later: its last byte past the end
    MemorySource source(bytes);
    std::vector<BankEntry> entries;
    std::string error;
    EXPECT_EQ(ReadBankTable(source, &entries, &error), extra == 0) << extra << ": " << error;
    if (extra == 0) {
      ASSERT_EQ(entries.size(), 3u);
      EXPECT_EQ(entries[1].name, "second");
      // Entries stay usable after the table has moved, so their data offsets do not depend on
      // where the table lies.
      for (const BankEntry& e : entries) EXPECT_TRUE(e.usable) << e.name;
    }
  }
}

// The most sub-sounds a bank may hold are read (each entry failing alone);
// one more refuses the bank.
TEST(BankReader, TheMostSubSoundsAreReadAndOneMoreRefused) {
  for (const uint32_t count : {kBankMaxEntries, kBankMaxEntries + 1}) {
    // The file is exactly as long as header and table together, for both counts. The larger one
    // can therefore only be refused for its count, not for running past the end. Widening to
    // size_t keeps the product out of 32-bit arithmetic.
    std::vector<uint8_t> bytes(kBankHeaderSize + static_cast<size_t>(count) * kBankEntrySize, 0);
    const std::vector<uint8_t> header = validBank();
    // A real header supplies the fields that must be right; count and table offset are then
    // overwritten.
    std::copy_n(header.begin(), kBankHeaderSize, bytes.begin());
    qon::StoreLE32(bytes.data() + 8, count);
    qon::StoreLE32(bytes.data() + 12, kBankHeaderSize);
    MemorySource source(bytes);
    std::vector<BankEntry> entries;
    std::string error;
    const bool read = ReadBankTable(source, &entries, &error);
    EXPECT_EQ(read, count == kBankMaxEntries) << count << ": " << error;
    // A refused bank must leave the list empty, not partly filled.
    EXPECT_EQ(entries.size(), read ? count : 0u);
  }
}

TEST(BankReader, CorruptEntriesFailAlone) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool nameValid;
  };
  // Damage goes to the middle entry, so a neighbour on either side can show that it stayed intact.
  // For the PCM size, 401 frames would need 802 bytes while the entry still says 800. In the last
  // offset case the data starts 798 bytes before the end, so its 800 bytes run two past it.
  const Case cases[] = {
      {"codec", [](std::vector<uint8_t>& b) { entry(b, 1)[64] = 7; }, true},
      {"channels", [](std::vector<uint8_t>& b) { entry(b, 1)[65] = 3; }, true},
      {"rate", [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 1) + 68, 7999); }, true},
      {"pcm size", [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 1) + 72, 401); }, true},
      {"data past the file", [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 1) + 76, 0xFFFFFF00); }, true},
      {"size past the file", [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 1) + 80, 0xFFFFFFFF); }, true},
      // Offset and size each inside the file, the data two bytes past its end.
      {"data passes the file end",
       [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 1) + 76, static_cast<uint32_t>(b.size()) - 800 + 2); }, true},
      {"name without end", [](std::vector<uint8_t>& b) { std::fill(entry(b, 1), entry(b, 1) + 64, 'n'); }, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = validBank();
    c.damage(bytes);
    MemorySource source(bytes);
    std::vector<BankEntry> entries;
    std::string error;
    // Must be fatal, since the lines below index into entries.
    ASSERT_TRUE(ReadBankTable(source, &entries, &error)) << c.what;
    EXPECT_TRUE(entries[0].usable) << c.what;
    EXPECT_TRUE(entries[2].usable) << c.what;
    EXPECT_EQ(entries[1].nameValid, c.nameValid) << c.what;
    // For the name without an end only nameValid is checked; whether that entry is usable is left
    // open.
    if (c.nameValid) {
      EXPECT_FALSE(entries[1].usable) << c.what;
    }
  }

  // Data that ends on the file's last byte is whole.
  std::vector<uint8_t> bytes = validBank();
  // Start plus 800 bytes equals the file size exactly, the largest offset that still fits.
  qon::StoreLE32(entry(bytes, 1) + 76, static_cast<uint32_t>(bytes.size()) - 800);
  MemorySource source(bytes);
  std::vector<BankEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadBankTable(source, &entries, &error));
  EXPECT_TRUE(entries[1].usable);
}

TEST(BankReader, BrokenVorbisDataDoesNotPlay) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // These faults pass the table reader, since CreateSound must still return kOk; they show only
  // against the Vorbis data itself. The table claims 3999 frames where 4000 were encoded, or two
  // channels where the sound has one.
  const Case cases[] = {
      {"length disagrees", [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 2) + 72, 3999); }},
      {"channels disagree", [](std::vector<uint8_t>& b) { entry(b, 2)[65] = 2; }},
      {"headers overwritten", [](std::vector<uint8_t>& b) {
         // The data's position comes from the entry, so the overwrite hits the start of the Vorbis
         // data and leaves the table alone.
         const uint32_t at = qon::LoadLE32(entry(b, 2) + 76);
         std::fill(b.begin() + at, b.begin() + at + 64, 0x5A);
       }},
      {"data cut short", [](std::vector<uint8_t>& b) { qon::StoreLE32(entry(b, 2) + 80, qon::LoadLE32(entry(b, 2) + 80) / 2); }},
  };
  for (const Case& c : cases) {
    // Declared before the System and so destroyed after it: the System is gone before its folder
    // is.
    audiotest::DataFolder folder;
    std::vector<uint8_t> bytes = validBank();
    c.damage(bytes);
    folder.Write("bank.fsb", bytes);
    System system;
    system.Init(4, OutputMode::kManual);
    // Both ways of loading are tried, as a plain sound and as a stream.
    for (uint32_t mode : {uint32_t{kLoopOff}, uint32_t{kLoopOff | kCreateStream}}) {
      Sound* bank = nullptr;
      ASSERT_EQ(system.CreateSound("bank.fsb", mode, &bank), Result::kOk) << c.what;
      EXPECT_TRUE(bank->GetSubSound(0)->IsPlayable()) << c.what;
      Channel channel;
      // Either outcome is accepted: PlaySound may refuse the sub-sound, or it may start a channel
      // that has to be over after one mix.
      if (system.PlaySound(bank->GetSubSound(2), nullptr, false, &channel) == Result::kOk) {
        std::vector<float> out(4096 * 2);
        system.Mix(out.data(), 4096);  // a stream that cannot decode ends at once
        EXPECT_FALSE(channel.IsPlaying()) << c.what << " mode " << mode;
      }
      system.ReleaseSound(bank);
    }
  }
}

}  // namespace
}  // namespace mixer
