#pragma once
// Type descriptors of the renderer's resource classes. Their names are the
// class names that the resource manager maps to resource types ("surface",
// "effect", ...), so they must never change.

#include <cstdint>

#include "runtime/type_descriptor.h"

namespace Renderer {

constexpr uint32_t kRenderClassFlags = 0x10002004;

qon::TypeDescriptor& RNativeRenderTargetType();
qon::TypeDescriptor& RNativeEffectType();
qon::TypeDescriptor& RNativeSurfaceType();
qon::TypeDescriptor& RNativeVertexDeclarationType();
qon::TypeDescriptor& RNativeVertexStreamType();

}  // namespace Renderer
