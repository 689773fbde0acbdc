// The plant patches: the layout drawn from the node's seed, the draw order by
// bottom edge, the variants, counts it must refuse, and one draw per plant
// with its parameters.
#include "scene/plant_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/effect_program.h"
#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "runtime/hash_name.h"
#include "runtime/random.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/effect_parameters.h"

namespace {

using scene_test::NodeBuilder;

// Variant A: 32 x 16 pixels of the 64 x 32 glow texture; variant B: 64 x 32
// of the door texture; "Gone" names a texture that does not exist.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
frames A
frame 0 0 picture textures/glow.png 0 0 32 16
frames B
frame 0 0 picture textures/door.png 0 0 64 32
frames Gone
frame 0 0 picture textures/missing.png 0 0 64 32
)";

// The handler keeps its offsets in an unnamed namespace, so they are repeated here; a change to
// the payload layout has to be made in both places.
constexpr uint32_t kX = 8, kY = 12, kHashes = 16, kSeed = 36, kCount = 40, kWidth = 44, kHeight = 48;
constexpr uint32_t kScaleMin = 52, kScaleMax = 56, kSpeedX = 60, kStrengthX = 64, kSpeedY = 68, kStrengthY = 72;
constexpr uint32_t kPhaseFactor = 76;
constexpr float kTwoPi = 6.2831855f;

// At room scale 1 the rectangle runs from 450 to 550 across and from 380 to 420 down, with plant
// scales from 1 to 2. The variants alternate between two heights, 16 and 32, so a mix-up of
// variants shows in the plants' y.
NodeBuilder Patch(int32_t count, uint32_t seed = 42) {
  NodeBuilder node(room_node_types::Plant(), PlantHandler::kNodeBytes);
  node.Float(kX, 500.0f).Float(kY, 400.0f).Word(kSeed, seed).Word(kCount, static_cast<uint32_t>(count));
  node.Float(kWidth, 100.0f).Float(kHeight, 40.0f).Float(kScaleMin, 1.0f).Float(kScaleMax, 2.0f);
  node.Float(kSpeedX, 1.5f).Float(kStrengthX, 0.1f).Float(kSpeedY, 0.5f).Float(kStrengthY, 0.02f);
  node.Float(kPhaseFactor, 0.5f);
  const char* lists[5] = {"A", "B", "A", "B", "A"};
  for (uint32_t i = 0; i < 5; ++i) node.Word(kHashes + 4 * i, qon::HashName(lists[i]));
  return node;
}

class PlantHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
  }
  // Each call replaces handler_, so references obtained from an earlier call dangle afterwards. A
  // test that compares two patches has to copy the first one's plants.
  PlantHandler& Make(const NodeBuilder& node, float scale = 1.0f) {
    fixture_ = {};
    fixture_.Add(node);
    handler_ = std::make_unique<PlantHandler>(&manager_, fixture_.source.nodes[0], scale);
    return *handler_;
  }

  // Declared before handler_ so that it is destroyed after it: the handler is built from a node
  // that lives in this fixture.
  scene_test::RoomFixture fixture_;
  std::unique_ptr<PlantHandler> handler_;
};

// Six draws per plant, in order: r1, r2, r3, p1, p2 and the variant.
TEST_F(PlantHandlerTest, EachPlantTakesSixDrawsFromTheSeededGenerator) {
  // The expected values come from the same global generator, so they have to be drawn before Make
  // runs, not interleaved with it.
  qon::Random::Seed(42);
  struct Draws {
    float r1, r2, r3, p1, p2;
    uint32_t v;
  };
  std::vector<Draws> expected(3);
  for (Draws& d : expected) {
    d.r1 = static_cast<float>(qon::Random::Next() % 10001) / 10000.0f;
    d.r2 = static_cast<float>(qon::Random::Next() % 10001) / 10000.0f;
    d.r3 = static_cast<float>(qon::Random::Next() % 10001) / 10000.0f;
    d.p1 = static_cast<float>(qon::Random::Next() % 10001) * kTwoPi / 10000.0f;
    d.p2 = static_cast<float>(qon::Random::Next() % 10001) * kTwoPi / 10000.0f;
    d.v = static_cast<uint32_t>(qon::Random::Next()) % 5u;
  }
  qon::Random::Seed(999);  // whatever came before, the node's seed decides
  const PlantHandler& handler = Make(Patch(3), 0.5f);
  ASSERT_EQ(handler.GetPlants().size(), 3u);
  // Room scale 0.5 moves the centre to (250, 200) but leaves the 100 x 40 size alone, so the
  // corner is (200, 180). Three plants leave two gaps, hence a step of 0.5.
  const float x0 = 500.0f * 0.5f - 50.0f, y0 = 400.0f * 0.5f - 20.0f, step = 0.5f;
  for (size_t i = 0; i < 3; ++i) {
    const Draws& d = expected[i];
    const PlantHandler::Plant& plant = handler.GetPlants()[i];
    const float height = handler.GetVariant(d.v).height;
    const float scale = 1.0f + d.r3;
    EXPECT_EQ(plant.variant, d.v) << i;
    EXPECT_FLOAT_EQ(plant.scale, scale) << i;
    EXPECT_FLOAT_EQ(plant.x, (d.r1 - 0.5f) * step * 100.0f + static_cast<float>(i) * step * 100.0f + x0) << i;
    // The terms are added in another order than in Layout, so the last bits may differ;
    // EXPECT_FLOAT_EQ allows for that rounding.
    EXPECT_FLOAT_EQ(plant.y, 40.0f * d.r2 - height * 0.5f * scale + y0) << i;
    EXPECT_FLOAT_EQ(plant.phaseX, d.p1 * 0.5f) << i;
    EXPECT_FLOAT_EQ(plant.phaseY, d.p2 * 0.5f) << i;
  }
}

