/*
 * Draws small hand-made costumes through the real drawActors pass and compares single pixels of
 * the main buffer with positions worked out by hand. Run builds the data folder, opens it inside
 * an engine job and starts room 1 before the test body, so a fatal error comes back as an
 * EngineExit that the test checks afterwards. Dress and movingLimbsCostume make the costume data,
 * and Wear installs it on actor 1. The cases cover mirroring, clipping, scaling, move offsets and
 * hidden limbs.
 */
#include "classic/graphics/costume_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/costume_test_data.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using namespace costume_test;

// Box 1 spans rows 100 to 140 and so contains the positions where the tests put the actor. Costume
// 2 is the figure whose outline the builder test measures.
const char kRooms[] =
    "maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20\n"
    "maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=100\n"
    "room 1 name=first disk=1 width=320 height=144\n"
    "charset 1 room=1 size=300\n"
    "walk-box room=1 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0\n"
    "walk-box room=1 box=1 ul=0,100 ur=319,100 lr=319,140 ll=0,140\n"
    "costume 2 room=1 figure=4x6 colour=9\n";

class CostumeDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  EngineExit Run(const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData(kNoScripts, kRooms));
    return runEngineJob([&] {
      openBuiltData(256);
      initVirtualScreens(16, 144);
      startScene(1, 0, 0);
      body();
    });
  }
  // Actor 1 wearing a costume whose limb 0 is one 2 x 2 frame ten pixels
  // out: column 0 colours 1, 2; column 1 colour 3, then transparent.
  static ActorRecord& Dress(int x, int y, int facing) {
    std::vector<uint8_t> data = testCostume();
    // In this 16-colour format the high four bits are the colour and the low four the run: 0x21 is
    // one pixel of colour 2, 0x01 one transparent pixel.
    addLimbZeroFrame(&data, 2, 2, 10, 0, {0x11, 0x21, 0x31, 0x01});
    return Wear(data, x, y, facing);
  }
  // The chunk has to exist before setActorCostume names it. Its big-endian size counts the 8-byte
  // header as well as the data.
  static ActorRecord& Wear(const std::vector<uint8_t>& data, int x, int y, int facing) {
    uint8_t* chunk = allocGlob(kResCostume, 1, static_cast<int32_t>(data.size() + 8));
    std::memcpy(chunk, "COST", 4);
    qon::StoreBE32(chunk + 4, static_cast<uint32_t>(data.size() + 8));
    std::memcpy(chunk + 8, data.data(), data.size());
    setActorCostume(1, 1);
    PutActor(1, x, y, 1);
    StartAnim(1, 1, facing);  // limb 0 on image 0 or 3 (one frame)
    ActorRecord& a = actorRecord(1);
    // drawActorCostume draws nothing unless this flag is set.
    a.needRedraw = true;
    return a;
  }
  // Here x is a column of the buffer, which equals the screen column only while the main screen's
  // xstart is 0.
  static int Pixel(int x, int y) { return getGlob(kResBuffer, kMainBuffer)[y * kBufferPitch + x]; }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(CostumeDrawingTest, MirroredLimbsDrawRightOfTheActorAndUnmirroredToTheLeft) {
  struct Case {
    int facing;
    int firstColumn, secondColumn;
  };
  // The offset of ten is added when mirrored, 100 + 10 = 110 and then rightwards, and subtracted
  // when not, 100 - 10 = 90 and then leftwards to 89.
  for (const Case c : {Case{1, 110, 111}, Case{0, 90, 89}}) {
    const EngineExit exit = Run([&] {
      ActorRecord& a = Dress(100, 120, c.facing);
      drawActors();
      EXPECT_EQ(Pixel(c.firstColumn, 120), 0xA1) << "facing " << c.facing;
      EXPECT_EQ(Pixel(c.firstColumn, 121), 0xA2) << "facing " << c.facing;
      EXPECT_EQ(Pixel(c.secondColumn, 120), 0xA3) << "facing " << c.facing;
      EXPECT_EQ(Pixel(c.secondColumn, 121), 0) << "transparent, facing " << c.facing;
      EXPECT_EQ(a.top, 120);
      EXPECT_EQ(a.bottom, 122);
      EXPECT_TRUE(a.needRedraw);  // on screen: drawn again next pass
      // Actor 1 owns bit 1 of the usage word of each 8-pixel strip it touches: strip 13 for column
      // 110, strip 11 for column 90.
      EXPECT_NE(gfxUsageBits()[c.firstColumn / 8] & (1u << 1), 0u);
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
    resetWholeEngine();
  }
}

TEST_F(CostumeDrawingTest, LimbsClipAtTheEdgesAndOffScreenActorsAreNotMarkedAgain) {
  const EngineExit exit = Run([] {
    ActorRecord& a = Dress(10, 120, 0);  // unmirrored: columns 0 and -1
    drawActors();
    EXPECT_EQ(Pixel(0, 120), 0xA1);
    EXPECT_EQ(Pixel(0, 121), 0xA2);
    EXPECT_EQ(Pixel(319, 119), 0);       // column -1 is cut, not wrapped into the row above
    EXPECT_TRUE(a.needRedraw);
    a.x = 5;                             // columns -5 and -6: nothing on screen
    a.needRedraw = true;
    a.animSpeed = 100;                   // no limb step marks it either
    drawActors();
    // drawActorCostume clears the flag before drawing and sets it again only if a limb reached the
    // screen.
    EXPECT_FALSE(a.needRedraw);
    EXPECT_EQ(a.top, 255);
    a.hiddenLimbs = 1;
    // This call outside drawActorCostume works because the hidden check returns before g_draw is
    // read.
    EXPECT_EQ(drawLimb(1, 0), kLimbNotShown);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeDrawingTest, ScaledLimbKeepsTheRowsAndColumnsTheScaleStepTableChooses) {
  const EngineExit exit = Run([] {
    // 4 x 4 frame, 32 colours: column c, row r has colour c x 4 + r + 1.
    std::vector<uint8_t> data = testCostume(0x59);
    std::vector<uint8_t> pixels;
    for (int c = 0; c < 4; ++c) {
      // With 32 colours the run takes the low three bits, so every byte is a run of one. The last
      // pixel, colour 16, becomes 0x81.
      for (int r = 0; r < 4; ++r) pixels.push_back(static_cast<uint8_t>(((c * 4 + r + 1) << 3) | 1));
    }
    addLimbZeroFrame(&data, 4, 4, 0, 0, pixels);
    ActorRecord& a = Wear(data, 100, 120, 1);
    a.ignoreBoxes = true;  // keeps the scale set here
    a.scaleX = a.scaleY = 128;
    a.animSpeed = 100;
    drawActors();
    // Steps from index 128: 0, 128, 64, 192 keep source rows and columns 0 and 2.
    const struct {
      int x, y, pixel;
    } expected[] = {{100, 120, 0xA1}, {100, 121, 0xA3}, {101, 120, 0xA9}, {101, 121, 0xAB},
                    {102, 120, 0}, {100, 122, 0}};
    // Source column 2, row 0 has colour 9 and lands at 101,120 as 0xA9. Column 3 is dropped after
    // the last kept one and would fall on column 102, which must stay 0.
    for (const auto& e : expected) EXPECT_EQ(Pixel(e.x, e.y), e.pixel) << e.x << "," << e.y;
    EXPECT_EQ(a.bottom, 122);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeDrawingTest, BuilderFigureStandsOnTheActorsPosition) {
  const EngineExit exit = Run([] {
    setActorCostume(1, 2);
    PutActor(1, 100, 120, 1);
    ActorRecord& a = actorRecord(1);
    // A facing other than 0 mirrors the limb, so the offset of -2 puts the first column at 98 and
    // the rest to its right.
    a.facing = 1;
    drawActors();
    // 4 x 6 in colour 9, centred on x (-2) and ending above y: columns 98..101, rows 114..119.
    for (int x = 97; x <= 102; ++x) {
      for (int y = 113; y <= 120; ++y) {
        // The loops go one pixel beyond the figure on each side, so a figure that is too large or
        // shifted fails as well.
        const bool inside = x >= 98 && x <= 101 && y >= 114 && y <= 119;
        EXPECT_EQ(Pixel(x, y), inside ? 9 : 0) << x << "," << y;
      }
    }
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

// Three one-pixel limbs of colours 1, 2 and 3 on frame 1, each limb's image 0
// a frame at (0, 0) with the given moves.
std::vector<uint8_t> movingLimbsCostume(const int moves[3][2]) {
  // The top three bits select limbs 0, 1 and 2. The animation is used for entries 4 to 7, which
  // are frame 1 in its four facings.
  const Anim threeLimbs{0xE000, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
  std::vector<uint8_t> d = costumeData(0x58, {{}, {}, {}, {}, threeLimbs, threeLimbs, threeLimbs, threeLimbs}, {0});
  for (int limb = 0; limb < 3; ++limb) {
    const uint16_t table = static_cast<uint16_t>(d.size());
    // Puts the limb's image table at the current end of the data. The table has a single entry,
    // pointing at the frame directly behind it.
    qon::StoreLE16(d.data() + 8 + 16 + 2 + 2 * limb, table);
    const uint16_t frame = static_cast<uint16_t>(table + 2);
    d.push_back(static_cast<uint8_t>(frame));
    d.push_back(static_cast<uint8_t>(frame >> 8));
    // The words follow the order in which drawLimb reads them: width, height, x, y, move x, move
    // y. A move of -1 is stored as FF FF and read back as a signed word.
    for (int value : {1, 1, 0, 0, moves[limb][0], moves[limb][1]}) {
      d.push_back(static_cast<uint8_t>(value));
      d.push_back(static_cast<uint8_t>(value >> 8));
    }
    d.push_back(static_cast<uint8_t>(((limb + 1) << 4) | 1));
  }
  return d;
}

TEST_F(CostumeDrawingTest, LimbMovesAccumulateRightwardAndUpwardForTheLimbsAfter) {
  // Limb 0 moves (3, 2), limb 1 (4, -1): limb 1 is drawn 3 out and 2 up, limb 2
  // 7 out and 1 up. "Out" is right when mirrored and left when not.
  const int moves[3][2] = {{3, 2}, {4, -1}, {50, 50}};
  struct Case {
    int facing;
    int out;  // +1 mirrored, -1 not
  };
  for (const Case c : {Case{1, 1}, Case{0, -1}}) {
    const EngineExit exit = Run([&] {
      Wear(movingLimbsCostume(moves), 100, 120, c.facing);
      drawActors();
      EXPECT_EQ(Pixel(100, 120), 0xA1) << "facing " << c.facing;
      EXPECT_EQ(Pixel(100 + 3 * c.out, 118), 0xA2) << "facing " << c.facing;
      EXPECT_EQ(Pixel(100 + 7 * c.out, 119), 0xA3) << "facing " << c.facing;
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
    resetWholeEngine();
  }
}

TEST_F(CostumeDrawingTest, HiddenLimbAddsNoMoveForTheLimbsAfter) {
  const int moves[3][2] = {{3, 2}, {4, -1}, {0, 0}};
  const EngineExit exit = Run([&] {
    ActorRecord& a = Wear(movingLimbsCostume(moves), 100, 120, 1);
    // Here bit 0 stands for limb 0, the reverse of the limb selection in an animation entry, where
    // limb 0 is bit 15.
    a.hiddenLimbs = 1 << 1;
    drawActors();
    EXPECT_EQ(Pixel(103, 118), 0xA3);  // limb 2 where limb 1 would have been
    // Limb 2 would be here, 3 + 4 = 7 columns out, if the hidden limb's move had counted.
    EXPECT_EQ(Pixel(107, 119), 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeDrawingTest, ScaleStepTableKeepsAboutHalfAtScale128) {
  int kept = 0;
  for (int i = 0; i < 256; ++i) kept += kScaleStepTable[i] < 128 ? 1 : 0;
  EXPECT_EQ(kept, 128);
  // A limb without an offset starts its walks at index 128, so its first row and column survive at
  // any scale above 0.
  EXPECT_EQ(kScaleStepTable[128], 0);
  EXPECT_EQ(kScaleStepTable[129], 128);
  EXPECT_EQ(kScaleStepTable[255], 254);
}

}  // namespace
}  // namespace vrask
