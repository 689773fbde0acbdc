/*
 * Checks how ParseClassicSource turns room-object and room-image lines into a room's "OBIM" and
 * "RMIM" chunks, by unpacking the blocks and decoding their strips with the engine's own
 * decodeStrip. The child helper finds a nested block, and drawnPicture builds on it to give a
 * whole picture as rows of palette indices that tests compare pixel by pixel. The
 * ClassicSourcePictures fixture writes small picture files to a temporary folder and puts a room
 * and its palette before the lines under test, as a picture needs that palette declared first. The
 * refusal tests expect false together with an error message.
 */
#include "tools/classic/classic_source.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"

namespace classic_builder {
namespace {

using Bytes = std::vector<uint8_t>;

const char* kRoom = "room 1 name=first disk=1 width=320 height=144\n";

// A child block of a chunk's contents, or empty.
Bytes child(const Bytes& contents, const char* tag) {
  // A block is a 4-byte tag, a big-endian length and the contents. The loop goes on only while a
  // whole 8-byte header still fits.
  for (size_t at = 0; at + 8 <= contents.size();) {
    const uint32_t length = qon::LoadBE32(contents.data() + at + 4);
    // The length counts the header too, so a value below 8 could keep the walk in place for ever,
    // and one beyond the remaining bytes would copy past the end. Either ends the search as if the
    // tag were absent.
    if (length < 8 || length > contents.size() - at) break;
    if (std::string(reinterpret_cast<const char*>(contents.data() + at), 4) == tag) {
      // The copy keeps its 8-byte header. Callers skip those 8 bytes to search inside the block,
      // while strip offsets in "SMAP" count from the header and need it kept.
      return Bytes(contents.begin() + static_cast<long>(at), contents.begin() + static_cast<long>(at + length));
    }
    at += length;
  }
  return {};
}

TEST(ClassicSourceObjects, ObjectImageFillBecomesTheStateOnePicture) {
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(std::string(kRoom) + "room-object 100 room=1 x=96 y=112 width=16 height=8 image-fill=7\n",
                                 "", &source, &error))
      << error;
  // Chunk contents come without the header of the "OBIM" block itself, so child can search them
  // directly.
  Bytes obim;
  for (const auto& chunk : source.rooms[0].chunks) {
    if (chunk.first == qon::MakeTag('O', 'B', 'I', 'M')) obim = chunk.second;
  }
  ASSERT_FALSE(obim.empty());
  const Bytes header = child(obim, "IMHD");
  ASSERT_GE(header.size(), 24u);
  // Positions include the 8-byte block header: the object number is at 0 of the contents, the
  // width at 12 and the height at 14, which is why at least 24 bytes are required above.
  EXPECT_EQ(qon::LoadLE16(header.data() + 8), 100);
  EXPECT_EQ(qon::LoadLE16(header.data() + 20), 16);
  EXPECT_EQ(qon::LoadLE16(header.data() + 22), 8);
  const Bytes im01 = child(obim, "IM01");
  ASSERT_FALSE(im01.empty());
  const Bytes smap = child(Bytes(im01.begin() + 8, im01.end()), "SMAP");
  // A width of 16 makes two strips of 8 pixels, so the header and two 4-byte offsets take 16 bytes
  // before any strip data.
  ASSERT_GE(smap.size(), 16u);
  for (int k = 0; k < 2; ++k) {
    const uint32_t offset = qon::LoadLE32(smap.data() + 8 + 4 * k);
    ASSERT_LT(offset, smap.size());
    // The buffer starts as zeros, so a 7 in the first and the last pixel of the 8 x 8 strip can
    // only come from the decoded data.
    Bytes pixels(8 * vrask::kBufferPitch, 0);
    bool transparent = false;
    EXPECT_EQ(vrask::decodeStrip(smap.data() + offset, smap.size() - offset, pixels.data(), 8, 255, &transparent),
              vrask::StripStatus::kDone);
    EXPECT_EQ(pixels[0], 7);
    EXPECT_EQ(pixels[7 * vrask::kBufferPitch + 7], 7);
  }
}

TEST(ClassicSourceObjects, RefusesObjectImagesThatDoNotFit) {
  // In order: a width that is no multiple of the 8-pixel strip, a fill given twice, a fill that
  // does not fit a byte, and a picture file that does not exist.
  const char* lines[] = {
      "room-object 100 room=1 x=96 y=112 width=12 height=8 image-fill=7",
      "room-object 100 room=1 x=96 y=112 width=16 height=8 image-fill=7 image-fill=8",
      "room-object 100 room=1 x=96 y=112 width=16 height=8 image-fill=300",
      "room-object 100 room=1 x=96 y=112 width=16 height=8 image=no-such-picture.pgm",
  };
  for (const char* line : lines) {
    ClassicSource source;
    std::string error;
    EXPECT_FALSE(ParseClassicSource(std::string(kRoom) + line + "\n", "", &source, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

// The strips of an "IM00" or "IM01" block's contents decoded as the engine
// draws them over a buffer of `under`, leaving out `transparent`, row by row.
Bytes drawnPicture(const Bytes& image, int width, int height, uint8_t transparent, uint8_t under) {
  const Bytes smap = child(image, "SMAP");
  Bytes buffer(static_cast<size_t>(height) * vrask::kBufferPitch, under);
  // Strips are 8 pixels wide and lie side by side, so strip s draws from column 8 * s of the
  // shared buffer; a width of 16 gives s = 0 and 1.
  for (int s = 0; s < width / 8; ++s) {
    const uint32_t offset = qon::LoadLE32(smap.data() + 8 + 4 * s);
    bool skipped = false;
    EXPECT_EQ(vrask::decodeStrip(smap.data() + offset, smap.size() - offset, buffer.data() + 8 * s, height,
                                 transparent, &skipped),
              vrask::StripStatus::kDone);
  }
  // Buffer rows are kBufferPitch apart, so only the first width bytes of each are kept. In the
  // result, pixel (x, y) is at y * width + x.
  Bytes picture;
  for (int y = 0; y < height; ++y) {
    picture.insert(picture.end(), buffer.begin() + y * vrask::kBufferPitch,
                   buffer.begin() + y * vrask::kBufferPitch + width);
  }
  return picture;
}

// Composed pictures (picture=) beside the source, in a folder of their own.
class ClassicSourcePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: the test runner runs these tests side by side,
    // and one test's TearDown must not take another's pictures away.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("classic_source_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // Eight columns of red, two of blue, the rest up to 16 left transparent; 8 rows.
    write("object.picture.txt", "canvas 16 8\nrect 0 0 8 8 ff0000\nrect 8 0 2 8 0000ff\n");
    // The colour after the canvas size fills the background, which leaves no pixel transparent, as
    // a room picture requires.
    write("room.picture.txt", "canvas 16 8 00ff00\nrect 0 0 4 8 0000ff\n");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // parser opens it.
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
  bool parse(const std::string& lines, ClassicSource* source, std::string* error) {
    return ParseClassicSource(std::string("room 1 name=first disk=1 width=16 height=8\n") +
                                  "palette room=1 index=0 colors=000000,ff0000,00ff00,0000ff\n" + lines,
                              folder_.string(), source, error);
  }
  std::filesystem::path folder_;
};

// An object's composed picture takes the room's palette; what it leaves
// transparent is the room's transparent colour in transparent strips, which
// the engine draws leaving the room under it.
TEST_F(ClassicSourcePictures, AnObjectPictureIsReducedAndKeepsItsTransparency) {
  for (const bool withTrns : {false, true}) {
    SCOPED_TRACE(withTrns ? "the room's TRNS colour 9" : "the engine's default transparent colour");
    // Neither value is among the palette's entries 0-3, so a transparent pixel cannot be confused
    // with a drawn colour.
    const uint8_t transparent = withTrns ? 9 : static_cast<uint8_t>(vrask::format::kDefaultTransparentColour);
    ClassicSource source;
    std::string error;
    ASSERT_TRUE(parse(std::string(withTrns ? "chunk 1 tag=TRNS hex=09\n" : "") +
                          "room-object 100 room=1 x=0 y=0 width=16 height=8 picture=object.picture.txt colours=1-3\n",
                      &source, &error))
        << error;
    Bytes obim;
    for (const auto& chunk : source.rooms[0].chunks) {
      if (chunk.first == vrask::format::kTagOBIM) obim = chunk.second;
    }
    const Bytes im01 = child(obim, "IM01");
    ASSERT_FALSE(im01.empty());
    const Bytes contents(im01.begin() + 8, im01.end());
    const Bytes smap = child(contents, "SMAP");
    // The offset of strip 0 is at byte 8 of "SMAP" and that of strip 1 at byte 12. Strip 0 is all
    // red and needs no transparent method; strip 1 has blue only in its first two columns.
    EXPECT_EQ(smap[qon::LoadLE32(smap.data() + 8)], vrask::kMethodCodeBRows) << "the opaque strip";
    // The narrowest literal holds 255 in 8 bits, 9 in 4.
    EXPECT_EQ(smap[qon::LoadLE32(smap.data() + 12)], vrask::kMethodCodeBRowsTransparent + (withTrns ? 0 : 4))
        << "the strip with transparent pixels";
    // The 77 stands for the room behind the object: it must show through in columns 10 to 15,
    // while red became entry 1 and blue entry 3.
    const Bytes drawn = drawnPicture(contents, 16, 8, transparent, 77);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        ASSERT_EQ(drawn[y * 16 + x], x < 8 ? 1 : x < 10 ? 3 : 77) << x << "," << y;
      }
    }
  }
}

TEST_F(ClassicSourcePictures, ARoomPictureIsReducedToTheEntriesItMayTake) {
  // Blue on the left, green on the right; the palette holds entries 0-3 only.
  const struct {
    // With entries 0-1 only black and red are left, and both colours are expected at black. With
    // 1,3,200-255 green has lost entry 2 and is expected at 1, though red and blue are equally far
    // from it in plain RGB; 200-255 add nothing, as the palette has no such entries.
    const char* colours;
    int blue, green;
  } cases[] = {{" colours=2-3", 3, 2}, {" colours=0-255", 3, 2}, {"", 3, 2}, {" colours=0-1", 0, 0},
               {" colours=1,3,200-255", 3, 1}};
  for (const auto& c : cases) {
    ClassicSource source;
    std::string error;
    ASSERT_TRUE(parse(std::string("room-image 1 picture=room.picture.txt") + c.colours + "\n", &source, &error))
        << c.colours << ": " << error;
    Bytes rmim;
    for (const auto& chunk : source.rooms[0].chunks) {
      if (chunk.first == vrask::format::kTagRMIM) rmim = chunk.second;
    }
    const Bytes im00 = child(rmim, "IM00");
    ASSERT_FALSE(im00.empty()) << c.colours;
    const Bytes drawn = drawnPicture(Bytes(im00.begin() + 8, im00.end()), 16, 8, 255, 0);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(drawn[7 * 16 + x], x < 4 ? c.blue : c.green) << c.colours << " " << x;
  }
}

TEST_F(ClassicSourcePictures, RefusesPicturesThatDoNotFitTheirLine) {
  write("wrong.picture.txt", "canvas 8 8 ff0000\n");
  // Without a background colour and without shapes the whole canvas stays transparent.
  write("holed.picture.txt", "canvas 16 8\n");
  const struct {
    // Each message is a fragment that the error must contain, so a line refused for some other
    // reason fails the test.
    const char* lines;
    const char* message;
  } cases[] = {
      {"room-image 1 picture=wrong.picture.txt\n", "is 8 x 8, not 16 x 8"},
      {"room-image 1 picture=holed.picture.txt\n", "this picture must be opaque"},
      {"room-image 1 fill=3 colours=1-3\n", "colours= belongs to picture="},
      {"room-image 1 picture=room.picture.txt fill=3\n", "exactly one of"},
      {"room-image 1 picture=room.picture.txt colours=3-1\n", "'colours' needs palette entries"},
      {"room-object 5 room=1 width=16 height=8 picture=wrong.picture.txt\n", "is 8 x 8, not 16 x 8"},
      {"room-object 5 room=1 width=16 height=8 image-fill=3 colours=1-3\n", "colours= belongs to picture="},
      {"room-object 5 room=1 width=16 height=8 picture=object.picture.txt image-fill=3\n", "one of image="},
      {"room-object 5 room=1 width=16 height=8 picture=missing.picture.txt\n", "missing.picture.txt"},
  };
  for (const auto& c : cases) {
    ClassicSource source;
    std::string error;
    EXPECT_FALSE(parse(c.lines, &source, &error)) << c.lines;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.lines << ": " << error;
  }
  // A picture needs the room's palette 0 declared before it.
  ClassicSource source;
  // Calls the parser directly because the fixture's parse would add the palette line.
  std::string error;
  EXPECT_FALSE(ParseClassicSource("room 1 name=first disk=1 width=16 height=8\nroom-image 1 picture=room.picture.txt\n",
                                  folder_.string(), &source, &error));
  EXPECT_NE(error.find("palette 0 declared before it"), std::string::npos) << error;
}

}  // namespace
}  // namespace classic_builder
