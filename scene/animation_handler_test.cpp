// The animation handler over a loaded room: frame timing, loops with random
// pauses, lifetimes, scroll phases, the sprites of still and scrolling
// frames, layers, conditions, and nodes or rates it must not trust.
#include "scene/animation_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/random.h"
#include "runtime/hash_name.h"
#include "scene/effect_handler_test_fixture.h"

namespace {

using scene_test::NodeBuilder;
using scene_test::Quad;
using scene_test::QuadOf;

// Four 32 x 16 frames side by side in a 64 x 32 texture; a frame whose
// texture rectangle has no width; a list without frames; a compound frame.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
frames Four
frame 10 20 picture textures/glow.png 0 0 32 16
frame 11 21 picture textures/glow.png 32 0 32 16
frame 12 22 picture textures/glow.png 0 16 32 16
frame 13 23 picture textures/glow.png 32 16 32 16
frames Flat
frame 0 0 picture textures/glow.png 5 0 0 16
frames Empty
frames Parts
frame 0 0 compound 64 32
part 0 0 textures/glow.png 0 0 32 32
part 32 0 textures/door.png 0 0 32 32
program true
program not true
)";

// Byte offsets into the node payload, the same ones AnimationNodeFields lists. The tests write raw
// fields through them, so a change of layout there has to be repeated here.
constexpr uint32_t kHash = 4, kFps = 8, kX = 12, kY = 16, kSource = 20, kLayer = 28, kCondition = 32;
constexpr uint32_t kPauseMin = 36, kPauseMax = 40, kSizeX = 44, kSizeY = 48;
constexpr uint32_t kAlphaTL = 52, kAlphaTR = 56, kAlphaBL = 60, kAlphaBR = 64;
constexpr uint32_t kPeriodU = 68, kPeriodV = 72, kPhaseU = 76, kPhaseV = 80, kTexU = 84, kTexV = 88;
constexpr uint32_t kFirst = 92, kLifetime = 100;
[[maybe_unused]] constexpr uint32_t kPause = 96;  // the record's layout, though no test sets it

// An animation of the list, at 10 frames a second, unconditional, whole size and opaque.
NodeBuilder Animation(const char* list = "Four") {
  NodeBuilder node(room_node_types::Animation(), 104);
  // All ones is -1 once read as a signed index, which means no condition; 0 would pick the room's
  // first program.
  node.Word(kHash, qon::HashName(list)).Float(kFps, 10.0f).Word(kCondition, 0xFFFFFFFFu);
  node.Float(kSizeX, 1.0f).Float(kSizeY, 1.0f).Float(kTexU, 1.0f).Float(kTexV, 1.0f);
  for (uint32_t at : {kAlphaTL, kAlphaTR, kAlphaBL, kAlphaBR}) node.Float(at, 1.0f);
  return node;
}

class AnimationHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  // The room comes before any handler, because the constructor looks up frame lists in the current
  // room. A failed load ends the test here, and the fixed seed makes the random pauses repeatable.
  void SetUp() override {
    EffectHandlerTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
    qon::Random::Seed(7);
  }
  // Nodes are added to those already in fixture_, so a test that calls this in a loop has to empty
  // fixture_ first. Each call also destroys the previous handler, and references to its entries
  // with it.
  AnimationHandler& Make(std::initializer_list<NodeBuilder> nodes) {
    for (const NodeBuilder& node : nodes) fixture_.Add(node);
    handler_ = std::make_unique<AnimationHandler>(&manager_, fixture_.source.nodes, 1.0f);
    return *handler_;
  }
  const TwoDee::SpriteBuffer& Sprites(uint32_t entry) const { return *handler_->GetEntry(entry).sprites; }
  // Room units of a picture point.
  qon::Vector2 ToRoom(float x, float y) const { return CurrentRoom().toClassic.TransformPoint(qon::Vector2(x, y)); }

  // Declared before handler_ and so destroyed after it: the nodes outlive the handler built from
  // them.
  scene_test::RoomFixture fixture_;
  std::unique_ptr<AnimationHandler> handler_;
};

TEST_F(AnimationHandlerTest, FramesAdvanceWhileTheFrameTimeExceedsTheirDuration) {
  AnimationHandler& handler = Make({Animation()});
  // At 10 frames a second a frame lasts 0.1 s, so 0.35 s passes three frames and leaves 0.05 s
  // towards the next. Frame 3 is the last of the list, so no loop is involved yet.
  handler.Update(0.35f);
  EXPECT_EQ(handler.GetEntry(0).frame, 3u);
  EXPECT_NEAR(handler.GetEntry(0).frameTime, 0.05f, 1e-5);
}

