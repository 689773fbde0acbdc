// The particle emitters: which node field feeds which setting of the
// toolkit's systems, the anchors, kinds and frame lists that give no system,
// and sizes the handler must refuse.
#include "scene/particle_effect_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/hash_name.h"
#include "scene/effect_handler_test_fixture.h"
#include "twodee/particles/particle_system_free_motion.h"
#include "twodee/particles/particle_system_linear_motion.h"

namespace {

using scene_test::NodeBuilder;

// The particle picture is 64 x 32 pixels of the 64 x 32 glow texture.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
frames Spark
frame 0 0 picture textures/glow.png 0 0 64 32
frames Empty
frames Gone
frame 0 0 picture textures/missing.png 0 0 64 32
)";

// The handler's own offsets are private to its source file, so they are repeated here; a change of
// the node layout has to be made in both places.
constexpr uint32_t kKind = 4, kX = 8, kY = 12, kRotation = 16, kShortest = 24, kLifetime = 28, kInterval = 32;
constexpr uint32_t kBurst = 36, kSpeedHigh = 40, kSpeedLow = 44, kBlend = 56, kFrames = 60, kAreaOrigin = 64;
constexpr uint32_t kAreaSize = 72, kSpread = 80, kColourStart = 84, kSizeStart = 96, kSizeEnd = 112;
constexpr uint32_t kRotDeath = 124, kRandomStart = 128, kAcceleration = 136, kDragPlusOne = 144;
constexpr uint32_t kSizeMode = 156, kAnchor = 160, kVariance = 164, kFadeIn = 168, kFadeOut = 172;

// A valid emitter that asks for 2 x 10 x 3 = 60 slots, far below the limit. Tests change single
// fields by writing them again on the returned builder, where the later value counts.
NodeBuilder Emitter(uint32_t kind = 0) {
  NodeBuilder node(room_node_types::Particle(), ParticleEffectHandler::kNodeBytes);
  node.Word(kKind, kind).Float(kX, 100.0f).Float(kY, 120.0f).Float(kRotation, 90.0f);
  node.Float(kShortest, 1.0f).Float(kLifetime, 2.0f).Float(kInterval, 10.0f).Word(kBurst, 3);
  node.Float(kSpeedHigh, 60.0f).Float(kSpeedLow, 30.0f).Word(kBlend, 2).Word(kFrames, qon::HashName("Spark"));
  node.Float(kAreaOrigin, -5.0f).Float(kAreaOrigin + 4, -6.0f).Float(kAreaSize, 10.0f).Float(kAreaSize + 4, 12.0f);
  node.Float(kSpread, 180.0f).Word(kColourStart, 0x80FF0000u).Float(kSizeStart, 2.0f).Float(kSizeStart + 4, 4.0f);
  node.Float(kSizeEnd, 1.0f).Float(kSizeEnd + 4, 1.0f).Float(kRotDeath, 180.0f).Word(kRandomStart, 1);
  // Acceleration and drag are read only for kind 1; a kind 0 emitter carries them without effect.
  node.Float(kAcceleration, 1.0f).Float(kAcceleration + 4, 9.0f).Float(kDragPlusOne, 1.5f);
  node.Float(kVariance, 0.25f).Float(kFadeIn, 0.5f).Float(kFadeOut, 0.75f);
  return node;
}

class ParticleEffectHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    // The room has to be in place before Make, because the constructor looks up the frame list in
    // the host's current room.
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
  }
  // Each call replaces the previous handler, so a reference from an earlier call must not be used
  // after the next one.
  ParticleEffectHandler& Make(const NodeBuilder& node, float scale = 1.0f) {
    // Emptied first, so that nodes[0] is the node just added and not one from an earlier call.
    fixture_ = {};
    fixture_.Add(node);
    handler_ = std::make_unique<ParticleEffectHandler>(&manager_, fixture_.source.nodes[0], scale);
    return *handler_;
  }

  // Declared before handler_ and therefore destroyed after it, so the node data outlives the
  // handler built from it.
  scene_test::RoomFixture fixture_;
  std::unique_ptr<ParticleEffectHandler> handler_;
};

