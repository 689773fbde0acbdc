/*
 * Builds a checked, read-only view over a costume block in the resource heap. CostumeData::of
 * measures the block and validates its format and fixed tables once; the accessors then follow the
 * offsets in those tables and check where they lead against the data size. The view copies and
 * owns none of the data, so callers must take a new one once the block may have moved.
 */
#include "classic/graphics/costume.h"

#include <algorithm>

#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {
constexpr uint32_t kChunkHeader = 8;
constexpr uint32_t kPaletteOffset = 8;
}  // namespace

CostumeData CostumeData::of(int actor, int costume) {
  CostumeData c;
  c.number_ = costume;
  const uint8_t* chunk = getGlob(kResCostume, costume);
  if (!chunk) fatalError("Actor %d costume %d not found", actor, costume);
  const uint32_t held = getGlobSize(kResCostume, costume);
  // The smaller of the block and the size stored in its header counts; that size is read only when
  // all 8 header bytes are there.
  const uint32_t length = held < kChunkHeader ? held : std::min(held, qon::LoadBE32(chunk + 4));
  c.data_ = chunk + kChunkHeader;
  c.size_ = length > kChunkHeader ? length - kChunkHeader : 0;
  if (c.size_ < kPaletteOffset) fatalError("Actor %d costume %d cut short (%u bytes)", actor, costume, c.size_);
  const uint8_t format = c.data_[7];
  c.format_ = format & 0x7F;
  c.mirror_ = (format & 0x80) != 0;
  if (c.format_ != 0x58 && c.format_ != 0x59 && c.format_ != 0x60 && c.format_ != 0x61) {
    fatalError("Actor %d costume %d invalid", actor, costume);
  }
  c.colours_ = (c.format_ & 1) ? 32 : 16;
  c.highestAnim_ = c.data_[6];
  const uint32_t tables = kPaletteOffset + static_cast<uint32_t>(c.colours_);
  // The command table offset, the 16 frame-table offsets and every animation offset.
  const uint32_t header = tables + 2 + 2 * 16 + 2 * static_cast<uint32_t>(c.highestAnim_ + 1);
  // Passing this check lets paletteEntry, animOffset and frameOffset read the tables directly,
  // given arguments in range. With 16 colours and highest entry 0 the header needs 24 + 2 + 32 + 2
  // = 60 bytes.
  if (header > c.size_) {
    fatalError("Actor %d costume %d cut short (%u bytes, header needs %u)", actor, costume, c.size_, header);
  }
  c.commandTable_ = qon::LoadLE16(c.data_ + tables);
  return c;
}

void CostumeData::outside(const char* what, uint32_t offset) const {
  fatalError("Costume %d: %s at %u outside its %u bytes", number_, what, offset, size_);
}

uint8_t CostumeData::byteAt(uint32_t offset) const {
  if (offset >= size_) outside("byte", offset);
  return data_[offset];
}

uint16_t CostumeData::wordAt(uint32_t offset) const {
  // After the first test the subtraction cannot wrap, whereas offset + 2 could.
  if (offset >= size_ || size_ - offset < 2) outside("word", offset);
  return qon::LoadLE16(data_ + offset);
}

uint8_t CostumeData::paletteEntry(int i) const { return data_[kPaletteOffset + static_cast<uint32_t>(i)]; }

uint16_t CostumeData::animOffset(int entry) const {
  return qon::LoadLE16(data_ + kPaletteOffset + colours_ + 2 + 2 * 16 + 2 * static_cast<uint32_t>(entry));
}

uint8_t CostumeData::command(uint32_t index) const {
  const uint32_t at = commandTable_ + index;
  if (at >= size_) outside("command", at);
  return data_[at];
}

uint16_t CostumeData::frameOffset(int limb, int image) const {
  const uint16_t table = qon::LoadLE16(data_ + kPaletteOffset + colours_ + 2 + 2 * static_cast<uint32_t>(limb));
  return wordAt(table + 2 * static_cast<uint32_t>(image));
}

}  // namespace vrask
