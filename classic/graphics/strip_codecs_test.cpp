/*
 * Feeds short byte sequences to decodeStrip, decodeZPlaneStrip and decodeRowRunLength and compares
 * the results with pixels written out in the tests. Destinations are first filled with a marker
 * value, so pixels that were skipped, not reached or outside the picture can be told from written
 * ones. Truncated input must report kTruncated and keep what was drawn before the data ran out.
 * Each test builds its own buffers, so their order does not matter.
 */
#include "classic/graphics/strip_codecs.h"

#include <gtest/gtest.h>

#include <vector>

namespace vrask {
namespace {

// The bit streams below were worked out by hand, least significant bit first.
struct StripCase {
  const char* name;
  // Method byte first, then the packed pixels. The vector's length is also the size limit given to
  // the decoder, so dropping a byte is enough to make a truncated case.
  std::vector<uint8_t> bytes;
  int height;
  uint8_t transparent;
  StripStatus status;
  bool isTransparent;
  std::vector<uint8_t> rows;  // 8 x height pixels expected, row by row
};

constexpr uint8_t kBg = 0xEE;  // the destination's colour before decoding

TEST(StripCodecs, DecodesEachMethodFromHandComputedBytes) {
  // In the case truncated inside a run count, 0x33 read from its lowest bit gives 11, then 001 (v
  // = 4). That leaves three bits where the run length needs eight, so only the starting colour 3
  // is drawn.
  const StripCase cases[] = {
      {"raw", {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 2, 255, StripStatus::kDone, false,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      // 0 | 110 | 111 | 110 | 10 0101 | 110 | 0
      {"code B rows: keep, down, reverse, step, literal", {24, 0x20, 0xF6, 0x55, 0x03}, 1, 255, StripStatus::kDone,
       false, {0x20, 0x20, 0x1F, 0x20, 0x21, 0x05, 0x04, 0x04}},
      // 110 | 111 | zeros: column 0 is 7, 6; every later pixel 7
      {"code B columns go down each column first", {14, 7, 0x3B, 0, 0}, 2, 255, StripStatus::kDone, false,
       {7, 7, 7, 7, 7, 7, 7, 7, 6, 7, 7, 7, 7, 7, 7, 7}},
      // 10 + eight bits 0xAB: shift 8 keeps the whole byte
      {"code B shift 8", {28, 0, 0xAD, 0x02}, 1, 255, StripStatus::kDone, false,
       {0, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
      // colour 5 is transparent: 10 1001 | 10 0101 | zeros
      {"code B transparent skips the colour", {44, 5, 0x65, 0x05, 0}, 1, 5, StripStatus::kDone, true,
       {kBg, 9, kBg, kBg, kBg, kBg, kBg, kBg}},
      {"transparent strip of one colour leaves everything", {44, 5, 0, 0}, 1, 5, StripStatus::kDone, true,
       {kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg}},
      {"transparent columns", {34, 5, 0, 0, 0}, 2, 5, StripStatus::kDone, true,
       {kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg}},
      // 11 100 n=9 | 1: 1 101 (+1) | 10 0011 (12) | 11 010 (-2) | 000: the run crosses into row 1
      {"code A run crosses the row end", {64, 3, 0x33, 0xE1, 0xC6, 0x0B}, 2, 255, StripStatus::kDone, false,
       {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 12, 10, 10, 10, 10}},
      {"code A 104-108 decode like 64-68", {104, 3, 0x33, 0xE1, 0xC6, 0x0B}, 2, 255, StripStatus::kDone, false,
       {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 12, 10, 10, 10, 10}},
      // 11 100 n=0 | 0 | 10 0100 (2) | zeros
      {"code A run of zero reads the continuation at once", {64, 1, 0x13, 0x40, 0x02, 0}, 1, 255,
       StripStatus::kDone, false, {1, 1, 2, 2, 2, 2, 2, 2}},
      {"code A transparent", {84, 1, 0x13, 0x40, 0x02, 0}, 1, 1, StripStatus::kDone, true,
       {kBg, kBg, 2, 2, 2, 2, 2, 2}},
      {"code A transparent 124-128", {124, 1, 0x13, 0x40, 0x02, 0}, 1, 2, StripStatus::kDone, true,
       {1, 1, kBg, kBg, kBg, kBg, kBg, kBg}},
      // the last byte is missing: the literal after pixel 5 cannot be read
      {"truncated code B keeps what it drew", {24, 0x20, 0xF6, 0x55}, 1, 255, StripStatus::kTruncated, false,
       {0x20, 0x20, 0x1F, 0x20, 0x21, 0x05, kBg, kBg}},
      {"truncated raw", {1, 9, 8, 7}, 1, 255, StripStatus::kTruncated, false, {9, 8, 7, kBg, kBg, kBg, kBg, kBg}},
      {"truncated code A inside a run count", {64, 3, 0x33}, 2, 255, StripStatus::kTruncated, false,
       {3, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg}},
      {"method byte only", {24}, 1, 255, StripStatus::kTruncated, false, {kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg}},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One row more than the strip is tall: a decoder that goes one row too far writes into the
    // spare row, where the check after the row loop finds it.
    std::vector<uint8_t> buffer(kBufferPitch * (c.height + 1), kBg);
    // Starts as the opposite of the expected answer, so the comparison fails if decodeStrip leaves
    // the flag unset.
    bool transparent = !c.isTransparent;
    EXPECT_EQ(decodeStrip(c.bytes.data(), c.bytes.size(), buffer.data(), c.height, c.transparent, &transparent),
              c.status);
    EXPECT_EQ(transparent, c.isTransparent);
    for (int row = 0; row < c.height; ++row) {
      for (int column = 0; column < kStripWidth; ++column) {
        // Expected rows are packed 8 apart while buffer rows are 320 apart: row 1, column 2
        // compares buffer[322] with rows[10].
        EXPECT_EQ(buffer[row * kBufferPitch + column], c.rows[row * 8 + column]) << "row " << row << " col " << column;
      }
      // Nothing right of the strip is touched.
      for (int column = kStripWidth; column < kBufferPitch; ++column) ASSERT_EQ(buffer[row * kBufferPitch + column], kBg);
    }
    for (int column = 0; column < kBufferPitch; ++column) ASSERT_EQ(buffer[c.height * kBufferPitch + column], kBg);
  }
}

TEST(StripCodecs, UnlistedMethodsDrawNothing) {
  // Includes codes that border the valid ranges, such as 13 and 19 around 14-18, as well as both
  // ends of the byte.
  for (uint8_t method : {0, 2, 13, 19, 23, 29, 49, 63, 69, 83, 89, 100, 109, 123, 129, 255}) {
    SCOPED_TRACE(static_cast<int>(method));
    // Eight bytes follow the method, enough for a whole raw row, so a failure here cannot be put
    // down to short data.
    const uint8_t bytes[] = {method, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> buffer(kBufferPitch, kBg);
    // Starts true because decodeStrip must clear the flag even when it rejects the method.
    bool transparent = true;
    EXPECT_EQ(decodeStrip(bytes, sizeof(bytes), buffer.data(), 1, 255, &transparent), StripStatus::kUnknownMethod);
    EXPECT_FALSE(transparent);
    for (uint8_t b : buffer) ASSERT_EQ(b, kBg);
  }
}

struct MaskCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int height;
  bool orInto;
  StripStatus status;
  // Expected mask bytes from the top down. A case may list one row more than height; its kOld
  // value shows that the row limit stopped the run.
  std::vector<uint8_t> rows;
};

TEST(StripCodecs, DecodesZPlaneRunsAndLiteralsDownTheStrip) {
  // Has its low bits set so that storing and ORing differ: 0x11 stays 0x11 when stored but becomes
  // 0x1F when ORed.
  constexpr uint8_t kOld = 0x0F;
  const MaskCase cases[] = {
      {"run then literal", {0x83, 0xF0, 0x02, 0x11, 0x22}, 5, false, StripStatus::kDone, {0xF0, 0xF0, 0xF0, 0x11, 0x22}},
      {"or into the plane", {0x83, 0xF0, 0x02, 0x11, 0x22}, 5, true, StripStatus::kDone, {0xFF, 0xFF, 0xFF, 0x1F, 0x2F}},
      {"row limit cuts a run", {0x85, 0xAA}, 3, false, StripStatus::kDone, {0xAA, 0xAA, 0xAA, kOld}},
      {"run count 0 is 256", {0x80, 0x55}, 4, false, StripStatus::kDone, {0x55, 0x55, 0x55, 0x55}},
      {"literal count 0 is 256, cut by the rows", {0x00, 1, 2, 3}, 3, false, StripStatus::kDone, {1, 2, 3, kOld}},
      {"truncated run", {0x83}, 3, false, StripStatus::kTruncated, {kOld, kOld, kOld}},
      {"truncated literal", {0x05, 1, 2}, 5, false, StripStatus::kTruncated, {1, 2, kOld, kOld, kOld}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Six rows hold the tallest case, five, with one to spare.
    std::vector<uint8_t> plane(kMaskPitch * 6, kOld);
    EXPECT_EQ(decodeZPlaneStrip(c.bytes.data(), c.bytes.size(), plane.data(), c.height, c.orInto), c.status);
    for (size_t row = 0; row < c.rows.size(); ++row) EXPECT_EQ(plane[row * kMaskPitch], c.rows[row]) << row;
    for (size_t i = 0; i < plane.size(); ++i) {
      // A mask strip is one byte wide, so only the bytes at multiples of kMaskPitch may change.
      if (i % kMaskPitch != 0) {
        ASSERT_EQ(plane[i], kOld) << i;
      }
    }
  }
}

TEST(StripCodecs, DecodesRowRunLengthPictures) {
  // Row 0: 7 bytes (repeat 07 twice, copy 01 02 03, one spare byte); row 1:
  // repeat 05 six times, cut at the width of 5.
  const std::vector<uint8_t> bytes = {0x07, 0x00, 0x03, 0x07, 0x04, 0x01, 0x02, 0x03, 0xFF, 0x02, 0x00, 0x0B, 0x05};
  // A pitch of 8 against a width of 5 leaves three guard bytes on each row, and the third row lies
  // below the two being decoded.
  std::vector<uint8_t> picture(8 * 3, kBg);
  // Row 1 is located from row 0's count, at byte 2 + 7 = 9, which steps over the spare 0xFF. Its
  // control 0x0B is odd, meaning repeat, and 0x0B / 2 + 1 gives the six.
  EXPECT_EQ(decodeRowRunLength(bytes.data(), bytes.size(), picture.data(), 8, 5, 2), StripStatus::kDone);
  const std::vector<uint8_t> expected = {7, 7, 1, 2, 3, kBg, kBg, kBg, 5, 5, 5, 5, 5, kBg, kBg, kBg,
                                         kBg, kBg, kBg, kBg, kBg, kBg, kBg, kBg};
  EXPECT_EQ(picture, expected);

  // A row whose byte count runs past the data stops at the data's end.
  const std::vector<uint8_t> cut = {0x40, 0x00, 0x03, 0x07, 0x04, 0x01};
  std::vector<uint8_t> small(8, kBg);
  // The count of 64 is limited to the six bytes present. Control 0x04 asks for three literals but
  // one remains, so pixel 2 is written and pixel 3 is not.
  EXPECT_EQ(decodeRowRunLength(cut.data(), cut.size(), small.data(), 8, 5, 1), StripStatus::kTruncated);
  EXPECT_EQ(small[0], 7);
  EXPECT_EQ(small[2], 1);
  EXPECT_EQ(small[3], kBg);
  // A row's own count limits it even when later bytes exist.
  const std::vector<uint8_t> shortRow = {0x02, 0x00, 0x03, 0x07, 0x04, 0x01, 0x02, 0x03};
  // The count of 2 covers just the repeat of 07, so the row's data ends at pixel 2 of 5. The
  // buffer still holds the previous picture, so only the status is checked.
  EXPECT_EQ(decodeRowRunLength(shortRow.data(), shortRow.size(), small.data(), 8, 5, 1), StripStatus::kTruncated);
}

}  // namespace
}  // namespace vrask
