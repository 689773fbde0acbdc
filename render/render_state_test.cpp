/*
 * Checks the render-state module through the exact GL calls it makes: what the first, repeated,
 * partial and forced applies send, and that edits, pushes and pops send nothing by themselves. The
 * tests assume that the module starts from its default values with nothing applied yet. Others
 * cover the code-to-GL mappings, the CRC's byte layout, the scissor, the clear mask and the matrix
 * layout.
 */
#include "render/render_state.h"

#include <gtest/gtest.h>

#include "render/recording_gl_scope.h"
#include "runtime/hash_name.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

TEST(RenderState, FirstApplySendsEveryItemOfTheDefaultBlock) {
  RecordingGlScope scope;
  ApplyRenderState(false);
  // The calls follow item order. The default mask 7 turns on red, green and blue but not alpha,
  // and the equal BlendFunc lines come from the source and destination items.
  const std::vector<std::string> expected = {
      Call::Text("ColorMask", 1, 1, 1, 0),
      Call::Text("Enable", GL_DEPTH_TEST),
      Call::Text("DepthMask", 1),
      Call::Text("Enable", GL_BLEND),
      Call::Text("BlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
      Call::Text("BlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
      Call::Text("BlendEquation", GL_FUNC_ADD),
  };
  EXPECT_EQ(scope.gl.calls, expected);
}

TEST(RenderState, UnchangedBlockSendsNothingAndOneChangedFactorSendsOneCall) {
  RecordingGlScope scope;
  ApplyRenderState(false);
  scope.gl.Reset();
  ApplyRenderState(false);
  EXPECT_TRUE(scope.gl.calls.empty());

  // Code 1 is GL_ONE. The source factor is unchanged but still appears in the call, because GL
  // takes the two together.
  SetRenderState(kStateDestinationFactor, 1);
  EXPECT_TRUE(scope.gl.calls.empty()) << "edits wait for the next apply";
  ApplyRenderState(false);
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("BlendFunc", GL_SRC_ALPHA, GL_ONE)}));
}

TEST(RenderState, ForcedApplyResendsEverything) {
  RecordingGlScope scope;
  ApplyRenderState(false);
  scope.gl.Reset();
  ApplyRenderState(true);
  // Nothing differs here, so all seven calls come from the force flag alone.
  EXPECT_EQ(scope.gl.calls.size(), 7u);
}

TEST(RenderState, TwoPushesAndTwoPopsRestoreWithoutTouchingGl) {
  RecordingGlScope scope;
  // Blending is turned off first so that `before` differs from the default block; a pop that
  // merely reset the state would then fail.
  SetRenderState(kStateBlend, 0);
  const GLStateBlock before = GetRenderState();
  ASSERT_TRUE(PushRenderState());
  SetRenderState(kStateColourMask, 15);
  ASSERT_TRUE(PushRenderState());
  SetRenderState(kStateSourceFactor, 1);
  ASSERT_TRUE(PopRenderState());
  // The first pop brings back the block saved with mask 15, undoing only the source factor; the
  // second undoes the mask too.
  EXPECT_EQ(GetRenderState().colourMask, 15);
  ASSERT_TRUE(PopRenderState());
  EXPECT_EQ(GetRenderState(), before);
  EXPECT_TRUE(scope.gl.calls.empty());
}

TEST(RenderState, StackRefusesPopAtDepthZeroAndPushPastItsDepth) {
  RecordingGlScope scope;
  SetRenderState(kStateDepthTest, 0);
  EXPECT_FALSE(PopRenderState());
  EXPECT_EQ(GetRenderState().depthTest, 0) << "a refused pop leaves the current block";
  // The refused pop must not have moved the depth, so exactly 16 pushes fit, and after the refused
  // 17th exactly 16 pops succeed.
  for (uint32_t i = 0; i < kRenderStateStackDepth; ++i) ASSERT_TRUE(PushRenderState());
  EXPECT_FALSE(PushRenderState());
  EXPECT_EQ(GetRenderStateDepth(), kRenderStateStackDepth);
  for (uint32_t i = 0; i < kRenderStateStackDepth; ++i) ASSERT_TRUE(PopRenderState());
  EXPECT_FALSE(PopRenderState());
}

