#include "scene/point_light_effect.h"

#include <algorithm>
#include <cmath>

#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/rnative_render_target.h"
#include "render/rnative_surface.h"
#include "runtime/matrix4.h"
#include "runtime/random.h"
#include "runtime/resource_manager.h"
#include "scene/effect_parameters.h"
#include "scene/scene_host.h"
#include "twodee/compound_surface.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace {

constexpr float kW = SceneHost::kReferenceWidth;
constexpr float kH = SceneHost::kReferenceHeight;
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kFactorZero = 0, kFactorOne = 1, kFactorSourceAlpha = 4;
constexpr uint32_t kEquationAdd = 0, kEquationMax = 4;

Renderer::RNativeEffect* ReadyEffect(const qon::ResourceHandle& handle) {
  return static_cast<Renderer::RNativeEffect*>(handle.GetIfReady());
}

Renderer::RNativeRenderTarget* ReadyTarget(const qon::ResourceHandle& handle) {
  return static_cast<Renderer::RNativeRenderTarget*>(handle.GetIfReady());
}

// The colour surface drawn last into the target, as a sprite texture.
qon::ResourceHandle TargetSurface(const qon::ResourceHandle& target) {
  Renderer::RNativeRenderTarget* native = ReadyTarget(target);
  return native != nullptr ? native->GetSurfaceHandle() : qon::ResourceHandle();
}

Renderer::TextureRecord* TargetTexture(const qon::ResourceHandle& target) {
  Renderer::RNativeRenderTarget* native = ReadyTarget(target);
  return native != nullptr ? native->GetSurface()->GetTextureRecord() : nullptr;
}

qon::ResourceHandle MakeTarget(float width, float height) {
  auto* target = new Renderer::RNativeRenderTarget(
      Renderer::SurfaceDesc{static_cast<uint32_t>(width), static_cast<uint32_t>(height), Renderer::kFormatRgba8, 0});
  qon::ResourceHandle handle = Renderer::AddRenderTarget(target);
  if (handle.IsNull()) delete target;  // no manager would ever free it
  return handle;
}

qon::ResourceHandle LoadEffect(const char* name) {
  qon::ResourceHandle handle = Renderer::GetEffect(name);
  if (qon::ResourceManager* manager = Renderer::GetRenderResourceManager(); manager != nullptr && !handle.IsNull()) {
    manager->EnsureLoaded(handle);
  }
  return handle;
}

void SetVector2(Renderer::RNativeEffect* shader, uint32_t id, float x, float y) {
  const float v[2] = {x, y};
  shader->SetValue(id, v);
}

}  // namespace

struct PointLightEffect::Targets {
  qon::ResourceHandle shape, half, blur[2], normalMap, lightmap;
  uint8_t blurIndex = 0;
  qon::ResourceHandle shapeShader, blurShader, normalMapShader, lighting[3];
};

PointLightEffect::PointLightEffect() { Reset(); }

PointLightEffect::~PointLightEffect() = default;

void PointLightEffect::CreateResources() {
  targets_ = std::make_unique<Targets>();
  targets_->shape = MakeTarget(kW, kH);
  targets_->half = MakeTarget(kW * 0.5f, kH * 0.5f);
  targets_->blur[0] = MakeTarget(kW * 0.25f, kH * 0.25f);
  targets_->blur[1] = MakeTarget(kW * 0.25f, kH * 0.25f);
  targets_->normalMap = MakeTarget(kW, kH);
  targets_->lightmap = MakeTarget(kW, kH);
  targets_->shapeShader = LoadEffect(kShapeShader);
  targets_->blurShader = LoadEffect(kBlurShader);
  targets_->normalMapShader = LoadEffect(kNormalMapShader);
  for (int i = 0; i < 3; ++i) targets_->lighting[i] = LoadEffect(kLightingShaders[i]);
  effect = LoadEffect(kFinalShader);
  quads_ = std::make_unique<TwoDee::SpriteBuffer>(1, TwoDee::SpriteBuffer::kSortNone, false, true);
  shapes_ = std::make_unique<TwoDee::SpriteBuffer>(kShapeCapacity, TwoDee::SpriteBuffer::kSortNone, false, false);
}

// --- Lights ---

void PointLightEffect::Reset() {
  diffuseLightIntensity_ = kDefaultAmbient;
  for (PointLight& light : lights_) light = PointLight{};
}

uint8_t PointLightEffect::FindFreeLight() const {
  for (uint32_t i = 0; i < kLightCount; ++i)
    if (lights_[i].enabled == 0) return static_cast<uint8_t>(i);
  return kNoFreeLight;
}

void PointLightEffect::SetLightEnabled(uint32_t i, bool enabled) {
  if (i < kLightCount) lights_[i].enabled = enabled ? 1 : 0;
}

