/*
 * Checks how render targets are built, flipped, resumed and freed. The first three tests run
 * against a recorder and compare the GL calls as text, so they pin down exact arguments and, where
 * the whole list is compared, order and absence of extra calls. The last test draws with a real
 * context and reads the texels back. The binding state is shared by the whole process, so each
 * test depends on starting with no target bound.
 */
#include "render/rnative_render_target.h"

#include <gtest/gtest.h>

#include "render/gl_test_context.h"
#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/render_state.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

// Objects of each kind are expected to be numbered from 1 on their own, so name 2 in the
// attachment calls is the second half's depth buffer or texture. Counting those calls once shows
// that the halves do not share attachments.
TEST(RenderTarget, BuildsTwoHalvesWithFramebuffersAndDepth) {
  RecordingGlScope scope;
  {
    RNativeRenderTarget target({32, 16, kFormatRgba8, 1});
    EXPECT_EQ(scope.gl.Count(Call::Text("TexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, 0)),
              2u);
    EXPECT_EQ(scope.gl.Count(Call::Text("RenderbufferStorage", GL_RENDERBUFFER, GL_DEPTH_COMPONENT, 32, 16)), 2u);
    EXPECT_EQ(scope.gl.Count(Call::Text("FramebufferRenderbuffer", GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                        GL_RENDERBUFFER, 2)),
              1u);
    EXPECT_EQ(scope.gl.Count(Call::Text("FramebufferTexture2D", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        2, 0)),
              1u);
    // The deletions counted below happen at the closing brace, in the target's destructor;
    // dropping the construction calls first leaves only those.
    scope.gl.Reset();
  }
  EXPECT_EQ(scope.gl.Count(Call::Text("DeleteFramebuffer", 1)), 1u);
  EXPECT_EQ(scope.gl.Count(Call::Text("DeleteFramebuffer", 2)), 1u);
  EXPECT_EQ(scope.gl.Count(Call::Text("DeleteRenderbuffer", 2)), 1u);
  EXPECT_EQ(scope.gl.Count(Call::Text("DeleteTexture", 1)), 1u);
}

TEST(RenderTarget, EachBindAfterAnotherTargetMovesToTheOtherHalf) {
  RecordingGlScope scope;
  RNativeRenderTarget target({32, 16, kFormatRgba8, 0});
  RNativeSurface* first = target.GetSurface();
  scope.gl.Reset();
  BindRenderTarget(&target);
  BindRenderTarget(&target);
  // The target starts on half 0 with framebuffer 1, so the first bind moves to half 1 and
  // framebuffer 2. A second bind that flipped again would add three more calls to this list.
  EXPECT_EQ(scope.gl.calls,
            (std::vector<std::string>{Call::Text("BindFramebuffer", GL_FRAMEBUFFER, 2), Call::Text("Viewport", 0, 0, 32, 16),
                                      Call::Text("Scissor", 0, 0, 32, 16)}))
      << "the second bind of the same target does nothing";
  EXPECT_NE(target.GetSurface(), first);
  scope.gl.Reset();
  BindRenderTarget(nullptr);
  // The back buffer takes its size from the device's viewport, not from the 32 by 16 target bound
  // before.
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("BindFramebuffer", GL_FRAMEBUFFER, 0),
                                                       Call::Text("Viewport", 0, 0, 1280, 720),
                                                       Call::Text("Scissor", 0, 0, 1280, 720)}));
  BindRenderTarget(&target);
  EXPECT_EQ(target.GetSurface(), first);
}

// Putting a target back after drawing elsewhere binds the half drawn into
// before, not the other one.
TEST(RenderTarget, ResumingATargetBindsTheSameHalf) {
  RecordingGlScope scope;
  RNativeRenderTarget scene({32, 16, kFormatRgba8, 0});
  RNativeRenderTarget other({8, 8, kFormatRgba8, 0});
  BindRenderTarget(&scene);
  RNativeSurface* drawn = scene.GetSurface();
  // Read while the scene is bound, because the expected call below needs the name of the half that
  // was drawn into.
  const uint32_t framebuffer = scene.Record().halves[scene.Record().current].framebuffer;
  BindRenderTarget(&other);
  ASSERT_EQ(GetBoundRenderTarget(), &other);
  scope.gl.Reset();
  // BindRenderTarget would flip the scene here, since another target is bound, and would show the
  // half that was not drawn.
  ResumeRenderTarget(&scene);
  EXPECT_EQ(scene.GetSurface(), drawn);
  EXPECT_EQ(GetBoundRenderTarget(), &scene);
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("BindFramebuffer", GL_FRAMEBUFFER, framebuffer),
                                                       Call::Text("Viewport", 0, 0, 32, 16),
                                                       Call::Text("Scissor", 0, 0, 32, 16)}));
  scope.gl.Reset();
  ResumeRenderTarget(nullptr);
  EXPECT_EQ(GetBoundRenderTarget(), nullptr);
  EXPECT_EQ(scope.gl.Count(Call::Text("BindFramebuffer", GL_FRAMEBUFFER, 0)), 1u);
}

TEST(RenderTarget, RealTargetKeepsThePreviousHalfsPicture) {
  ZEM_REQUIRE_GL();
  SetGlApi(nullptr);
  ResetRenderState();
  ResetDevice();
  InitDevice();
  {
    RNativeRenderTarget target({8, 8, kFormatRgba8, 0});
    SetClearColor(1, 0, 0, 1);
    BindRenderTarget(&target);
    Clear();
    // The pointer is taken while this half is current; GetSurface follows the flip and would
    // return the other surface after the next bind.
    RNativeSurface* red = target.GetSurface();
    // The back buffer has to come between the two binds: binding the target twice in a row would
    // not flip, and green would overwrite red.
    BindRenderTarget(nullptr);
    SetClearColor(0, 1, 0, 1);
    BindRenderTarget(&target);
    Clear();
    RNativeSurface* green = target.GetSurface();
    BindRenderTarget(nullptr);
    ASSERT_NE(red, green);
    // GetTexImage returns the whole level, so the buffer holds 8 * 8 * 4 = 256 bytes although only
    // the first texel's four are kept.
    auto firstTexel = [](RNativeSurface* surface) {
      std::vector<uint8_t> rgba(8 * 8 * 4);
      Gl().BindTexture(GL_TEXTURE_2D, surface->GetTextureRecord()->glName);
      Gl().GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      Gl().BindTexture(GL_TEXTURE_2D, 0);
      return std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4);
    };
    // Clear leaves alpha alone (the default mask does not write it); compare colour.
    std::vector<uint8_t> a = firstTexel(red), b = firstTexel(green);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 3), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 3), (std::vector<uint8_t>{0, 255, 0}));
  }
  // Checked after the block so that errors raised while deleting the target count too.
  EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
  ResetDevice();
}

}  // namespace
}  // namespace Renderer
