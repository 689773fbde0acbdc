// The frame signature over a recording layer: the same work gives the same
// signature, any change of state, uniform, bytes or draw another; a frame
// that is only checked reaches the layer below without its clears and draws,
// and the layer of before is current again afterwards.
#include "render/frame_signature_gl_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/recording_gl_scope.h"

namespace Renderer {
namespace {

// A small frame; `change` alters one thing in it (0: nothing).
void Frame(int change) {
  GlApi& gl = Gl();
  gl.BindFramebuffer(GL_FRAMEBUFFER, change == 1 ? 3 : 2);
  gl.ClearColor(0.0f, 0.0f, change == 2 ? 0.5f : 0.25f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.UseProgram(7);
  const float colour[4] = {1.0f, 1.0f, change == 3 ? 0.9f : 1.0f, 1.0f};
  gl.Uniform4fv(1, colour);
  gl.Uniform1f(2, change == 4 ? 0.51f : 0.5f);
  const float vertices[6] = {0, 0, 1, 0, 1, change == 5 ? 0.75f : 1.0f};
  gl.BufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STREAM_DRAW);
  const uint8_t texels[4] = {10, 20, 30, change == 6 ? uint8_t{41} : uint8_t{40}};
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  gl.Enable(change == 7 ? GL_SCISSOR_TEST : GL_BLEND);
  gl.DrawArrays(GL_TRIANGLES, 0, change == 8 ? 3 : 6);
}

uint64_t Signature(FrameSignatureGlApi& signature, int change, bool checkOnly = false) {
  signature.Begin(checkOnly);
  Frame(change);
  return signature.End();
}

TEST(FrameSignatureGlApi, TheSameWorkSignsAlikeAndAnyChangeOtherwise) {
  RecordingGlScope scope;
  FrameSignatureGlApi signature;
  const uint64_t plain = Signature(signature, 0);
  EXPECT_EQ(Signature(signature, 0), plain);
  EXPECT_EQ(Signature(signature, 0, true), plain) << "checking signs as drawing does";
  const char* changes[] = {"", "target", "clear colour", "vector uniform", "float uniform", "buffer bytes",
                           "texture bytes", "state", "draw"};
  for (int change = 1; change <= 8; ++change) {
    EXPECT_NE(Signature(signature, change), plain) << changes[change];
  }
}

TEST(FrameSignatureGlApi, ACheckedFrameReachesTheLayerBelowWithoutClearsAndDraws) {
  RecordingGlScope scope;
  FrameSignatureGlApi signature;
  const uint32_t checkedAtFirst = FrameSignatureGlApi::CheckedFrames();
  Signature(signature, 0);
  EXPECT_EQ(FrameSignatureGlApi::CheckedFrames(), checkedAtFirst) << "a drawn frame is not a checked one";
  const std::vector<std::string> drawn = scope.gl.calls;
  EXPECT_EQ(&Gl(), &scope.gl) << "the layer of before is back";
  scope.gl.Reset();
  const uint32_t checkedBefore = FrameSignatureGlApi::CheckedFrames();
  Signature(signature, 0, true);
  std::vector<std::string> expected;
  for (const std::string& call : drawn) {
    if (call.rfind("Clear(", 0) != 0 && call.rfind("DrawArrays", 0) != 0) expected.push_back(call);
  }
  EXPECT_EQ(scope.gl.calls, expected);
  EXPECT_EQ(scope.gl.uploads.size(), 2u) << "the buffer and the texture still reach GL";
  EXPECT_EQ(FrameSignatureGlApi::CheckedFrames(), checkedBefore + 1);
  EXPECT_EQ(&Gl(), &scope.gl);
}

}  // namespace
}  // namespace Renderer
