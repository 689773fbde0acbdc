// Particle systems on the recording GL layer: emitter maths, the update loop,
// both motion models, the flow field, the vertex formats and the draw calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/effect_parameter_ids.h"
#include "render/render_state.h"
#include "runtime/random.h"
#include "twodee/particles/flow_field.h"
#include "twodee/particles/particle_system_free_motion.h"
#include "twodee/particles/particle_system_linear_motion.h"
#include "twodee/particles/particle_vertex_formats.h"
#include "twodee/random_float.h"
#include "twodee/twodee_test_world.h"

namespace TwoDee::Particles {
namespace {

using Call = Renderer::RecordingGlApi;
using Testing::TestWorld;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Takes a vertex count, as DrawArrays does, not the triangle count that DrawTriangles is given.
std::string Draw(uint32_t first, uint32_t vertices) { return Call::Text("DrawArrays", GL_TRIANGLES, first, vertices); }

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.Ready());
    // Spawning draws from the program-wide generator, so a fixed seed makes each test independent
    // of those run before it.
    qon::Random::Seed(7);
  }

  std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& call : world_.Gl().calls)
      for (const char* prefix : prefixes)
        if (call.rfind(prefix, 0) == 0) out.push_back(call);
    return out;
  }

  // A system whose particles spawn where the tests expect them: no box, no
  // spread, full speed and full life.
  template <typename System>
  static void MakeExact(System& system, qon::Vector2 at) {
    // Works on either motion model. With these zeros, SpawnCommon's box draws add nothing and its
    // angle is 0, so a particle starts exactly at the emitter and moves along +x.
    system.emitterPosition = at;
    system.boxOffset = {0, 0};
    system.boxSize = {0, 0};
    system.angleRange = 0;
  }

  // The floats of the last stream upload.
  std::vector<float> LastUpload() const {
    // There must have been an upload already, since back() on an empty list is undefined.
    const std::vector<uint8_t>& bytes = world_.Gl().uploads.back();
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
  }

  // Mutable lets the const helpers reach the recording through Gl().
  mutable TestWorld world_;
};

// The first row works out as 2 x 3 x 4 = 24 slots, and the second rounds 1.5 up to 2. Lifetimes
// that are zero, negative or not a number give no slots yet keep the normal interval, because the
// interval depends only on rate and variance.
TEST_F(ParticleTest, TheEmitterSizesItsRingFromLifetimeRateAndBurst) {
  const struct {
    float lifetime, rate, variance;
    uint32_t burst;
    uint32_t capacity;
    float minInterval, maxInterval;
  } cases[] = {
      {2, 3, 0, 4, 24, 1.0f / 3, 1.0f / 3},
      {1.5f, 1, 0, 1, 2, 1, 1},
      {1, 10, 0.2f, 1, 10, 0.001f, 0.3f},
      {1, -4, -0.1f, 1, 4, 0.15f, 0.35f},  // rates count by size
      {1, 0, 0, 5, 0, 1000, 1000},         // no rate: one burst every 1000 s, no slots
      {0, 5, 0, 3, 0, 0.2f, 0.2f},
      {kNaN, 5, 0, 3, 0, 0.2f, 0.2f},
      {-2, 5, 0, 3, 0, 0.2f, 0.2f},
  };
  for (const auto& c : cases) {
    // The constructor does all the sizing, so the checks need neither resources nor an update.
    const ParticleSystemLinearMotion system(c.lifetime, c.rate, c.variance, c.burst);
    EXPECT_EQ(system.capacity, c.capacity) << c.lifetime << " " << c.rate << " " << c.burst;
    EXPECT_EQ(system.vertexCount, 6 * c.capacity);
    EXPECT_EQ(system.triangleCount, 2 * c.capacity);
    EXPECT_FLOAT_EQ(system.minInterval, c.minInterval) << c.rate;
    EXPECT_FLOAT_EQ(system.maxInterval, c.maxInterval) << c.rate;
  }
}

