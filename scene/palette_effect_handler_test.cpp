// The palette effects over a loaded room on the recording GL layer: which
// flags cover the screen at which pass, the matrices left as they were, and
// the room-3 lightning with its frame chosen by actor 7's limb 14.
#include "scene/palette_effect_handler.h"

#include <gtest/gtest.h>

#include "render/render_state.h"
#include "scene/costume.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/scene2d.h"

namespace {

// Two frames under Lightning, so that both results of ChooseLightningFrame, 0 and 1, have a
// picture. The 3 in this text does not satisfy the handler's room check, which reads
// presentationRoom from the snapshot.
constexpr const char* kRoom = R"(
room 3 storm
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
frames Lightning
frame 0 0 picture textures/glow.png 0 0 64 32
frame 0 0 picture textures/door.png 0 0 64 32
)";

// Limb 14 plays ten frames in animation 3 (code 12).
constexpr const char* kStormCostume = R"(
costume storm
scale 1 1
limb 14
atlas limbs.png
picture 0 0 0 16 32
group 3 15
track 14
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
frame 0 0 0
)";

class PaletteEffectHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    ASSERT_TRUE(scene_test::WriteSolidPng("costumes/limbs.png", 16, 32, 0xFFFFFFFFu));
    ASSERT_NO_FATAL_FAILURE(AddCostume(9, "storm", kStormCostume));
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
    // The null scene does no harm: the constructor ignores that argument, and the actor is looked
    // up through the host at each call.
    handler_ = std::make_unique<PaletteEffectHandler>(&manager_, host_.room, nullptr);
  }
  // The host's raw pointer is cleared before the scene it points to is destroyed, and all of this
  // happens before the base fixture takes down what they use.
  void TearDown() override {
    handler_.reset();
    host_.scene = nullptr;
    scene_.reset();
    EffectHandlerTest::TearDown();
  }
  // Each palette entry takes three bytes, so entry 145 starts at byte 435. The blue parameter lets
  // a test miss the colour by a single step.
  void StormPalette(uint8_t blue = 63) {
    Snapshot().presentationRoom = 3;
    Snapshot().palette[145 * 3 + 0] = 53;
    Snapshot().palette[145 * 3 + 1] = 58;
    Snapshot().palette[145 * 3 + 2] = blue;
  }
  // A scene with actor 7 in the storm costume, its limb 14 on `frame`.
  void ActorSeven(uint32_t frame) {
    // The 9 is the number under which SetUp added the storm costume.
    Snapshot().actors.PushBack(scene_test::MakeActor(7, 9, 100, 100, 12, 15));
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    scene_->Update(Snapshot());
    SceneActor* actor = scene_->GetActorSlots()->Get(7);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->GetCostume(), nullptr);
    // Set after Update, which has to fill slot 7 from the snapshot before there is a costume to
    // pose.
    actor->GetCostume()->SetLimbAnimation(7, 14, 12, frame);
    // The handler finds the actor only through the host, so without this line the scene would have
    // no effect on the choice.
    host_.scene = scene_.get();
  }

  std::unique_ptr<PaletteEffectHandler> handler_;
  std::unique_ptr<Scene2d> scene_;
};

