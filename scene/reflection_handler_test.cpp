// The reflections: actors recorded from their limbs, the plane each is drawn
// about, the masks by room, and the actors past the last buffer.
#include "scene/reflection_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/effect_program.h"
#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/effect_parameters.h"
#include "twodee/sprite_buffer.h"

namespace {

using scene_test::NodeBuilder;

constexpr const char* kRoom = R"(
room 23 pond
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
)";

// These repeat the payload offsets that are private to the handler's source file, and must change
// together with them.
constexpr uint32_t kFollows = 8, kFixed = 12, kOffset = 16, kFadeIn = 24, kFadeOut = 32;

// The fixed plane, the offset and the four fade values all differ, so a value read from the wrong
// offset shows up in the checks.
NodeBuilder Reflection(bool follows) {
  NodeBuilder node(room_node_types::Reflection(), ReflectionHandler::kNodeBytes);
  node.Word(kFollows, follows ? 1 : 0).Float(kFixed, 120.0f).Float(kOffset, 4.0f);
  node.Float(kFadeIn, 1.0f).Float(kFadeIn + 4, 2.0f).Float(kFadeOut, 30.0f).Float(kFadeOut + 4, 10.0f);
  return node;
}

class ReflectionHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    // The room must be in place before Make, because the handler's constructor reads the current
    // room's name and picture size.
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
  }
  // The room number passed here picks the mask, not the one in kRoom; 24 has no mask of its own,
  // so tests get the white one by default.
  ReflectionHandler& Make(const NodeBuilder& node, int32_t room = 24) {
    // Emptied first, so that nodes[0] is the new node even when a test calls Make more than once.
    fixture_ = {};
    fixture_.Add(node);
    handler_ = std::make_unique<ReflectionHandler>(&manager_, fixture_.source.nodes[0], room);
    return *handler_;
  }
  void Limb(int32_t actor, float depth) {
    // The texture must not be null, or the handler would leave the limb out of the buffer.
    handler_->OnActorLimbQueuedExtra(actor, 0, 0, 10.0f, 20.0f, 30.0f, 60.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, depth,
                                     &Renderer::GetWhiteTexture());
  }
  static Renderer::EffectProgram* Program() {
    auto* effect = static_cast<Renderer::RNativeEffect*>(Renderer::GetEffect(ReflectionHandler::kEffect).GetIfReady());
    return effect != nullptr ? effect->GetProgram() : nullptr;
  }
  // The planes sent with the reflection's program, in order.
  std::vector<float> PlanesSentSince(size_t valuesBefore) {
    std::vector<float> planes;
    // Walks the call log and the value list in step. Each Uniform call except Uniform1i is taken
    // to own one entry in uniformValues, so the index moves on for other programs' calls too. Only
    // Uniform1f calls made under the reflection's program count as planes, which holds while the
    // plane is the one single float sent to it.
    size_t value = valuesBefore;
    bool ours = false;
    for (const std::string& call : world_->Gl().calls) {
      if (call.rfind("UseProgram", 0) == 0) ours = call == Renderer::RecordingGlApi::Text("UseProgram", Program()->Program());
      if (call.rfind("Uniform", 0) != 0 || call.rfind("Uniform1i", 0) == 0) continue;
      if (ours && call.rfind("Uniform1f", 0) == 0) planes.push_back(world_->Gl().uniformValues[value][0]);
      ++value;
    }
    return planes;
  }

  scene_test::RoomFixture fixture_;
  std::unique_ptr<ReflectionHandler> handler_;
};

TEST_F(ReflectionHandlerTest, EachActorIsRecordedWithItsLastLimbsDepthAndItsLimbs) {
  Make(Reflection(true));
  // Each limb has a depth of its own, so the result shows which one was kept: 101 and 112 are the
  // last of each actor, not the first.
  Limb(5, 100.0f);
  Limb(5, 101.0f);
  Limb(7, 110.0f);
  Limb(7, 111.0f);
  Limb(7, 112.0f);
  // No further costume follows actor 7, so this call is what closes it; without it the count would
  // stay at 1.
  handler_->OnActorsQueued();
  EXPECT_EQ(handler_->GetActorCount(), 2);
  EXPECT_EQ(handler_->GetDepths(), (std::vector<float>{101.0f, 112.0f}));
  EXPECT_EQ(handler_->GetBuffer(0)->GetCount(), 2u);
  EXPECT_EQ(handler_->GetBuffer(1)->GetCount(), 3u);
  handler_->Update(0.1f);
  EXPECT_EQ(handler_->GetActorCount(), 0);
  EXPECT_EQ(handler_->GetBuffer(1)->GetCount(), 0u);
}

