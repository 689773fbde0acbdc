#include "classic/engine/verb_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/talk_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/headless_host.h"
#include "runtime/byte_order.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
namespace r = verb_record;
using Bytes = std::vector<uint8_t>;

constexpr int kSlots = 8;
constexpr int kA = 65;

// Charset 1, 2 bits a pixel: 'A' is 3 x 2 with offsets (+1, -1) and pixel
// values 1 0 2 / 3 0 1 (value 1 takes the text colour).
Bytes charset() {
  Bytes block(33 + 4 * 256);
  std::memcpy(block.data(), "CHAR", 4);
  block[29] = 2;
  qon::StoreLE32(block.data() + 33 + 4 * kA, static_cast<uint32_t>(block.size() - 29));
  for (uint8_t b : {3, 2, 1, 0xFF, 0x4B, 0x10}) block.push_back(b);
  qon::StoreBE32(block.data() + 4, static_cast<uint32_t>(block.size()));
  return block;
}

void collectVerbEvents(int type, const uint8_t* payload, void* context) {
  if (type != kMsgVerbEvent) return;
  static_cast<std::vector<std::pair<int, int>>*>(context)->emplace_back(
      static_cast<int>(qon::LoadLE32(payload)), static_cast<int>(qon::LoadLE32(payload + 4)));
}

class VerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    ClassicMessageRing::CreateAll();
    SetClassicHostServices({&shell_, nullptr, nullptr});
  }
  void TearDown() override {
    SetClassicHostServices({});
    ClassicMessageRing::DestroyAll();
    resetWholeEngine();
  }

  static void Run(const std::function<void()>& body) {
    const EngineExit exit = runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      registerResourceType(kResCharset, fmt::kTagNONE, 3, "charset", false);
      registerResourceType(kResVerb, fmt::kTagNONE, kSlots, "verb", false);
      registerResourceType(kResTemp, fmt::kTagNONE, 10, "temp", false);
      allocGlob(kResTemp, 6, kMessageStackSize);  // the message stack, where captions are expanded
      vraskState().room.height = 128;
      initVirtualScreens(16, 144);  // the main screen holds rows 16..143; room 0 has no back buffer
      std::memset(allocGlob(kResBuffer, kZPlaneBuffer, 128 * 40 + 200), 0, 128 * 40 + 200);
      const Bytes set = charset();
      std::memcpy(allocGlob(kResCharset, 1, static_cast<int32_t>(set.size())), set.data(), set.size());
      scriptState().charsetColours[1][2] = 50;
      scriptState().charsetColours[1][3] = 60;
      scriptState().printSlots[0].defaults.charset = 1;
      vraskState().tables.verbs = RMEM_alloc(r::kSize * kSlots);
      resetVerbs();
      body();
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
  }

  // A live text verb showing label at (x, y) in colour 200, on.
  static int TextVerb(int id, int x, int y, const Bytes& label = {kA, 0}) {
    const int slot = newVerbSlot(id);
    setVerbLabel(slot, label.data(), static_cast<uint32_t>(label.size()));
    setVerbProperty(slot, 125, 0, 0);
    setVerbProperty(slot, 126, 200, 0);
    setVerbProperty(slot, 128, x, y);
    setVerbOn(slot, true);
    return slot;
  }
  // A record set by hand: its box, id, mode and centre flag.
  static void Place(int slot, int id, int x, int y, int right, int bottom, int mode = kVerbOn, bool centred = false) {
    setVerbField(slot, r::kId, id);
    setVerbField(slot, r::kX, x);
    setVerbField(slot, r::kY, y);
    setVerbField(slot, r::kRight, right);
    setVerbField(slot, r::kBottom, bottom);
    setVerbField(slot, r::kMode, mode);
    setVerbField(slot, r::kCentred, centred ? 1 : 0);
  }
  static uint8_t Pixel(int x, int y) { return getGlob(kResBuffer, kMainBuffer)[(y - 16) * 320 + x]; }
  static std::vector<std::pair<int, int>> VerbEvents() {
    std::vector<std::pair<int, int>> events;
    ClassicMessageRing::Publish();
    ClassicMessageRing::Drain(collectVerbEvents, &events);
    return events;
  }

  HeadlessClassicShell shell_;
};

TEST_F(VerbsTest, TextVerbPrintsItsLabelSkippingEscapesAndRecordsWhatItCovers) {
  Run([] {
    // Two 'A's with a four-byte escape between them; id 20 lies outside the language layout's ids.
    const int slot = TextVerb(20, 10, 40, {kA, 0xFF, 0x0A, 1, 0, kA, 0, kA});
    drawVerb(slot, 0);
    // Each 'A' lands one column right and one row up of the pen; the pen moves on by 4.
    const int row = 39;
    const uint8_t expected[2][8] = {{200, 0, 50, 0, 200, 0, 50, 0}, {60, 0, 200, 0, 60, 0, 200, 0}};
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 8; ++dx) EXPECT_EQ(Pixel(11 + dx, row + dy), expected[dy][dx]) << dx << "," << dy;
    }
    EXPECT_EQ(Pixel(19, row), 0) << "printing stops at the label's terminating zero";
    EXPECT_EQ(verbField(slot, r::kRight), 18);
    EXPECT_EQ(verbField(slot, r::kBottom), 41);
    EXPECT_EQ(verbField(slot, r::kCoveredLeft), 11);
    EXPECT_EQ(verbField(slot, r::kCoveredTop), 39);
    EXPECT_EQ(verbField(slot, r::kCoveredRight), 18);
    EXPECT_EQ(verbField(slot, r::kCoveredBottom), 41);
    EXPECT_EQ(VerbEvents(), (std::vector<std::pair<int, int>>{{20, 200}}));
  });
}

// A caption prints as the string printer prints a text: its name codes
// become the names they stand for, trailing spaces go, and a centred caption
// is centred on its x (the sentence line under the room is such a verb).
TEST_F(VerbsTest, ACentredCaptionShowsTheNamesOfItsCodesCentredOnItsX) {
  Run([] {
    vraskState().data.maxs[fmt::kMaxsVariables] = 16;
    vraskState().tables.variables = RMEM_alloc(2 * 16);
    TextVerb(30, 0, 60, {kA, kA, 0});  // named, never drawn
    writeVariable(5, 30);
    // "<the name of the verb in variable 5>  ": 'A' is 3 wide at x offset +1,
    // so "AA" measures 1 + 4 + 4 = 9 and starts at 40 - 9 / 2 = 36.
    const int line = TextVerb(31, 40, 40, {0xFF, 5, 5, 0, ' ', ' ', 0});
    setVerbProperty(line, 136, 0, 0);
    drawVerb(line, 0);
    for (const int x : {37, 41}) EXPECT_EQ(Pixel(x, 39), 200) << "an 'A' at " << x;
    EXPECT_EQ(Pixel(36, 39), 0);
    EXPECT_EQ(Pixel(44, 39), 0);
    EXPECT_EQ(verbField(line, r::kX), 40) << "the centre stays the verb's x";
    EXPECT_EQ(verbField(line, r::kRight), 44);
    EXPECT_EQ(verbField(line, r::kCoveredLeft), 37);
    EXPECT_EQ(verbField(line, r::kCoveredRight), 44);
    EXPECT_EQ(verbAtPoint(36, 40), line) << "a centred verb is hit from 2 x - right";
    EXPECT_EQ(verbAtPoint(35, 40), 0);
    EXPECT_EQ(verbAtPoint(44, 40), 0);
  });
}

TEST_F(VerbsTest, TheColourFollowsHighlightAndDimming) {
  Run([] {
    const struct {
      int highlightColour;
      bool dimmed;
      int highlighted;
      int colour;
    } cases[] = {
        {90, false, 1, 90},
        {90, false, 0, 200},
        {0, false, 1, 200},  // highlight colour 0: never highlighted
        {90, true, 1, 8},    // dimmed wins even while highlighted
        {90, true, 0, 8},
    };
    for (const auto& c : cases) {
      const int slot = TextVerb(21, 10, 40);
      setVerbProperty(slot, 127, c.highlightColour, 0);
      if (c.dimmed) setVerbProperty(slot, 134, 0, 0);
      VerbEvents();
      drawVerb(slot, c.highlighted);
      EXPECT_EQ(Pixel(11, 39), c.colour) << c.highlightColour << " " << c.dimmed << " " << c.highlighted;
      EXPECT_EQ(VerbEvents().back(), std::make_pair(21, c.colour));
      killVerb(slot);
    }
  });
}