TEST_F(AnimationHandlerTest, ALoopWrapsAtOnceWithoutPausesOrWaitsARandomPauseOnFrameZero) {
  AnimationHandler& handler =
      Make({Animation().Word(kFirst, 3), Animation().Word(kFirst, 3).Float(kPauseMin, 1.0f).Float(kPauseMax, 2.0f)});
  // Both entries start on the last frame, so the first 0.1 s ends the loop. The remaining 0.05 s
  // is too short for another frame.
  handler.Update(0.15f);
  EXPECT_EQ(handler.GetEntry(0).frame, 0u);
  EXPECT_EQ(handler.GetEntry(0).pause, 0.0f);
  const AnimationHandler::Entry& paused = handler.GetEntry(1);
  EXPECT_EQ(paused.frame, 0u);
  EXPECT_GE(paused.pause, 1.0f);
  EXPECT_LE(paused.pause, 2.0f);
  const float pause = paused.pause;
  // Stops at least 0.1 s before the pause ends, so that rounding cannot let a frame through. With
  // a pause of 1.55 s it runs 14 steps, to 1.4 s.
  for (float waited = 0.1f; waited < pause - 0.1f; waited += 0.1f) {
    handler.Update(0.1f);
    EXPECT_EQ(paused.frame, 0u) << waited;
  }
  // These 0.4 s end 0.2 to 0.3 s after the pause: enough for a frame to pass, yet too little to
  // wrap the four frames back to 0.
  for (int i = 0; i < 4; ++i) handler.Update(0.1f);
  EXPECT_GT(paused.frame, 0u);
}

TEST_F(AnimationHandlerTest, ALifetimeEndsTheAnimationForGood) {
  AnimationHandler& handler = Make({Animation().Float(kLifetime, 2.0f), Animation()});
  // Three steps leave 0.5 s of the 2 s, and the fourth uses it up exactly, as halves add without
  // rounding. A stored lifetime of 0 means unlimited, so the end has to show in the active flag.
  for (int i = 0; i < 3; ++i) handler.Update(0.5f);
  EXPECT_TRUE(handler.GetEntry(0).active);
  handler.Update(0.5f);
  EXPECT_FALSE(handler.GetEntry(0).active);
  const uint32_t frame = handler.GetEntry(0).frame;
  handler.Update(0.5f);
  EXPECT_EQ(handler.GetEntry(0).frame, frame);
  handler.OnEndLayerObjects();
  EXPECT_EQ(Sprites(0).GetCount(), 0u);
  // The next entry still counts the ended one for its depth.
  ASSERT_EQ(Sprites(1).GetCount(), 1u);
  // Depth follows the index in the entry list: 0.9 for entry 0, 0.905 for entry 1. An animation
  // that ends therefore does not shift the depth of those after it.
  EXPECT_FLOAT_EQ(Sprites(1).GetRecord(0).depth, 0.9f + 1.0f / 200.0f);
}