TEST_F(PaletteEffectHandlerTest, EachFlagCoversTheScreenAtItsPass) {
  const struct {
    uint8_t midBlack, midMax, allBlack;
    size_t before, after;
  } cases[] = {
      {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {1, 1, 0, 2, 0}, {0, 0, 1, 0, 1}, {1, 0, 1, 1, 1},
  };
  // The storm palette is not set here, so lightning adds nothing to the counts of the second pass.
  for (const auto& c : cases) {
    Snapshot().midBlack = c.midBlack;
    Snapshot().midMax = c.midMax;
    Snapshot().allBlack = c.allBlack;
    // The recording is reset before each pass, so Draws() counts that pass alone.
    world_->Gl().Reset();
    handler_->DrawBeforeActors();
    EXPECT_EQ(Draws(), c.before) << int(c.midBlack) << int(c.midMax) << int(c.allBlack);
    world_->Gl().Reset();
    handler_->DrawAfterActors();
    EXPECT_EQ(Draws(), c.after) << int(c.midBlack) << int(c.midMax) << int(c.allBlack);
  }
}

TEST_F(PaletteEffectHandlerTest, TheMatricesAndStateComeBackAfterACover) {
  Renderer::Matrix16 world = Renderer::IdentityMatrix();
  // Both matrices are made different from identity; otherwise a cover that left its own identity
  // matrices behind would still pass.
  world[12] = 5.0f;
  Renderer::Matrix16 projection = Renderer::IdentityMatrix();
  projection[0] = 0.25f;
  Renderer::SetMatrix(Renderer::kMatrixWorld, world);
  Renderer::SetMatrix(Renderer::kMatrixProjection, projection);
  const uint32_t depth = Renderer::GetRenderStateDepth();
  Snapshot().allBlack = 1;
  handler_->DrawAfterActors();
  EXPECT_EQ(Renderer::GetMatrix(Renderer::kMatrixWorld), world);
  EXPECT_EQ(Renderer::GetMatrix(Renderer::kMatrixProjection), projection);
  EXPECT_EQ(Renderer::GetRenderStateDepth(), depth);
  // The renderer's matrices are global, so they are put back for the tests that follow.
  Renderer::ResetMatrix(Renderer::kMatrixWorld);
  Renderer::ResetMatrix(Renderer::kMatrixProjection);
}

TEST_F(PaletteEffectHandlerTest, LightningNeedsRoomThreeAndItsPaletteEntry) {
  EXPECT_EQ(handler_->ChooseLightningFrame(), -1);
  // Room and two components fit, and blue is one short of 63.
  StormPalette(62);
  EXPECT_EQ(handler_->ChooseLightningFrame(), -1);
  StormPalette();
  EXPECT_EQ(handler_->ChooseLightningFrame(), 0);  // no actor 7: the first frame
  // The palette still matches, so the room number alone turns the lightning off.
  Snapshot().presentationRoom = 4;
  EXPECT_EQ(handler_->ChooseLightningFrame(), -1);
}

TEST_F(PaletteEffectHandlerTest, ActorSevensLimbFourteenPicksTheBrightFrame) {
  StormPalette();
  // 8 is the last limb frame below kBrightLimbFrame; the next step, 9, switches to the second
  // picture.
  ASSERT_NO_FATAL_FAILURE(ActorSeven(8));
  EXPECT_EQ(handler_->ChooseLightningFrame(), 0);
  scene_->GetActorSlots()->Get(7)->GetCostume()->SetLimbAnimation(7, 14, 12, 9);
  EXPECT_EQ(handler_->ChooseLightningFrame(), 1);
  world_->Gl().Reset();
  handler_->DrawAfterActors();
  // No cover flag is set, so the single draw is the lightning.
  EXPECT_EQ(Draws(), 1u);
}

TEST_F(PaletteEffectHandlerTest, WithoutALightningListNothingIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(UseRoom("room 3 bare\npicture 1822 985\nframes Lightning\nframe 0 0 picture "
                                  "textures/glow.png 0 0 64 32\n",
                                  "bare"));
  // The handler keeps the room handle it was built with, so a new room needs a new handler.
  handler_ = std::make_unique<PaletteEffectHandler>(&manager_, host_.room, nullptr);
  StormPalette();
  ASSERT_NO_FATAL_FAILURE(ActorSeven(9));  // the bright frame, which this list lacks
  world_->Gl().Reset();
  handler_->DrawAfterActors();
  EXPECT_EQ(Draws(), 0u);
  // Palette and actor stay as they were, so the absent list is now the only reason for drawing
  // nothing.
  ASSERT_NO_FATAL_FAILURE(UseRoom("room 3 plain\npicture 1822 985\n", "plain"));
  handler_ = std::make_unique<PaletteEffectHandler>(&manager_, host_.room, nullptr);
  handler_->DrawAfterActors();
  EXPECT_EQ(Draws(), 0u);
}

}  // namespace