TEST_F(VerbsTest, HighlightFollowsTheSlotAndRedrawsTextVerbsOnly) {
  Run([] {
    const int text = TextVerb(22, 10, 40);
    setVerbProperty(text, 127, 90, 0);
    const int plain = TextVerb(23, 40, 40);  // highlight colour 0
    const int picture = newVerbSlot(24);
    setVerbField(picture, r::kKind, kVerbPicture);
    setVerbField(picture, r::kHighlightColour, 90);
    drawVerb(text, 0);

    setHighlightedVerb(text);
    EXPECT_EQ(Pixel(11, 39), 90);
    EXPECT_EQ(highlightedVerbSlot(), text);
    setHighlightedVerb(0);
    EXPECT_EQ(Pixel(11, 39), 200);
    EXPECT_EQ(highlightedVerbSlot(), 0);

    setHighlightedVerb(plain);
    EXPECT_EQ(highlightedVerbSlot(), 0) << "a verb without a highlight colour is never highlighted";
    setHighlightedVerb(picture);
    EXPECT_EQ(highlightedVerbSlot(), 0) << "a picture verb is not drawn highlighted";

    // Leaving a text verb for a picture hands the picture the highlight, which then stays.
    setHighlightedVerb(text);
    setHighlightedVerb(picture);
    EXPECT_EQ(Pixel(11, 39), 200);
    EXPECT_EQ(highlightedVerbSlot(), picture);
    setHighlightedVerb(0);
    EXPECT_EQ(highlightedVerbSlot(), picture);
    redrawAllVerbs();
    EXPECT_EQ(highlightedVerbSlot(), picture);

    // A full redraw draws every verb plain and drops a text highlight.
    setVerbField(picture, r::kKind, kVerbText);
    setHighlightedVerb(text);
    EXPECT_EQ(Pixel(11, 39), 90);
    redrawAllVerbs();
    EXPECT_EQ(Pixel(11, 39), 200);
    EXPECT_EQ(Pixel(41, 39), 200);
    EXPECT_EQ(highlightedVerbSlot(), 0);
  });
}

TEST_F(VerbsTest, KillingRestoresTheBackgroundColourUnlessTheSlotIsParked) {
  Run([] {
    const int slot = TextVerb(25, 10, 40);
    setVerbProperty(slot, 140, 33, 0);
    drawVerb(slot, 0);
    VerbEvents();
    killVerb(slot);
    for (int x = 11; x < 14; ++x) {
      for (int y = 39; y < 41; ++y) EXPECT_EQ(Pixel(x, y), 33) << x << "," << y;
    }
    EXPECT_EQ(Pixel(14, 39), 0) << "only the covered area is restored";
    // The id is cleared before the redraw, so the event names no verb.
    EXPECT_EQ(VerbEvents(), (std::vector<std::pair<int, int>>{{0, 33}}));
    EXPECT_EQ(verbField(slot, r::kCoveredLeft), -1);
    EXPECT_EQ(verbSlotId(slot), 0);
    EXPECT_FALSE(isGlobLoaded(kResVerb, slot));
    restoreVerbBackground(slot);
    EXPECT_TRUE(VerbEvents().empty()) << "nothing left to restore";

    // A parked slot: its label goes, the screen and the events stay as they are.
    const int parked = TextVerb(26, 60, 40);
    drawVerb(parked, 0);
    saveVerbs(26, 26, 3);
    drawVerb(TextVerb(26, 60, 40), 0);  // a live verb of the same id draws over the same place
    VerbEvents();
    killVerb(parked);
    EXPECT_EQ(Pixel(61, 39), 200);
    EXPECT_TRUE(VerbEvents().empty());
    EXPECT_FALSE(isGlobLoaded(kResVerb, parked));
    EXPECT_EQ(verbSlotSaveId(parked), 0);
    EXPECT_EQ(findVerbSlot(26, 3), 0);
  });
}

Bytes block(const char* tag, const Bytes& contents) {
  Bytes out(8 + contents.size());
  std::memcpy(out.data(), tag, 4);
  qon::StoreBE32(out.data() + 4, static_cast<uint32_t>(out.size()));
  if (!contents.empty()) std::memcpy(out.data() + 8, contents.data(), contents.size());
  return out;
}