TEST_F(ParticleTest, SettersOfBlendModeTextureRegionAndMinimumLifetime) {
  ParticleSystemFreeMotion system(2, 1, 0, 1);
  EXPECT_EQ(system.state.depthTest, 0);
  EXPECT_EQ(system.state.depthWrite, 0);
  EXPECT_EQ(system.state.destinationFactor, 1u) << "additive by default";
  const struct {
    uint32_t mode;
    uint8_t blend;
    uint32_t source, destination;
  } modes[] = {{0, 0, 4, 1}, {2, 1, 4, 5}, {1, 1, 4, 1}, {9, 1, 4, 1}};  // 9 is only stored
  // The rows share one system, so their order matters: mode 9 is expected to show the blend state
  // that mode 1 left behind.
  for (const auto& m : modes) {
    system.SetBlendMode(m.mode);
    EXPECT_EQ(system.blendMode, m.mode);
    EXPECT_EQ(system.state.blend, m.blend) << m.mode;
    EXPECT_EQ(system.state.sourceFactor, m.source) << m.mode;
    EXPECT_EQ(system.state.destinationFactor, m.destination) << m.mode;
  }
  // The arguments are two corners, but the rectangle keeps a corner and a size: 0.75 - 0.25 = 0.5
  // wide and 1 - 0.5 = 0.5 high.
  system.SetTextureRegion(0.25f, 0.5f, 0.75f, 1);
  EXPECT_EQ(system.uvRectangle.x, 0.25f);
  EXPECT_EQ(system.uvRectangle.y, 0.5f);
  EXPECT_EQ(system.uvRectangle.z, 0.5f);
  EXPECT_EQ(system.uvRectangle.w, 0.5f);
  const struct {
    float seconds, fraction;
  } lifetimes[] = {{1, 0.5f}, {5, 1}, {-1, 0}, {kNaN, 0}};
  // Against the lifetime of 2, 1 s is the fraction 0.5, 5 s gives 2.5 and is clamped to 1, and -1
  // s gives -0.5 and is raised to 0.
  for (const auto& l : lifetimes) {
    system.SetMinimumLifetime(l.seconds);
    EXPECT_EQ(system.minLifetimeFraction, l.fraction) << l.seconds;
  }
  ParticleSystemFreeMotion noLife(0, 1, 0, 1);
  noLife.SetMinimumLifetime(0);
  EXPECT_EQ(noLife.minLifetimeFraction, 0.0f) << "0 / 0 is no fraction";
}

TEST_F(ParticleTest, RandomFloatCoversItsRangeInTenThousandAndOneSteps) {
  EXPECT_EQ(RandomFloat(2, 2), 2.0f);
  std::set<float> seen;
  // About 20 draws for each of the 10001 possible values, enough for the set to collect them all;
  // the fixed seed makes the outcome repeatable.
  for (int i = 0; i < 200000; ++i) seen.insert(RandomFloat(0, 1));
  EXPECT_EQ(seen.size(), 10001u);
  EXPECT_EQ(*seen.begin(), 0.0f);
  EXPECT_EQ(*seen.rbegin(), 1.0f);
  qon::Random::Seed(3);
  const float first = Random01();
  qon::Random::Seed(3);
  EXPECT_EQ(Random01(), first) << "the program-wide generator: seeded tests repeat";
}

TEST_F(ParticleTest, TheFirstAdvanceStartsWithTheWarmUpAndABurst) {
  ParticleSystemLinearMotion system(2, 3, 0, 4);
  system.warmUpSteps = 60;
  const float start = system.currentTime;
  // The start-up warm-up adds 60 / 60 = 1 s to the 0.5 s passed in, hence the 1.5 s expected
  // below.
  system.Advance(0.5f);
  ASSERT_TRUE(system.started);
  EXPECT_NEAR(system.currentTime - start, 1.5f, 1e-4) << "60 steps of 1/60 s simulate one extra second";
  // Bursts come every 1/3 s, so 1.5 s holds five of them: ringIndex reaches 20 of 24 slots and has
  // not wrapped back below 4.
  EXPECT_GE(system.ringIndex, 4u) << "the first update spawns at once";
  EXPECT_TRUE(system.effect.IsReady());
  EXPECT_TRUE(system.stream.IsReady());

  const float before = system.currentTime;
  for (float bad : {kInfinity, -kInfinity, kNaN, -1.0f}) system.Advance(bad);
  EXPECT_EQ(system.currentTime, before) << "negative and non-finite frame times count as no time";
  // Update has its own guard, so it is also called directly, without Advance in front of it.
  system.Update(kInfinity);
  EXPECT_EQ(system.currentTime, before);
}

