/*
 * Draws into off-screen targets by keeping two framebuffers per target and flipping between them.
 * The constructor builds both halves; BindRenderTarget and ResumeRenderTarget go through BindHalf,
 * which picks the half, binds it and fits viewport and scissor to it. Two file-level variables
 * remember what was bound last. A caller that draws elsewhere for a moment keeps the result of
 * GetBoundRenderTarget and hands it to ResumeRenderTarget afterwards.
 */
#include "render/rnative_render_target.h"

#include "render/gl_api.h"
#include "render/render_device.h"
#include "render/render_resources.h"

namespace Renderer {

namespace {
RNativeRenderTarget* g_boundTarget = nullptr;
bool g_anythingBound = false;  // the back buffer counts as bound once something was
}  // namespace

RNativeRenderTarget::RNativeRenderTarget(const SurfaceDesc& desc) : record_(std::make_unique<RenderTargetRecord>()) {
  record_->desc = desc;
  for (RenderTargetHalf& half : record_->halves) {
    auto* surface = new RNativeSurface(desc);
    half.colour = surface;
    if (GetRenderResourceManager()) half.handle = AddSurface(surface);
    // The handle stays null without a manager, and also when AddSurface gives none back; the half
    // then owns the surface, so it is still freed with the target.
    if (half.handle.IsNull()) half.owned.reset(surface);
  }
  GlApi& gl = Gl();
  for (RenderTargetHalf& half : record_->halves) {
    if (desc.depth) {
      half.depthBuffer = gl.GenRenderbuffer();
      gl.BindRenderbuffer(GL_RENDERBUFFER, half.depthBuffer);
      gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, static_cast<GLsizei>(desc.width),
                             static_cast<GLsizei>(desc.height));
      gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    half.framebuffer = gl.GenFramebuffer();
    gl.BindFramebuffer(GL_FRAMEBUFFER, half.framebuffer);
    if (half.depthBuffer)
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, half.depthBuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                            half.colour->GetTextureRecord()->glName, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

RNativeRenderTarget::~RNativeRenderTarget() {
  if (g_boundTarget == this) g_boundTarget = nullptr;  // the next bind of anything rebinds
  GlApi& gl = Gl();
  for (RenderTargetHalf& half : record_->halves) {
    half.handle.Reset();
    half.owned.reset();
    half.colour = nullptr;
    if (half.framebuffer) gl.DeleteFramebuffer(half.framebuffer);
    if (half.depthBuffer) gl.DeleteRenderbuffer(half.depthBuffer);
  }
}

RNativeSurface* RNativeRenderTarget::GetSurface() const { return record_->halves[record_->current].colour; }

const qon::ResourceHandle& RNativeRenderTarget::GetSurfaceHandle() const {
  return record_->halves[record_->current].handle;
}

namespace {

bool BindHalf(RNativeRenderTarget* target, bool switchHalves) {
  GlApi& gl = Gl();
  uint32_t width = 0, height = 0;
  if (target) {
    RenderTargetRecord& record = target->Record();
    // Flips between 0 and 1. A new target starts at 0, so its first switching bind draws into half
    // 1 and the next one into half 0.
    if (switchHalves) record.current = 1 - record.current;
    const RenderTargetHalf& half = record.halves[record.current];
    gl.BindFramebuffer(GL_FRAMEBUFFER, half.framebuffer);
    width = half.colour->GetWidth();
    height = half.colour->GetHeight();
  } else {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    width = GetViewportWidth();
    height = GetViewportHeight();
  }
  g_boundTarget = target;
  g_anythingBound = true;
  gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  gl.Scissor(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  return true;
}

}  // namespace

bool BindRenderTarget(RNativeRenderTarget* target) {
  // Binding the bound target again must not flip, or drawing would jump to the other half in
  // mid-picture. The flag is needed because null stands for the back buffer: without it the very
  // first bind of null would match the initial null and be skipped, leaving viewport and scissor
  // unset.
  if (g_anythingBound && target == g_boundTarget) return true;
  return BindHalf(target, true);
}

bool ResumeRenderTarget(RNativeRenderTarget* target) { return BindHalf(target, false); }

RNativeRenderTarget* GetBoundRenderTarget() { return g_boundTarget; }

void ResetRenderTargetBinding() {
  g_boundTarget = nullptr;
  g_anythingBound = false;
}

}  // namespace Renderer