TEST_F(VerbsTest, PictureVerbIsDrawnWithoutAnEventAndHitOverItsImage) {
  Run([] {
    // A 16 x 8 picture of two raw strips: pixel values 20 + row x 8 + column and 90 + ...
    Bytes header(16);
    qon::StoreLE16(header.data(), 7);
    qon::StoreLE16(header.data() + 12, 16);
    qon::StoreLE16(header.data() + 14, 8);
    Bytes smap(8 + 2 * 65);
    qon::StoreLE32(smap.data(), 16);
    qon::StoreLE32(smap.data() + 4, 16 + 65);
    for (int k = 0; k < 2; ++k) {
      smap[8 + 65 * k] = kMethodRaw;
      for (int i = 0; i < 64; ++i) smap[8 + 65 * k + 1 + i] = static_cast<uint8_t>((k == 0 ? 20 : 90) + i);
    }
    const Bytes imhd = block("IMHD", header);
    const Bytes im01 = block("IM01", block("SMAP", smap));
    Bytes contents(imhd.size() + im01.size());
    std::memcpy(contents.data(), imhd.data(), imhd.size());
    std::memcpy(contents.data() + imhd.size(), im01.data(), im01.size());
    const Bytes image = block("OBIM", contents);
    const int slot = newVerbSlot(30);
    std::memcpy(allocGlob(kResVerb, slot, static_cast<int32_t>(image.size())), image.data(), image.size());
    setVerbField(slot, r::kKind, kVerbPicture);
    setVerbProperty(slot, 128, 16, 40);
    setVerbOn(slot, true);
    VerbEvents();
    drawVerb(slot, 0);
    EXPECT_EQ(Pixel(16, 40), 20);
    EXPECT_EQ(Pixel(31, 47), 90 + 63);
    for (const int offset : {r::kRight, r::kCoveredRight}) EXPECT_EQ(verbField(slot, offset), 32);
    for (const int offset : {r::kBottom, r::kCoveredBottom}) EXPECT_EQ(verbField(slot, offset), 48);
    EXPECT_EQ(verbField(slot, r::kCoveredLeft), 16);
    EXPECT_EQ(verbField(slot, r::kCoveredTop), 40);
    EXPECT_TRUE(VerbEvents().empty());
    EXPECT_EQ(verbAtPoint(31, 47), slot);
    EXPECT_EQ(verbAtPoint(32, 47), 0);
  });
}

TEST_F(VerbsTest, HitTestTakesTheHighestLiveOnSlot) {
  Run([] {
    Place(1, 5, 100, 10, 130, 20, kVerbOn, true);  // centred on 100, text ends at 130: 70..129
    Place(2, 6, 120, 10, 140, 20);                 // overlaps it at 120..129
    const struct {
      int x, y, slot;
    } cases[] = {
        {70, 15, 1}, {69, 15, 0}, {119, 15, 1}, {125, 15, 2}, {139, 15, 2}, {140, 15, 0},
        {100, 10, 1}, {100, 19, 1}, {100, 20, 0}, {100, 9, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(verbAtPoint(c.x, c.y), c.slot) << c.x << "," << c.y;

    // Slot 2 stops hitting when it is off, dimmed, parked or has no id.
    const struct {
      int field, value;
    } lost[] = {{r::kMode, kVerbOff}, {r::kMode, kVerbDimmed}, {r::kSaveId, 1}, {r::kId, 0}};
    for (const auto& c : lost) {
      Place(2, 6, 120, 10, 140, 20);
      setVerbField(2, r::kSaveId, 0);
      setVerbField(2, c.field, c.value);
      EXPECT_EQ(verbAtPoint(125, 15), 1) << "field " << c.field;
    }
    // Picture and text verbs are hit alike.
    Place(2, 6, 120, 10, 140, 20);
    setVerbField(2, r::kSaveId, 0);
    setVerbField(2, r::kKind, kVerbPicture);
    EXPECT_EQ(verbAtPoint(125, 15), 2);
  });
}

TEST_F(VerbsTest, DialogLinesPushTheNextLineDownInOtherLanguagesOnly) {
  for (const int language : {0, 1}) {
    shell_.localization.languageIndex = language;
    Run([language] {
      Place(1, 120, 0, 50, 100, 60);
      Place(2, 122, 0, 70, 100, 80);
      const int next = TextVerb(121, 0, 55, {0});
      Place(4, 121, 0, 50, 100, 60);  // the same id never pushes
      drawVerb(next, 0);
      EXPECT_EQ(verbField(next, r::kY), language == 0 ? 55 : 60) << "language " << language;
      // A line that starts below every other stays.
      const int free = TextVerb(123, 0, 60, {0});
      drawVerb(free, 0);
      EXPECT_EQ(verbField(free, r::kY), 60);
    });
    resetWholeEngine();
  }
}

}  // namespace
}  // namespace vrask
