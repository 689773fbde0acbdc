// The point lights: the lights loaded from the room's nodes, their animation,
// the limb shapes they light, the lighting passes as recorded GL calls and
// the shader slots each light count fills.
#include "scene/lighting_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/effect_program.h"
#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/rnative_render_target.h"
#include "runtime/random.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/effect_parameters.h"
#include "scene/point_light_effect.h"
#include "twodee/sprite_buffer.h"

namespace {

using scene_test::NodeBuilder;
using Call = Renderer::RecordingGlApi;

// The passes' expected steps and resolutions below use the same 1822 x 985 as this picture.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
)";

// These repeat the byte offsets private to the handler's source file, so a change to the node
// layout must be made in both places. The last field starts at 40 and ends at 44, the handler's
// kNodeBytes.
constexpr uint32_t kX = 4, kY = 8, kZ = 12, kNear = 16, kFar = 20, kRim = 24;
constexpr uint32_t kColourA = 28, kColourB = 32, kMode = 36, kFrequency = 40;

// By default a steady light (mode 0). The builder it returns can still be changed: a test that
// needs other radii or a rim sets those fields again on the result.
NodeBuilder Light(float x, float y, uint32_t mode = 0, float hertz = 1.0f) {
  NodeBuilder node(room_node_types::PointLight(), LightingHandler::kNodeBytes);
  node.Float(kX, x).Float(kY, y).Float(kZ, 40.0f).Float(kNear, 100.0f).Float(kFar, 300.0f);
  // The colours are packed as alpha, red, green, blue. Colour A is opaque with red 255 and green
  // 128; colour B is blue 255 with alpha 128.
  node.Word(kColourA, 0xFFFF8000u).Word(kColourB, 0x800000FFu).Word(kMode, mode).Float(kFrequency, hertz);
  return node;
}

class LightingHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
    // Flickering lights draw from this shared generator, so a fixed seed gives every test the same
    // sequence.
    qon::Random::Seed(11);
  }
  // Nodes are added to those already in the fixture, so a test that calls this in a loop must
  // empty fixture_ first or the earlier lights stay in front. Building the handler also resets the
  // manager's effect.
  LightingHandler& Make(std::initializer_list<NodeBuilder> nodes, float scale = 1.0f) {
    for (const NodeBuilder& node : nodes) fixture_.Add(node);
    handler_ = std::make_unique<LightingHandler>(&manager_, fixture_.source.nodes, scale);
    return *handler_;
  }
  // The effect belongs to the manager, not the handler, so tests can set it up and inspect it
  // independently of handler_.
  PointLightEffect& Effect() { return *manager_.GetPointLightEffect(); }
  // One limb of 100 x 200 at (50, 60) through the extra limb slot.
  void QueueLimb(int32_t costume = 1) {
    // Calls the handler directly, without the manager in between. The 300 is the depth argument,
    // which the handler does not use.
    handler_->OnActorLimbQueuedExtra(costume, 0, 0, 50.0f, 60.0f, 150.0f, 260.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                     300.0f, &Renderer::GetWhiteTexture());
  }
  // Null when the effect is not ready, so callers assert on the result before using it.
  static Renderer::EffectProgram* Program(const char* name) {
    auto* effect = static_cast<Renderer::RNativeEffect*>(Renderer::GetEffect(name).GetIfReady());
    return effect != nullptr ? effect->GetProgram() : nullptr;
  }
  // A missing program or value gives an empty vector, so a comparison fails cleanly instead of
  // reading through null. The count must not exceed the floats the parameter holds.
  static std::vector<float> Value(Renderer::EffectProgram* program, uint32_t id, size_t count) {
    const float* v = program != nullptr ? program->GetValue(id) : nullptr;
    return v != nullptr ? std::vector<float>(v, v + count) : std::vector<float>{};
  }

  // Declared before handler_, so it is destroyed after it and the nodes outlive the handler built
  // from them.
  scene_test::RoomFixture fixture_;
  std::unique_ptr<LightingHandler> handler_;
};

