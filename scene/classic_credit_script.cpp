/*
 * Turns a validated credits file into one flat byte block. Build walks the sections and their
 * entries in file order and passes each item to a BlockWriter, which writes straight into the
 * script's own buffer. The writer remembers an overflow, so Build tests for it once, after the end
 * byte, and then stores the final length. The load callback supplies the engine's charset as the
 * source of the maker's bytes, and on success hands the finished script over as a raw pointer that
 * the free callback deletes.
 */
#include "scene/classic_credit_script.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "classic/engine/resource_memory.h"
#include "runtime/debug_log.h"
#include "runtime/resource_blob.h"
#include "runtime/string.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/credits_format.h"

namespace Credits {
namespace {

namespace fmt = credits_format;

constexpr uint8_t kHeader[] = {0, 0, 0, 0, 0, 0, 'S', 'C', 'R', 'P', 0, 0, 0, 0, 0x33, 0xB3, 0x78, 0x10, 0xFF};
constexpr uint8_t kMakerFrame[] = {0x33, 0xB3, 0x00, 0x10, 0xFF};
constexpr uint8_t kTextEnd[] = {0xFE, 0x01, 0xFF, 0x02, 0x00};
constexpr uint8_t kEnd = 0xA0;
constexpr uint8_t kLeftValue = 5;
constexpr uint8_t kRightValue = 13;
constexpr uint16_t kFirstPairX = 160;
constexpr uint16_t kFirstPairY = 23;
constexpr int64_t kHoldTicksPerSecond = 180;
constexpr uint32_t kCounterLimit = 13;

// Appends to the fixed buffer; once something does not fit, nothing more is
// written and the build fails.
class BlockWriter {
 public:
  BlockWriter(uint8_t* buffer, uint32_t capacity) : buffer_(buffer), capacity_(capacity) {}

  // position_ never passes capacity_, so the subtraction cannot wrap. A piece that does not fit is
  // dropped whole, and the flag then stops later pieces too, even ones small enough to fit.
  void Bytes(const uint8_t* bytes, size_t count) {
    if (overflow_ || count > capacity_ - position_) {
      overflow_ = true;
      return;
    }
    std::memcpy(buffer_ + position_, bytes, count);
    position_ += static_cast<uint32_t>(count);
  }
  template <size_t N>
  void Bytes(const uint8_t (&bytes)[N]) {
    Bytes(bytes, N);
  }
  void Byte(uint8_t value) { Bytes(&value, 1); }
  void U16(uint16_t value) {
    // Low byte first: 160 is written as A0 00 and 23 as 17 00.
    const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Bytes(bytes);
  }

  // 14 FF [42 v] [41 x y] 4B text FE 01 FF 02 00.
  void Text(std::string_view text, int value, bool pair) {
    Byte(0x14);
    Byte(0xFF);
    // A negative value leaves the 42 item out altogether, which is how Blank writes its single
    // space.
    if (value >= 0) {
      Byte(0x42);
      Byte(static_cast<uint8_t>(value));
    }
    if (pair) {
      Byte(0x41);
      U16(kFirstPairX);
      U16(kFirstPairY);
    }
    Byte(0x4B);
    Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Bytes(kTextEnd);
  }
  void Blank() { Text(" ", -1, false); }

  // 2E, the hold in 1/180 s as 24 bits, two blanks without the end marks, 2E 5A 00 00.
  void Hold(float seconds) {
    // Whole seconds, truncated; a value no 32-bit integer holds counts as 0.
    const int64_t whole =
        std::isfinite(seconds) && std::fabs(seconds) < 2147483648.0f ? static_cast<int64_t>(seconds) : 0;
    // The product is taken in 64 bits and then cut to its low 24. A hold of 2.9 s becomes 2, then
    // 360 ticks or 0x168, written 68 01 00. A negative hold wraps: -1 s gives 0xFFFF4C.
    const uint32_t ticks = static_cast<uint32_t>(whole * kHoldTicksPerSecond) & 0xFFFFFFu;
    const uint8_t hold[] = {0x2E, static_cast<uint8_t>(ticks), static_cast<uint8_t>(ticks >> 8),
                            static_cast<uint8_t>(ticks >> 16)};
    Bytes(hold);
    const uint8_t blank[] = {0x14, 0xFF, 0x4B, 0x20, 0x00};
    Bytes(blank);
    Bytes(blank);
    const uint8_t tail[] = {0x2E, 0x5A, 0x00, 0x00};
    Bytes(tail);
  }

  bool Overflowed() const { return overflow_; }
  uint32_t Position() const { return position_; }

