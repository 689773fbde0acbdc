/*
 * Connects the 2D classes to one resource manager, which is kept with the resolved type names in
 * file-wide state. RegisterResourceTypes must run first: until then lookups and adds give null
 * handles, and the GetReady functions give null. Fonts and bundles are looked up by name and
 * loaded through callbacks, while surfaces and images are built by code and handed over. The
 * GetReady functions compare an entry's type before casting its untyped pointer.
 */
#include "twodee/twodee_resources.h"

#include "render/render_type_descriptors.h"
#include "runtime/critical_section.h"
#include "runtime/debug_log.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "twodee/bundle.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_image.h"
#include "twodee/sub_surface_image.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_type_descriptors.h"

namespace TwoDee {

namespace {

// Borrowed, not owned: releasing it below just forgets the pointer.
qon::ResourceManager* g_manager = nullptr;

// The type each class resolves to in g_manager, found once at registration.
struct ClassTypes {
  const char* bundle = nullptr;
  const char* compoundSurface = nullptr;
  const char* font = nullptr;
  const char* compoundSurfaceImage = nullptr;
  const char* subSurfaceImage = nullptr;
};
ClassTypes g_types;

void* LoadBundle(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context) {
  return Bundle::Load(manager, name->CStr(), context);
}

void* LoadFont(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context) {
  return Text::SpriteFont::Load(manager, name->CStr(), context);
}

// Compound surfaces and images are made by code; asking for one by key is a
// mistake of the caller.
void* LoadByKeyRefused(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext*) {
  qon::DebugLog("TwoDee: %s cannot be loaded by key; only code makes these resources\n", name->CStr());
  return nullptr;
}

void FreeBundle(void* object) { delete static_cast<Bundle*>(object); }
void FreeCompoundSurface(void* object) { delete static_cast<CompoundSurface*>(object); }
void FreeFont(void* object) { delete static_cast<Text::SpriteFont*>(object); }
// The pointer must have been stored as an Image*, because a void* can only be cast back to the
// type it came from. The two functions that add images convert to Image* first for this reason.
void FreeImage(void* object) { delete static_cast<Image*>(object); }
void FreeNothing(void*) {}

// A null handle means the object was not taken over, so it still belongs to the caller.
qon::ResourceHandle Add(const char* className, void* object) {
  if (!g_manager) return {};
  return g_manager->AddByClass(className, object);
}

// A null or empty name gives a null handle before any string is built from it. The handle returned
// otherwise may not be ready yet.
qon::ResourceHandle Lookup(const char* className, const char* name) {
  if (!g_manager || !name || !*name) return {};
  return g_manager->GetByClass(className, qon::String(name));
}

// The ready object of a handle whose entry is of the given type.
void* ReadyOfType(const qon::ResourceHandle& handle, const char* type) {
  void* object = handle.GetIfReady();
  // Types are compared as pointers, not as text, so `type` must be the pointer the manager itself
  // gave out. The entry is read only once there is an object, and a null type, as before
  // registration, matches nothing.
  return object && type && handle.GetEntry()->key.GetType() == type ? object : nullptr;
}

}  // namespace

// The manager must not be null, as it is used at once, and it must outlive its use here until
// ReleaseResourceManager.
bool RegisterResourceTypes(qon::ResourceManager* manager) {
  g_manager = manager;
  qon::ScopedLock hold(manager->GetLock());
  manager->RegisterType("bundle", kBundleClass, LoadBundle, FreeBundle);
  manager->RegisterType("compound-surface", kCompoundSurfaceClass, LoadByKeyRefused, FreeCompoundSurface);
  manager->RegisterType("animated-surface", kAnimatedSurfaceClass, LoadByKeyRefused, FreeNothing);
  manager->RegisterType("font", kSpriteFontClass, LoadFont, FreeFont);
  manager->RegisterType("compound-surface-image", kCompoundSurfaceImageClass, LoadByKeyRefused, FreeImage);
  manager->RegisterType("sub-surface-image", kSubSurfaceImageClass, LoadByKeyRefused, FreeImage);
  const qon::String any("any");
  // Only the type of each key is read, so the name in it does not matter. The keys are made after
  // the registrations above, so that their classes are already known.
  g_types.bundle = manager->MakeKey(any, kBundleClass).GetType();
  g_types.compoundSurface = manager->MakeKey(any, kCompoundSurfaceClass).GetType();
  g_types.font = manager->MakeKey(any, kSpriteFontClass).GetType();
  g_types.compoundSurfaceImage = manager->MakeKey(any, kCompoundSurfaceImageClass).GetType();
  g_types.subSurfaceImage = manager->MakeKey(any, kSubSurfaceImageClass).GetType();
  return true;
}

qon::ResourceManager* GetResourceManager() { return g_manager; }
void ReleaseResourceManager() {
  g_manager = nullptr;
  // With the types cleared too, the GetReady functions return null even for handles that are still
  // held.
  g_types = ClassTypes();
}

// Takes ownership in both outcomes: the manager's free callback deletes the surface later, or it
// is deleted here. After a null handle the caller's pointer is dangling.
qon::ResourceHandle AddCompoundSurface(CompoundSurface* surface) {
  qon::ResourceHandle handle = Add(kCompoundSurfaceClass, surface);
  if (handle.IsNull()) delete surface;  // nothing would ever free it
  return handle;
}

qon::ResourceHandle AddCompoundSurfaceImage(CompoundSurfaceImage* image) {
  // The cast must come before the pointer turns into void*, since FreeImage and GetReadyImage both
  // read it back as an Image*.
  qon::ResourceHandle handle = Add(kCompoundSurfaceImageClass, static_cast<Image*>(image));
  if (handle.IsNull()) delete image;
  return handle;
}

qon::ResourceHandle AddSubSurfaceImage(SubSurfaceImage* image) {
  qon::ResourceHandle handle = Add(kSubSurfaceImageClass, static_cast<Image*>(image));
  if (handle.IsNull()) delete image;
  return handle;
}

qon::ResourceHandle CreateCompoundSurfaceImage(const qon::ResourceHandle& compoundSurface) {
  return AddCompoundSurfaceImage(new CompoundSurfaceImage(compoundSurface));
}

qon::ResourceHandle CreateSubSurfaceImage(const char* textureName, const Rect& source) {
  qon::ResourceHandle texture = Lookup(Renderer::RNativeSurfaceType().GetName(), textureName);
  // A non-null handle can only come from g_manager, so the pointer is valid here. A name that
  // gives no handle skips the load, and the image is still built, around a null texture handle.
  if (!texture.IsNull() && !texture.IsReady()) g_manager->EnsureLoaded(texture);
  return AddSubSurfaceImage(new SubSurfaceImage(texture, source));
}

qon::ResourceHandle GetFont(const char* name) { return Lookup(kSpriteFontClass, name); }
qon::ResourceHandle GetBundle(const char* name) { return Lookup(kBundleClass, name); }

Text::SpriteFont* GetReadyFont(const qon::ResourceHandle& handle) {
  return static_cast<Text::SpriteFont*>(ReadyOfType(handle, g_types.font));
}

Bundle* GetReadyBundle(const qon::ResourceHandle& handle) {
  return static_cast<Bundle*>(ReadyOfType(handle, g_types.bundle));
}

// Both image classes were stored as Image*, so one cast serves either. A handle of another type,
// or one not ready, fails both checks and gives null.
Image* GetReadyImage(const qon::ResourceHandle& handle) {
  if (void* image = ReadyOfType(handle, g_types.compoundSurfaceImage)) return static_cast<Image*>(image);
  return static_cast<Image*>(ReadyOfType(handle, g_types.subSurfaceImage));
}

CompoundSurface* GetReadyCompoundSurface(const qon::ResourceHandle& handle) {
  return static_cast<CompoundSurface*>(ReadyOfType(handle, g_types.compoundSurface));
}

}  // namespace TwoDee
