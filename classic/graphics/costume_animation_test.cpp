#include "classic/graphics/costume_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume.h"
#include "classic/graphics/virtual_screens.h"
#include "runtime/byte_order.h"
#include "classic/graphics/costume_test_data.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using namespace costume_test;

class CostumeAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  EngineExit Run(const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData(kNoScripts, kOneRoomIndex));
    return runEngineJob([&] {
      openBuiltData(256);
      initVirtualScreens(16, 144);
      startScene(1, 0, 0);
      body();
    });
  }
  // Costume `number` becomes a COST chunk holding the data.
  static void Install(int number, const std::vector<uint8_t>& data) {
    uint8_t* chunk = allocGlob(kResCostume, number, static_cast<int32_t>(data.size() + 8));
    std::memcpy(chunk, "COST", 4);
    qon::StoreBE32(chunk + 4, static_cast<uint32_t>(data.size() + 8));
    std::memcpy(chunk + 8, data.data(), data.size());
  }
  // Actor 1 in room 1 wearing costume 1; showing it starts the init frame (1) facing 2.
  static ActorRecord& Dress(const std::vector<uint8_t>& data = testCostume()) {
    Install(1, data);
    setActorCostume(1, 1);
    PutActor(1, 50, 120, 1);
    return actorRecord(1);
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(CostumeAnimationTest, ShowingStartsTheInitFrameAndFacingChangesRedecodeLimbs) {
  const EngineExit exit = Run([] {
    ActorRecord& a = Dress();
    EXPECT_EQ(a.currentAnim, 1);
    EXPECT_EQ(a.limbCurrent[0], 3);  // entry 6: frame 1 facing 2
    EXPECT_EQ(a.limbAnim[0], 6);
    EXPECT_EQ(a.limbCurrent[1], kLimbOff);
    StartAnim(1, kTurnFrame, 1);     // facing only: limb 0 takes entry 5
    EXPECT_EQ(a.facing, 1);
    EXPECT_EQ(a.currentAnim, 1);
    EXPECT_EQ(a.limbAnim[0], 5);
    EXPECT_EQ(a.limbCurrent[0], 0x8004);
    EXPECT_EQ(a.limbEnd[0], 5);
    a.walkFrame = 2;
    StartAnim(1, 57, 0);             // the walk frame: entry 8
    EXPECT_EQ(a.currentAnim, 2);
    EXPECT_EQ(a.limbAnim[0], 8);
    EXPECT_EQ(a.limbCurrent[0], 6);
    StartAnim(1, 2, 1);              // entry 9 starts on 'y': only hides limb 0
    EXPECT_EQ(a.hiddenLimbs, 1);
    EXPECT_EQ(a.limbCurrent[0], 6);
    StartAnim(1, 2, 2);              // entry 10: 'z' shows it again
    EXPECT_EQ(a.hiddenLimbs, 0);
    StartAnim(1, 1, 0);              // the init frame clears the limbs first
    EXPECT_EQ(a.limbCurrent[0], 0);
    EXPECT_EQ(a.limbCurrent[1], kLimbOff);
    EXPECT_EQ(a.limbStart[1], 0);    // an off limb in the entry
    EXPECT_EQ(a.limbAnim[1], 4);
    StartAnim(1, 1, 3);              // entry 7 has no offset: the limbs stay, the facing changes
    EXPECT_EQ(a.facing, 3);
    StartAnim(1, 9, 0);              // past the costume's last entry: nothing
    EXPECT_EQ(a.currentAnim, 9);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeAnimationTest, LimbsStepLoopingOrOnceOverMarksAndSounds) {
  const EngineExit exit = Run([] {
    ActorRecord& a = Dress();
    struct Case {
      int frame, facing;
      std::vector<uint16_t> indices;   // limb 0's index after each step
      std::vector<bool> changed;
      int marks;
    };
    const Case cases[] = {
        {1, 0, {1, 3, 0, 1}, {true, true, true, true}, 1},        // '|' counted and stepped over
        {1, 1, {0x8005, 0x8005}, {true, false}, 0},                // play once stops on its last command
        {1, 2, {3, 3}, {false, false}, 0},                         // length 0 stays on its start
        {2, 0, {6, 6}, {false, false}, 0},                         // the sound is stepped over
        {2, 3, {10, 10}, {false, false}, 6},                       // a loop of marks: one round per step
    };
    for (const Case& c : cases) {
      StartAnim(1, c.frame, c.facing);
      for (size_t i = 0; i < c.indices.size(); ++i) {
        EXPECT_EQ(stepLimb(1, 0), c.changed[i]) << "entry " << c.frame * 4 + c.facing << " step " << i;
        EXPECT_EQ(a.limbCurrent[0], c.indices[i]) << "entry " << c.frame * 4 + c.facing << " step " << i;
      }
      EXPECT_EQ(a.markCounter, c.marks) << "entry " << c.frame * 4 + c.facing;
    }
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeAnimationTest, AnimateActorStepsEveryLimbAtItsSpeed) {
  const EngineExit exit = Run([] {
    ActorRecord& a = Dress();
    StartAnim(1, 1, 0);
    a.animSpeed = 2;
    a.needRedraw = false;
    animateActor(1);
    EXPECT_EQ(a.limbCurrent[0], 0);  // one pass of two
    animateActor(1);
    EXPECT_EQ(a.limbCurrent[0], 1);
    EXPECT_TRUE(a.needRedraw);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeAnimationTest, PaletteTakesTheActorsOwnColours) {
  const EngineExit exit = Run([] {
    ActorRecord& a = Dress(testCostume(0xD9));  // 32 colours, always mirrored
    a.actorPalette[3] = 7;
    uint8_t palette[32] = {};
    ASSERT_EQ(setupCostumePalette(1, palette), 32);
    EXPECT_EQ(palette[2], 0xA2);
    EXPECT_EQ(palette[3], 7);
    EXPECT_EQ(palette[31], 0xA0 + 31);
    setActorCostume(1, 1);  // a new costume drops the actor's colours
    setupCostumePalette(1, palette);
    EXPECT_EQ(palette[3], 0xA3);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CostumeAnimationTest, BadCostumesStopWithAMessage) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;
    const char* message;
  };
  const Case cases[] = {
      {"format", [](std::vector<uint8_t>* d) { (*d)[7] = 0x57; }, "Actor 1 costume 1 invalid"},
      {"short", [](std::vector<uint8_t>* d) { d->resize(6); }, "costume 1 cut short"},
      {"header", [](std::vector<uint8_t>* d) { d->resize(60); }, "costume 1 cut short"},
      {"entry", [](std::vector<uint8_t>* d) { qon::StoreLE16(d->data() + 8 + 16 + 2 + 32 + 2 * 6, 0xFFF0); },
       "Costume 1: word at 65520 outside"},
      {"command", [](std::vector<uint8_t>* d) { qon::StoreLE16(d->data() + 8 + 16, 0x7000); }, "Costume 1: command at"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = testCostume();
    c.damage(&data);
    const EngineExit exit = Run([&] { Dress(data); });
    EXPECT_TRUE(exit.fatal) << c.name;
    EXPECT_NE(exit.message.find(c.message), std::string::npos) << c.name << ": " << exit.message;
    resetWholeEngine();
  }
}

TEST_F(CostumeAnimationTest, StartAnimRangeCheck) {
  const EngineExit exit = Run([] { StartAnim(13, 1, 0); });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("StartAnim Illegal Actor 13"), std::string::npos) << exit.message;
}

}  // namespace
}  // namespace vrask
