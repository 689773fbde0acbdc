/*
 * Checks the device by comparing the recorded GL calls, in order, with the exact list expected.
 * Each test opens a RecordingGlScope, which resets the device and render state and installs the
 * recorder, so tests do not affect each other and need no GL context. Where setup makes calls of
 * its own, `gl.Reset()` drops them before the step under test.
 */
#include "render/render_device.h"

#include <gtest/gtest.h>

#include "render/recording_gl_scope.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

TEST(RenderDevice, ApplyViewportBeforeInitSetsTheProjectionButSendsNothing) {
  RecordingGlScope scope;
  ApplyViewport();
  EXPECT_TRUE(scope.gl.calls.empty());
  const Matrix16 projection = GetMatrix(kMatrixProjection);
  // No viewport was set, so the 1280x720 of a default ViewportRecord applies.
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 1280.0f);
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 720.0f);
  EXPECT_FLOAT_EQ(projection[12], -1.0f);
  EXPECT_FLOAT_EQ(projection[13], 1.0f);
}

TEST(RenderDevice, InitSendsTheDefaults) {
  RecordingGlScope scope;
  ASSERT_TRUE(InitDevice());
  // Order matters as well as content. Colours and depth are in thousandths, so blue and alpha of
  // 1.0 read as 1000.
  const std::vector<std::string> expected = {
      Call::Text("InitExtensions"),
      Call::Text("GenVertexArray", 1),
      Call::Text("BindVertexArray", 1),
      Call::Text("Viewport", 0, 0, 1280, 720),
      Call::Text("ClearColor", 0, 0, 1000, 1000),
      Call::Text("ClearDepth", 1000),
      Call::Text("DepthFunc", GL_LEQUAL),
      Call::Text("Disable", GL_CULL_FACE),
      Call::Text("Hint", GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST),
  };
  EXPECT_EQ(scope.gl.calls, expected);
}

TEST(RenderDevice, FullscreenSwitchUsesTheFullscreenRecord) {
  RecordingGlScope scope;
  InitDevice();
  SetFullscreenViewport({1920, 1080, 4, 0});
  scope.gl.Reset();
  SetFullscreen(true);
  // One glViewport is all the switch sends; the new projection is seen only in the render state,
  // checked below.
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("Viewport", 0, 0, 1920, 1080)}));
  EXPECT_EQ(GetViewportWidth(), 1920u);
  EXPECT_FLOAT_EQ(GetMatrix(kMatrixProjection)[0], 2.0f / 1920.0f);
  EXPECT_FLOAT_EQ(GetMatrix(kMatrixProjection)[5], -2.0f / 1080.0f);
  SetWindowedViewport({800, 600, 4, 0});
  EXPECT_EQ(GetViewportWidth(), 1920u) << "the windowed record waits while fullscreen";
  SetFullscreen(false);
  // The height of 600 was stored during fullscreen and takes effect with the switch back.
  EXPECT_EQ(GetViewportHeight(), 600u);
}

TEST(RenderDevice, ClearWithScissorClearsEverythingAndRestoresTheBlockMask) {
  RecordingGlScope scope;
  EnableScissor(0, 0, 10, 10);
  scope.gl.Reset();
  Clear();
  // The closing ColorMask has alpha off: the render state's own mask returns, not the all-on mask
  // of the clear.
  const std::vector<std::string> expected = {
      Call::Text("Disable", GL_SCISSOR_TEST),
      Call::Text("ColorMask", 1, 1, 1, 1),
      Call::Text("Clear", GL_COLOR_BUFFER_BIT),
      Call::Text("Enable", GL_SCISSOR_TEST),
      Call::Text("ColorMask", 1, 1, 1, 0),
  };
  EXPECT_EQ(scope.gl.calls, expected);
  EXPECT_TRUE(IsScissorEnabled());
}

TEST(RenderDevice, ClearRectangleClearsOnlyItAndPutsTheScissorBack) {
  const struct {
    bool scissor;
    std::vector<std::string> expected;
  } cases[] = {
      {true,
       {Call::Text("Scissor", 5, 6, 7, 8), Call::Text("ColorMask", 1, 1, 1, 1), Call::Text("Clear", GL_COLOR_BUFFER_BIT),
        Call::Text("ColorMask", 1, 1, 1, 0), Call::Text("Scissor", 0, 15, 1280, 691)}},
      {false,
       {Call::Text("Enable", GL_SCISSOR_TEST), Call::Text("Scissor", 5, 6, 7, 8), Call::Text("ColorMask", 1, 1, 1, 1),
        Call::Text("Clear", GL_COLOR_BUFFER_BIT), Call::Text("ColorMask", 1, 1, 1, 0),
        Call::Text("Disable", GL_SCISSOR_TEST)}},
  };
  for (const auto& c : cases) {
    RecordingGlScope scope;
    EnableScissor(0, 15, 1280, 691);
    // The scissor is enabled first in both cases, so a box is on record even when the test is off;
    // the second list shows that it is then not sent again.
    if (!c.scissor) DisableScissor();
    scope.gl.Reset();
    ClearRectangle(5, 6, 7, 8);
    EXPECT_EQ(scope.gl.calls, c.expected) << (c.scissor ? "scissor on" : "scissor off");
    EXPECT_EQ(IsScissorEnabled(), c.scissor);
    scope.gl.Reset();
    // An empty or negative size must return before the first GL call, so not even the scissor
    // changes.
    ClearRectangle(5, 6, 0, 8);  // empty
    ClearRectangle(5, 6, 7, -1);
    EXPECT_TRUE(scope.gl.calls.empty());
  }
}

TEST(RenderDevice, DrawTrianglesDrawsThreeVerticesEach) {
  RecordingGlScope scope;
  DrawTriangles(6, 4);
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("DrawArrays", GL_TRIANGLES, 6, 12)}));
}

}  // namespace
}  // namespace Renderer
