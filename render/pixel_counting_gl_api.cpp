/*
 * Passes each clear and draw to the real GL layer and adds its cost to two tallies: the total and
 * the entry of the framebuffer bound for drawing. Clears are computed from the target's size and
 * the scissor box, draws are measured with one reused query. Bindings are asked of GL each time,
 * so the context must be current whenever something is counted.
 */
#include "render/pixel_counting_gl_api.h"

#include <algorithm>

namespace Renderer {

PixelCountingGlApi::PixelCountingGlApi(uint32_t backBufferWidth, uint32_t backBufferHeight)
    : backBufferWidth_(backBufferWidth), backBufferHeight_(backBufferHeight) {}

PixelCountingGlApi::~PixelCountingGlApi() {
  // A layer that never drew makes no GL call here, so it can be destroyed without a context.
  if (query_ != 0) glDeleteQueries(1, &query_);
}

void PixelCountingGlApi::ResetCounts() {
  total_ = Counts();
  perTarget_.clear();
}

PixelCountingGlApi::Counts& PixelCountingGlApi::BoundTarget() {
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  Counts& counts = perTarget_[static_cast<GLuint>(framebuffer)];
  if (framebuffer == 0) {
    counts.width = backBufferWidth_;
    counts.height = backBufferHeight_;
    return counts;
  }
  // A target's size is that of the texture on its colour attachment (the
  // same name may be a new target of another size after a re-creation).
  GLint texture = 0, bound = 0, width = 0, height = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
  // The size is asked of the bound texture, so the caller's binding is put back afterwards;
  // otherwise later draws could sample the target.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  counts.width = static_cast<uint32_t>(width);
  counts.height = static_cast<uint32_t>(height);
  return counts;
}

void PixelCountingGlApi::Clear(GLbitfield mask) {
  GlewGlApi::Clear(mask);
  Counts& target = BoundTarget();
  // Signed 64-bit edges take a negative scissor origin: a 10 x 10 box at (-4, 0) on a 64 x 32
  // target leaves 6 x 10 = 60 pixels.
  int64_t left = 0, bottom = 0, right = target.width, top = target.height;
  if (glIsEnabled(GL_SCISSOR_TEST)) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    left = std::max<int64_t>(left, box[0]);
    bottom = std::max<int64_t>(bottom, box[1]);
    right = std::min<int64_t>(right, int64_t{box[0]} + box[2]);
    top = std::min<int64_t>(top, int64_t{box[1]} + box[3]);
  }
  // A box wholly off the target gives crossed edges; without the test, two negative extents would
  // multiply to a positive count.
  const uint64_t pixels = right > left && top > bottom ? static_cast<uint64_t>((right - left) * (top - bottom)) : 0;
  for (Counts* counts : {&total_, &target}) {
    counts->cleared += pixels;
    ++counts->clears;
  }
}

void PixelCountingGlApi::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (query_ == 0) glGenQueries(1, &query_);
  // GL allows one active GL_SAMPLES_PASSED query, so the caller must have none running.
  glBeginQuery(GL_SAMPLES_PASSED, query_);
  GlewGlApi::DrawArrays(mode, first, count);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;
  glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &samples);
  for (Counts* counts : {&total_, &BoundTarget()}) {
    counts->drawn += samples;
    ++counts->draws;
  }
}

}  // namespace Renderer