 private:
  uint8_t* buffer_;
  uint32_t capacity_;
  uint32_t position_ = 0;
  bool overflow_ = false;
};

}  // namespace

std::unique_ptr<ClassicCreditScript> ClassicCreditScript::Build(const blob::Ref& header, MakerSource maker,
                                                                std::string* error) {
  auto script = std::make_unique<ClassicCreditScript>();
  // The writer keeps a bare pointer into the script's buffer. The script is on the heap and stays
  // put until Build returns, so the pointer holds.
  BlockWriter out(script->buffer_, kCapacity);
  out.Bytes(kHeader);
  bool makerWritten = false;
  const uint32_t sectionCount = header.Count(fmt::kSections);
  for (uint32_t s = 0; s < sectionCount && !makerWritten; ++s) {
    const blob::Ref section = header.Element(fmt::kSections, fmt::kSectionSize, s);
    const float hold = section.F32(fmt::kHoldTime);
    const uint32_t entryCount = section.Count(fmt::kEntries);
    // Starts again with each section. A pair adds 3 and a right text alone adds 1; lines and
    // joined left texts add nothing.
    uint32_t counter = 0;
    for (uint32_t e = 0; e < entryCount && !makerWritten; ++e) {
      const blob::Ref entry = section.Element(fmt::kEntries, fmt::kEntrySize, e);
      const char* left = entry.Text(fmt::kLeftText);
      const char* right = entry.Text(fmt::kRightText);
      if (right != nullptr && left != nullptr) {
        // The last entry has no successor, so a null reference stands in and joinsNext comes out
        // false.
        const blob::Ref next =
            e + 1 < entryCount ? section.Element(fmt::kEntries, fmt::kEntrySize, e + 1) : blob::Ref();
        const bool joinsNext =
            !next.IsNull() && next.Text(fmt::kLeftText) != nullptr && next.Text(fmt::kRightText) == nullptr;
        // After four pairs the counter is 12, and 12 + 3 passes 13, so the fifth pair is preceded
        // by a hold. The counter is not set back by a hold, so later unjoined pairs in the section
        // get one as well.
        if (!joinsNext && counter + 3 > kCounterLimit) out.Hold(hold);
        if (e != 0) out.Blank();
        out.Text(left, kLeftValue, e == 0);
        // The joined text goes between this pair's left and right texts. The loop still visits the
        // next entry, which has no right text and so falls through to the line branch.
        if (joinsNext) out.Text(next.Text(fmt::kLeftText), kLeftValue, false);
        out.Text(right, kRightValue, false);
        counter += 3;
      } else if (right != nullptr) {
        out.Text(right, kRightValue, false);
        counter += 1;
      } else if (const char* line = entry.Text(fmt::kLineText); line != nullptr) {
        // The maker's block closes the script: makerWritten ends both loops and also suppresses
        // the hold of its own section. The source is asked only on reaching this line, so files
        // without it build even when the source has nothing.
        if (std::strcmp(line, kMakerLine) == 0) {
          uint8_t bytes[kMakerBytes];
          if (maker == nullptr || !maker(bytes)) {
            if (error != nullptr) *error = "the classic engine does not hold the maker's block whole";
            return nullptr;
          }
          out.Bytes(kMakerFrame);
          out.Bytes(bytes);
          out.Bytes(kMakerFrame);
          makerWritten = true;
        } else {
          out.Text(line, kRightValue, false);
        }
      }
    }
    if (entryCount > 0 && !makerWritten) out.Hold(hold);
  }
  out.Byte(kEnd);
  // Earlier writes report nothing themselves, so this test must come after the end byte, the last
  // write that could overflow.
  if (out.Overflowed()) {
    if (error != nullptr) *error = "the block would pass 32,768 bytes";
    return nullptr;
  }
  script->position_ = out.Position();
  return script;
}

bool ReadClassicMakerBlock(uint8_t* out) {
  // Only a block already in memory: a read here never makes the engine load.
  if (!vrask::isGlobLoaded(vrask::kResCharset, kClassicMakerCharset)) return false;
  // The copy reads up to byte 2014 + 317 = 2331, so a block of 2,330 bytes is refused and one of
  // 2,331 is enough.
  if (vrask::getGlobSize(vrask::kResCharset, kClassicMakerCharset) <
      kClassicMakerOffset + ClassicCreditScript::kMakerBytes) {
    return false;
  }
  const uint8_t* block = vrask::getGlob(vrask::kResCharset, kClassicMakerCharset);
  if (block == nullptr) return false;
  std::memcpy(out, block + kClassicMakerOffset, ClassicCreditScript::kMakerBytes);
  return true;
}

}  // namespace Credits

void* LoadClassicCreditScriptResource(qon::ResourceManager*, const qon::String* name,
                                      qon::ResourceLoadContext* context) {
  std::unique_ptr<qon::ResourceBlob> blob(blob::LoadBlob(name->CStr(), context, credits_format::kCreditsRecord));
  if (!blob) return nullptr;
  std::string error;
  std::unique_ptr<Credits::ClassicCreditScript> script =
      Credits::ClassicCreditScript::Build(blob::Ref::Header(*blob), &Credits::ReadClassicMakerBlock, &error);
  if (!script) {
    qon::DebugLog("classic credit script %s: %s\n", name->CStr(), error.c_str());
    return nullptr;
  }
  // Ownership leaves the smart pointer here; the object must later go to
  // FreeClassicCreditScriptResource, which knows its real type.
  return script.release();
}

// The engine's tables are the engine's: the free touches only the script.
void FreeClassicCreditScriptResource(void* script) { delete static_cast<Credits::ClassicCreditScript*>(script); }
