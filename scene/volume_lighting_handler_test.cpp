// Volume lighting: the effect's set-up (depths kept, texture placement) and
// the handler that feeds it from the room's nodes and lighting texture.
#include "scene/volume_lighting_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/effect_program.h"
#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "runtime/hash_name.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/volume_lighting_effect.h"

namespace {

// A 1280 x 720 picture over a 320 x 144 room: toPicture scales by (4, 5).
// Three volume-lighting nodes; the settings give two bands and a shift of 16.
constexpr const char* kRoom = R"(
room 7 lit
picture 1280 720
classic 320 144
background 1280 720
part 0 0 textures/tile.png 0 0 64 32
node VolumeLightingSettingsNode 0 0 2 16.0
node VolumeLightingNode 0 0 100.0 500.0
node VolumeLightingNode 1 0 100.0 100.0
node VolumeLightingNode 2 0 100.0 300.0
)";

// Every test starts with a 256 x 64 lighting texture on disk and the room above in use. Those
// sizes are what the expected placement numbers below are worked from.
class VolumeLightingTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/lighting/007-lit.png", 256, 64, 0x808080FF));
    // A fatal assertion inside a helper only leaves that helper, so the macro is needed to stop
    // SetUp here as well.
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
  }
  VolumeLightingEffect& Effect() { return *manager_.GetVolumeLightingEffect(); }
  // Loads at once, because Setup works the placement out from the texture's size.
  qon::ResourceHandle LoadedTexture(const char* name) {
    qon::ResourceHandle handle = Renderer::GetSurface(name);
    world_->Manager().EnsureLoaded(handle);
    return handle;
  }
};

TEST_F(VolumeLightingTest, SetupKeepsEightDepthsAndPlacesTheTexture) {
  const qon::ResourceHandle texture = LoadedTexture("textures/lighting/007-lit.png");
  // Descending and one more than the limit, so the test shows both that the ninth value is dropped
  // and that Setup keeps the caller's order; sorting is the handler's job.
  const float nine[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  Effect().Setup(host_.room, texture, nine, 9, 1, 0.25f);
  ASSERT_EQ(Effect().GetDepthCount(), 8u);
  EXPECT_EQ(std::vector<float>(Effect().GetDepths(), Effect().GetDepths() + 8),
            (std::vector<float>{9, 8, 7, 6, 5, 4, 3, 2}));
  // A 256 x 64 texture: 0.5 - 2/256 = 0.4921875 and 1 - 2/256 = 0.9921875.
  const qon::ScaleOffset& t = CurrentRoom().toPicture;
  // The placement combines the room's picture transform with the 1280 x 720 picture size, the band
  // count and the texture's size.
  const qon::ScaleOffset& p = Effect().GetPlacement();
  EXPECT_FLOAT_EQ(p.scale.x, t.scale.x / 1280.0f * 0.4921875f);
  EXPECT_FLOAT_EQ(p.scale.y, t.scale.y / 720.0f * 0.9921875f) << "the height's term uses the width too";
  // The added term is one texel of the width: 1/256 = 0.00390625.
  EXPECT_FLOAT_EQ(p.offset.x, t.offset.x / 1280.0f + 0.00390625f);
  // The ratio of 0.25 given to Setup is subtracted, and one texel of the height, 1/64, is added.
  EXPECT_FLOAT_EQ(p.offset.y, t.offset.y / 720.0f - 0.25f + 1.0f / 64.0f);
  // A null depth pointer goes with a count of 0. Two bands double the divisor for y, 720 x 2 =
  // 1440, while the 0.9921875 factor stays the same.
  Effect().Setup(host_.room, texture, nullptr, 0, 2, 0.0f);
  EXPECT_EQ(Effect().GetDepthCount(), 0u);
  EXPECT_FLOAT_EQ(Effect().GetPlacement().scale.y, t.scale.y / 1440.0f * 0.9921875f);
}

TEST_F(VolumeLightingTest, TheHandlerSortsTheNodesDepthsAndHandsTheEffectOver) {
  manager_.BuildRoomHandlers(host_.room, nullptr);
  VolumeLightingHandler* handler = nullptr;
  // The handler's position in the manager's list is not assumed; the search ends at the first
  // handler of this type.
  for (uint32_t i = 0; i < manager_.GetHandlerCount() && handler == nullptr; ++i) {
    handler = dynamic_cast<VolumeLightingHandler*>(manager_.GetHandler(i));
  }
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetTexturePath(), "textures/lighting/007-lit.png");
  ASSERT_TRUE(handler->IsSetUp());
  const Room& room = CurrentRoom();
  std::vector<float> expected;
  // The room lists the depths as 500, 100, 300, so ascending values here prove the sort. The
  // vectors are compared exactly, which is why the expected values go through the same toClassic
  // transform instead of being typed in.
  for (float y : {100.0f, 300.0f, 500.0f}) expected.push_back(room.toClassic.TransformPoint(qon::Vector2(100, y)).y);
  EXPECT_EQ(handler->GetDepths(), expected);
  EXPECT_EQ(Effect().GetDepthCount(), 3u);
  // The shift of 16 over the texture's 64 rows.
  EXPECT_FLOAT_EQ(Effect().GetPlacement().offset.y, room.toPicture.offset.y / 1440.0f - 0.25f + 1.0f / 64.0f);
  // The manager's update reaches the handler's Update, which passes the effect to the host.
  manager_.Update(0.1f);
  EXPECT_EQ(host_.actorEffect, &Effect());
  // Apply puts the set-up on the shader.
  auto* shader = static_cast<Renderer::RNativeEffect*>(Effect().effect.GetIfReady());
  ASSERT_NE(shader, nullptr);
  // The values are read from the program after Apply: two bands from the settings node and a count
  // of three from the three lighting nodes.
  Effect().Apply();
  const float* bands = shader->GetProgram()->GetValue(qon::HashName("VolumeBands"));
  ASSERT_NE(bands, nullptr);
  EXPECT_FLOAT_EQ(*bands, 2.0f);
  const float* count = shader->GetProgram()->GetValue(qon::HashName("VolumeDepthCount"));
  EXPECT_FLOAT_EQ(*count, 3.0f);
}

TEST_F(VolumeLightingTest, NoBandsOrNoTextureLeaveTheRoomWithoutVolumeLighting) {
  struct Case {
    const char* name;
    uint32_t bands;
    const char* path;
  };
  const Case cases[] = {{"settings word 0", 0, "textures/lighting/007-lit.png"},
                        {"a missing texture", 2, "textures/lighting/none.png"}};
  for (const Case& c : cases) {
    // Twelve bytes match kNodeBytes, with the bands word at byte 4 and the float at byte 8, where
    // the handler reads them. The node is therefore well formed, and each case stops for its own
    // reason.
    scene_test::NodeBuilder settings(room_node_types::VolumeLightingSettings(), 12);
    settings.Word(4, c.bands).Float(8, 16.0f);
    scene_test::RoomFixture fixture;
    fixture.Add(settings);
    // Cleared for each case, so a non-null value afterwards could only come from this handler's
    // Update.
    host_.actorEffect = nullptr;
    VolumeLightingHandler handler(&manager_, host_.room, c.path, fixture.source.nodes[0], 1.0f);
    EXPECT_FALSE(handler.IsSetUp()) << c.name;
    handler.Update(0.1f);
    EXPECT_EQ(host_.actorEffect, nullptr) << c.name;
  }
}

}  // namespace
