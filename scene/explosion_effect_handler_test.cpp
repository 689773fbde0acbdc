// The explosions: node values copied into the manager's explosion effect every
// frame, the position in screen fractions, the clock per handler, the
// hand-over to frame composition and the record on the shader.
#include "scene/explosion_effect_handler.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "render/effect_program.h"
#include "render/rnative_effect.h"
#include "runtime/hash_name.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/explosion_effect.h"

namespace {

using scene_test::NodeBuilder;

// The picture size here differs from the 1920 x 1080 by which the handler divides, so the expected
// fractions do not depend on the room's own size.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
)";

// The same byte offsets as in the handler's source, where they are local to that file; both lists
// have to change together.
constexpr uint32_t kFirst = 4, kX = 20, kY = 24, kWords = 28, kColourA = 56, kColourB = 60, kP12 = 64, kP13 = 68;

// Sets the first and fourth of parameters 1 to 4 and the first and last of the seven words. The
// tests expect the fields between them to read as zero.
NodeBuilder Explosion(float x, float y, float first = 0.5f) {
  NodeBuilder node(room_node_types::Explosion(), ExplosionEffectHandler::kNodeBytes);
  node.Float(kFirst, first).Float(kFirst + 12, 4.0f).Float(kX, x).Float(kY, y);
  // The first word has four different bytes, so a wrong byte order or a float conversion would
  // show.
  node.Word(kWords, 0x12345678u).Float(kWords + 24, 0.75f).Word(kColourA, 0xFF0080FFu).Word(kColourB, 0x80FFFFFFu);
  node.Float(kP12, 12.0f).Float(kP13, 13.0f);
  return node;
}

class ExplosionEffectHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it makes the world that the room is loaded into and binds the
    // manager to the host.
    EffectHandlerTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
  }
  // The effect belongs to the manager, so handlers built directly and handlers built by the
  // manager write to the same one.
  ExplosionEffect& Effect() { return *manager_.GetExplosionEffect(); }
  scene_test::RoomFixture fixture_;
};

