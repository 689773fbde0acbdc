// The demo's sentence line on the classic screen: verb 100, whose label is
// the verb in force and the objects in name codes ("<verb v139> <object
// v140> <with v142> <object v141>"), centred on x 160 at row 144 under the
// room in colour 1. The player chooses a verb by its key or in the grid and
// points at a thing, and the line shows what the sentence says, centred
// under the room; with no verb chosen it names walk to from the start. The
// carried key's picture in the classic inventory names the key too, when the
// host points at it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classic/engine/object_ops.h"
#include "classic/engine/text_measure.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/bridge_ops.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_screen.h"
#include "classic/host/host_hooks.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

constexpr int kLineTop = 144;
constexpr int kLineRows = 8;
constexpr int kLineColour = 1;
constexpr int kSentenceCharset = 2;

// What the host's 320 x 200 screen shows on the sentence line's rows: the
// first and last column of ink in the line's colour, and how many such pixels.
struct LineInk {
  int left = -1;
  int right = -1;
  int pixels = 0;
};

LineInk sentenceInk() {
  LineInk ink;
  const uint8_t* screen = vraskState().screen.classicScreen;
  for (int y = kLineTop; y < kLineTop + kLineRows; ++y) {
    for (int x = 0; x < kClassicWidth; ++x) {
      if (screen[y * kClassicWidth + x] != kLineColour) continue;
      ++ink.pixels;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

int textWidth(const std::string& text) {
  std::string copy = text;
  return stringWidth(1, reinterpret_cast<uint8_t*>(copy.data()), static_cast<uint32_t>(copy.size()), 0,
                     kSentenceCharset);
}

const classic_builder::ClassicData& DemoData() {
  static const classic_builder::ClassicData data = classic_asm::BuildDemoData(ZEM_DEMO_DIR);
  return data;
}

struct Point {
  int x, y;
};
constexpr Point kDoor{296, 116};
constexpr Point kKey{104, 116};
constexpr Point kButler{236, 100};
constexpr Point kWall{160, 20};  // no object there

// What the line shows, read on the engine, and how wide the text it should
// read is.
struct Reading {
  LineInk ink;
  int width = 0;
};

Reading readLine(const std::string& line) { return {sentenceInk(), textWidth(line)}; }

// The line's ink is the text's (less the blank column after the last glyph,
// and give or take the shadow), centred on 160.
void ExpectReads(const Reading& r) {
  ASSERT_GT(r.ink.pixels, 20) << "nothing drawn on rows 144-151 (" << r.ink.pixels << " pixels in colour 1)";
  EXPECT_NEAR(r.ink.right - r.ink.left + 1, r.width - 2, 2) << "ink " << r.ink.left << ".." << r.ink.right;
  EXPECT_NEAR((r.ink.left + r.ink.right) / 2.0, 160.0, 2.0) << "ink " << r.ink.left << ".." << r.ink.right;
}

// Each verb, chosen by its key or clicked in the grid, then the pointer on a
// thing: the line names both, the verb as the grid's caption spells it.
TEST(DemoSentenceLine, ShowsTheVerbInForceAndThePointedObjectCentredUnderTheRoom) {
  const struct {
    const char* name;
    int key;       // chosen by this key, or 0
    int gridVerb;  // or clicked in the grid, or 0: walk to stays in force
    Point at;
    const char* line;
  } cases[] = {
      {"walk to", 0, 0, kDoor, "Walk to door"},
      {"go through by its key", 'g', 0, kDoor, "Go through door"},
      {"close", 0, 3, kDoor, "Close door"},
      {"give", 0, 4, kButler, "Give butler"},
      {"push", 0, 5, kDoor, "Push door"},
      {"pull", 0, 6, kDoor, "Pull door"},
      {"use by its key", 'u', 0, kDoor, "Use door"},
      {"look at by its key", 'l', 0, kDoor, "Look at door"},
      {"pick up by its key", 'p', 0, kKey, "Pick up key"},
      {"pick up in the grid", 0, 9, kDoor, "Pick up door"},
      {"talk to by its key", 't', 0, kButler, "Talk to butler"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningEngine engine(DemoData());
    ASSERT_TRUE(engine.started());
    engine.Frames(3);
    if (c.gridVerb != 0) {
      ASSERT_TRUE(engine.OnEngine([&] {
        const int slot = findVerbSlot(c.gridVerb, 0);
        ASSERT_NE(slot, 0);
        hostSetMousePos((verbField(slot, verb_record::kX) + verbField(slot, verb_record::kRight)) / 2,
                        (verbField(slot, verb_record::kY) + verbField(slot, verb_record::kBottom)) / 2);
        vraskState().host.latchedButtons = 1;
      }));
      engine.Frames(2);
    }
    hostSetMousePos(c.at.x, c.at.y);
    if (c.key != 0) hostPostKey(c.key);
    engine.Frames(4);
    Reading reading;
    ASSERT_TRUE(engine.OnEngine([&] { reading = readLine(c.line); }));
    ExpectReads(reading);
  }
}

// A new game's line names walk to in the first frame that shows the hall,
// before the pointer has met any object.
TEST(DemoSentenceLine, NamesWalkToFromTheFirstFrame) {
  RunningEngine engine(DemoData());
  ASSERT_TRUE(engine.started());
  hostSetMousePos(kWall.x, kWall.y);
  bool shown = false;
  Reading reading;
  for (int frame = 0; frame < 10 && !shown; ++frame) {
    ASSERT_TRUE(engine.OnEngine([&] {
      const uint8_t* screen = vraskState().screen.classicScreen;
      shown = std::any_of(screen, screen + kClassicWidth * kLineTop, [](uint8_t pixel) { return pixel != 0; });
      reading = readLine("Walk to");
    }));
  }
  ASSERT_TRUE(shown) << "the hall never showed";
  ExpectReads(reading);
}

// The remastered look's open inventory names the item under the pointer
// through the engine: the overlay moves the engine's mouse onto the item's
// picture in the classic inventory (command 6: the picture's object 700 in
// the upper half, the key 100 in the lower) and reads the sentence's first
// object; off every item it parks the engine's mouse on a bare spot beside
// the inventory.
TEST(DemoSentenceLine, NamesTheCarriedItemWhosePictureTheHostPointsAt) {
  RunningEngine engine(DemoData());
  ASSERT_TRUE(engine.started());
  engine.Frames(3);
  hostPostKey('p');
  engine.Frames(1);
  hostSetMousePos(104, 116);  // over the key on the floor
  vraskState().host.latchedButtons |= 1;
  int owner = 0;
  for (int i = 0; i < 60 && owner != 1; ++i) {
    engine.Frames(1);
    ASSERT_TRUE(engine.OnEngine([&] { owner = getOwner(100); }));
  }
  ASSERT_EQ(owner, 1) << "the ego did not take the key";
  engine.Frames(3);

  const auto sentenceObject = [&] {
    ClassicSentence sentence;
    EXPECT_TRUE(engine.OnEngine([&] { copySentence(&sentence); }));
    return std::to_string(sentence.objectA) + " \"" + sentence.objectAName + "\"";
  };
  ASSERT_TRUE(engine.Command(kCmdMoveMouseToInventoryItem, (700 << 16) | 100));
  engine.Frames(2);
  EXPECT_EQ(sentenceObject(), "100 \"key\"") << "pointing at the key's picture";
  hostSetMousePos(286, 152);  // the overlay's park point
  engine.Frames(2);
  EXPECT_EQ(sentenceObject(), "0 \"\"") << "off the key's picture";
}

}  // namespace
}  // namespace vrask