TEST_F(ParticleTest, ALongPauseIsCutToAboutTwoGenerations) {
  ParticleSystemLinearMotion system(2, 1, 0, 1);  // 2 slots of 2 s: a generation span of 4 s
  // Starts the system before the clock is read, so the differences below measure Update alone.
  system.Advance(0);
  const float start = system.currentTime;
  system.Update(1001);
  // fmod(1001, 4) is 1, and one more span makes 5 s; the expected value repeats Update's own
  // formula.
  EXPECT_NEAR(system.currentTime - start, std::fmod(1001.0f, 4.0f) + 4.0f, 1e-3);
  const float middle = system.currentTime;
  // The cut would be 3 + 4 = 7 s, which is longer than the 3 s asked for, so nothing is cut.
  system.Update(3);
  EXPECT_NEAR(system.currentTime - middle, 3, 1e-4) << "shorter times run in full";
}

TEST_F(ParticleTest, ACapacityOfZeroNeverSpawnsOrDraws) {
  // 1 x 0 x 5 = 0 slots, so Update only runs the clock and never reaches SpawnBurst.
  ParticleSystemFreeMotion system(1, 0, 0, 5);
  system.Advance(0.1f);
  system.Advance(0.1f);
  EXPECT_EQ(system.ringIndex, 0u);
  // Clears the log so that only what Draw itself sends is examined.
  world_.Gl().Reset();
  system.Draw();
  EXPECT_TRUE(Calls({"DrawArrays"}).empty());
}

TEST_F(ParticleTest, AStreamPast32BitsFailsCreateResourcesAndAllocatesNothing) {
  // The vertex count alone is past 2^32, so the stream cannot fit whatever the stride.
  ParticleSystemFreeMotion system(1e9f, 1, 0, 1);  // 6e9 vertices of 24 bytes
  EXPECT_EQ(system.capacity, 1000000000u);
  EXPECT_FALSE(system.CreateResources());
  system.Advance(0.5f);
  EXPECT_FALSE(system.started);
  // Called directly because the failed start keeps the system from running. Update must take its
  // no-storage path here: a spawn would write through a null particle array.
  system.Update(0.5f);  // nothing to simulate and nothing written
  EXPECT_EQ(system.ringIndex, 0u);
}

TEST_F(ParticleTest, LinearParticlesRunFromTheirStartToTheirEnd) {
  // 2 x 1 x 1 gives two slots; only slot 0 is filled by the first burst.
  ParticleSystemLinearMotion system(2, 1, 0, 1);
  MakeExact(system, {10, 20});
  system.speed = 10;
  const float born = system.currentTime;
  system.Advance(0.001f);  // no time, no update: the burst comes with the first positive time
  const LinearParticle& p = system.GetParticle(0);
  EXPECT_EQ(p.start.x, 10.0f);
  EXPECT_EQ(p.start.y, 20.0f);
  // 10 + 10 x 2 = 30: minimum speed and life fractions default to 1, so speed is exactly 10 and
  // life exactly 2.
  EXPECT_NEAR(p.end.x, 30.0f, 1e-4) << "speed x life along the direction";
  EXPECT_NEAR(p.end.y, 20.0f, 1e-4);
  EXPECT_EQ(p.life, 2.0f);
  // Exact equality holds because timeToNextBurst starts at 0: the burst comes in a zero-length
  // step, before the clock moves.
  EXPECT_EQ(p.birthTime, born) << "spawned at the start of the update";
  EXPECT_TRUE(system.IsAlive());

  // The stream: 36-byte vertices, six per slot, the line and the times in each.
  const std::vector<float> floats = LastUpload();
  // Two slots of six vertices with nine floats each. Floats 0 to 3 are the line, 4 and 5 birth and
  // life, 6 and 7 the corner, and 8 the random value.
  ASSERT_EQ(floats.size(), 2u * 6 * 9);
  for (uint32_t v = 0; v < 6; ++v) {
    const float* vertex = &floats[v * 9];
    EXPECT_EQ(vertex[0], 10.0f);
    EXPECT_NEAR(vertex[2], 30.0f, 1e-4);
    EXPECT_EQ(vertex[5], 2.0f);
    EXPECT_EQ(vertex[6], kQuadCorners[v][0]);
    EXPECT_EQ(vertex[7], kQuadCorners[v][1]);
    EXPECT_EQ(vertex[8], floats[8]) << "one random value per slot";
  }
  // Must come before the long advance: with bursts every second, a fresh particle would otherwise
  // still be living after 2.5 s.
  system.SetEmitting(false);
  system.Advance(2.5f);
  EXPECT_FALSE(system.IsAlive()) << "every particle is past its life";
}