TEST_F(ExplosionEffectHandlerTest, ThePositionIsAFractionOfTheScaledPicture) {
  struct Case {
    float x, y, scale, wantX, wantY;
  };
  // The second case halves the scale: 960 * 0.5 / 1920 = 0.25 and 540 * 0.5 / 1080 = 0.25. The
  // third covers both ends of the range, 0 and 1.
  const Case cases[] = {{960.0f, 540.0f, 1.0f, 0.5f, 0.5f}, {960.0f, 540.0f, 0.5f, 0.25f, 0.25f},
                        {0.0f, 1080.0f, 1.0f, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    // Emptied for each case so that nodes[0] is the node just added.
    fixture_ = {};
    fixture_.Add(Explosion(c.x, c.y));
    ExplosionEffectHandler handler(&manager_, fixture_.source.nodes[0], c.scale);
    EXPECT_FLOAT_EQ(handler.GetX(), c.wantX);
    EXPECT_FLOAT_EQ(handler.GetY(), c.wantY);
  }
}

TEST_F(ExplosionEffectHandlerTest, EveryFrameCopiesTheNodeAndHandsTheEffectOver) {
  fixture_.Add(Explosion(960.0f, 540.0f));
  // Built directly and not through the manager, so only the Update calls below move the clock.
  ExplosionEffectHandler handler(&manager_, fixture_.source.nodes[0], 1.0f);
  host_.classicShown = true;
  handler.Update(0.1f);
  EXPECT_EQ(host_.screenEffect, nullptr);
  EXPECT_FLOAT_EQ(Effect().parameters.parameters1to4[0], 0.95f) << "the defaults until a shown frame";
  host_.classicShown = false;
  handler.Update(0.1f);
  handler.Update(0.25f);
  EXPECT_EQ(host_.screenEffect, &Effect());
  const ExplosionParameters& p = Effect().parameters;
  // 0.1 + 0.25: the 0.1 seconds of the classic frame are not counted.
  EXPECT_FLOAT_EQ(p.elapsed, 0.35f);
  EXPECT_FLOAT_EQ(p.parameters1to4[0], 0.5f);
  EXPECT_FLOAT_EQ(p.parameters1to4[1], 0.0f);
  EXPECT_FLOAT_EQ(p.parameters1to4[3], 4.0f);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_EQ(p.parameters5to11[0], 0x12345678u) << "words copied unchanged";
  EXPECT_EQ(p.parameters5to11[6], std::bit_cast<uint32_t>(0.75f));
  // 0xFF0080FF is read as alpha, red, green, blue, so red is 0 and blue is full.
  EXPECT_FLOAT_EQ(p.colourA.r, 0.0f);
  EXPECT_FLOAT_EQ(p.colourA.b, 1.0f);
  EXPECT_NEAR(p.colourB.a, 128.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.parameter12, 12.0f);
  EXPECT_FLOAT_EQ(p.parameter13, 13.0f);
}

TEST_F(ExplosionEffectHandlerTest, TwoNodesTheLastWritesAndTheClockGrowsOncePerHandler) {
  // The differing first values, 0.1 and 0.2, tell which node wrote last.
  fixture_.Add(Explosion(960.0f, 540.0f, 0.1f));
  fixture_.Add(Explosion(480.0f, 270.0f, 0.2f));
  manager_.BuildRoomHandlers(host_.room, &fixture_.source, nullptr);
  manager_.Update(0.5f);
  EXPECT_FLOAT_EQ(Effect().parameters.parameters1to4[0], 0.2f);
  EXPECT_FLOAT_EQ(Effect().parameters.x, 0.25f);
  // Two handlers each add the same 0.5 seconds, so one frame moves the shared clock by 1.0.
  EXPECT_FLOAT_EQ(Effect().parameters.elapsed, 1.0f);
  // The next room has none: the defaults again, and nothing handed over.
  host_.screenEffect = nullptr;
  const RoomNodeSource empty;
  // Building from a source without nodes must drop the two old handlers; otherwise the next Update
  // would hand the effect over and move the clock again.
  manager_.BuildRoomHandlers(host_.room, &empty, nullptr);
  manager_.Update(0.5f);
  EXPECT_EQ(host_.screenEffect, nullptr);
  EXPECT_FLOAT_EQ(Effect().parameters.elapsed, 0.0f);
  EXPECT_FLOAT_EQ(Effect().parameters.x, 0.25f) << "the reset's default";
  // The second node had also set x to 480 / 1920 = 0.25, so it is y that shows the reset: 270 /
  // 1080 = 0.25 before, 0.55 after.
  EXPECT_FLOAT_EQ(Effect().parameters.y, 0.55f);
}

TEST_F(ExplosionEffectHandlerTest, ApplyPutsTheRecordOnTheShader) {
  auto* shader = static_cast<Renderer::RNativeEffect*>(Effect().effect.GetIfReady());
  // Apply returns early without a ready shader, so the checks below would mean nothing.
  ASSERT_NE(shader, nullptr);
  Renderer::EffectProgram* program = shader->GetProgram();
  ASSERT_NE(program, nullptr);
  // Only the clock and x are changed; the other expected values are the defaults from Reset.
  Effect().parameters.elapsed = 2.5f;
  Effect().parameters.x = 0.4f;
  Effect().Apply();
  auto value = [program](const char* name, size_t count) {
    const float* v = program->GetValue(qon::HashName(name));
    // A name the program does not know gives an empty vector, so the comparison fails instead of
    // reading through null.
    return v != nullptr ? std::vector<float>(v, v + count) : std::vector<float>{};
  };
  EXPECT_EQ(value("ExplosionTime", 1), (std::vector<float>{2.5f}));
  EXPECT_EQ(value("ExplosionParameters1", 4), (std::vector<float>{0.95f, 0.125f, 0.2f, 0.3f}));
  EXPECT_EQ(value("ExplosionPosition", 2), (std::vector<float>{0.4f, 0.55f}));
  EXPECT_EQ(value("ExplosionParameters2", 4), (std::vector<float>{0.0f, 0.008f, 0.3f, 0.5f}));
  // The last three of the seven words, turned back from bits into the floats that Reset stored.
  EXPECT_EQ(value("ExplosionParameters3", 3), (std::vector<float>{0.3f, 0.5f, 0.025f}));
  EXPECT_EQ(value("ExplosionColorA", 4), (std::vector<float>{1.0f, 0.3f, 0.4f, 1.0f}));
  EXPECT_EQ(value("ExplosionColorB", 4), (std::vector<float>{0.7f, 0.7f, 0.6f, 1.0f}));
  EXPECT_EQ(value("ExplosionParameters4", 2), (std::vector<float>{0.3f, 0.5f}));
}

}  // namespace