TEST_F(ParticleEffectHandlerTest, EveryNodeFieldReachesItsSetting) {
  // Kind 1 is needed to reach the free-motion settings. The scale of 0.5 separates scaled fields
  // from unscaled ones: the emitter's x halves to 50 while the speed stays at 60.
  const ParticleEffectHandler& handler = Make(Emitter(1), 0.5f);
  auto* system = dynamic_cast<TwoDee::Particles::ParticleSystemFreeMotion*>(handler.GetSystem());
  ASSERT_NE(system, nullptr);
  EXPECT_FLOAT_EQ(handler.GetEmitterX(), 50.0f);
  // 120 x 0.5 = 60, then the division that only y gets, which leaves 50.
  EXPECT_FLOAT_EQ(handler.GetEmitterY(), 60.0f / 1.2f);
  EXPECT_FLOAT_EQ(handler.GetRotation(), 3.14159265f / 2.0f);
  EXPECT_FLOAT_EQ(system->lifetime, 2.0f);
  EXPECT_EQ(system->burstCount, 3u);
  EXPECT_FLOAT_EQ(system->speed, 60.0f);
  EXPECT_FLOAT_EQ(system->minSpeedFraction, 0.5f);
  EXPECT_FLOAT_EQ(system->minLifetimeFraction, 0.5f);
  EXPECT_EQ(system->blendMode, 2u);
  // -5 x 0.5; the area follows the scale, and its y has no 1.2 division, so the height of 12
  // becomes 6 below.
  EXPECT_FLOAT_EQ(system->boxOffset.x, -2.5f);
  EXPECT_FLOAT_EQ(system->boxSize.y, 6.0f);
  EXPECT_FLOAT_EQ(system->angleRange, 3.14159265f);
  EXPECT_FLOAT_EQ(system->colourStart.r, 1.0f);
  // The top byte of 0x80FF0000 is alpha: 0x80 is 128 of 255.
  EXPECT_NEAR(system->colourStart.a, 128.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(system->fadeInTime, 0.5f);
  EXPECT_FLOAT_EQ(system->fadeOutTime, 0.75f);
  EXPECT_FLOAT_EQ(system->rotation.y, 3.14159265f);
  EXPECT_FLOAT_EQ(system->rotation.z, 1.0f);
  // The builder never writes the fourth rotation field, and it must not pick up the random-start
  // flag next to it.
  EXPECT_FLOAT_EQ(system->rotation.w, 0.0f);
  EXPECT_FLOAT_EQ(system->acceleration.y, 9.0f);
  EXPECT_FLOAT_EQ(system->drag, 0.5f);
  // Size mode 0: the factors times 0.5.
  EXPECT_FLOAT_EQ(system->sizeStart.x, 1.0f);
  // 4 x 0.5 = 2: the scale passed to Make does not enter the particle size.
  EXPECT_FLOAT_EQ(system->sizeStart.y, 2.0f);
  EXPECT_FLOAT_EQ(system->sizeEnd.x, 0.5f);
  EXPECT_FALSE(system->texture.IsNull());
}

TEST_F(ParticleEffectHandlerTest, SpeedAndLifetimeFractionsAreClamped) {
  struct Case {
    float low, high, shortest, lifetime;
    float speedFraction, lifetimeFraction;
  };
  // In turn: plain ratios; 90 / 60 and 3 / 2, both above 1 and cut to 1; a top speed of 0 with a
  // negative shortest life; and a negative top speed with a lifetime of 0.
  const Case cases[] = {
      {30.0f, 60.0f, 1.0f, 2.0f, 0.5f, 0.5f},
      {90.0f, 60.0f, 3.0f, 2.0f, 1.0f, 1.0f},
      {30.0f, 0.0f, -1.0f, 2.0f, 0.0f, 0.0f},
      {30.0f, -5.0f, 1.0f, 0.0f, 0.0f, 0.0f},  // a lifetime of 0 gives 0
  };
  for (const Case& c : cases) {
    NodeBuilder node = Emitter();
    node.Float(kSpeedLow, c.low).Float(kSpeedHigh, c.high).Float(kShortest, c.shortest).Float(kLifetime, c.lifetime);
    const ParticleEffectHandler& handler = Make(node);
    // A lifetime of 0 asks for 0 slots, which is within the limit, so even the last row has a
    // system to inspect.
    ASSERT_NE(handler.GetSystem(), nullptr) << c.high;
    EXPECT_FLOAT_EQ(handler.GetSystem()->minSpeedFraction, c.speedFraction) << c.low << " / " << c.high;
    EXPECT_FLOAT_EQ(handler.GetSystem()->minLifetimeFraction, c.lifetimeFraction) << c.shortest << " / " << c.lifetime;
  }
}

TEST_F(ParticleEffectHandlerTest, AnchorsPutTheEmitterOnTheRoomsEdges) {
  struct Case {
    uint32_t anchor, sizeMode;
    float x, y;
  };
  // The region is 64 x 32 pixels; the picture 1822 x 985.
  const Case cases[] = {
      {0, 0, 100.0f, 100.0f}, {1, 0, -32.0f, 100.0f}, {2, 0, 1854.0f, 100.0f},
      {3, 0, 100.0f, -16.0f}, {4, 1, 100.0f, 1001.0f}, {9, 0, 100.0f, 100.0f},
  };
  // Without an anchor y is 120 / 1.2 = 100. Half the region is 32 x 16, so the anchors give -32,
  // 1822 + 32 = 1854, -16 and 985 + 16 = 1001. Anchor 9 is unknown and keeps the node's position.
  for (const Case& c : cases) {
    const ParticleEffectHandler& handler = Make(Emitter().Word(kAnchor, c.anchor).Word(kSizeMode, c.sizeMode));
    EXPECT_FLOAT_EQ(handler.GetEmitterX(), c.x) << c.anchor;
    EXPECT_FLOAT_EQ(handler.GetEmitterY(), c.y) << c.anchor;
  }
  // Size mode 1: the factors times half the region's size in pixels.
  const ParticleEffectHandler& sized = Make(Emitter().Word(kSizeMode, 1));
  // The base is half of 64 x 32, that is 32 x 16, and the factors are 2 and 4; both results are
  // 64.
  EXPECT_FLOAT_EQ(sized.GetSystem()->sizeStart.x, 2.0f * 32.0f);
  EXPECT_FLOAT_EQ(sized.GetSystem()->sizeStart.y, 4.0f * 16.0f);
}

// Nodes that give no system: the handler stays and draws nothing.
TEST_F(ParticleEffectHandlerTest, NodesWithoutASystem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    NodeBuilder node;
  };
  // The slot limit is tried from several sides. 100 x 100 x 7 = 70000 is just too many; the huge
  // burst with a rate of 1e30 gives about 8.6e39, more than a float can hold but not a double; NaN
  // fails the comparison and infinity exceeds the limit. The check after the loop uses 64 x 256 x
  // 4 = 65536, which is exactly allowed.
  const Case cases[] = {
      {"kind 2", Emitter(2)},
      {"no such frame list", Emitter().Word(kFrames, qon::HashName("Nowhere"))},
      {"an empty frame list", Emitter().Word(kFrames, qon::HashName("Empty"))},
      {"a texture that did not load", Emitter().Word(kFrames, qon::HashName("Gone"))},
      {"more than 65,536 slots", Emitter().Float(kLifetime, 100.0f).Float(kInterval, 100.0f).Word(kBurst, 7)},
      {"a burst count that would never fit", Emitter().Word(kBurst, 0xFFFFFFFFu).Float(kInterval, 1e30f)},
      {"a rate that is not a number", Emitter().Float(kInterval, nan)},
      {"an endless lifetime", Emitter().Float(kLifetime, std::numeric_limits<float>::infinity())},
  };
  for (const Case& c : cases) {
    ParticleEffectHandler& handler = Make(c.node);
    EXPECT_EQ(handler.GetSystem(), nullptr) << c.name;
    // Both calls have to cope with a null system, since the handler itself still exists.
    handler.Update(0.1f);
    world_->Gl().Reset();
    handler.DrawBeforeActors();
    EXPECT_EQ(Draws(), 0u) << c.name;
  }
  // Exactly at the limit is still a system.
  EXPECT_NE(Make(Emitter().Float(kLifetime, 64.0f).Float(kInterval, 256.0f).Word(kBurst, 4)).GetSystem(), nullptr);
}

