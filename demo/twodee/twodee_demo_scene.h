#pragma once
// The 2D toolkit demo's scene: a wrapped, centred, shadowed paragraph with a
// colour span, a sprite bundle's page and images, a badge decoded by the
// texture cache, and a linear-motion and a free-motion particle emitter, all
// placed through the 720-line virtual screen. The caller owns the window, the
// GL context and the resource manager.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/texture_cache.h"
#include "runtime/resource_handle.h"

namespace TwoDee {
class SpriteBuffer;
namespace Particles {
class ParticleSystemFreeMotion;
class ParticleSystemLinearMotion;
}  // namespace Particles
}  // namespace TwoDee

namespace TwoDeeDemo {

class Scene {
 public:
  Scene();
  ~Scene();  // releases the badge from the texture cache
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool Load(std::string& error);  // from the working folder (the demo's data)
  void Update(float seconds);
  void Draw();  // into the bound framebuffer, over whatever is there

 private:
  void DrawPictures();
  void DrawText();

  qon::ResourceHandle font_;
  qon::ResourceHandle bundle_;
  qon::ResourceHandle dot_;
  std::vector<uint8_t> badgeFile_;
  Renderer::TextureDescriptor badgeDescriptor_;
  qon::ResourceHandle badge_;
  std::unique_ptr<TwoDee::SpriteBuffer> sprites_;
  std::unique_ptr<TwoDee::Particles::ParticleSystemLinearMotion> fountain_;
  std::unique_ptr<TwoDee::Particles::ParticleSystemFreeMotion> smoke_;
  float time_ = 0.0f;
};

}  // namespace TwoDeeDemo
