#include "classic/graphics/strip_codecs.h"

namespace vrask {

// Sections: method table, bit reader, pixel writer, colour codes, z-planes, row run-length.

namespace {

enum class ColourCode : uint8_t { kRaw, kA, kB };

struct Method {
  ColourCode code = ColourCode::kRaw;
  bool columns = false;       // column order: down column 0, then column 1, ...
  bool transparent = false;   // pixels of the transparent colour are skipped
  int shift = 0;              // bits of a literal colour
};

// False for a method code that names no codec.
bool methodOf(uint8_t method, Method* out) {
  struct Range {
    int first;
    ColourCode code;
    bool columns;
    bool transparent;
  };
  static const Range kRanges[] = {
      {14, ColourCode::kB, true, false},  {24, ColourCode::kB, false, false}, {34, ColourCode::kB, true, true},
      {44, ColourCode::kB, false, true},  {64, ColourCode::kA, false, false}, {84, ColourCode::kA, false, true},
      {104, ColourCode::kA, false, false}, {124, ColourCode::kA, false, true},
  };
  if (method == 1) {
    *out = Method{};
    return true;
  }
  for (const Range& range : kRanges) {
    if (method >= range.first && method <= range.first + 4) {
      *out = Method{range.code, range.columns, range.transparent, method - range.first + 4};
      return true;
    }
  }
  return false;
}

// Least significant bit first over [data, data + size). Reading past the end
// sets failed() and yields zero bits; callers stop at the next check.
class StripBitReader {
 public:
  StripBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint32_t Bits(int count) {
    while (held_ < count && position_ < size_) {
      window_ |= static_cast<uint32_t>(data_[position_++]) << held_;
      held_ += 8;
    }
    if (held_ < count) {
      failed_ = true;
      window_ = 0;
      held_ = 0;
      return 0;
    }
    const uint32_t value = window_ & ((1u << count) - 1);
    window_ >>= count;
    held_ -= count;
    return value;
  }
  bool failed() const { return failed_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  uint32_t window_ = 0;
  int held_ = 0;
  bool failed_ = false;
};

// Puts pixel number p of the strip (in the method's order) into the buffer.
class StripWriter {
 public:
  StripWriter(uint8_t* dest, int height, const Method& method, uint8_t transparentColor)
      : dest_(dest), height_(height), columns_(method.columns), transparent_(method.transparent),
        transparentColor_(transparentColor) {}

  int total() const { return height_ * kStripWidth; }
  void Put(int p, uint8_t colour) const {
    if (transparent_ && colour == transparentColor_) return;
    const int row = columns_ ? p % height_ : p / kStripWidth;
    const int column = columns_ ? p / height_ : p % kStripWidth;
    dest_[row * kBufferPitch + column] = colour;
  }

