#pragma once
// A texture-owning resource: pictures loaded by name ("surface"), pictures made
// from pixels in memory, the dynamic picture that is re-uploaded every frame, and
// the colour buffers of render targets.

#include <cstdint>
#include <memory>

#include "render/texture_record.h"

namespace Renderer {

struct SurfaceDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  uint32_t depth = 0;  // render targets only: non-zero adds a depth buffer
};

class RNativeSurface {
 public:
  RNativeSurface();                                  // an empty record: binding draws untextured
  explicit RNativeSurface(const SurfaceDesc& desc);  // render-target storage (RGBA8, one level)
  virtual ~RNativeSurface();
  RNativeSurface(const RNativeSurface&) = delete;
  RNativeSurface& operator=(const RNativeSurface&) = delete;

  uint32_t GetWidth() const { return record_->width; }
  uint32_t GetHeight() const { return record_->height; }
  uint32_t GetFormat() const { return record_->format; }
  void Bind(uint32_t unit);  // the unit is not used: textures always go to unit 0
  void Unbind();
  TextureRecord* GetTextureRecord() const { return record_.get(); }

 protected:
  std::unique_ptr<TextureRecord> record_;
};

class RNativeDynamicSurface final : public RNativeSurface {
 public:
  RNativeDynamicSurface(uint32_t width, uint32_t height, uint32_t format);  // one level, no pixels yet
  bool UpdatePixels(const void* pixels, uint32_t width, uint32_t height);
};

}  // namespace Renderer
