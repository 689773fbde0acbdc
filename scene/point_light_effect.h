#pragma once
// PointLightEffect: the actor effect of rooms with point lights, one for the
// whole game, owned by the effect-handler manager. Up to eight coloured
// lights, each steady, pulsing or flickering. Each render draws the queued
// actor limbs' shapes into a target, blurs them into a height field, turns
// that into a normal map and lights the shapes into a lightmap; the actors are
// then drawn with the final shader, which multiplies them by the room's
// ambient level plus the lightmap. Main thread only.
//
// Coordinate space: the lights are in the room's scaled pixels, which are the
// frame's pixels while the room is not scrolled; the scroll position (how far
// the room has moved left in the frame, in those pixels, which the lighting
// handler takes from the camera) is added to a pixel's x to reach them. The
// limb shapes are drawn with the projection the actors are drawn with, so the
// lightmap and the frame share their pixels; the lighting targets have the
// size of the target the room is drawn into (SetTargetSize), whatever the
// frame's units.
//
// Cost: every pass works only where the shapes can reach (their bounds, grown
// by what each later pass reads around a pixel), and the lighting shader has
// exactly as many light slots as lights are on.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/render_state.h"
#include "runtime/colour.h"
#include "scene/effect_object.h"

namespace Renderer {
class RNativeEffect;
}
namespace TwoDee {
class SpriteBuffer;
}

struct PointLight {
  uint8_t enabled = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nearRadius = 50.0f;
  float delta = 50.0f;  // far minus near, at least kMinimumDelta
  float rim = 0.0f;     // at least 0
  qon::Colour colourA{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour colourB{0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t mode = 0;       // 0 steady, 1 pulse, 2 random flicker
  float intensity = 0.0f;  // the mix from colour A to colour B
  float frequency = 1.0f;  // Hz
  float timer = 0.0f;      // mode 1: running time; mode 2: time left to the next change
};

class PointLightEffect : public EffectObject {
 public:
  static constexpr uint32_t kLightCount = 8;
  static constexpr uint8_t kNoFreeLight = 255;
  static constexpr float kDefaultAmbient = 0.5f;
  static constexpr float kMinimumDelta = 0.00001f;
  static constexpr uint32_t kShapeCapacity = 64;  // the room renderer queues at most 64 limbs a frame

  // Shader resource names.
  static constexpr const char* kShapeShader = "shaders/pointlight_shape.fx";
  static constexpr const char* kBlurShader = "shaders/pointlight_blur.fx";
  static constexpr const char* kNormalMapShader = "shaders/pointlight_normalmap.fx";
  // The lighting shader for n lights on is kLightingShaders[n - 1].
  static constexpr const char* kLightingShaders[kLightCount] = {
      "shaders/pointlight_1.fx", "shaders/pointlight_2.fx", "shaders/pointlight_3.fx", "shaders/pointlight_4.fx",
      "shaders/pointlight_5.fx", "shaders/pointlight_6.fx", "shaders/pointlight_7.fx", "shaders/pointlight_8.fx"};
  static constexpr const char* kFinalShader = "shaders/pointlight_final.fx";

  PointLightEffect();  // the Reset values; no render resources yet
  ~PointLightEffect() override;
  PointLightEffect(const PointLightEffect&) = delete;
  PointLightEffect& operator=(const PointLightEffect&) = delete;

  // The render targets (shape, normal map and lightmap at the target size,
  // the half target at half, the two blur targets at a quarter), the shaders
  // and the two sprite buffers. Needs the renderer's resource types.
  void CreateResources();
  bool HasResources() const { return quads_ != nullptr; }
  // The pixel size of the target the room and its actors are drawn into (the
  // reference size until told): the lighting targets are made again at it
  // when it changes.
  void SetTargetSize(uint32_t width, uint32_t height);

  // Nothing to set: Render leaves the final shader's parameters in place.
  void Apply() override {}

  void Reset();  // ambient 0.5, every light off with its defaults
  uint8_t FindFreeLight() const;  // the first light not enabled, or kNoFreeLight
  void SetLightEnabled(uint32_t i, bool enabled);
  void SetLightPosition(uint32_t i, float x, float y, float z);
  void SetLightRadii(uint32_t i, float nearRadius, float farRadius);  // delta at least kMinimumDelta
  void SetLightRim(uint32_t i, float rim);                             // negative counts as 0
  void SetLightColourA(uint32_t i, const qon::Colour& colour);
  void SetLightColourB(uint32_t i, const qon::Colour& colour);
  void SetLightMode(uint32_t i, uint32_t mode);
  void SetLightFrequency(uint32_t i, float hertz);
  const PointLight& GetLight(uint32_t i) const { return lights_[i]; }

  void SetAmbientLevel(float level) { diffuseLightIntensity_ = level; }
  float GetAmbientLevel() const { return diffuseLightIntensity_; }
  void SetScrollPosition(float value) { scrollPosition_ = value; }
  float GetScrollPosition() const { return scrollPosition_; }
  void AddExcludedCostume(int32_t costume) { excludedCostumes_.push_back(costume); }

  // Animates the enabled lights by dt seconds.
  void Update(float seconds);
  // One limb's shape for the next render: nothing for an excluded costume.
  // The texture's picture is stretched to the rectangle (a compound surface
  // whole, any other picture through the texture rectangle).
  void AddActorLimb(int32_t costume, int32_t limb, int32_t value, float left, float top, float right, float bottom,
                    float depth, float uMin, float vMin, float uMax, float vMax, const qon::ResourceHandle* texture);
  uint32_t GetQueuedShapes() const;
  // The lighting passes. The shapes are drawn with `shapeProjection` (the
  // actors' projection; null: the pixel projection of the reference size).
  // Without shapes nothing is drawn and the last lightmap stays; without a
  // light on, the lightmap only goes black. The target, projection and
  // scissor of before are put back.
  void Render(const Renderer::Matrix16* shapeProjection = nullptr);
  // The parameters of shader slot k: those of `light`, or with no light only
  // a black colour.
  static void SetLightParameters(Renderer::RNativeEffect* shader, uint32_t slot, const PointLight* light);

  // A rectangle of pixels (GL window coordinates, rows up), left and bottom in.
  struct PixelBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 out
    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
  };

 private:
  struct Targets;
  struct Reach;
  void MakeTargets(uint32_t width, uint32_t height);
  void QuadPass(const qon::ResourceHandle& target, const qon::ResourceHandle& source, const qon::ResourceHandle& shader,
                float step, bool normalMap, const Reach& reach);
  void ClearLightmap(const PixelBox& shapes);
  void ForgetHalves();  // every half of the lightmap and shape target may hold anything: the next clears are whole

  PointLight lights_[kLightCount];
  float scrollPosition_ = 0.0f;
  float diffuseLightIntensity_ = kDefaultAmbient;
  std::vector<int32_t> excludedCostumes_;
  std::unique_ptr<TwoDee::SpriteBuffer> quads_;
  std::unique_ptr<TwoDee::SpriteBuffer> shapes_;
  std::unique_ptr<Targets> targets_;
  uint32_t targetWidth_ = 0, targetHeight_ = 0;  // the full-size targets' pixels (the reference size at first)
};
