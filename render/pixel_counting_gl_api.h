#pragma once
// The real GL layer, counting what frames cost the rasteriser: the pixels
// every draw writes (an occlusion query around each draw: the fragments that
// pass the scissor and are not discarded) and the pixels every clear covers
// (the bound target, or the scissor rectangle within it), in total and per
// target. It asks GL for the bound target, its size and the scissor, so it can
// be installed at any point. For benchmarks and window tests of what a frame
// draws; each draw waits for its query, so nothing timed runs under it.

#include <cstdint>
#include <map>

#include "render/glew_gl_api.h"

namespace Renderer {

class PixelCountingGlApi final : public GlewGlApi {
 public:
  struct Counts {
    uint32_t width = 0, height = 0;  // the target's size
    uint64_t drawn = 0;              // fragments written by draws
    uint64_t cleared = 0;            // pixels covered by clears
    uint32_t draws = 0;
    uint32_t clears = 0;
  };

  // The default framebuffer's size is the window's, which GL does not report.
  PixelCountingGlApi(uint32_t backBufferWidth, uint32_t backBufferHeight);
  ~PixelCountingGlApi() override;

  const Counts& Total() const { return total_; }
  // Per target: key 0 is the back buffer, else the framebuffer's name.
  const std::map<GLuint, Counts>& PerTarget() const { return perTarget_; }
  void ResetCounts();

  void Clear(GLbitfield mask) override;
  void DrawArrays(GLenum mode, GLint first, GLsizei count) override;

 private:
  Counts& BoundTarget();

  Counts total_;
  std::map<GLuint, Counts> perTarget_;
  uint32_t backBufferWidth_, backBufferHeight_;
  GLuint query_ = 0;
};

}  // namespace Renderer
