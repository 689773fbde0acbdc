// The demo's sentence line on the classic screen: verb 100, whose label is
// the verb in force and the objects in name codes ("<verb v139> <object
// v140> <with v142> <object v141>"), centred on x 160 at row 144 under the
// room in colour 1. The player points at the door, with walk to in force or
// after choosing "look at" by its key, and the line shows what the sentence
// says, centred under the room. The carried key's picture in the classic
// inventory names the key too, when the host points at it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classic/engine/object_ops.h"
#include "classic/engine/text_measure.h"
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

TEST(DemoSentenceLine, ShowsTheVerbInForceAndThePointedObjectCentredUnderTheRoom) {
  const struct {
    const char* name;
    int key;  // 0: none, walk to stays in force
    const char* line;
  } cases[] = {
      {"walk to", 0, "Walk to door"},
      {"look at", 'l', "Look at door"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
    ASSERT_TRUE(engine.started());
    engine.Frames(3);
    hostSetMousePos(296, 116);  // over the door
    if (c.key != 0) hostPostKey(c.key);
    engine.Frames(4);
    LineInk ink;
    int width = 0;
    ASSERT_TRUE(engine.OnEngine([&] {
      ink = sentenceInk();
      width = textWidth(c.line);
    }));
    if (ink.pixels <= 20) {
      ADD_FAILURE() << "nothing drawn on rows 144-151 (" << ink.pixels << " pixels in colour 1)";
      continue;
    }
    // The ink spans the text's width (less the blank column after the last
    // glyph, and give or take the shadow) and is centred on 160.
    EXPECT_NEAR(ink.right - ink.left + 1, width - 2, 2) << "ink " << ink.left << ".." << ink.right;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 160.0, 2.0) << "ink " << ink.left << ".." << ink.right;
  }
}

// The remastered look's open inventory names the item under the pointer
// through the engine: the overlay moves the engine's mouse onto the item's
// picture in the classic inventory (command 6: the picture's object 700 in
// the upper half, the key 100 in the lower) and reads the sentence's first
// object; off every item it parks the engine's mouse on a bare spot beside
// the inventory.
TEST(DemoSentenceLine, NamesTheCarriedItemWhosePictureTheHostPointsAt) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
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