TEST_F(ParticleTest, FreeParticlesIntegrateAccelerationAndAgeingDrag) {
  ParticleSystemFreeMotion system(2, 1, 0, 1);
  MakeExact(system, {100, 50});
  system.speed = 10;
  system.acceleration = {0, 4};
  system.drag = 1;
  // Resources, spawning and steps are called by hand, so no clock or burst timer disturbs the
  // step-by-step numbers below.
  ASSERT_TRUE(system.CreateResources());
  system.SpawnParticle(0);
  const FreeParticle& p = system.GetParticle(0);
  EXPECT_EQ(p.velocity.x, 10.0f);
  EXPECT_EQ(p.inverseLife, 0.5f);
  EXPECT_EQ(system.GetParticle(1).ageRatio, 10.0f) << "unspawned slots are dead";
  system.UpdateParticles(0.5f);  // age ratio 0 before the step
  EXPECT_FLOAT_EQ(p.position.x, 105);
  // The acceleration is applied before the move: the y velocity becomes 4 x 0.5 = 2, and 2 x 0.5
  // adds 1 to 50.
  EXPECT_FLOAT_EQ(p.position.y, 51);
  system.UpdateParticles(0.5f);  // age ratio 0.25: moves by velocity x 1.25 x 0.5
  // After two steps the ratio is the age at which the second one began: 0.5 s x inverseLife 0.5 =
  // 0.25.
  EXPECT_FLOAT_EQ(p.ageRatio, 0.25f);
  EXPECT_FLOAT_EQ(p.position.x, 111.25f);
  // The y velocity is now 4, so the step adds 4 x 1.25 x 0.5 = 2.5 to 51.
  EXPECT_FLOAT_EQ(p.position.y, 53.5f);
  EXPECT_TRUE(system.IsAlive());
  // Six half-second steps in all make 3 s, well past the life of 2 s.
  for (int i = 0; i < 4; ++i) system.UpdateParticles(0.5f);
  EXPECT_FALSE(system.IsAlive()) << "age ratio 1 is the end of life";
  EXPECT_EQ(system.GetFlowField(), nullptr) << "no field strength, no field";

  // UpdateParticles does not write the stream; normally Update uploads afterwards, so a test that
  // steps by hand has to do it too.
  system.UploadParticles();
  const std::vector<float> floats = LastUpload();
  ASSERT_EQ(floats.size(), 2u * 6 * 6);
  for (uint32_t v = 0; v < 6; ++v) {
    EXPECT_EQ(floats[v * 6 + 0], p.position.x);
    EXPECT_EQ(floats[v * 6 + 2], p.ageRatio);
    EXPECT_EQ(floats[v * 6 + 3], kQuadCorners[v][0]);
    // 6 x 6 floats skip the whole first slot, and the 2 picks the age ratio of each vertex in the
    // second.
    EXPECT_GT(floats[6 * 6 + v * 6 + 2], 1.0f) << "the unspawned slot stays dead";
  }
}

TEST_F(ParticleTest, CreateResourcesWritesCornersAndParksFreeParticlesBeyondTheirLife) {
  ParticleSystemFreeMotion system(2, 1, 0, 1);
  ASSERT_TRUE(system.CreateResources());
  // Nothing has been spawned or updated, so this upload can only be the one made by
  // CreateResources.
  const std::vector<float> floats = LastUpload();
  ASSERT_EQ(floats.size(), 2u * 6 * 6);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    for (uint32_t v = 0; v < 6; ++v) {
      const float* vertex = &floats[(slot * 6 + v) * 6];
      EXPECT_EQ(vertex[0], 0.0f);
      // The age ratio: 2 lies beyond the end of life at 1, so a slot counts as dead until its
      // first spawn.
      EXPECT_EQ(vertex[2], 2.0f);
      EXPECT_EQ(vertex[3], kQuadCorners[v][0]);
      EXPECT_EQ(vertex[4], kQuadCorners[v][1]);
      // A slot takes 36 floats and the random value is the sixth of each vertex, so this compares
      // with the slot's first vertex.
      EXPECT_EQ(vertex[5], floats[slot * 36 + 5]);
    }
  }
  // Two draws could in principle be equal; the fixed seed from SetUp decides this pair once and
  // for all.
  EXPECT_NE(floats[5], floats[36 + 5]) << "each slot has its own random value";
}

