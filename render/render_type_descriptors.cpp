/*
 * Builds one descriptor for each renderer resource class as a function-local static: the first
 * call makes it and later calls return the same object. References may therefore be kept, and
 * other static initialisers can ask for a descriptor in any order. sizeof needs the complete
 * class, which is why the class headers are included here.
 */
#include "render/render_type_descriptors.h"

#include "render/rnative_effect.h"
#include "render/rnative_render_target.h"
#include "render/rnative_surface.h"
#include "render/vertex_declaration.h"
#include "render/vertex_stream.h"

namespace Renderer {

qon::TypeDescriptor& RNativeRenderTargetType() {
  // Callers pass this plain name to the manager's GetByClass; the scope is given separately.
  static qon::TypeDescriptor descriptor("RNativeRenderTarget", "Renderer", sizeof(RNativeRenderTarget),
                                        kRenderClassFlags);
  return descriptor;
}

qon::TypeDescriptor& RNativeEffectType() {
  static qon::TypeDescriptor descriptor("RNativeEffect", "Renderer", sizeof(RNativeEffect), kRenderClassFlags);
  return descriptor;
}

qon::TypeDescriptor& RNativeSurfaceType() {
  static qon::TypeDescriptor descriptor("RNativeSurface", "Renderer", sizeof(RNativeSurface), kRenderClassFlags);
  return descriptor;
}

qon::TypeDescriptor& RNativeVertexDeclarationType() {
  static qon::TypeDescriptor descriptor("RNativeVertexDeclaration", "Renderer", sizeof(RNativeVertexDeclaration),
                                        kRenderClassFlags);
  return descriptor;
}

qon::TypeDescriptor& RNativeVertexStreamType() {
  static qon::TypeDescriptor descriptor("RNativeVertexStream", "Renderer", sizeof(RNativeVertexStream),
                                        kRenderClassFlags);
  return descriptor;
}

}  // namespace Renderer