 private:
  uint8_t* dest_;
  int height_;
  bool columns_;
  bool transparent_;
  uint8_t transparentColor_;
};

StripStatus decodeRaw(const uint8_t* data, size_t size, const StripWriter& out) {
  for (int p = 0; p < out.total(); ++p) {
    if (static_cast<size_t>(p) >= size) return StripStatus::kTruncated;
    out.Put(p, data[p]);
  }
  return StripStatus::kDone;
}

// Code B: 0 keeps the colour; 10 and shift bits load a colour and reset the
// step; 110 subtracts the step (1 at first, so the colour goes down); 111
// negates the step first.
StripStatus decodeCodeB(const uint8_t* data, size_t size, const StripWriter& out, int shift) {
  if (size < 1) return StripStatus::kTruncated;
  const uint32_t mask = (1u << shift) - 1;
  uint8_t colour = data[0];
  int inc = 1;
  StripBitReader bits(data + 1, size - 1);
  const int total = out.total();
  for (int p = 0; p < total; ++p) {
    out.Put(p, colour);
    if (p + 1 == total) break;
    if (bits.Bits(1) == 0) {
      if (bits.failed()) return StripStatus::kTruncated;
      continue;
    }
    if (bits.Bits(1) == 0) {
      colour = static_cast<uint8_t>(bits.Bits(shift) & mask);
      inc = 1;
    } else {
      if (bits.Bits(1) != 0) inc = -inc;
      colour = static_cast<uint8_t>(colour - inc);
    }
    if (bits.failed()) return StripStatus::kTruncated;
  }
  return StripStatus::kDone;
}

// Code A: 0 keeps the colour; 10 + shift bits loads a colour; 11 + 3 bits v
// adds v - 4, except v = 4: 8 bits n repeat the colour n more times, then one
// bit says whether another command (without its leading 1) follows.
StripStatus decodeCodeA(const uint8_t* data, size_t size, const StripWriter& out, int shift) {
  if (size < 1) return StripStatus::kTruncated;
  const uint32_t mask = (1u << shift) - 1;
  uint8_t colour = data[0];
  StripBitReader bits(data + 1, size - 1);
  const int total = out.total();
  int p = 0;
  for (;;) {
    out.Put(p++, colour);
    if (p == total) return StripStatus::kDone;
    if (bits.Bits(1) == 0) {
      if (bits.failed()) return StripStatus::kTruncated;
      continue;
    }
    for (;;) {  // one command; a run may chain the next one
      if (bits.Bits(1) == 0) {
        colour = static_cast<uint8_t>(bits.Bits(shift) & mask);
        break;
      }
      const uint32_t v = bits.Bits(3);
      if (v != 4) {
        colour = static_cast<uint8_t>(colour + v - 4);
        break;
      }
      const uint32_t run = bits.Bits(8);
      if (bits.failed()) return StripStatus::kTruncated;
      for (uint32_t i = 0; i < run; ++i) {
        out.Put(p++, colour);
        if (p == total) return StripStatus::kDone;
      }
      if (bits.Bits(1) == 0) break;
    }
    if (bits.failed()) return StripStatus::kTruncated;
  }
}

}  // namespace

StripStatus decodeStrip(const uint8_t* source, size_t size, uint8_t* dest, int height, uint8_t transparentColor,
                        bool* stripIsTransparent) {
  *stripIsTransparent = false;
  if (size < 1) return StripStatus::kTruncated;
  Method method;
  if (!methodOf(source[0], &method)) return StripStatus::kUnknownMethod;
  *stripIsTransparent = method.transparent;
  if (height <= 0) return StripStatus::kDone;
  const StripWriter out(dest, height, method, transparentColor);
  switch (method.code) {
    case ColourCode::kRaw: return decodeRaw(source + 1, size - 1, out);
    case ColourCode::kB: return decodeCodeB(source + 1, size - 1, out, method.shift);
    case ColourCode::kA: return decodeCodeA(source + 1, size - 1, out, method.shift);
  }
  return StripStatus::kUnknownMethod;
}

StripStatus decodeZPlaneStrip(const uint8_t* source, size_t size, uint8_t* dest, int height, bool orInto) {
  size_t at = 0;
  int row = 0;
  auto put = [&](uint8_t mask) {
    uint8_t& target = dest[row++ * kMaskPitch];
    target = orInto ? static_cast<uint8_t>(target | mask) : mask;
  };
  while (row < height) {
    if (at >= size) return StripStatus::kTruncated;
    const uint8_t control = source[at++];
    int count = control & 0x7F;
    if (control & 0x80) {
      if (count == 0) count = 256;
      if (at >= size) return StripStatus::kTruncated;
      const uint8_t mask = source[at++];
      for (int i = 0; i < count && row < height; ++i) put(mask);
    } else {
      if (count == 0) count = 256;
      for (int i = 0; i < count && row < height; ++i) {
        if (at >= size) return StripStatus::kTruncated;
        put(source[at++]);
      }
    }
  }
  return StripStatus::kDone;
}

StripStatus decodeRowRunLength(const uint8_t* source, size_t size, uint8_t* dest, int destPitch, int width,
                               int height) {
  size_t rowStart = 0;
  for (int row = 0; row < height; ++row) {
    if (rowStart + 2 > size) return StripStatus::kTruncated;
    const size_t rowBytes = source[rowStart] | (static_cast<size_t>(source[rowStart + 1]) << 8);
    size_t at = rowStart + 2;
    const size_t rowEnd = at + rowBytes < size ? at + rowBytes : size;
    uint8_t* line = dest + static_cast<ptrdiff_t>(row) * destPitch;
    int x = 0;
    while (x < width) {
      if (at >= rowEnd) return StripStatus::kTruncated;
      const uint8_t control = source[at++];
      const int count = control / 2 + 1;
      if (control & 1) {
        if (at >= rowEnd) return StripStatus::kTruncated;
        const uint8_t colour = source[at++];
        for (int i = 0; i < count && x < width; ++i) line[x++] = colour;
      } else {
        for (int i = 0; i < count && x < width; ++i) {
          if (at >= rowEnd) return StripStatus::kTruncated;
          line[x++] = source[at++];
        }
      }
    }
    rowStart += 2 + rowBytes;
  }
  return StripStatus::kDone;
}

}  // namespace vrask