TEST_F(LightingHandlerTest, TheFirstEightNodesBecomeTheLightsInOrder) {
  // A value other than the default, so that the reset in the handler's constructor shows.
  Effect().SetAmbientLevel(0.9f);
  std::vector<NodeBuilder> nodes;
  // Ten nodes for eight lights. The x values 0, 10, 20 and so on tell which node landed in which
  // slot.
  for (int i = 0; i < 10; ++i) fixture_.Add(Light(10.0f * static_cast<float>(i), 5.0f));
  handler_ = std::make_unique<LightingHandler>(&manager_, fixture_.source.nodes, 1.0f);
  EXPECT_FLOAT_EQ(Effect().GetAmbientLevel(), 0.5f) << "the effect is reset first";
  for (uint32_t i = 0; i < PointLightEffect::kLightCount; ++i) {
    EXPECT_EQ(Effect().GetLight(i).enabled, 1) << i;
    EXPECT_FLOAT_EQ(Effect().GetLight(i).x, 10.0f * static_cast<float>(i)) << i;
  }
  // All eight slots are taken, so the search for a free one returns its "none" value.
  EXPECT_EQ(Effect().FindFreeLight(), PointLightEffect::kNoFreeLight);
  const PointLight& first = Effect().GetLight(0);
  EXPECT_FLOAT_EQ(first.colourA.r, 1.0f);
  EXPECT_NEAR(first.colourA.g, 128.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(first.colourA.b, 0.0f);
  EXPECT_NEAR(first.colourB.a, 128.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(first.colourB.b, 1.0f);
}

TEST_F(LightingHandlerTest, NodeValuesAreScaledAndKeptInRange) {
  struct Case {
    const char* name;
    float nearRadius, farRadius, rim, scale;
    // The delta is far minus near after scaling, with a small positive floor. Near 100 and far 80
    // at scale 0.5 give 40 - 50 = -10, which is raised to 0.00001. The rim is not scaled: 0.5
    // stays 0.5 at scale 2, and a negative one becomes 0.
    float wantNear, wantDelta, wantRim;
  };
  const Case cases[] = {
      {"far beyond near", 100.0f, 300.0f, 2.0f, 1.0f, 100.0f, 200.0f, 2.0f},
      {"far inside near", 100.0f, 80.0f, 0.0f, 0.5f, 50.0f, 0.00001f, 0.0f},
      {"far equal to near", 60.0f, 60.0f, 0.5f, 2.0f, 120.0f, 0.00001f, 0.5f},
      {"negative rim", 10.0f, 20.0f, -3.0f, 1.0f, 10.0f, 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // Without this the first case's node would stay in slot 0, which is the one checked.
    fixture_ = {};
    Make({Light(200.0f, 100.0f).Float(kNear, c.nearRadius).Float(kFar, c.farRadius).Float(kRim, c.rim)}, c.scale);
    const PointLight& light = Effect().GetLight(0);
    EXPECT_FLOAT_EQ(light.nearRadius, c.wantNear) << c.name;
    EXPECT_FLOAT_EQ(light.delta, c.wantDelta) << c.name;
    EXPECT_FLOAT_EQ(light.rim, c.wantRim) << c.name;
    EXPECT_FLOAT_EQ(light.x, 200.0f * c.scale) << c.name;
    EXPECT_FLOAT_EQ(light.y, 100.0f * c.scale) << c.name;
    EXPECT_FLOAT_EQ(light.z, 40.0f) << c.name << ": z is not scaled";
  }
}

TEST_F(LightingHandlerTest, APulseFollowsTheSineOfTheTimeBeforeTheFrame) {
  Make({Light(0, 0, 1, 1.0f)});
  PointLightEffect& effect = Effect();
  // The intensity is taken from the timer before the frame's time is added. The expected values
  // fit 0.5 + 0.5 * sin(2 * pi * t) at 1 Hz: 0.5 at time 0, 1 at 0.25 and 0 at 0.75.
  effect.Update(0.05f);
  EXPECT_NEAR(effect.GetLight(0).intensity, 0.5f, 1e-6) << "the first frame uses time 0";
  for (int i = 0; i < 4; ++i) effect.Update(0.05f);  // the timer reached 0.25 before this frame
  effect.Update(0.05f);
  EXPECT_NEAR(effect.GetLight(0).intensity, 1.0f, 1e-4);
  // Six frames have run, so the timer is at 0.30, and nine more bring it to 0.75. The looser
  // tolerance allows for the rounding of repeated additions.
  for (int i = 0; i < 9; ++i) effect.Update(0.05f);
  effect.Update(0.05f);  // time 0.75
  EXPECT_NEAR(effect.GetLight(0).intensity, 0.0f, 1e-4);
}

TEST_F(LightingHandlerTest, AFlickerDrawsANewIntensityEachPeriodStartingOnTheFirstFrame) {
  Make({Light(0, 0, 2, 4.0f)});
  PointLightEffect& effect = Effect();
  // Takes the two numbers the effect is going to draw, then seeds again so that it draws the same
  // ones. This comes after Make, so nothing drawn during setup can shift the sequence.
  qon::Random::Seed(3);
  const int32_t first = qon::Random::Next();
  const int32_t second = qon::Random::Next();
  qon::Random::Seed(3);
  effect.Update(0.1f);
  // The remainder by 10001 runs from 0 to 10000, so the intensity covers 0 to 1 with both ends
  // included.
  EXPECT_FLOAT_EQ(effect.GetLight(0).intensity, static_cast<float>(first % 10001) / 10000.0f);
  effect.Update(0.1f);
  EXPECT_FLOAT_EQ(effect.GetLight(0).intensity, static_cast<float>(first % 10001) / 10000.0f) << "0.2 s in";
  effect.Update(0.1f);  // 0.05 s left before this frame: still the first
  // 4 Hz is a period of 0.25 s. Two frames leave 0.05 s and the third overruns it, but the new
  // draw waits for the start of the fourth.
  effect.Update(0.1f);  // the period is over
  EXPECT_FLOAT_EQ(effect.GetLight(0).intensity, static_cast<float>(second % 10001) / 10000.0f);
}

TEST_F(LightingHandlerTest, SteadyAndUnknownModesKeepNoMixAndShowColourA) {
  // Mode 5 has no meaning to the effect and behaves as the steady mode 0.
  for (uint32_t mode : {0u, 5u}) {
    fixture_ = {};
    Make({Light(0, 0, mode)});
    Effect().Update(0.3f);
    EXPECT_FLOAT_EQ(Effect().GetLight(0).intensity, 0.0f) << mode;
  }
  // A pulse part-way shows the mix; the steady light its colour A.
  PointLight light;
  light.mode = 1;
  light.intensity = 0.25f;
  light.colourA = qon::Colour(1.0f, 0.0f, 0.0f, 1.0f);
  light.colourB = qon::Colour(0.0f, 0.0f, 1.0f, 1.0f);
  Renderer::EffectProgram* program = Program(PointLightEffect::kLightingShaders[0]);
  ASSERT_NE(program, nullptr);
  auto* shader = static_cast<Renderer::RNativeEffect*>(Renderer::GetEffect(PointLightEffect::kLightingShaders[0]).GetIfReady());
  // Each light slot has three parameter ids in a row, with the position first and the colour
  // third. Index 2 is therefore the colour of slot 0.
  const uint32_t colourId = RoomEffectParameters().lights[2];
  PointLightEffect::SetLightParameters(shader, 0, &light);
  // The mix is A * (1 - 0.25) + B * 0.25: red 0.75, blue 0.25, and alpha 1 from both.
  EXPECT_EQ(Value(program, colourId, 4), (std::vector<float>{0.75f, 0.0f, 0.25f, 1.0f}));
  // The intensity is still 0.25 here, so the result shows that a steady light ignores it.
  light.mode = 0;
  PointLightEffect::SetLightParameters(shader, 0, &light);
  EXPECT_EQ(Value(program, colourId, 4), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(LightingHandlerTest, UpdateHandsTheEffectOverUnlessTheClassicPictureIsShown) {
  LightingHandler& handler = Make({Light(0, 0, 1)});
  host_.classicShown = true;
  handler.Update(0.1f);
  EXPECT_EQ(host_.actorEffect, nullptr);
  EXPECT_FLOAT_EQ(Effect().GetLight(0).timer, 0.0f) << "not animated either";
  host_.classicShown = false;
  handler.Update(0.1f);
  EXPECT_EQ(host_.actorEffect, &Effect());
  // Only this frame's 0.1 s counts. The time spent in the classic look is not made up.
  EXPECT_FLOAT_EQ(Effect().GetLight(0).timer, 0.1f);
}

TEST_F(LightingHandlerTest, TheManagerPassesEveryLimbToTheExtraSlotAndExcludedCostumesAddNothing) {
  fixture_.Add(Light(0, 0));
  // The manager builds its own lighting handler from the node. handler_ stays empty in this test,
  // so the limb below can reach the effect only through the manager.
  manager_.BuildRoomHandlers(host_.room, &fixture_.source, nullptr);
  manager_.OnActorLimbQueued(4, 1, qon::Vector2(10, 20), qon::Vector2(30, 40), 0.0f, qon::Vector2(0, 0),
                             qon::Vector2(1, 1), 20.0f, &Renderer::GetWhiteTexture());
  EXPECT_EQ(Effect().GetQueuedShapes(), 1u);
  Effect().SetScrollPosition(7.0f);
  Effect().AddExcludedCostume(9);
  // The excluded costume is turned away before anything changes, so neither the shape count nor
  // the scroll position of 7 moves.
  Effect().AddActorLimb(9, 0, 0, 0, 0, 10, 10, 0, 0, 0, 1, 1, &Renderer::GetWhiteTexture());
  EXPECT_EQ(Effect().GetQueuedShapes(), 1u);
  EXPECT_FLOAT_EQ(Effect().GetScrollPosition(), 7.0f) << "an excluded limb leaves the scroll position";
  // The same limb from a costume that is not excluded is kept, and it also sets the scroll
  // position, here from 7 to 0.
  Effect().AddActorLimb(4, 0, 0, 0, 0, 10, 10, 0, 0, 0, 1, 1, &Renderer::GetWhiteTexture());
  EXPECT_FLOAT_EQ(Effect().GetScrollPosition(), 0.0f);
  EXPECT_EQ(Effect().GetQueuedShapes(), 2u);
}

// The lighting shader has a slot for each light on, no more: a room with two
// lights pays for two. The lights fill the slots in slot order.
TEST_F(LightingHandlerTest, TheLightCountPicksTheShaderWithASlotForEachLight) {
  const uint32_t* ids = RoomEffectParameters().lights;
  for (int lights = 1; lights <= 8; ++lights) {
    fixture_ = {};
    // Light i at x = 100 (i + 1); up to four lights sit in the effect's slots
    // 1, 3, 5, 7, so that the enabled ones are not the first.
    handler_ = std::make_unique<LightingHandler>(&manager_, RoomNodeList{}, 1.0f);
    Effect().Reset();
    for (int i = 0; i < lights; ++i) {
      // Three lights use slots 1, 3 and 5, and four end at 7, the last slot. Five or more would
      // not fit with gaps, so they fill the slots from 0.
      const uint32_t use = static_cast<uint32_t>(lights <= 4 ? 2 * i + 1 : i);
      Effect().SetLightEnabled(use, true);
      Effect().SetLightPosition(use, 100.0f * static_cast<float>(i + 1), 0.0f, 1.0f);
    }
    Renderer::EffectProgram* program = Program(PointLightEffect::kLightingShaders[lights - 1]);
    ASSERT_NE(program, nullptr) << lights;
    // The passes run only when there are shapes to light, so each round needs a limb of its own.
    QueueLimb();
    world_->Gl().Reset();
    handler_->DrawAfterObjects();
    EXPECT_EQ(world_->Gl().Count(Call::Text("UseProgram", program->Program())), 1u) << lights << " lights";
    for (int k = 0; k < lights; ++k) {
      // Shader slot k must hold the k-th enabled light, whichever effect slot that came from. With
      // two lights in slots 1 and 3, shader slots 0 and 1 get x = 100 and 200.
      EXPECT_EQ(Value(program, ids[k * 3], 3), (std::vector<float>{100.0f * static_cast<float>(k + 1), 0.0f, 1.0f}))
          << lights << " lights, slot " << k;
      // No colours were set after the reset, so each light shows the reset state's opaque white.
      EXPECT_EQ(Value(program, ids[k * 3 + 2], 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}))
          << lights << " lights, slot " << k;
    }
    EXPECT_EQ(Effect().GetQueuedShapes(), 0u) << "the shapes are used up";
  }
}

// With no light on every lit pixel would be black: the lightmap is cleared
// and no pass runs.
TEST_F(LightingHandlerTest, NoLightOnClearsTheLightmapAndRunsNoPass) {
  handler_ = std::make_unique<LightingHandler>(&manager_, RoomNodeList{}, 1.0f);
  Effect().Reset();
  // A shape is waiting, so it is the lack of lights and not the lack of shapes that stops the
  // passes.
  QueueLimb();
  world_->Gl().Reset();
  handler_->DrawAfterObjects();
  size_t binds = 0, draws = 0, clears = 0;
  for (const std::string& call : world_->Gl().calls) {
    binds += call.rfind("BindFramebuffer", 0) == 0 ? 1 : 0;
    draws += call.rfind("DrawArrays", 0) == 0 ? 1 : 0;
    // The bracket is part of the prefix, so calls such as ClearColor are not counted as clears.
    clears += call.rfind("Clear(", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(binds, 2u) << "the lightmap, then the target of before";
  EXPECT_EQ(draws, 0u);
  EXPECT_EQ(clears, 1u);
  EXPECT_EQ(Effect().GetQueuedShapes(), 0u);
  Renderer::EffectProgram* final = Program(PointLightEffect::kFinalShader);
  ASSERT_NE(final, nullptr);
  // The final shader still gets a lightmap, the cleared one, so it does not keep one from an
  // earlier frame.
  EXPECT_NE(final->GetTexture(RoomEffectParameters().lightmap), nullptr);
}

// The first call at or after `from` that starts with `prefix`, or the size.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& prefix, size_t from = 0) {
  // Looks for the prefix at position 0 only. A result equal to the size means no such call, which
  // callers compare against before relying on the order.
  for (size_t i = from; i < calls.size(); ++i)
    if (calls[i].rfind(prefix, 0) == 0) return i;
  return calls.size();
}

TEST_F(LightingHandlerTest, ThePassesBindTheirTargetsInOrderAndPutTheSceneTargetBack) {
  Make({Light(300, 200)});
  Effect().SetAmbientLevel(0.3f);
  Renderer::RNativeRenderTarget scene({1822, 985, Renderer::kFormatRgba8, 0});
  Renderer::BindRenderTarget(&scene);
  // Read while the scene target is bound and before any pass runs, since this is the framebuffer
  // that must be bound again at the end.
  const uint32_t sceneFramebuffer = scene.Record().halves[scene.Record().current].framebuffer;
  const Renderer::Matrix16 sceneProjection = Renderer::ToMatrix16(qon::Matrix4::Orthographic(320.0f, 144.0f));
  // A projection of the test's own, so that the passes' change to it and the restoring afterwards
  // can be told apart.
  Renderer::SetMatrix(Renderer::kMatrixProjection, sceneProjection);
  QueueLimb();
  // Clears the record after the scene target is bound, so that the first bind listed belongs to
  // the passes.
  world_->Gl().Reset();
  handler_->DrawAfterObjects();
  const std::vector<std::string>& calls = world_->Gl().calls;

  // Seven targets bound in turn: shape, half, blur 0, blur 1, blur 0, normal map, lightmap; then the scene's again.
  std::vector<std::string> binds;
  for (const std::string& call : calls)
    if (call.rfind("BindFramebuffer", 0) == 0) binds.push_back(call);
  ASSERT_EQ(binds.size(), 8u);
  // Neighbours only are compared, because blur 0 is rightly used twice. A pass must not draw into
  // the target it has just read from.
  for (size_t i = 1; i < 7; ++i) EXPECT_NE(binds[i], binds[i - 1]) << "each pass its own target, " << i;
  EXPECT_EQ(binds[7], Call::Text("BindFramebuffer", GL_FRAMEBUFFER, sceneFramebuffer))
      << "the scene target's half drawn into before";
  EXPECT_EQ(Renderer::GetBoundRenderTarget(), &scene);
  EXPECT_EQ(Renderer::GetMatrix(Renderer::kMatrixProjection), sceneProjection);

  // The shapes keep the brightest (max equation), which is reset before the blur passes.
  const size_t max = IndexOf(calls, Call::Text("BlendEquation", GL_MAX));
  ASSERT_LT(max, calls.size());
  const size_t firstDraw = IndexOf(calls, "DrawArrays");
  EXPECT_LT(max, firstDraw);
  // The search starts at the max equation, so an earlier switch to adding cannot be taken for the
  // reset. It must also follow the first draw, or the shapes would be added up instead of keeping
  // the brightest.
  const size_t add = IndexOf(calls, Call::Text("BlendEquation", GL_FUNC_ADD), max);
  EXPECT_LT(add, calls.size());
  EXPECT_GT(add, firstDraw);
  size_t draws = 0;
  for (const std::string& call : calls) draws += call.rfind("DrawArrays", 0) == 0 ? 1 : 0;
  // One draw for the single limb, five for the half-size, three blur and normal-map passes, and
  // one for the lightmap.
  EXPECT_EQ(draws, 7u) << "shapes, five quads, lightmap";

  // The final shader's inputs.
  Renderer::EffectProgram* final = Program(PointLightEffect::kFinalShader);
  ASSERT_NE(final, nullptr);
  const RoomEffectParameterIds& ids = RoomEffectParameters();
  EXPECT_EQ(Value(final, ids.resolution, 2), (std::vector<float>{1822.0f, 985.0f}));
  EXPECT_EQ(Value(final, ids.diffuseLightIntensity, 1), (std::vector<float>{0.3f}));
  EXPECT_NE(final->GetTexture(ids.lightmap), nullptr);
  // The normal-map pass's step and flatness; the last blur step.
  Renderer::EffectProgram* normal = Program(PointLightEffect::kNormalMapShader);
  // One step is eight pixels of the full-size target as a fraction of its width and height, the
  // same as the last blur step.
  EXPECT_EQ(Value(normal, ids.oneOverResolution, 2), (std::vector<float>{8.0f / 1822.0f, 8.0f / 985.0f}));
  EXPECT_EQ(Value(normal, ids.normalZ, 1), (std::vector<float>{1.0f}));
  Renderer::EffectProgram* lighting = Program(PointLightEffect::kLightingShaders[0]);
  EXPECT_EQ(Value(lighting, ids.resolutionOffset, 2), (std::vector<float>{4.0f, 8.0f}));
  EXPECT_EQ(Value(lighting, ids.resolution, 2), (std::vector<float>{1822.0f, 985.0f}));
  EXPECT_NE(lighting->GetTexture(ids.normalMap), nullptr);
}

// The blur chain's steps, pass by pass, from the uniform values sent.
TEST_F(LightingHandlerTest, TheBlurPassesStepTwoFourEightAndEightPixels) {
  Make({Light(300, 200)});
  QueueLimb();
  Renderer::EffectProgram* blur = Program(PointLightEffect::kBlurShader);
  ASSERT_NE(blur, nullptr);
  world_->Gl().Reset();  // the calls only: the values sent before stay listed
  // The list of values is not emptied with the calls, so this marks where the values of the coming
  // render begin.
  size_t value = world_->Gl().uniformValues.size();
  handler_->DrawAfterObjects();
  // The blur's only vector uniform is OneOverResolution.
  std::vector<std::vector<float>> steps;
  const std::vector<std::string>& calls = world_->Gl().calls;
  const std::vector<std::vector<float>>& values = world_->Gl().uniformValues;
  bool blurBound = false;
  for (const std::string& call : calls) {
    if (call.rfind("UseProgram", 0) == 0) {
      blurBound = call == Call::Text("UseProgram", blur->Program());
    }
    // The value list has one entry for each uniform call except Uniform1i, so those calls must not
    // move the index.
    const bool sendsValue = call.rfind("Uniform", 0) == 0 && call.rfind("Uniform1i", 0) != 0;
    if (sendsValue) {
      if (blurBound && call.rfind("Uniform2fv", 0) == 0) steps.push_back(values[value]);
      // Moves on for every program's values, not just the blur's. Otherwise the index would fall
      // behind the calls and the steps read would belong to other passes.
      ++value;
    }
  }
  ASSERT_EQ(steps.size(), 4u);
  const float factors[4] = {2.0f, 4.0f, 8.0f, 8.0f};
  for (int i = 0; i < 4; ++i) {
    // The step is a number of pixels over the target's size, so the first pass sends 2 / 1822
    // across and 2 / 985 down.
    EXPECT_FLOAT_EQ(steps[static_cast<size_t>(i)][0], factors[i] / 1822.0f) << i;
    EXPECT_FLOAT_EQ(steps[static_cast<size_t>(i)][1], factors[i] / 985.0f) << i;
  }
}

TEST_F(LightingHandlerTest, ARenderWithoutShapesKeepsTheLightmapAndBindsNothing) {
  Make({Light(300, 200)});
  QueueLimb();
  handler_->DrawAfterObjects();
  Renderer::EffectProgram* final = Program(PointLightEffect::kFinalShader);
  ASSERT_NE(final, nullptr);
  // Remembered from the first render, to be compared with what the final shader holds after the
  // second.
  Renderer::TextureRecord* lightmap = final->GetTexture(RoomEffectParameters().lightmap);
  ASSERT_NE(lightmap, nullptr);
  world_->Gl().Reset();
  handler_->DrawAfterObjects();  // the frame's second render: the shapes were used up
  EXPECT_EQ(world_->Gl().Count(Call::Text("BindFramebuffer", GL_FRAMEBUFFER, 0)), 0u);
  for (const std::string& call : world_->Gl().calls) EXPECT_NE(call.rfind("BindFramebuffer", 0), 0u) << call;
  EXPECT_EQ(final->GetTexture(RoomEffectParameters().lightmap), lightmap);
}

TEST_F(LightingHandlerTest, NothingIsRenderedWhileTheClassicPictureIsShown) {
  Make({Light(300, 200)});
  QueueLimb();
  host_.classicShown = true;
  world_->Gl().Reset();
  handler_->DrawAfterObjects();
  EXPECT_TRUE(world_->Gl().calls.empty());
  // The limb was queued before the switch to the classic look. Drawing returns early there, so
  // nothing uses the shape up.
  EXPECT_EQ(Effect().GetQueuedShapes(), 1u);
}

// The room renderer queues the actors' limbs in every frame, the classic
// look's too, where nothing renders the shapes: they are not kept, or the
// buffer would fill (64 shapes, the rest dropped) and the first frame back in
// the remastered look would light the shapes of frames long gone instead of
// its own.
TEST_F(LightingHandlerTest, LimbsQueuedWhileTheClassicPictureIsShownAreNotKept) {
  Make({Light(300, 200)});
  host_.classicShown = true;
  // 100 limbs exceed the 64 the buffer holds, so shapes kept by mistake would leave it full and
  // the limb queued below would be dropped.
  for (int frame = 0; frame < 100; ++frame) QueueLimb();
  EXPECT_EQ(Effect().GetQueuedShapes(), 0u);
  host_.classicShown = false;
  QueueLimb();
  EXPECT_EQ(Effect().GetQueuedShapes(), 1u) << "the frame's own limb, and only it";
}

TEST_F(LightingHandlerTest, AnObjectQueuedSetsTheScrollPositionFromItsSecondValue) {
  LightingHandler& handler = Make({Light(300, 200)});
  // A non-zero start, so that the change to 0 can be seen.
  Effect().SetScrollPosition(12.0f);
  // The integer's bits are read as a float, not converted. Zero is 0.0 either way, but an integer
  // 1 would become a tiny number near 1.4e-45 and not 1.0.
  handler.OnObjectQueued(100, 0, 0, 0, 10, 10, 0, 0, 0, 1, 1, nullptr);
  EXPECT_FLOAT_EQ(Effect().GetScrollPosition(), 0.0f);
}

}  // namespace
