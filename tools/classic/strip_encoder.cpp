/*
 * Turns a P5 file into an indexed picture and packs pictures and masks into tagged blocks of
 * 8-column strips. ReadIndexedPicture can supply the pixels; EncodeRoomImage cuts them up, sending
 * colours through EncodeStrip and mask bits, packed to one byte a row, through EncodeMaskStrip.
 * The contents of each block begin with a table of strip offsets counted from the block's own
 * start, header included, which is why 8 is added to them. The encoders index pixels without a
 * bounds check, so a picture must hold width times height of them.
 */
#include "tools/classic/strip_encoder.h"

#include <fstream>
#include <iterator>

#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"

namespace classic_builder {

// Sections: picture files, bit writer, strips, masks, image blocks.

namespace {

// Reads the next whitespace-separated header number; '#' starts a comment line.
bool headerNumber(const std::vector<uint8_t>& bytes, size_t* at, int* value) {
  while (*at < bytes.size()) {
    const uint8_t c = bytes[*at];
    if (c == '#') {
      while (*at < bytes.size() && bytes[*at] != '\n') ++*at;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++*at;
    } else {
      break;
    }
  }
  int64_t number = 0;
  const size_t start = *at;
  // Stopping at 100000 keeps a long run of digits from overflowing number; 99999 is the largest
  // value accepted.
  while (*at < bytes.size() && bytes[*at] >= '0' && bytes[*at] <= '9' && number < 100000) {
    number = number * 10 + (bytes[(*at)++] - '0');
  }
  if (*at == start || number >= 100000) return false;
  *value = static_cast<int>(number);
  return true;
}

// Least significant bit first, as the engine reads.
class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << used_);
      used_ = (used_ + 1) & 7;
    }
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  // Bits taken in the last byte; 0 means the next bit opens a new one.
  int used_ = 0;
};

std::vector<uint8_t> block(uint32_t tag, const std::vector<uint8_t>& contents) {
  std::vector<uint8_t> out(8);
  qon::StoreLE32(out.data(), tag);
  // The length counts the 8 header bytes, so adding it to a block's start gives the start of the
  // next block.
  qon::StoreBE32(out.data() + 4, static_cast<uint32_t>(contents.size() + 8));
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

}  // namespace

bool ReadIndexedPicture(const std::string& path, IndexedPicture* picture, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t at = 2;
  int width = 0, height = 0, maximum = 0;
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5' || !headerNumber(bytes, &at, &width) ||
      !headerNumber(bytes, &at, &height) || !headerNumber(bytes, &at, &maximum) || maximum != 255 ||
      at >= bytes.size()) {
    *error = "'" + path + "' is not a binary P5 picture with maximum value 255";
    return false;
  }
  ++at;  // the single whitespace byte before the pixels
  // 64 bits, since two sides of 99999 give about 10^10 pixels.
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (width == 0 || height == 0 || bytes.size() - at < count) {
    *error = "'" + path + "' holds fewer pixels than its " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  // The picture changes only after every check has passed, and its transparent index is left
  // alone.
  picture->width = width;
  picture->height = height;
  picture->pixels.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                         bytes.begin() + static_cast<ptrdiff_t>(at + count));
  return true;
}

std::vector<uint8_t> EncodeStrip(const IndexedPicture& picture, int x) {
  // p runs across the strip's 8 columns, then down: p = 10 is row 1, column 2.
  auto pixel = [&](int p) {
    return picture.pixels[static_cast<size_t>(p / 8) * picture.width + x + p % 8];
  };
  const int total = picture.height * 8;
  int largest = 0;
  bool transparent = false;
  for (int p = 0; p < total; ++p) {
    largest = pixel(p) > largest ? pixel(p) : largest;
    transparent = transparent || pixel(p) == picture.transparent;
  }
  // A largest colour of 31 needs 5 bits: 31 >> 4 is 1, but 31 >> 5 is 0. The method byte rises by
  // one for each bit above 4, which tells the decoder the literal width.
  int shift = 4;
  while (shift < 8 && (largest >> shift) != 0) ++shift;
  const uint8_t method = transparent ? vrask::kMethodCodeBRowsTransparent : vrask::kMethodCodeBRows;
  std::vector<uint8_t> strip = {static_cast<uint8_t>(method + shift - 4), pixel(0)};
  BitWriter bits;
  uint8_t colour = pixel(0);
  // The direction of the last step. Code 110 steps by -inc and keeps it, 111 steps by +inc and
  // flips it, and a literal sets it back to 1. From colour 10, the pixels 9, 10, 11 become 110,
  // 111, 110. A decoder must track inc in the same way.
  int inc = 1;
  // After each pixel but the last: how the next one follows from this one.
  for (int p = 1; p < total; ++p) {
    const uint8_t next = pixel(p);
    if (next == colour) {
      bits.Put(0, 1);
    } else if (next == static_cast<uint8_t>(colour - inc)) {
      // The casts wrap at a byte, so going from 0 to 255 is one step down.
      bits.Put(0b011, 3);  // 1, 1, 0
    } else if (next == static_cast<uint8_t>(colour + inc)) {
      bits.Put(0b111, 3);
      inc = -inc;
    } else {
      bits.Put(0b01, 2);  // 1, 0
      bits.Put(next, shift);
      inc = 1;
    }
    colour = next;
  }
  strip.insert(strip.end(), bits.bytes().begin(), bits.bytes().end());
  return strip;
}

