// The counting GL layer on a real context: clears count the bound target or
// the scissor rectangle within it, draws count the fragments they write.
#include "render/pixel_counting_gl_api.h"

#include <gtest/gtest.h>

#include "render/gl_test_context.h"

namespace Renderer {
namespace {

constexpr GLsizei kWidth = 64;
constexpr GLsizei kHeight = 32;

GLuint Compile(GLenum kind, const char* text) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// A 64 x 32 texture target and a program that draws clip-space triangles.
class PixelCountingGlApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    ASSERT_TRUE(gl_.InitExtensions());
    made_ = true;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glViewport(0, 0, kWidth, kHeight);
    program_ = glCreateProgram();
    glAttachShader(program_, Compile(GL_VERTEX_SHADER,
                                     "#version 130\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n"));
    glAttachShader(program_, Compile(GL_FRAGMENT_SHADER,
                                     "#version 130\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
    glBindAttribLocation(program_, 0, "p");
    glLinkProgram(program_);
    glUseProgram(program_);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  void TearDown() override {
    if (!made_) return;  // skipped without X, or no GL: there is nothing to delete, nor GL to call
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // A rectangle in clip space as two triangles.
  void Rectangle(float left, float bottom, float right, float top) {
    const float corners[] = {left, bottom, right, bottom, right, top, left, bottom, right, top, left, top};
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STREAM_DRAW);
  }

  GLuint texture_ = 0, framebuffer_ = 0, program_ = 0, vao_ = 0, buffer_ = 0;
  bool made_ = false;
  PixelCountingGlApi gl_{640, 360};
};

TEST_F(PixelCountingGlApiTest, ClearsCountTheTargetOrTheScissorRectangleWithinIt) {
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(gl_.Total().cleared, uint64_t{kWidth * kHeight});
  glEnable(GL_SCISSOR_TEST);
  glScissor(60, 30, 10, 10);  // reaches past the corner: 4 x 2 of it lies on the target
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(gl_.Total().cleared, uint64_t{kWidth * kHeight + 8});
  EXPECT_EQ(gl_.Total().clears, 2u);
  const PixelCountingGlApi::Counts& target = gl_.PerTarget().at(framebuffer_);
  EXPECT_EQ(target.width, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(target.height, static_cast<uint32_t>(kHeight));
  EXPECT_EQ(target.cleared, gl_.Total().cleared);

  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Clear(GL_COLOR_BUFFER_BIT);  // the back buffer has the size the layer was given
  EXPECT_EQ(gl_.PerTarget().at(0).cleared, 640u * 360u);
}

TEST_F(PixelCountingGlApiTest, DrawsCountTheFragmentsTheyWrite) {
  Rectangle(-1.0f, -1.0f, 0.0f, 1.0f);  // the left half
  gl_.DrawArrays(GL_TRIANGLES, 0, 6);
  EXPECT_EQ(gl_.Total().drawn, uint64_t{kWidth / 2 * kHeight});
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 8, 4);
  gl_.DrawArrays(GL_TRIANGLES, 0, 6);
  EXPECT_EQ(gl_.Total().drawn, uint64_t{kWidth / 2 * kHeight + 8 * 4});
  Rectangle(2.0f, 2.0f, 3.0f, 3.0f);  // off the target
  gl_.DrawArrays(GL_TRIANGLES, 0, 6);
  EXPECT_EQ(gl_.Total().drawn, uint64_t{kWidth / 2 * kHeight + 8 * 4});
  EXPECT_EQ(gl_.PerTarget().at(framebuffer_).draws, 3u);

  gl_.ResetCounts();
  EXPECT_EQ(gl_.Total().drawn, 0u);
  EXPECT_TRUE(gl_.PerTarget().empty());
}

}  // namespace
}  // namespace Renderer
