// The demo's classic look as its data source builds it: the rooms' pictures,
// the ego's costume and the key's inventory picture are drawn pictures, not
// flat colours, in the palette entries their rooms give them; the
// inventory's arrows stand on the verb grid's rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/resource_memory.h"
#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_source.h"

namespace classic_builder {
namespace {

namespace fmt = vrask::format;
using Bytes = std::vector<uint8_t>;

// The demo's data source, parsed once.
const ClassicSource& Demo() {
  static const ClassicSource source = [] {
    std::ifstream file(std::string(ZEM_DEMO_DIR) + "/demo.source");
    std::ostringstream text;
    text << file.rdbuf();
    ClassicSource parsed;
    std::string error;
    EXPECT_TRUE(ParseClassicSource(text.str(), ZEM_DEMO_DIR, &parsed, &error)) << error;
    return parsed;
  }();
  return source;
}

// The child block with `tag` of a block's contents; empty when none.
Bytes Child(const Bytes& contents, uint32_t tag) {
  for (size_t at = 0; at + 8 <= contents.size();) {
    const uint32_t length = qon::LoadBE32(contents.data() + at + 4);
    if (length < 8 || length > contents.size() - at) break;
    if (qon::LoadLE32(contents.data() + at) == tag) {
      return Bytes(contents.begin() + static_cast<long>(at) + 8, contents.begin() + static_cast<long>(at + length));
    }
    at += length;
  }
  return {};
}

const SourceRoom* Room(int number) {
  for (const SourceRoom& room : Demo().rooms) {
    if (room.number == number) return &room;
  }
  return nullptr;
}

// Every pixel of an image's strips ("SMAP" in the image block's contents),
// row by row.
std::vector<uint8_t> Pixels(const Bytes& image, int width, int height) {
  const Bytes smap = Child(image, vrask::kTagSMAP);
  std::vector<uint8_t> all(static_cast<size_t>(width) * height);
  Bytes strip(static_cast<size_t>(height) * vrask::kBufferPitch);
  for (int s = 0; s < width / vrask::kStripWidth; ++s) {
    // Offsets count from the SMAP tag, 8 bytes before its contents.
    const uint32_t at = qon::LoadLE32(smap.data() + 4 * s) - 8;
    bool transparent = false;
    EXPECT_EQ(vrask::decodeStrip(smap.data() + at, smap.size() - at, strip.data(), height, 255, &transparent),
              vrask::StripStatus::kDone);
    for (int y = 0; y < height; ++y) {
      std::copy_n(strip.begin() + y * vrask::kBufferPitch, vrask::kStripWidth,
                  all.begin() + y * width + s * vrask::kStripWidth);
    }
  }
  return all;
}

std::set<int> Colours(const std::vector<uint8_t>& pixels) { return std::set<int>(pixels.begin(), pixels.end()); }

// The rooms' pictures hold many colours, all of them entries 16-191: the
// welcome's darkness (16-191 at intensity 0) takes the whole room.
TEST(DemoPictures, TheRoomsArePaintedInTheirOwnEntries) {
  for (const int number : {1, 2}) {
    SCOPED_TRACE("room " + std::to_string(number));
    const SourceRoom* room = Room(number);
    ASSERT_NE(room, nullptr);
    Bytes rmim;
    for (const auto& [tag, contents] : room->chunks) {
      if (tag == fmt::kTagRMIM) rmim = contents;
    }
    const std::set<int> colours = Colours(Pixels(Child(rmim, fmt::kTagIM00), room->width, room->height));
    EXPECT_GE(colours.size(), 24u) << "a flat picture";
    EXPECT_GE(*colours.begin(), 16);
    EXPECT_LE(*colours.rbegin(), 191);
  }
}

// The ego's frames (costume 1) and the key's inventory picture (object 700
// of the hall) are drawn in several colours, in entries the hall and the
// garden give the same colours: either room shows them.
TEST(DemoPictures, TheEgoAndTheKeysPictureAreDrawnInColoursBothRoomsShare) {
  std::set<int> entries;
  for (const SourceResource& resource : Demo().resources) {
    if (resource.type != vrask::kResCostume || resource.number != 1) continue;
    const Bytes& d = resource.contents;
    ASSERT_GT(d.size(), 42u + 16u);
    // Every limb's frames, one after another after the first limb's table:
    // each a 12-byte header and its pixel runs.
    std::set<int> costumeColours;
    const uint32_t limb0 = qon::LoadLE16(d.data() + 8 + 16 + 2);
    for (size_t at = qon::LoadLE16(d.data() + limb0); at + 12 <= d.size();) {
      const size_t pixels = static_cast<size_t>(d[at]) * d[at + 2];
      at += 12;
      for (size_t drawn = 0; drawn < pixels && at < d.size(); ++at) {
        const int colour = d[at] >> 4;
        size_t run = d[at] & 15;
        if (run == 0 && at + 1 < d.size()) run = d[++at];  // the run's length byte
        drawn += run;
        if (colour != 0) costumeColours.insert(colour);
      }
    }
    EXPECT_GE(costumeColours.size(), 5u) << "the ego's frames are flat";
    for (int colour : costumeColours) entries.insert(d[8 + colour]);
  }
  ASSERT_FALSE(entries.empty()) << "no costume 1";

  const SourceRoom* hall = Room(1);
  ASSERT_NE(hall, nullptr);
  std::set<int> keyColours;
  for (const auto& [tag, contents] : hall->chunks) {
    if (tag != fmt::kTagOBIM || qon::LoadLE16(Child(contents, fmt::kTagIMHD).data()) != 700) continue;
    keyColours = Colours(Pixels(Child(contents, fmt::kTagIM01), 16, 8));
  }
  EXPECT_GE(keyColours.size(), 3u) << "the key's picture is flat";
  entries.insert(keyColours.begin(), keyColours.end());

  const std::vector<uint8_t>* palettes[3] = {};
  for (const SourcePalette& palette : Demo().palettes) {
    if (palette.index == 0 && palette.room <= 2) palettes[palette.room] = &palette.rgb;
  }
  ASSERT_TRUE(palettes[1] && palettes[2]);
  for (int entry : entries) {
    const size_t at = 3 * static_cast<size_t>(entry);
    ASSERT_LT(at + 2, std::min(palettes[1]->size(), palettes[2]->size())) << entry;
    EXPECT_TRUE(std::equal(palettes[1]->begin() + at, palettes[1]->begin() + at + 3, palettes[2]->begin() + at))
        << "entry " << entry << " differs between the hall and the garden";
  }
}

// The classic inventory's arrows are one glyph each of charset 2 (16 x 24,
// characters 0x1E and 0x1F), the labels of the demo's text verbs 103 and 104
// at rows 152 and 176, the rows the engine knows them by: each arrow is drawn
// on a row of the verb grid's captions (rows 152, 168 and 184, nine rows
// each), the up arrow on the first, the down arrow on the third, never
// between two; the glyph's box is the verb's, the inventory's row.
TEST(DemoPictures, TheInventoryArrowsStandOnTheVerbGridsRows) {
  Bytes charset;
  for (const SourceResource& resource : Demo().resources) {
    if (resource.type == vrask::kResCharset && resource.number == 2) charset = resource.contents;
  }
  ASSERT_GT(charset.size(), fmt::kCharsetGlyphTableAt - 8 + 4 * 256) << "no charset 2";
  // The block's offsets count from its tag, 8 bytes before the contents.
  const auto at = [&](uint32_t blockOffset) { return charset.data() + blockOffset - 8; };
  const int depth = *at(fmt::kCharsetDepthAt);
  const struct {
    int character;
    int top;      // the verb's row on the screen
    int gridRow;  // the caption row its arrow stands on
  } arrows[] = {{0x1E, 152, 152}, {0x1F, 176, 184}};
  for (const auto& arrow : arrows) {
    SCOPED_TRACE("character " + std::to_string(arrow.character));
    const uint32_t offset = qon::LoadLE32(at(fmt::kCharsetGlyphTableAt + 4 * arrow.character));
    ASSERT_NE(offset, 0u) << "no glyph";
    const uint8_t* glyph = at(fmt::kCharsetDepthAt + offset);
    ASSERT_EQ(glyph[0], 16);
    ASSERT_EQ(glyph[1], 24);
    EXPECT_EQ(glyph[2], 0) << "x offset";
    EXPECT_EQ(glyph[3], 0) << "y offset";
    int first = -1, last = -1;
    for (int n = 0; n < 16 * 24; ++n) {
      int value = 0;
      for (int bit = n * depth; bit < (n + 1) * depth; ++bit) {
        value = (value << 1) | ((glyph[4 + bit / 8] >> (7 - bit % 8)) & 1);
      }
      if (value == 0) continue;
      EXPECT_EQ(value, 1) << "the arrow is drawn in the text colour alone";
      if (first < 0) first = n / 16;
      last = n / 16;
    }
    ASSERT_GE(first, 0) << "an empty glyph";
    EXPECT_GE(arrow.top + first, arrow.gridRow);
    EXPECT_LT(arrow.top + last, arrow.gridRow + 9);
  }
}

}  // namespace
}  // namespace classic_builder