TEST_F(ParticleEffectHandlerTest, TheSystemAdvancesAndDrawsOnlyWhileTheRoomShows) {
  ParticleEffectHandler& handler = Make(Emitter());
  ASSERT_NE(handler.GetSystem(), nullptr);
  // Building the handler does not start the system; the first Update does.
  EXPECT_FALSE(handler.GetSystem()->started);
  handler.Update(0.1f);
  EXPECT_TRUE(handler.GetSystem()->started);
  world_->Gl().Reset();
  handler.DrawBeforeActors();
  // At least one draw, because how the system splits its particles into draws is not this test's
  // concern.
  EXPECT_GE(Draws(), 1u);
  // Placed by rotation, emitter and the room's transforms.
  const Room& room = CurrentRoom();
  // DrawBeforeActors sets the world matrix, so it is read only after a draw. The local origin does
  // not move under the 90 degree rotation, which leaves the emitter's x of 100 and the room's two
  // transforms to check.
  const qon::Vector4 origin = handler.GetSystem()->world.Transform(qon::Vector4(0.0f, 0.0f, 0.0f, 1.0f));
  const float pictureX = 100.0f * room.toPicture.scale.x + room.toPicture.offset.x;
  EXPECT_NEAR(origin.x, pictureX * room.toClassic.scale.x + room.toClassic.offset.x, 1e-3);
  // The system still exists and has already started, so the classic view alone accounts for the
  // missing draws.
  host_.classicShown = true;
  world_->Gl().Reset();
  handler.DrawBeforeActors();
  EXPECT_EQ(Draws(), 0u);
}

}  // namespace
