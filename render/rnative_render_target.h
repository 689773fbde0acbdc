#pragma once
// A render target: two colour surfaces (RGBA8), each with its framebuffer and
// an optional depth buffer. Every bind after another target or the back buffer
// moves drawing to the other half, so the half drawn last frame stays readable
// while the next one is drawn.

#include <cstdint>
#include <memory>

#include "render/rnative_surface.h"
#include "runtime/resource_handle.h"

namespace Renderer {

// With a resource manager recorded, each colour surface is a dynamic "surface"
// resource (held by `handle`, freed by the manager's collection); without one
// the half owns it.
struct RenderTargetHalf {
  RNativeSurface* colour = nullptr;
  qon::ResourceHandle handle;
  std::unique_ptr<RNativeSurface> owned;
  uint32_t framebuffer = 0;
  uint32_t depthBuffer = 0;  // 0 without depth
};

struct RenderTargetRecord {
  SurfaceDesc desc;
  RenderTargetHalf halves[2];
  uint32_t current = 0;
};

class RNativeRenderTarget {
 public:
  explicit RNativeRenderTarget(const SurfaceDesc& desc);
  virtual ~RNativeRenderTarget();
  RNativeRenderTarget(const RNativeRenderTarget&) = delete;
  RNativeRenderTarget& operator=(const RNativeRenderTarget&) = delete;

  RNativeSurface* GetSurface() const;  // the colour surface of the current half
  const qon::ResourceHandle& GetSurfaceHandle() const;  // its "surface" handle (empty without a manager)
  const RenderTargetRecord& Record() const { return *record_; }
  RenderTargetRecord& Record() { return *record_; }

 private:
  std::unique_ptr<RenderTargetRecord> record_;
};

// Binds the target (null: the back buffer with the device's viewport size),
// switching its half unless it is already the bound target; sets the viewport
// and scissor to the bound size. Returns true.
bool BindRenderTarget(RNativeRenderTarget* target);
RNativeRenderTarget* GetBoundRenderTarget();  // null: the back buffer (or nothing bound yet)
// Binds the target's current half again without switching halves (null: the
// back buffer), with the viewport and scissor of its size: puts back a target
// that was bound before other drawing, keeping what was drawn into it.
bool ResumeRenderTarget(RNativeRenderTarget* target);
void ResetRenderTargetBinding();  // forgets the bound target without touching GL (tests, shutdown)

}  // namespace Renderer
