#pragma once
// Type descriptors of the 2D toolkit's resource classes. The resource manager
// maps each class to its resource type by the descriptor's full name, so
// these names must never change.

#include "runtime/type_descriptor.h"

namespace TwoDee {

// Class names as registered with the resource manager (the descriptors' full names).
constexpr const char* kBundleClass = "Bundle";
constexpr const char* kCompoundSurfaceClass = "TwoDee::CompoundSurface";
constexpr const char* kAnimatedSurfaceClass = "TwoDee::AnimatedSurface";
constexpr const char* kSpriteFontClass = "TwoDee::Text::SpriteFont";
constexpr const char* kCompoundSurfaceImageClass = "TwoDee::CompoundSurfaceImage";
constexpr const char* kSubSurfaceImageClass = "TwoDee::SubSurfaceImage";

qon::TypeDescriptor& BundleType();  // no scope: a different type from the room data's bundle
qon::TypeDescriptor& CompoundSurfaceType();
qon::TypeDescriptor& AnimatedSurfaceType();  // registered, never instantiated
qon::TypeDescriptor& SpriteFontType();
qon::TypeDescriptor& CompoundSurfaceImageType();
qon::TypeDescriptor& SubSurfaceImageType();

}  // namespace TwoDee
