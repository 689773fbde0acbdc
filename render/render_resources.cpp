/*
 * Connects the renderer's objects to the resource manager, which finds, loads and frees them by
 * type, and keeps the handles the renderer itself needs. Init registers the types and starts the
 * device; LoadDefaultResources then fetches two textures and four effects, and
 * FindUnusableDefaultResource tells whether drawing can rely on them. The setters for target,
 * declaration and stream store the handle in shared module state and pass its object, or null, to
 * the binding code. ReleaseRenderResources empties that state, after which lookups give null
 * handles.
 */
#include "render/render_resources.h"

#include <cerrno>
#include <cstdio>

#include "platform/file.h"
#include "render/gl_api.h"
#include "render/imaging/image_reader.h"
#include "render/render_device.h"
#include "render/render_type_descriptors.h"
#include "render/rnative_effect.h"
#include "render/rnative_render_target.h"
#include "render/rnative_surface.h"
#include "render/vertex_declaration.h"
#include "render/vertex_stream.h"
#include "runtime/critical_section.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"

namespace Renderer {

namespace {

constexpr const char* kBlackTextureName = "textures/black4x4.png";
constexpr const char* kWhiteTextureName = "textures/white4x4.png";
constexpr const char* kDefaultEffectNames[4] = {"shaders/sprite2d.fx", "shaders/sprite2d_point.fx",
                                                "shaders/rendertarget.fx", "shaders/rendertarget_point.fx"};

// Being static, this would hold its handles until the program exits; ReleaseRenderResources lets
// go of them earlier.
struct ResourceModule {
  qon::ResourceManager* manager = nullptr;
  qon::ResourceHandle black, white;
  qon::ResourceHandle effects[4];  // sprite, sprite point, render target, render target point
  qon::ResourceHandle boundTarget;
  qon::ResourceHandle declaration;
  qon::ResourceHandle stream;
};

ResourceModule& Module() {
  static ResourceModule module;
  return module;
}

void* LoadSurface(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  // The surface counts as loaded even when its file does not decode: it then
  // draws untextured. A file that is there but does not decode is the data's
  // fault, and reported as one.
  // One that could not even be opened for want of file descriptors is no
  // fault of the data, and the game goes on with the surface untextured (a
  // font without its sheet is not made): the player is told on stderr, not
  // in a box that ends the program.
  auto* surface = new RNativeSurface();
  // Library calls that succeed need not clear errno, so an old value could pass for the cause of
  // this failure.
  errno = 0;
  if (surface->GetTextureRecord()->LoadFromFile(name->CStr(), context)) return surface;
  // Copied at once, since the calls below may overwrite errno.
  const int why = errno;
  if (platform::FailedForWantOfDescriptors(name->CStr(), why)) {
    std::fprintf(stderr, "zembrolia: %s: %s; the game goes on without it\n", name->CStr(),
                 platform::kNoDescriptorsWords);
  } else if (context != nullptr && qon::FileSystem::Instance().Exists(qon::Path(name->CStr()))) {
    context->ReportFault(name->CStr(), "the picture cannot be decoded");
  }
  return surface;
}

void* LoadEffect(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext*) {
  return new RNativeEffect(name->CStr());
}

// For types whose objects are built in code and handed over through AddByClass: there is no file
// to load by name, so no object comes back.
void* LoadNothing(qon::ResourceManager*, const qon::String*, qon::ResourceLoadContext*) { return nullptr; }

// The manager keeps bare pointers, so each Free function must cast to the class its type was
// registered for; otherwise the wrong destructor would run.
void FreeSurface(void* object) { delete static_cast<RNativeSurface*>(object); }
void FreeEffect(void* object) { delete static_cast<RNativeEffect*>(object); }
void FreeRenderTarget(void* object) { delete static_cast<RNativeRenderTarget*>(object); }
void FreeDeclaration(void* object) { delete static_cast<RNativeVertexDeclaration*>(object); }
void FreeStream(void* object) { delete static_cast<RNativeVertexStream*>(object); }

// No manager, a null name and an empty name all give a null handle, so callers can pass on a name
// that was never set.
qon::ResourceHandle GetByClass(const char* className, const char* name) {
  if (!Module().manager || !name || !*name) return {};
  return Module().manager->GetByClass(className, qon::String(name));
}

// Without a manager the object is not taken over: the null handle tells the caller that it still
// owns it, as CreateSurfaceResource relies on.
qon::ResourceHandle AddByClass(const char* className, void* object, const char* text) {
  if (!Module().manager) return {};
  return Module().manager->AddByClass(className, object, text);
}

// The cast is unchecked, so T must be the class behind the handle's type. The result may be null;
// callers test it or pass the null on.
template <typename T>
T* ReadyObject(const qon::ResourceHandle& handle) {
  return static_cast<T*>(handle.GetIfReady());
}

}  // namespace

bool RegisterRenderResourceTypes(qon::ResourceManager* manager) {
  Module().manager = manager;
  // Held over all the registrations, so another thread that takes this lock cannot see only some
  // of the types.
  qon::ScopedLock hold(manager->GetLock());
  // "surface" first: lookups by class then use it; "dynamic-surface" is reachable by type name only.
  manager->RegisterType("surface", RNativeSurfaceType().GetName(), LoadSurface, FreeSurface);
  manager->RegisterType("dynamic-surface", RNativeSurfaceType().GetName(), LoadSurface, FreeSurface);
  manager->RegisterType("effect", RNativeEffectType().GetName(), LoadEffect, FreeEffect);
  manager->RegisterType("render-target", RNativeRenderTargetType().GetName(), LoadNothing, FreeRenderTarget);
  manager->RegisterType("vertex-declaration", RNativeVertexDeclarationType().GetName(), LoadNothing,
                        FreeDeclaration);
  manager->RegisterType("vertex-stream", RNativeVertexStreamType().GetName(), LoadNothing, FreeStream);
  return true;
}

qon::ResourceManager* GetRenderResourceManager() { return Module().manager; }

// The types come first; the device is started only once they are registered.
bool Init(qon::ResourceManager* manager) {
  if (!RegisterRenderResourceTypes(manager)) return false;
  return InitDevice();
}

bool LoadDefaultResources() {
  ResourceModule& module = Module();
  // Needs Init first, because the manager is used here without a test. Having a handle does not
  // mean the object is loaded, so EnsureLoaded follows each lookup.
  module.black = GetSurface(kBlackTextureName);
  module.manager->EnsureLoaded(module.black);
  module.white = GetSurface(kWhiteTextureName);
  module.manager->EnsureLoaded(module.white);
  SetDefaultEffects(kDefaultEffectNames[0], kDefaultEffectNames[1], kDefaultEffectNames[2], kDefaultEffectNames[3]);
  return true;
}

// True means trouble: `file` and `why` then describe the first unusable resource, effects before
// the texture. On false both keep their old content. Before LoadDefaultResources it would report
// the first effect.
bool FindUnusableDefaultResource(std::string* file, std::string* why) {
  ResourceModule& module = Module();
  for (int i = 0; i < 4; ++i) {
    const auto* effect = ReadyObject<RNativeEffect>(module.effects[i]);
    // An effect object can exist without a working program, so the object, its program and a
    // non-zero GL name are all required.
    if (effect != nullptr && effect->GetProgram() != nullptr && effect->GetProgram()->Program() != 0) continue;
    *file = std::string(kDefaultEffectNames[i]) + ".gl";
    *why = effect != nullptr && !effect->GetFailure().empty() ? effect->GetFailure() : "it did not load";
    return true;
  }
  // Every untextured sprite samples the white texture (without it they all
  // draw black); the black one only stands in where black is drawn anyway.
  const auto* white = ReadyObject<RNativeSurface>(module.white);
  // LoadSurface returns a surface even when its picture fails, so a non-null object proves nothing
  // by itself; the GL name has to be tested too.
  if (white != nullptr && white->GetTextureRecord()->glName != 0) return false;
  *file = kWhiteTextureName;
  *why = qon::FileSystem::Instance().Exists(qon::Path(kWhiteTextureName)) ? "the picture cannot be read"
                                                                          : "the file is missing";
  return true;
}

// Destroys only the effects. The textures, the bound handles and the manager stay until
// ReleaseRenderResources.
bool Shutdown() {
  if (IsFullscreen()) SetFullscreen(false);
  DestroyDefaultEffects();
  return true;
}

const qon::ResourceHandle& GetBlackTexture() { return Module().black; }
const qon::ResourceHandle& GetWhiteTexture() { return Module().white; }

const qon::ResourceHandle& GetDefaultEffect(bool renderTarget, bool pointFilter) {
  // The index follows the order of `effects`: a render target with point filtering gives 2 + 1 =
  // 3, which is shaders/rendertarget_point.fx among the defaults.
  return Module().effects[(renderTarget ? 2 : 0) + (pointFilter ? 1 : 0)];
}

void SetDefaultEffects(const char* sprite, const char* spritePoint, const char* renderTarget,
                       const char* renderTargetPoint) {
  // This order must match the index arithmetic in GetDefaultEffect; change both together.
  const char* names[4] = {sprite, spritePoint, renderTarget, renderTargetPoint};
  for (int i = 0; i < 4; ++i) {
    Module().effects[i] = GetEffect(names[i]);
    if (Module().manager) Module().manager->EnsureLoaded(Module().effects[i]);
  }
}

void DestroyDefaultEffects() {
  // Taken by reference, so that Reset empties the stored handle and not a copy.
  for (qon::ResourceHandle& handle : Module().effects) {
    // The emptied effect object stays with its entry until the manager collects it.
    if (auto* effect = static_cast<RNativeEffect*>(handle.Get())) effect->DestroyProgram();
    handle.Reset();
  }
}

void ReleaseRenderResources() {
  DestroyDefaultEffects();
  ResourceModule& module = Module();
  module.black.Reset();
  module.white.Reset();
  module.boundTarget.Reset();
  module.declaration.Reset();
  module.stream.Reset();
  ResetRenderTargetBinding();
  MakeVertexLayoutCurrent(nullptr);
  // From here on GetByClass and AddByClass answer with null handles until a manager is registered
  // again.
  module.manager = nullptr;
}

qon::ResourceHandle GetSurface(const char* name) { return GetByClass(RNativeSurfaceType().GetName(), name); }
qon::ResourceHandle GetEffect(const char* name) { return GetByClass(RNativeEffectType().GetName(), name); }

qon::ResourceHandle AddSurface(RNativeSurface* surface, const char* text) {
  return AddByClass(RNativeSurfaceType().GetName(), surface, text);
}
qon::ResourceHandle AddRenderTarget(RNativeRenderTarget* target, const char* text) {
  return AddByClass(RNativeRenderTargetType().GetName(), target, text);
}
qon::ResourceHandle AddVertexDeclaration(RNativeVertexDeclaration* declaration, const char* text) {
  return AddByClass(RNativeVertexDeclarationType().GetName(), declaration, text);
}
qon::ResourceHandle AddVertexStream(RNativeVertexStream* stream, const char* text) {
  return AddByClass(RNativeVertexStreamType().GetName(), stream, text);
}

qon::ResourceHandle CreateSurfaceResource(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                          const void* pixels, size_t pixelBytes) {
  auto* surface = new RNativeSurface();
  // The surface gets its data before it is added, so a lookup cannot find it still empty.
  surface->GetTextureRecord()->SetData(width, height, levels, format, kTextureStatic, pixels, pixelBytes);
  qon::ResourceHandle handle = AddSurface(surface);
  if (handle.IsNull()) delete surface;  // no manager: nothing would ever free it
  return handle;
}

bool SetRenderTarget(const qon::ResourceHandle& handle) {
  Module().boundTarget = handle;  // held while bound
  // With no ready object null is bound, yet the handle stays stored until the next call or the
  // release.
  return BindRenderTarget(ReadyObject<RNativeRenderTarget>(handle));
}

// The current layout comes from the declaration, so its handle is kept for as long as the layout
// is in use.
void SetVertexDeclaration(const qon::ResourceHandle& handle) {
  Module().declaration = handle;
  auto* declaration = ReadyObject<RNativeVertexDeclaration>(handle);
  MakeVertexLayoutCurrent(declaration ? declaration->GetLayout() : nullptr);
}

void SetVertexStream(const qon::ResourceHandle& handle) {
  Module().stream = handle;
  BindVertexBuffer(ReadyObject<RNativeVertexStream>(handle));
}

// Lets go of the handle SetVertexStream stored as well as the binding; unbinding alone would keep
// the stream referenced.
void UnbindVertexStream() {
  Module().stream.Reset();
  UnbindVertexBuffer();
}

}  // namespace Renderer
