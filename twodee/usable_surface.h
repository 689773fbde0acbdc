#pragma once
// The texture behind a "surface" handle when it can be drawn and measured: the
// resource is loaded and its picture has a size. A surface whose file did not
// decode still loads (it draws untextured), but with size 0 it has no pixel
// edges to convert and no extent to draw, so the 2D toolkit treats it as a
// texture that failed to load.

#include "render/rnative_surface.h"
#include "runtime/resource_handle.h"

namespace TwoDee {

// Null unless the handle is ready and its picture is at least 1 x 1.
inline Renderer::RNativeSurface* GetUsableSurface(const qon::ResourceHandle& handle) {
  auto* surface = static_cast<Renderer::RNativeSurface*>(handle.GetIfReady());
  if (!surface || surface->GetWidth() == 0 || surface->GetHeight() == 0) return nullptr;
  return surface;
}

}  // namespace TwoDee