// Rates the data may hold that give no frame duration to count with.
TEST_F(AnimationHandlerTest, ARateOfZeroOrBelowNeverAdvancesOrLoops) {
  // Infinity would make a frame last 0 s, which no elapsed time can use up, and NaN fails every
  // ordered comparison. A plain test for zero or below would let both through.
  const float rates[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (float rate : rates) {
    // Without this the node of the first rate would stay entry 0 and the later rates would go
    // untested.
    fixture_ = {};
    AnimationHandler& handler =
        Make({Animation().Float(kFps, rate).Word(kFirst, 1).Float(kPauseMin, 1.0f).Float(kPauseMax, 2.0f)});
    // Starting on frame 1 with a pause range set, five seconds would reveal either an advance or a
    // wrap to frame 0 with its random pause.
    for (int i = 0; i < 10; ++i) handler.Update(0.5f);
    EXPECT_EQ(handler.GetEntry(0).frame, 1u) << rate;
    EXPECT_EQ(handler.GetEntry(0).pause, 0.0f) << rate;
  }
}

TEST_F(AnimationHandlerTest, AVeryHighRateAdvancesABoundedNumberOfFramesPerUpdate) {
  AnimationHandler& handler = Make({Animation().Float(kFps, 1.0e9f)});
  // Half a second at this rate is 500 million frames, so stepping through them one by one would
  // stall the update.
  handler.Update(0.5f);
  EXPECT_LT(handler.GetEntry(0).frame, 4u);
  // Less than two frame durations may remain: the time that was not played is dropped, since
  // carrying it over would burden the following updates too.
  EXPECT_LT(handler.GetEntry(0).frameTime, 1.0e-9f * 2.0f);
}

TEST_F(AnimationHandlerTest, ScrollPhasesKeepOnlyTheirFraction) {
  // The phase grows by seconds / (period x texture scale), and whole turns are removed with the
  // sign kept. For example 2.5 / 2 = 1.25 leaves 0.25, -1.25 leaves -0.25, and 0.5 / (1 x 2) gives
  // 0.25.
  const struct {
    float period, texScale, seconds, want;
  } cases[] = {
      {2.0f, 1.0f, 0.5f, 0.25f},     // a quarter period
      {2.0f, 1.0f, 2.5f, 0.25f},     // a period and a quarter
      {-2.0f, 1.0f, 2.5f, -0.25f},   // backwards: in (-1, 0]
      {1.0f, 2.0f, 0.5f, 0.25f},     // the texture scale lengthens the period
      {2.0f, 0.0f, 0.5f, 0.0f},      // no scale, no scrolling
      {0.000001f, 1.0f, 0.5f, 0.0f},  // too short a period to follow
  };
  for (const auto& c : cases) {
    fixture_ = {};
    AnimationHandler& handler = Make({Animation().Float(kPeriodU, c.period).Float(kTexU, c.texScale)
                                          .Float(kPeriodV, c.period).Float(kTexV, c.texScale)});
    // Time is fed in steps of at most 0.5 s, so the 2.5 s cases take five updates and also show
    // that the phase carries over between them.
    for (float left = c.seconds; left > 0.0f; left -= 0.5f) handler.Update(std::min(left, 0.5f));
    EXPECT_NEAR(handler.GetEntry(0).phaseU, c.want, 1e-5) << c.period << " " << c.texScale;
    EXPECT_NEAR(handler.GetEntry(0).phaseV, c.want, 1e-5) << c.period << " " << c.texScale;
  }
}

TEST_F(AnimationHandlerTest, AStillFrameIsOneQuadWithTheTextureScaleAndTheCornerAlphas) {
  AnimationHandler& handler = Make({Animation()
                                        .Float(kX, 100.0f).Float(kY, 50.0f).Float(kSizeY, 2.0f).Float(kTexU, 2.0f)
                                        .Float(kAlphaTL, 0.1f).Float(kAlphaTR, 0.2f).Float(kAlphaBL, 0.3f)
                                        .Float(kAlphaBR, 0.4f),
                                    Animation().Word(kSource, 1).Word(kFirst, 1)});
  handler.OnEndLayerObjects();
  ASSERT_EQ(Sprites(0).GetCount(), 1u);
  const TwoDee::SpriteRecord& r = Sprites(0).GetRecord(0);
  // The 32 x 16 frame with a height factor of 2 covers 32 x 32 picture units, from (100, 50) to
  // (132, 82).
  const qon::Vector2 a = ToRoom(100, 50), b = ToRoom(132, 82);
  // Both edges are moved by the same half texel, so the rectangle keeps its width of 32 texels.
  // The texture scale then stretches it from its left edge: 0.5 x 2 makes the U span 1.0, while V
  // stays as it was.
  const float u0 = 0.5f / 64, v0 = 0.5f / 32, u1 = 32.5f / 64, v1 = 16.5f / 32;
  scene_test::ExpectQuad(r, Quad{a.x, a.y, b.x, b.y, u0, v0, u0 + (u1 - u0) * 2.0f, v1}, "node position");
  EXPECT_FLOAT_EQ(r.depth, 0.9f);
  EXPECT_FLOAT_EQ(r.colours[TwoDee::kTopLeft].a, 0.1f);
  EXPECT_FLOAT_EQ(r.colours[TwoDee::kTopRight].a, 0.2f);
  EXPECT_FLOAT_EQ(r.colours[TwoDee::kBottomRight].a, 0.4f);
  EXPECT_FLOAT_EQ(r.colours[TwoDee::kBottomLeft].a, 0.3f);
  // The frame's own position (11, 21) for the second node.
  ASSERT_EQ(Sprites(1).GetCount(), 1u);
  const qon::Vector2 c = ToRoom(11, 21), d = ToRoom(43, 37);
  scene_test::ExpectQuad(Sprites(1).GetRecord(0), Quad{c.x, c.y, d.x, d.y, 32.5f / 64, v0, 64.5f / 64, v1}, "frame");
}

TEST_F(AnimationHandlerTest, AScrolledFrameIsCutAtItsWrapPointIntoFourParts) {
  AnimationHandler& handler = Make({Animation()
                                        .Float(kPhaseU, 0.25f).Float(kAlphaTL, 0.0f).Float(kAlphaTR, 1.0f)
                                        .Float(kAlphaBL, 0.0f).Float(kAlphaBR, 1.0f)});
  handler.OnEndLayerObjects();
  ASSERT_EQ(Sprites(0).GetCount(), 4u);
  const qon::Vector2 a = ToRoom(0, 0), b = ToRoom(32, 16);
  const float u0 = 0.5f / 64, v0 = 0.5f / 32, u1 = 32.5f / 64, v1 = 16.5f / 32;
  // A phase of 0.25 starts the picture a quarter into its texture rectangle. The left part shows
  // the remaining three quarters and so takes 0.75 of the width; the right part shows the skipped
  // quarter.
  const float uS = u0 + 0.25f * (u1 - u0);
  const float xS = a.x + 0.75f * (b.x - a.x);
  scene_test::ExpectQuad(Sprites(0).GetRecord(0), Quad{a.x, a.y, xS, b.y, uS, v0, u1, v1}, "left part");
  scene_test::ExpectQuad(Sprites(0).GetRecord(1), Quad{xS, a.y, b.x, b.y, u0, v0, uS, v1}, "right part");
  // The vertical phase is 0: the lower parts have no height.
  EXPECT_NEAR(QuadOf(Sprites(0).GetRecord(2)).top, b.y, 1e-3);
  EXPECT_NEAR(QuadOf(Sprites(0).GetRecord(3)).bottom, b.y, 1e-3);
  // Alphas run from 0 at the left edge to 1 at the right, across the cut.
  const TwoDee::SpriteRecord& left = Sprites(0).GetRecord(0);
  // The parts meet at 0.75 of the width, where the alpha between 0 and 1 is 0.75. Both need that
  // same value there, or the cut would show as a seam.
  const TwoDee::SpriteRecord& right = Sprites(0).GetRecord(1);
  EXPECT_NEAR(left.colours[TwoDee::kTopLeft].a, 0.0f, 1e-5);
  EXPECT_NEAR(left.colours[TwoDee::kTopRight].a, 0.75f, 1e-5);
  EXPECT_NEAR(right.colours[TwoDee::kBottomLeft].a, 0.75f, 1e-5);
  EXPECT_NEAR(right.colours[TwoDee::kBottomRight].a, 1.0f, 1e-5);
}

TEST_F(AnimationHandlerTest, ANegativePhaseStillCutsInsideTheTexture) {
  // Negative phases are what negative periods produce. They are brought into range by adding a
  // whole turn, -0.25 becoming 0.75 and -0.5 becoming 0.5; used directly, they would start outside
  // the frame's rectangle.
  AnimationHandler& handler = Make({Animation().Float(kPhaseU, -0.25f).Float(kPhaseV, -0.5f)});
  handler.OnEndLayerObjects();
  ASSERT_EQ(Sprites(0).GetCount(), 4u);
  const float u0 = 0.5f / 64, u1 = 32.5f / 64, v0 = 0.5f / 32, v1 = 16.5f / 32;
  const Quad first = QuadOf(Sprites(0).GetRecord(0));
  EXPECT_NEAR(first.u0, u0 + 0.75f * (u1 - u0), 1e-5);
  EXPECT_NEAR(first.v0, v0 + 0.5f * (v1 - v0), 1e-5);
}

// A texture rectangle without width has no wrap point: one unscrolled quad.
TEST_F(AnimationHandlerTest, AScrolledFrameWithoutTextureWidthDrawsOneQuad) {
  AnimationHandler& handler = Make({Animation("Flat").Float(kPhaseU, 0.5f).Float(kPhaseV, 0.5f)});
  handler.OnEndLayerObjects();
  ASSERT_EQ(Sprites(0).GetCount(), 1u);
  const Quad q = QuadOf(Sprites(0).GetRecord(0));
  // Dividing by the zero texture width to place the cut would give infinite or NaN corners.
  EXPECT_TRUE(std::isfinite(q.left) && std::isfinite(q.right) && std::isfinite(q.top) && std::isfinite(q.bottom));
  EXPECT_EQ(q.u0, q.u1);
}

TEST_F(AnimationHandlerTest, ACompoundFrameDrawsItsPartsWithThePhaseAndScale) {
  AnimationHandler& handler = Make({Animation("Parts").Float(kPhaseU, 0.5f).Float(kTexU, 2.0f)});
  handler.OnEndLayerObjects();
  // One sprite per part: the phase shifts their texture coordinates, and they are not cut in four
  // as a plain frame is.
  ASSERT_EQ(Sprites(0).GetCount(), 2u);
  const Quad first = QuadOf(Sprites(0).GetRecord(0));
  // Here the phase is multiplied by the texture scale as well, giving 1.0, and there is no
  // half-texel shift, unlike in a plain frame.
  EXPECT_NEAR(first.u0, 2.0f * (0.5f + 0.0f), 1e-5);  // (phase + the part's own u0) x the texture scale
}

TEST_F(AnimationHandlerTest, LayersDrawAfterTheBackgroundBeforeTheActorsOrNever) {
  AnimationHandler& handler = Make({Animation(), Animation().Word(kLayer, 1), Animation().Word(kLayer, 2)});
  handler.OnEndLayerObjects();
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Sprites(i).GetCount(), 1u) << i;
  // Cleared after the sprites are built, so that the counts below start with the layer calls.
  world_->Gl().Reset();
  handler.DrawAfterBackground();
  EXPECT_EQ(Draws(), 1u);
  // Drawing a layer empties its buffers, so a second draw needs OnEndLayerObjects first; the other
  // layers keep their sprites.
  EXPECT_EQ(Sprites(0).GetCount(), 0u);
  EXPECT_EQ(Sprites(1).GetCount(), 1u);
  handler.DrawBeforeActors();
  EXPECT_EQ(Draws(), 2u);
  EXPECT_EQ(Sprites(1).GetCount(), 0u);
  EXPECT_EQ(Sprites(2).GetCount(), 1u);  // prepared, never drawn
}