void PointLightEffect::SetLightPosition(uint32_t i, float x, float y, float z) {
  if (i >= kLightCount) return;
  lights_[i].x = x;
  lights_[i].y = y;
  lights_[i].z = z;
}

void PointLightEffect::SetLightRadii(uint32_t i, float nearRadius, float farRadius) {
  if (i >= kLightCount) return;
  lights_[i].nearRadius = nearRadius;
  const float delta = farRadius - nearRadius;
  lights_[i].delta = delta > kMinimumDelta ? delta : kMinimumDelta;
}

void PointLightEffect::SetLightRim(uint32_t i, float rim) {
  if (i < kLightCount) lights_[i].rim = rim > 0.0f ? rim : 0.0f;
}

void PointLightEffect::SetLightColourA(uint32_t i, const qon::Colour& colour) {
  if (i < kLightCount) lights_[i].colourA = colour;
}

void PointLightEffect::SetLightColourB(uint32_t i, const qon::Colour& colour) {
  if (i < kLightCount) lights_[i].colourB = colour;
}

void PointLightEffect::SetLightMode(uint32_t i, uint32_t mode) {
  if (i < kLightCount) lights_[i].mode = mode;
}

void PointLightEffect::SetLightFrequency(uint32_t i, float hertz) {
  if (i < kLightCount) lights_[i].frequency = hertz;
}

void PointLightEffect::Update(float seconds) {
  for (PointLight& light : lights_) {
    if (light.enabled != 1) continue;
    switch (light.mode) {
      case 0:
        light.intensity = 0.0f;
        break;
      case 1:
        light.intensity = (std::sin(light.frequency * light.timer * kTwoPi) + 1.0f) * 0.5f;
        light.timer += seconds;
        break;
      case 2:
        if (light.timer <= 0.0f) {
          light.timer = 1.0f / light.frequency;
          light.intensity = static_cast<float>(qon::Random::Next() % 10001) / 10000.0f;
        }
        light.timer -= seconds;
        break;
      default:
        break;
    }
  }
}

// --- Shapes ---

void PointLightEffect::AddActorLimb(int32_t costume, int32_t, int32_t value, float left, float top, float right,
                                    float bottom, float depth, float uMin, float vMin, float uMax, float vMax,
                                    const qon::ResourceHandle* texture) {
  if (std::find(excludedCostumes_.begin(), excludedCostumes_.end(), costume) != excludedCostumes_.end()) return;
  scrollPosition_ = static_cast<float>(value);
  if (!shapes_ || texture == nullptr) return;
  const qon::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
  const TwoDee::Rect rect(left, top, right - left, bottom - top);
  if (const TwoDee::CompoundSurface* surface = TwoDee::GetReadyCompoundSurface(*texture)) {
    surface->DrawInRect(shapes_.get(), rect, depth, white);
  } else {
    shapes_->AddSpriteRect(rect, depth, *texture, TwoDee::Rect(uMin, vMin, uMax - uMin, vMax - vMin), white);
  }
}

uint32_t PointLightEffect::GetQueuedShapes() const { return shapes_ ? shapes_->GetCount() : 0; }

// --- Lighting passes ---

void PointLightEffect::QuadPass(const qon::ResourceHandle& target, const qon::ResourceHandle& source,
                                const qon::ResourceHandle& shader, float step, bool normalMap) {
  Renderer::SetRenderTarget(target);
  // Targets keep their rows bottom-up: the quad's top takes the texture's last row.
  quads_->AddSprite(0.0f, 0.0f, kW, kH, 0.0f, 0.5f / kW, 1.0f + 0.5f / kH, 1.0f + 0.5f / kW, 0.5f / kH, 1.0f, 1.0f,
                    1.0f, 1.0f, TargetSurface(source));
  if (Renderer::RNativeEffect* effect = ReadyEffect(shader)) {
    const RoomEffectParameterIds& ids = RoomEffectParameters();
    SetVector2(effect, ids.oneOverResolution, step / kW, step / kH);
    if (normalMap) effect->SetFloat(ids.normalZ, 1.0f);
  }
  quads_->Flush(shader);
  quads_->Clear();  // a pass whose shader did not begin leaves its quad behind
}