std::vector<uint8_t> EncodeMaskStrip(const std::vector<uint8_t>& maskBytes) {
  std::vector<uint8_t> out;
  // A packet is either 0x80 | n and one byte to repeat n times, or n and then n literal bytes. {0,
  // 0, 0, 9, 9, 1} becomes 0x83 0, 0x03 9 9 1. n stops at 127 because bit 7 marks a run.
  size_t at = 0;
  auto runAt = [&](size_t i) {
    size_t n = 1;
    while (i + n < maskBytes.size() && maskBytes[i + n] == maskBytes[i] && n < 127) ++n;
    return n;
  };
  while (at < maskBytes.size()) {
    const size_t run = runAt(at);
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(0x80 | run));
      out.push_back(maskBytes[at]);
      at += run;
      continue;
    }
    // A pair stays among the literals, as a run packet for it would save nothing. The run at this
    // point is shorter than 3, so at least one byte is taken and the outer loop moves on.
    size_t end = at;
    while (end < maskBytes.size() && end - at < 127 && runAt(end) < 3) ++end;
    out.push_back(static_cast<uint8_t>(end - at));
    out.insert(out.end(), maskBytes.begin() + static_cast<ptrdiff_t>(at), maskBytes.begin() + static_cast<ptrdiff_t>(end));
    at = end;
  }
  return out;
}

bool EncodeRoomImage(const IndexedPicture& picture, const std::vector<IndexedPicture>& masks,
                     std::vector<uint8_t>* im00Contents, std::string* error) {
  if (picture.width <= 0 || picture.width % 8 != 0 || picture.height <= 0 || picture.height > 255) {
    *error = "a room picture needs a width that is a multiple of 8 and 1-255 rows, not " +
             std::to_string(picture.width) + " x " + std::to_string(picture.height);
    return false;
  }
  if (masks.size() > 3) {
    *error = "a room picture takes at most 3 z-plane masks";
    return false;
  }
  const int strips = picture.width / 8;
  // The offset table comes first, 4 bytes a strip. With two strips it takes 8 bytes, so the first
  // offset is 8 + 8 = 16.
  std::vector<uint8_t> smap(4 * static_cast<size_t>(strips));
  for (int s = 0; s < strips; ++s) {
    const std::vector<uint8_t> strip = EncodeStrip(picture, s * 8);
    // Must come before the insert, while smap.size() is still the place where this strip will
    // start.
    qon::StoreLE32(smap.data() + 4 * s, static_cast<uint32_t>(8 + smap.size()));
    smap.insert(smap.end(), strip.begin(), strip.end());
  }
  *im00Contents = block(vrask::kTagSMAP, smap);
  for (size_t plane = 0; plane < masks.size(); ++plane) {
    const IndexedPicture& mask = masks[plane];
    // Each mask is checked when its turn comes, so on false the output may already hold SMAP and
    // earlier planes.
    if (mask.width != picture.width || mask.height != picture.height) {
      *error = "z-plane mask " + std::to_string(plane + 1) + " is " + std::to_string(mask.width) + " x " +
               std::to_string(mask.height) + ", not the picture's " + std::to_string(picture.width) + " x " +
               std::to_string(picture.height);
      return false;
    }
    std::vector<uint8_t> zp(2 * static_cast<size_t>(strips));
    for (int s = 0; s < strips; ++s) {
      std::vector<uint8_t> rows(static_cast<size_t>(mask.height));
      for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < 8; ++x) {
          if (mask.pixels[static_cast<size_t>(y) * mask.width + s * 8 + x] != 0) rows[y] |= static_cast<uint8_t>(0x80 >> x);
        }
      }
      const std::vector<uint8_t> strip = EncodeMaskStrip(rows);
      // An offset has 2 bytes here against 4 in SMAP, so no strip may start beyond 65535.
      if (8 + zp.size() > 0xFFFF) {
        *error = "z-plane mask " + std::to_string(plane + 1) + " does not fit its 16-bit strip offsets";
        return false;
      }
      qon::StoreLE16(zp.data() + 2 * s, static_cast<uint16_t>(8 + zp.size()));
      zp.insert(zp.end(), strip.begin(), strip.end());
    }
    const std::vector<uint8_t> zpBlock = block(vrask::zPlaneTag(static_cast<int>(plane) + 1), zp);
    im00Contents->insert(im00Contents->end(), zpBlock.begin(), zpBlock.end());
  }
  return true;
}

}  // namespace classic_builder
