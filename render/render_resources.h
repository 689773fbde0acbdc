#pragma once
// The renderer's side of the resource manager: its six resource types, the
// typed lookups and additions for its classes, the default textures and effects,
// and the handle-taking entry points of the device. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/resource_handle.h"

namespace qon {
class ResourceManager;
}

namespace Renderer {

class RNativeRenderTarget;
class RNativeSurface;
class RNativeVertexDeclaration;
class RNativeVertexStream;

// Registers "surface", "dynamic-surface", "effect", "render-target",
// "vertex-declaration" and "vertex-stream" and records the manager. True.
bool RegisterRenderResourceTypes(qon::ResourceManager* manager);
qon::ResourceManager* GetRenderResourceManager();

bool Init(qon::ResourceManager* manager);  // types, then the device's GL defaults
bool LoadDefaultResources();               // the two 4x4 textures and the four sprite effects
// The first default resource the frame cannot be drawn without that did not
// load: its file and why. False when the four effects have their programs and
// the white texture (what untextured sprites sample) its pixels.
bool FindUnusableDefaultResource(std::string* file, std::string* why);
bool Shutdown();                           // leaves fullscreen, destroys the default effects' programs

const qon::ResourceHandle& GetBlackTexture();  // "textures/black4x4.png"
const qon::ResourceHandle& GetWhiteTexture();  // "textures/white4x4.png"
const qon::ResourceHandle& GetDefaultEffect(bool renderTarget, bool pointFilter);
void SetDefaultEffects(const char* sprite, const char* spritePoint, const char* renderTarget,
                       const char* renderTargetPoint);
void DestroyDefaultEffects();
void ReleaseRenderResources();  // drops every static handle and forgets the manager (process exit, tests)

// Typed lookups (never load) and additions (dynamic entries holding the object).
qon::ResourceHandle GetSurface(const char* name);
qon::ResourceHandle GetEffect(const char* name);
qon::ResourceHandle AddSurface(RNativeSurface* surface, const char* text = nullptr);
qon::ResourceHandle AddRenderTarget(RNativeRenderTarget* target, const char* text = nullptr);
qon::ResourceHandle AddVertexDeclaration(RNativeVertexDeclaration* declaration, const char* text = nullptr);
qon::ResourceHandle AddVertexStream(RNativeVertexStream* stream, const char* text = nullptr);

// A static surface from pixels in memory (all `levels` levels), as a dynamic
// "surface" resource. `pixelBytes` bounds what is read.
qon::ResourceHandle CreateSurfaceResource(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                          const void* pixels, size_t pixelBytes);

bool SetRenderTarget(const qon::ResourceHandle& handle);  // an empty or unloaded handle binds the back buffer
void SetVertexDeclaration(const qon::ResourceHandle& handle);
void SetVertexStream(const qon::ResourceHandle& handle);
void UnbindVertexStream();

}  // namespace Renderer