TEST_F(PlantHandlerTest, TheSamePatchOnEveryEntryAndOnePlantPerBand) {
  // Taken by value, because the second Make destroys the handler that owns these plants.
  std::vector<PlantHandler::Plant> first = Make(Patch(5)).GetPlants();
  // Leaves the generator in another state before the second layout, so the plants can only match
  // if Layout seeds it again.
  qon::Random::Seed(12345);
  const std::vector<PlantHandler::Plant>& second = Make(Patch(5)).GetPlants();
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // Exact comparison is right here: the same seed goes through the same arithmetic, so even the
    // last bit must agree.
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
    EXPECT_EQ(first[i].variant, second[i].variant);
    // Five plants over 100 pixels stand 25 apart from 450, each moved by at most half a step.
    // Plant 2, for example, stays between 487.5 and 512.5.
    EXPECT_LE(std::fabs(first[i].x - (450.0f + 25.0f * static_cast<float>(i))), 12.5f) << i;
  }
}

TEST_F(PlantHandlerTest, TheDrawOrderFollowsTheBottomEdgesStably) {
  const PlantHandler& handler = Make(Patch(40));
  const std::vector<uint32_t>& order = handler.GetDrawOrder();
  ASSERT_EQ(order.size(), 40u);
  for (size_t k = 1; k < order.size(); ++k) {
    const PlantHandler::Plant& a = handler.GetPlants()[order[k - 1]];
    const PlantHandler::Plant& b = handler.GetPlants()[order[k]];
    // The same expression as the handler's sort key, term for term, so that edges which tied in
    // the sort also compare equal here.
    const float bottomA = a.y + handler.GetVariant(a.variant).height * 0.5f * a.scale;
    const float bottomB = b.y + handler.GetVariant(b.variant).height * 0.5f * b.scale;
    EXPECT_LE(bottomA, bottomB) << k;
    if (bottomA == bottomB) {
      EXPECT_LT(order[k - 1], order[k]) << "equal edges keep their order";
    }
  }
}

// Counts the node may hold: none, one (at the centre), and more than the
// patch may allocate.
TEST_F(PlantHandlerTest, CountsOfNoneOneAndTooManyPlants) {
  struct Case {
    int32_t count;
    size_t plants;
  };
  // 4096 is the largest count accepted and 4097 the first refused. The -3 travels as an unsigned
  // word and must come back negative, and 0x7FFFFFFF must be turned away before anything is sized
  // from it.
  const Case cases[] = {{0, 0}, {-3, 0}, {1, 1}, {4096, 4096}, {4097, 0}, {0x7FFFFFFF, 0}};
  for (const Case& c : cases) {
    const PlantHandler& handler = Make(Patch(c.count));
    EXPECT_EQ(handler.GetPlants().size(), c.plants) << c.count;
    EXPECT_EQ(handler.GetDrawOrder().size(), c.plants) << c.count;
  }
  // The reference points into the handler now held by handler_, so it stays valid as long as Make
  // is not called again in this test.
  const PlantHandler::Plant& single = Make(Patch(1)).GetPlants()[0];
  EXPECT_FLOAT_EQ(single.x, 500.0f);
  const float height = handler_->GetVariant(single.variant).height;
  // A single plant ignores the random offsets, but its scale and variant are still drawn, so the
  // foot is checked and not y. With height 16 and scale 1.5, y is 388 and the foot 388 + 12 = 400.
  EXPECT_FLOAT_EQ(single.y + height * 0.5f * single.scale, 400.0f) << "standing on the centre";
}

