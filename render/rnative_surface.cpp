/*
 * Puts a TextureRecord behind each surface: the constructors differ in the storage they ask
 * SetData for, and the other methods forward to the record or to UnbindTexture.
 */
#include "render/rnative_surface.h"


namespace Renderer {

RNativeSurface::RNativeSurface() : record_(std::make_unique<TextureRecord>()) {}

RNativeSurface::RNativeSurface(const SurfaceDesc& desc) : record_(std::make_unique<TextureRecord>()) {
  record_->SetData(desc.width, desc.height, 1, desc.format, kTextureRenderTarget, nullptr, 0);
}

RNativeSurface::~RNativeSurface() { record_->Release(); }

void RNativeSurface::Bind(uint32_t) { record_->Bind(); }

void RNativeSurface::Unbind() { UnbindTexture(); }

RNativeDynamicSurface::RNativeDynamicSurface(uint32_t width, uint32_t height, uint32_t format) {
  // The base constructor has already made the empty record, so only storage is requested here; the
  // null pixels leave the contents to UpdatePixels.
  record_->SetData(width, height, 1, format, kTextureDynamic, nullptr, 0);
}

bool RNativeDynamicSurface::UpdatePixels(const void* pixels, uint32_t width, uint32_t height) {
  return record_->UpdatePixels(pixels, width, height);
}

}  // namespace Renderer