TEST_F(AnimationHandlerTest, NothingIsPreparedWhileTheClassicPictureShowsOrTheConditionFails) {
  AnimationHandler& handler =
      Make({Animation().Word(kCondition, 0), Animation().Word(kCondition, 1), Animation().Word(kCondition, 9)});
  handler.OnEndLayerObjects();
  EXPECT_EQ(Sprites(0).GetCount(), 1u);
  EXPECT_EQ(Sprites(1).GetCount(), 0u);  // "not true"
  EXPECT_EQ(Sprites(2).GetCount(), 1u);  // no such program: no condition
  host_.classicShown = true;
  // Entries 0 and 2 still hold their undrawn sprites from the first call, so a count of 0 shows
  // that the rebuild clears them even when it adds nothing.
  handler.OnEndLayerObjects();
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Sprites(i).GetCount(), 0u) << i;
}

TEST_F(AnimationHandlerTest, NodesWithoutFramesOrWholePayloadsGetNoEntry) {
  // The payload has 60 of the 104 bytes but names a list that exists, so its length alone rules it
  // out.
  NodeBuilder shortNode(room_node_types::Animation(), 60);
  shortNode.Word(kHash, qon::HashName("Four"));
  AnimationHandler& handler = Make({Animation("Missing"), Animation("Empty"), shortNode, Animation()});
  // Skipped nodes leave no gap: the fourth node becomes entry 0, so entry and node indices can
  // differ.
  ASSERT_EQ(handler.GetEntryCount(), 1u);
  EXPECT_EQ(handler.GetEntry(0).frames->Count(), 4u);
}

TEST_F(AnimationHandlerTest, AFirstFramePastTheListDrawsNothingUntilItWraps) {
  AnimationHandler& handler = Make({Animation().Word(kFirst, 9)});
  handler.OnEndLayerObjects();
  EXPECT_EQ(Sprites(0).GetCount(), 0u);
  // Far less than one 0.1 s frame, so the index must come back into range even when no frame is
  // due.
  handler.Update(0.01f);
  EXPECT_LT(handler.GetEntry(0).frame, 4u);
  handler.OnEndLayerObjects();
  EXPECT_EQ(Sprites(0).GetCount(), 1u);
}

}  // namespace