TEST_F(PlantHandlerTest, VariantsTakeTheirFramesSizeAndAMissingOneHasNone) {
  NodeBuilder node = Patch(2);
  // The hashes are four bytes each, so these replace slots 2 and 3. They cover two ways of
  // missing: a list whose texture file does not exist, and a name with no list at all.
  node.Word(kHashes + 8, qon::HashName("Gone")).Word(kHashes + 12, qon::HashName("Nowhere"));
  const PlantHandler& handler = Make(node);
  // The frame covers half of the 64 x 32 texture each way, so the size must come out as 32 x 16
  // and not as the whole texture.
  EXPECT_FLOAT_EQ(handler.GetVariant(0).width, 32.0f);
  EXPECT_FLOAT_EQ(handler.GetVariant(0).height, 16.0f);
  EXPECT_GT(handler.GetVariant(0).uMax, handler.GetVariant(0).uMin);
  EXPECT_FALSE(handler.GetVariant(0).texture.IsNull());
  EXPECT_FLOAT_EQ(handler.GetVariant(1).width, 64.0f);
  EXPECT_FLOAT_EQ(handler.GetVariant(1).height, 32.0f);
  for (uint32_t missing : {2u, 3u}) {
    EXPECT_TRUE(handler.GetVariant(missing).texture.IsNull()) << missing;
    EXPECT_EQ(handler.GetVariant(missing).width, 0.0f) << missing;
    EXPECT_EQ(handler.GetVariant(missing).height, 0.0f) << missing;
  }
}

TEST_F(PlantHandlerTest, EveryPlantIsOneDrawWithItsOwnPhase) {
  PlantHandler& handler = Make(Patch(6));
  auto* effect = static_cast<Renderer::RNativeEffect*>(Renderer::GetEffect(PlantHandler::kEffect).GetIfReady());
  // DrawBeforeActors returns silently when the effect is not ready, so this is checked first to
  // keep the cause of a failure clear.
  ASSERT_NE(effect, nullptr);
  Renderer::EffectProgram* program = effect->GetProgram();
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program->Program(), 0u);
  const RoomEffectParameterIds& ids = RoomEffectParameters();
  world_->Gl().Reset();
  // Only values sent after this point are examined, whether or not Reset empties the list.
  const size_t before = world_->Gl().uniformValues.size();
  handler.DrawBeforeActors();
  EXPECT_EQ(Draws(), 6u);
  // The phases sent, in draw order, are the plants' own.
  std::vector<std::vector<float>> sent(world_->Gl().uniformValues.begin() + static_cast<std::ptrdiff_t>(before),
                                       world_->Gl().uniformValues.end());
  std::vector<std::vector<float>> phases;
  for (uint32_t index : handler.GetDrawOrder()) {
    const PlantHandler::Plant& plant = handler.GetPlants()[index];
    phases.push_back({plant.phaseX, plant.phaseY});
  }
  // Other uniforms are sent between the phases, so this looks for the phases as a subsequence. The
  // index moves on only when the next expected phase turns up; one sent out of order leaves it
  // short of the full count.
  size_t found = 0;
  for (const std::vector<float>& value : sent)
    if (found < phases.size() && value == phases[found]) ++found;
  EXPECT_EQ(found, phases.size()) << "every plant's phase, in draw order";
  const float* speed = program->GetValue(ids.speed);
  const float* strength = program->GetValue(ids.strength);
  // The payload interleaves the pairs as speed x, strength x, speed y, strength y; a mix-up while
  // reading them would show here.
  EXPECT_EQ(std::vector<float>(speed, speed + 2), (std::vector<float>{1.5f, 0.5f}));
  EXPECT_EQ(std::vector<float>(strength, strength + 2), (std::vector<float>{0.1f, 0.02f}));
  // The UV parameters are overwritten for each plant, so after the call the program still holds
  // those of the last one drawn.
  const PlantHandler::Plant& last = handler.GetPlants()[handler.GetDrawOrder().back()];
  const PlantHandler::Variant& variant = handler.GetVariant(last.variant);
  const float* uvSize = program->GetValue(ids.uvSize);
  EXPECT_FLOAT_EQ(uvSize[0], variant.uMax - variant.uMin);
  EXPECT_FLOAT_EQ(uvSize[1], variant.vMax - variant.vMin);

  // With the classic picture shown, the same handler must issue no draw, although its plants are
  // still laid out.
  host_.classicShown = true;
  world_->Gl().Reset();
  handler.DrawBeforeActors();
  EXPECT_EQ(Draws(), 0u);
}

}  // namespace