TEST_F(ParticleTest, TheFlowFieldIsAWrappedFieldOfUnitVectorsSampledBilinearly) {
  qon::Random::Seed(11);
  const FlowField field;
  qon::Random::Seed(11);
  const FlowField again;
  // Strides of 9 and 7 check a spread of cells instead of the whole grid.
  for (uint32_t row = 0; row < FlowField::kWidth; row += 9) {
    for (uint32_t column = 0; column < FlowField::kWidth; column += 7) {
      EXPECT_NEAR(field.At(column, row).Length(), 1.0f, 1e-4);
      EXPECT_EQ(field.At(column, row).x, again.At(column, row).x) << "seeded: the same field";
    }
  }
  // (63, 0) is the cell at half the cell size: fraction 0.5 x 126.
  const qon::Vector2 cell = field.Sample({63, 0}, 126);
  EXPECT_FLOAT_EQ(cell.x, field.At(63, 0).x);
  // 63 + 378 = 441, and 441 / 126 = 3.5 leaves the fraction 0.5 again; -126 is exactly one cell
  // back and leaves 0.
  EXPECT_FLOAT_EQ(field.Sample({63 + 126 * 3, -126}, 126).y, field.At(63, 0).y) << "whole cells wrap";
  const qon::Vector2 half = field.Sample({63.5f, 0}, 126);
  // 63.5 lies midway between columns 63 and 64, so both weigh one half.
  EXPECT_NEAR(half.x, (field.At(63, 0).x + field.At(64, 0).x) / 2, 1e-4);
  for (const auto& bad : {std::pair{qon::Vector2(kNaN, 0), 126.0f}, std::pair{qon::Vector2(0, kInfinity), 126.0f},
                          std::pair{qon::Vector2(5, 5), 0.0f}, std::pair{qon::Vector2(0, 0), 0.0f}}) {
    // Dividing by a cell size of 0 gives infinity for 5 and no number for 0; both must end as a
    // zero push, not as a grid index.
    const qon::Vector2 none = field.Sample(bad.first, bad.second);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
  }
}

TEST_F(ParticleTest, TheFlowFieldPushesLivingParticlesAndSurvivesBadPositions) {
  ParticleSystemFreeMotion system(2, 5, 0, 2);
  system.fieldStrength = 3;
  system.cellSize = 200;
  system.Advance(0.25f);
  ASSERT_NE(system.GetFlowField(), nullptr) << "built on the first update that needs it";
  // Positions that are not numbers, and cell sizes of 0 or below, never index outside the grid.
  system.emitterPosition = {kNaN, kInfinity};
  // Bursts come every 0.2 s, so this advance spawns particles at the bad position and also steps
  // them through the field.
  system.Advance(0.5f);
  system.cellSize = 0;
  system.Advance(0.5f);
  system.cellSize = -50;
  system.emitterPosition = {1e30f, -1e30f};
  system.Advance(0.5f);
  // The main result is getting this far: the steps above had to finish without indexing outside
  // the grid.
  EXPECT_TRUE(system.started);
}

// Draw on the recording layer, with the uniform values the effect sent.
class ParticleDrawTest : public ParticleTest {
 protected:
  // Pairs each recorded uniform call with its values by walking both lists in step. valuesBefore
  // is the length of uniformValues just before the draw, so it indexes the first new entry.
  std::map<std::string, std::vector<float>> SentUniforms(size_t valuesBefore) const {
    std::map<std::string, std::vector<float>> sent;
    size_t value = valuesBefore;
    for (const std::string& call : world_.Gl().calls) {
      // Integer uniforms are passed over without advancing the value index; counting them would
      // shift the pairs that follow.
      if (call.rfind("Uniform", 0) != 0 || call.rfind("Uniform1i", 0) == 0) continue;
      const size_t open = call.find('(');
      const int location = std::stoi(call.substr(open + 1));
      // The location is the call's first argument and leads to the name. A uniform sent twice
      // keeps its last value.
      sent[world_.Gl().uniformNames[static_cast<size_t>(location)]] = world_.Gl().uniformValues[value++];
    }
    return sent;
  }
};

