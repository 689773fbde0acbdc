// The snapshot's limb offsets as the costume animation moves them: each
// visible limb sits where the moves of the visible limbs before it (in the
// images they show now) put it, with y counted upward.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/costume_test_data.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using namespace costume_test;

struct Move {
  int x, y;
};

// Limb 0 loops over its images 0, 1; limb 1 over its images 0, 1, 2; limb 2
// shows its image 0. Every image is a 1 x 1 frame with the given move.
const std::vector<Move> kLimbMoves[3] = {
    {{3, 2}, {-5, 4}},
    {{4, -1}, {0, 7}, {2, 2}},
    {{50, 50}},
};

std::vector<uint8_t> movingCostume() {
  // Entries 4-7 (frame 1, every facing): limb 0 on commands 0-1, limb 1 on 2-4, limb 2 on 5.
  const Anim limbs{0xE000, {0, 0, 1, 2, 0, 2, 5, 0, 0}};
  std::vector<uint8_t> d = costumeData(0x58, {{}, {}, {}, {}, limbs, limbs, limbs, limbs}, {0, 1, 0, 1, 2, 0});
  for (int limb = 0; limb < 3; ++limb) {
    const std::vector<Move>& moves = kLimbMoves[limb];
    const uint16_t table = static_cast<uint16_t>(d.size());
    qon::StoreLE16(d.data() + 8 + 16 + 2 + 2 * limb, table);
    uint16_t frame = static_cast<uint16_t>(table + 2 * moves.size());
    for (size_t image = 0; image < moves.size(); ++image, frame += 13) {
      d.push_back(static_cast<uint8_t>(frame));
      d.push_back(static_cast<uint8_t>(frame >> 8));
    }
    for (const Move& m : moves) {
      for (int value : {1, 1, 0, 0, m.x, m.y}) {
        d.push_back(static_cast<uint8_t>(value));
        d.push_back(static_cast<uint8_t>(value >> 8));
      }
      d.push_back(0x11);  // one pixel of colour 1
    }
  }
  return d;
}

class SnapshotLimbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    ClassicFrameSnapshot::DestroyAll();
    SetClassicHostServices({&shell_, nullptr, nullptr});
  }
  void TearDown() override {
    ClassicFrameSnapshot::DestroyAll();
    SetClassicHostServices({});
    resetWholeEngine();
  }
  HeadlessClassicShell shell_;
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(SnapshotLimbsTest, LimbOffsetsAddUpTheMovesOfTheLimbsBeforeInTheirCurrentImages) {
  folder_.Write(classic_asm::BuildScriptData(kNoScripts, kOneRoomIndex));
  const EngineExit exit = runEngineJob([] {
    openBuiltData(256);
    initVirtualScreens(16, 144);
    startScene(1, 0, 0);
    const std::vector<uint8_t> data = movingCostume();
    uint8_t* chunk = allocGlob(kResCostume, 1, static_cast<int32_t>(data.size() + 8));
    std::memcpy(chunk, "COST", 4);
    qon::StoreBE32(chunk + 4, static_cast<uint32_t>(data.size() + 8));
    std::memcpy(chunk + 8, data.data(), data.size());
    setActorCostume(1, 1);
    PutActor(1, 50, 120, 1);
    ActorRecord& a = actorRecord(1);
    StartAnim(1, 1, 0);

    // Worked out by hand: after k steps limb 0 shows image k % 2 and limb 1
    // image k % 3. Limb 1 sits at limb 0's move, limb 2 at the sum of both,
    // y negated.
    struct Expected {
      int image0, image1;
      int limb1X, limb1Y, limb2X, limb2Y;
    };
    const Expected steps[] = {
        {0, 0, 3, -2, 7, -1},   {1, 1, -5, -4, -5, -11}, {0, 2, 3, -2, 5, -4},
        {1, 0, -5, -4, -1, -3}, {0, 1, 3, -2, 3, -9},    {1, 2, -5, -4, -3, -6},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
      if (k > 0) {
        for (int limb = 0; limb < 3; ++limb) stepLimb(1, limb);
      }
      ClassicFrameSnapshot::Fill();
      const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
      ASSERT_EQ(s.actors.Count(), 1u);
      const ClassicLimb* limbs = s.Actor(0).limbs;
      const Expected& e = steps[k];
      EXPECT_EQ(limbs[0].frame, e.image0) << "step " << k;
      EXPECT_EQ(limbs[1].frame, e.image1) << "step " << k;
      EXPECT_EQ(limbs[0].x, 0) << "step " << k;
      EXPECT_EQ(limbs[0].y, 0) << "step " << k;
      EXPECT_EQ(limbs[1].x, e.limb1X) << "step " << k;
      EXPECT_EQ(limbs[1].y, e.limb1Y) << "step " << k;
      EXPECT_EQ(limbs[2].x, e.limb2X) << "step " << k;
      EXPECT_EQ(limbs[2].y, e.limb2Y) << "step " << k;
      EXPECT_EQ(limbs[2].visible, 1) << "step " << k;
      EXPECT_EQ(limbs[3].visible, 0) << "step " << k;
    }

    // A hidden limb adds no move: after step 5 limb 0 shows image 1 (-5, 4).
    a.hiddenLimbs = 1 << 1;
    ClassicFrameSnapshot::Fill();
    const ClassicLimb* limbs = ClassicFrameSnapshot::Latest().Actor(0).limbs;
    EXPECT_EQ(limbs[1].visible, 0);
    EXPECT_EQ(limbs[1].x, 0);
    EXPECT_EQ(limbs[2].x, -5);
    EXPECT_EQ(limbs[2].y, -4);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask
