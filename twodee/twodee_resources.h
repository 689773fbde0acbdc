#pragma once
// The 2D toolkit's side of the resource manager: its six resource types
// ("bundle", "compound-surface", "animated-surface", "font",
// "compound-surface-image", "sub-surface-image"), the dynamic entries for
// compound surfaces and images, and typed lookups. Compound surfaces and both
// image kinds exist only as dynamic resources made by code ("dynamic:N"); a
// load of them by key, or of an animated surface, yields nothing. Main thread
// (and resource jobs on it) only.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "twodee/rect.h"

namespace qon {
class ResourceManager;
}

namespace TwoDee {

class Bundle;
class CompoundSurface;
class CompoundSurfaceImage;
class Image;
class SubSurfaceImage;
namespace Text {
class SpriteFont;
}

// Registers the six types (needs the renderer's types for the textures) and
// records the manager for the functions below. True.
bool RegisterResourceTypes(qon::ResourceManager* manager);
qon::ResourceManager* GetResourceManager();
void ReleaseResourceManager();  // forgets the manager (tests, shutdown)

// Dynamic entries holding the object; an empty handle (and the object
// deleted) when no manager has the type.
qon::ResourceHandle AddCompoundSurface(CompoundSurface* surface);
qon::ResourceHandle AddCompoundSurfaceImage(CompoundSurfaceImage* image);
qon::ResourceHandle AddSubSurfaceImage(SubSurfaceImage* image);

qon::ResourceHandle CreateCompoundSurfaceImage(const qon::ResourceHandle& compoundSurface);
// The "surface" of that name, loaded now when it is not ready (inside a
// resource job the job waits), under a new image of the source rectangle. The
// image is returned even when the texture failed; it then draws nothing.
qon::ResourceHandle CreateSubSurfaceImage(const char* textureName, const Rect& source);

// Lookups by key; they never load (qon::ResourceManager::EnsureLoaded does).
qon::ResourceHandle GetFont(const char* name);
qon::ResourceHandle GetBundle(const char* name);

// The object behind a ready handle of the matching type, or null.
Text::SpriteFont* GetReadyFont(const qon::ResourceHandle& handle);
Bundle* GetReadyBundle(const qon::ResourceHandle& handle);
Image* GetReadyImage(const qon::ResourceHandle& handle);  // either image kind
CompoundSurface* GetReadyCompoundSurface(const qon::ResourceHandle& handle);

}  // namespace TwoDee