TEST_F(ParticleDrawTest, AlphaBlendedRingsDrawOldestFirstAndAdditiveOnesAtOnce) {
  ParticleSystemLinearMotion system(8, 1, 0, 1);
  ASSERT_EQ(system.capacity, 8u);
  // Starts the system, since an unstarted one draws nothing.
  system.Advance(0);
  system.SetBlendMode(kBlendAlpha);
  // Set by hand to split the ring: slots 5 to 7 are vertices 30 to 47, and slots 0 to 4 are
  // vertices 0 to 29.
  system.ringIndex = 5;
  world_.Gl().Reset();
  system.Draw();
  EXPECT_EQ(Calls({"DrawArrays"}), (std::vector<std::string>{Draw(30, 18), Draw(0, 30)}))
      << "triangles (30, 6) then (0, 10)";
  system.SetBlendMode(kBlendAdditive);
  world_.Gl().Reset();
  system.Draw();
  // All 8 slots x 6 vertices in one call, with ringIndex still at 5: additive drawing ignores it.
  EXPECT_EQ(Calls({"DrawArrays"}), (std::vector<std::string>{Draw(0, 48)}));
}

TEST_F(ParticleDrawTest, DrawSendsItsStateAndParametersAndPutsTheCallersStateBack) {
  ParticleSystemFreeMotion system(2, 1, 0, 1);
  system.texture = Renderer::GetWhiteTexture();
  system.colourMid = {0.1f, 0.2f, 0.3f, 0.4f};
  system.sizeEnd = {7, 8};
  system.fadeOutTime = 0.75f;
  system.world = qon::Matrix4::Translation(5, 6, 0);
  system.Advance(0);
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  // Sends blending off to the recording layer before the log is cleared, so the system's own
  // Enable has to appear as a real change.
  Renderer::ApplyRenderState(true);
  const Renderer::GLStateBlock callers = Renderer::GetRenderState();
  const Renderer::Matrix16 defaultWorld = Renderer::GetMatrix(Renderer::kMatrixWorld);
  world_.Gl().Reset();
  // Taken right before the draw, as the starting index for SentUniforms.
  const size_t values = world_.Gl().uniformValues.size();
  system.Draw();

  // Disable is in the filter although it is not expected: sending the caller's state back would
  // show up as an extra entry.
  EXPECT_EQ(Calls({"BlendFunc", "Enable(3042)", "DrawArrays", "Disable(3042)"}),
            (std::vector<std::string>{Call::Text("Enable", GL_BLEND), Call::Text("BlendFunc", GL_SRC_ALPHA, GL_ONE),
                                      Draw(0, 12)}))
      << "the system's block is applied before drawing; the caller's is not sent back";
  EXPECT_EQ(Renderer::GetRenderState(), callers);
  EXPECT_EQ(Renderer::GetMatrix(Renderer::kMatrixWorld), defaultWorld) << "the world matrix is reset";

  const auto sent = SentUniforms(values);
  ASSERT_TRUE(sent.count("ColorMid"));
  EXPECT_EQ(sent.at("ColorMid"), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(sent.at("SizeEnd"), (std::vector<float>{7, 8}));
  EXPECT_EQ(sent.at("FadeOutTime"), (std::vector<float>{0.75f}));
  EXPECT_EQ(sent.at("CurrentTime"), (std::vector<float>{system.currentTime}));
  ASSERT_TRUE(sent.count("World"));
  // Element 12 holds the x translation, the 5 given to Translation above.
  EXPECT_EQ(sent.at("World")[12], 5.0f) << "drawn with the system's world matrix";

  // The texture is bound for the draw and unbound afterwards.
  const uint32_t name =
      static_cast<Renderer::RNativeSurface*>(system.texture.Get())->GetTextureRecord()->glName;
  const std::vector<std::string> binds = Calls({"BindTexture", "DrawArrays"});
  const std::vector<std::string> expected = {Call::Text("BindTexture", GL_TEXTURE_2D, name), Draw(0, 12),
                                             Call::Text("BindTexture", GL_TEXTURE_2D, 0)};
  // Comparing the full ordered list also rules out a second bind or an unbind before the draw.
  EXPECT_EQ(binds, expected);
}

TEST_F(ParticleDrawTest, AnUnstartedSystemDrawsNothing) {
  ParticleSystemFreeMotion system(2, 1, 0, 1);
  world_.Gl().Reset();
  system.Draw();
  // The whole log must be empty, not just the draw calls: an unstarted system sends no state,
  // bindings or uniforms either.
  EXPECT_TRUE(world_.Gl().calls.empty());
}

}  // namespace
}  // namespace TwoDee::Particles