void PointLightEffect::Render(const Renderer::Matrix16* shapeProjection) {
  if (!targets_ || shapes_->GetCount() == 0) return;  // keep the last lightmap
  Renderer::RNativeRenderTarget* previousTarget = Renderer::GetBoundRenderTarget();
  const Renderer::Matrix16 previousProjection = Renderer::GetMatrix(Renderer::kMatrixProjection);
  const Renderer::Matrix16 pixels = Renderer::ToMatrix16(qon::Matrix4::Orthographic(kW, kH));
  const Renderer::Matrix16 shapes = shapeProjection != nullptr ? *shapeProjection : pixels;
  Targets& t = *targets_;

  // 1-2: the limb shapes, the brightest of overlapping ones.
  if (ReadyTarget(t.shape) == nullptr || !Renderer::SetRenderTarget(t.shape)) return;
  Renderer::SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);  // no shape, no light
  Renderer::Clear();
  const Renderer::GLStateBlock remembered = Renderer::GetRenderState();
  Renderer::SetMatrix(Renderer::kMatrixProjection, shapes);
  Renderer::SetRenderState(Renderer::kStateBlend, 1);
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorSourceAlpha);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorOne);
  Renderer::SetRenderState(Renderer::kStateBlendEquation, kEquationMax);
  shapes_->Flush(t.shapeShader);
  Renderer::SetRenderState(Renderer::kStateBlendEquation, kEquationAdd);
  Renderer::SetRenderState(Renderer::kStateBlend, 0);

  // 3-6: blurred to a height field at shrinking steps, then its normals.
  Renderer::SetMatrix(Renderer::kMatrixProjection, pixels);
  QuadPass(t.half, t.shape, t.blurShader, 2.0f, false);
  QuadPass(t.blur[0], t.half, t.blurShader, 4.0f, false);
  t.blurIndex = 1;
  for (int pass = 0; pass < 2; ++pass) {
    QuadPass(t.blur[t.blurIndex], t.blur[1 - t.blurIndex], t.blurShader, 8.0f, false);
    t.blurIndex = static_cast<uint8_t>(1 - t.blurIndex);
  }
  QuadPass(t.normalMap, t.blur[1 - t.blurIndex], t.normalMapShader, 8.0f, true);

  // 7-11: the shapes lit by the enabled lights.
  Renderer::SetRenderTarget(t.lightmap);
  Renderer::Clear();
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorOne);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorZero);
  uint32_t enabled = 0;
  for (const PointLight& light : lights_) enabled += light.enabled == 1 ? 1 : 0;
  const int variant = enabled <= 1 ? 0 : enabled <= 4 ? 1 : 2;
  const uint32_t slots = variant == 0 ? 1 : variant == 1 ? 4 : 8;
  const qon::ResourceHandle& lighting = t.lighting[variant];
  const RoomEffectParameterIds& ids = RoomEffectParameters();
  if (Renderer::RNativeEffect* shader = ReadyEffect(lighting)) {
    SetVector2(shader, ids.resolution, kW, kH);
    const qon::Vector2 offset = LightingResolutionOffset();
    SetVector2(shader, ids.resolutionOffset, offset.x, offset.y);
    shader->SetFloat(ids.scrollPosition, scrollPosition_);
    shader->SetTexture(ids.normalMap, TargetTexture(t.normalMap));
    uint32_t filled = 0;
    for (uint32_t i = 0; i < kLightCount && filled < enabled; ++i) {
      if (lights_[i].enabled == 1) SetLightParameters(shader, filled++, &lights_[i]);
    }
    for (; filled < slots; ++filled) SetLightParameters(shader, filled, nullptr);
  }
  Renderer::SetMatrix(Renderer::kMatrixProjection, shapes);
  shapes_->Flush(lighting);
  shapes_->Clear();

  // 12-13: the state, target and projection of before; the final shader's inputs.
  Renderer::SetRenderStateBlock(remembered, false);
  Renderer::SetRenderState(Renderer::kStateBlendEquation, kEquationAdd);
  Renderer::ResumeRenderTarget(previousTarget);
  Renderer::SetMatrix(Renderer::kMatrixProjection, previousProjection);
  if (Renderer::RNativeEffect* finalShader = ReadyEffect(effect)) {
    SetVector2(finalShader, ids.resolution, kW, kH);
    finalShader->SetFloat(ids.diffuseLightIntensity, diffuseLightIntensity_);
    finalShader->SetTexture(ids.lightmap, TargetTexture(t.lightmap));
  }
}

void PointLightEffect::SetLightParameters(Renderer::RNativeEffect* shader, uint32_t slot, const PointLight* light) {
  if (shader == nullptr || slot >= kLightCount) return;
  const uint32_t* ids = &RoomEffectParameters().lights[slot * 3];
  if (light == nullptr) {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    shader->SetValue(ids[2], black);
    return;
  }
  const float position[3] = {light->x, light->y, light->z};
  const float radii[3] = {light->nearRadius, light->delta, light->rim};
  const qon::Colour c =
      light->mode != 0 ? qon::Colour::Lerp(light->intensity, light->colourA, light->colourB) : light->colourA;
  const float colour[4] = {c.r, c.g, c.b, c.a};
  shader->SetValue(ids[0], position);
  shader->SetValue(ids[1], radii);
  shader->SetValue(ids[2], colour);
}