TEST_F(ReflectionHandlerTest, ThePlaneFollowsEachActorOrStaysFixedPlusTheOffset) {
  struct Case {
    bool follows;
    std::vector<float> planes;
  };
  // Following, the depths 101 and 112 plus the offset 4 give 105 and 116. Fixed, 120 + 4 gives 124
  // for both, whatever their depths.
  const Case cases[] = {{true, {105.0f, 116.0f}}, {false, {124.0f, 124.0f}}};
  for (const Case& c : cases) {
    Make(Reflection(c.follows));
    ASSERT_NE(Program(), nullptr);
    ASSERT_NE(Program()->Program(), 0u);
    Limb(5, 101.0f);
    Limb(7, 112.0f);
    handler_->OnActorsQueued();
    world_->Gl().Reset();
    // Read after the reset and before the draw, so that it indexes the first value the draw sends.
    const size_t before = world_->Gl().uniformValues.size();
    handler_->DrawBeforeActors();
    EXPECT_EQ(Draws(), 2u) << c.follows;
    EXPECT_EQ(PlanesSentSince(before), c.planes) << c.follows;
    const RoomEffectParameterIds& ids = RoomEffectParameters();
    const float* fadeIn = Program()->GetValue(ids.fadeInParameters);
    const float* fadeOut = Program()->GetValue(ids.fadeOutParameters);
    EXPECT_EQ(std::vector<float>(fadeIn, fadeIn + 2), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(std::vector<float>(fadeOut, fadeOut + 2), (std::vector<float>{30.0f, 10.0f}));
    EXPECT_EQ(handler_->GetActorCount(), 0) << "drawn, the record is cleared";
  }
}

TEST_F(ReflectionHandlerTest, MasksByRoom) {
  struct Case {
    int32_t room;
    const char* name;
  };
  // Room 230 starts with the digits of 23 but must get the white mask: numbers are compared whole.
  const Case cases[] = {{23, "textures/23_pond_reflectionmask.png"}, {56, "textures/56_pond_reflectionmask.png"},
                        {24, "textures/white.png"},                  {5, "textures/white.png"},
                        {230, "textures/white.png"}};
  for (const Case& c : cases) EXPECT_EQ(ReflectionHandler::MaskName(c.room, "pond"), c.name) << c.room;
  // Room 23's own mask does not exist here: the white one stands in.
  Make(Reflection(false), 23);
  const auto* mask = static_cast<const Renderer::RNativeSurface*>(handler_->GetMask().GetIfReady());
  ASSERT_NE(mask, nullptr);
  // The width tells the white picture from a surface that loaded without one, whose width is 0.
  EXPECT_EQ(mask->GetWidth(), 4u) << "textures/white.png, 4 x 4";
}

TEST_F(ReflectionHandlerTest, ActorsPastTheLastBufferAreLeftOut) {
  Make(Reflection(true));
  // Each costume differs from the last, so every limb opens an actor. Actors 0 to 31 fill one
  // buffer each; 32 to 39 are counted and have depths but no sprites.
  for (int32_t actor = 0; actor < 40; ++actor) Limb(actor, static_cast<float>(actor));
  handler_->OnActorsQueued();
  EXPECT_EQ(handler_->GetActorCount(), 40);
  for (uint32_t i = 0; i < ReflectionHandler::kBuffers; ++i) EXPECT_EQ(handler_->GetBuffer(i)->GetCount(), 1u) << i;
  world_->Gl().Reset();
  handler_->DrawBeforeActors();
  // One draw per buffer, so 32 for the 40 actors, and the count still returns to 0.
  EXPECT_EQ(Draws(), 32u);
  EXPECT_EQ(handler_->GetActorCount(), 0);
}

TEST_F(ReflectionHandlerTest, NothingIsDrawnWhileTheClassicPictureIsShown) {
  Make(Reflection(true));
  Limb(5, 101.0f);
  handler_->OnActorsQueued();
  // Set after recording, so there is an actor to draw. DrawBeforeActors returns before its
  // clearing step, which leaves the count at 1.
  host_.classicShown = true;
  world_->Gl().Reset();
  handler_->DrawBeforeActors();
  EXPECT_EQ(Draws(), 0u);
  EXPECT_EQ(handler_->GetActorCount(), 1) << "kept until the update";
}

}  // namespace