TEST(RenderState, FactorAndEquationCodesMapToGl) {
  struct Case {
    uint32_t code;
    GLenum factor;
    GLenum equation;
  };
  // Each code is tried as a factor and as an equation. From 5 on, the equations shown fall back to
  // add, and factor 12 falls back to GL_ONE.
  const Case cases[] = {
      {0, GL_ZERO, GL_FUNC_ADD},
      {1, GL_ONE, GL_FUNC_SUBTRACT},
      {2, GL_SRC_COLOR, GL_FUNC_REVERSE_SUBTRACT},
      {3, GL_ONE_MINUS_SRC_COLOR, GL_MIN},
      {4, GL_SRC_ALPHA, GL_MAX},
      {5, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
      {9, GL_ONE_MINUS_DST_ALPHA, GL_FUNC_ADD},
      {12, GL_ONE, GL_FUNC_ADD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendFactorToGL(c.code), c.factor) << c.code;
    EXPECT_EQ(BlendEquationToGL(c.code), c.equation) << c.code;
  }
}

TEST(RenderState, CrcCoversTheSixteenBytesInFileOrder) {
  // Byte 0 is the colour mask 7. The factors take four bytes each, low byte first: source 4 at
  // offset 8 and destination 5 at offset 12.
  const uint8_t defaults[16] = {7, 1, 1, 1, 0, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_EQ(RenderStateCrc(GLStateBlock{}), qon::HashNameBytes(defaults, 16));
  GLStateBlock other;
  other.destinationFactor = 1;
  EXPECT_NE(RenderStateCrc(other), RenderStateCrc(GLStateBlock{}));
}

TEST(RenderState, ItemsOneToThreeStoreFlagsAndApplyFlagSendsAtOnce) {
  RecordingGlScope scope;
  SetRenderState(kStateDepthWrite, 7);
  EXPECT_EQ(GetRenderState().depthWrite, 1);
  GLStateBlock block;
  block.blend = 0;
  // The 7 was stored as 1, which is also the depthWrite of `block`, so blending is the only item
  // left to differ.
  ApplyRenderState(false);
  scope.gl.Reset();
  SetRenderStateBlock(block, true);
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("Disable", GL_BLEND)}));
}

TEST(RenderState, ScissorAndClearMask) {
  RecordingGlScope scope;
  EnableScissor(1, 2, 30, 40);
  EXPECT_TRUE(IsScissorEnabled());
  DisableScissor();
  EXPECT_FALSE(IsScissorEnabled());
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("Enable", GL_SCISSOR_TEST),
                                                       Call::Text("Scissor", 1, 2, 30, 40),
                                                       Call::Text("Disable", GL_SCISSOR_TEST)}));
  // Depth is not cleared by default; switching it on and off again must leave the colour bit in
  // place.
  EXPECT_EQ(GetClearMask(), static_cast<uint32_t>(GL_COLOR_BUFFER_BIT));
  SetClearDepth(true);
  EXPECT_EQ(GetClearMask(), static_cast<uint32_t>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
  SetClearDepth(false);
  EXPECT_EQ(GetClearMask(), static_cast<uint32_t>(GL_COLOR_BUFFER_BIT));
}

}  // namespace
}  // namespace Renderer

TEST(RenderState, AMatrixGoesIntoASlotRowByRow) {
  // The x scale is 2/200 = 0.01 and the y scale -2/100 = -0.02. The translation comes out as 3 *
  // 0.01 - 1 = -0.97 and -4 * -0.02 + 1 = 1.08.
  const qon::Matrix4 m = qon::Matrix4::Translation(3.0f, -4.0f, 0.0f).Multiply(qon::Matrix4::Orthographic(200.0f, 100.0f));
  const Renderer::Matrix16 slot = Renderer::ToMatrix16(m);
  EXPECT_FLOAT_EQ(slot[0], 0.01f);   // x scale
  EXPECT_FLOAT_EQ(slot[5], -0.02f);  // y scale, y down
  EXPECT_FLOAT_EQ(slot[12], -0.97f); // translation in row 3
  EXPECT_FLOAT_EQ(slot[13], 1.08f);
  EXPECT_EQ(slot[15], 1.0f);
  EXPECT_EQ(slot[3], 0.0f);
  EXPECT_EQ(slot[4], 0.0f);
}
