#include "scene/point_light_effect.h"

#include <algorithm>
#include <cmath>

#include "render/frame_signature_gl_api.h"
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
#include "scene/scene_sprite_buffers.h"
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
  // Where each half of the lightmap may hold light: the next clear of that
  // half covers it, so the lightmap reads black wherever no shape was lit.
  PixelBox lightmapLit[2];
  // Where each half of the shape target may hold shapes, likewise: the blurs
  // read it black wherever no shape is drawn.
  PixelBox shapesDrawn[2];
  uint32_t checkedFrames = 0;  // FrameSignatureGlApi::CheckedFrames when the boxes were last true
  qon::ResourceHandle shapeShader, blurShader, normalMapShader, lighting[kLightCount];
};

// How far the passes reach around the shapes, in full-size target pixels
// (floats, rows up). Worked back from the lightmap: each pass must find its
// source valid wherever its taps land, so each source region is the region
// of the pass reading it grown by that pass's tap distance (frame pixels,
// scaled) and two of the source's texels (the filter's neighbour and the
// rounding to the coarser grid), plus the quads' half-pixel shift.
struct PointLightEffect::Reach {
  float x0, y0, x1, y1;
  Reach Grown(float frame, float pixels, float sx, float sy) const {
    const float dx = frame * sx + pixels, dy = frame * sy + pixels;
    return {x0 - dx, y0 - dy, x1 + dx, y1 + dy};
  }
  // In the pixels of a target `scale` times the full size, clamped to it.
  PixelBox In(float scale, uint32_t width, uint32_t height) const {
    const auto clamp = [](float v, uint32_t limit) {
      return static_cast<int32_t>(std::min(std::max(v, 0.0f), static_cast<float>(limit)));
    };
    PixelBox box;
    box.x0 = clamp(std::floor(x0 * scale), width);
    box.y0 = clamp(std::floor(y0 * scale), height);
    box.x1 = clamp(std::ceil(x1 * scale), width);
    box.y1 = clamp(std::ceil(y1 * scale), height);
    return box;
  }
};

namespace {

PointLightEffect::PixelBox Union(const PointLightEffect::PixelBox& a, const PointLightEffect::PixelBox& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void Scissor(const PointLightEffect::PixelBox& box) {
  Renderer::EnableScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

// A point through `world` then `projection`, as GL window pixels of a target width x height.
void ToWindow(const Renderer::Matrix16& world, const Renderer::Matrix16& projection, float x, float y, float width,
              float height, float* outX, float* outY) {
  float cx = 0.0f, cy = 0.0f;
  scene::ToClip(world, projection, x, y, &cx, &cy);
  *outX = (cx + 1.0f) * 0.5f * width;
  *outY = (cy + 1.0f) * 0.5f * height;
}

}  // namespace

PointLightEffect::PointLightEffect() {
  Reset();
  targetWidth_ = static_cast<uint32_t>(kW);
  targetHeight_ = static_cast<uint32_t>(kH);
}

PointLightEffect::~PointLightEffect() = default;

void PointLightEffect::CreateResources() {
  targets_ = std::make_unique<Targets>();
  MakeTargets(targetWidth_, targetHeight_);
  targets_->shapeShader = LoadEffect(kShapeShader);
  targets_->blurShader = LoadEffect(kBlurShader);
  targets_->normalMapShader = LoadEffect(kNormalMapShader);
  for (uint32_t i = 0; i < kLightCount; ++i) targets_->lighting[i] = LoadEffect(kLightingShaders[i]);
  effect = LoadEffect(kFinalShader);
  quads_ = std::make_unique<TwoDee::SpriteBuffer>(1, TwoDee::SpriteBuffer::kSortNone, false, true);
  shapes_ = std::make_unique<TwoDee::SpriteBuffer>(kShapeCapacity, TwoDee::SpriteBuffer::kSortNone, false, false);
}

void PointLightEffect::MakeTargets(uint32_t width, uint32_t height) {
  Targets& t = *targets_;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  t.shape = MakeTarget(w, h);
  t.half = MakeTarget(w * 0.5f, h * 0.5f);
  t.blur[0] = MakeTarget(w * 0.25f, h * 0.25f);
  t.blur[1] = MakeTarget(w * 0.25f, h * 0.25f);
  t.normalMap = MakeTarget(w, h);
  t.lightmap = MakeTarget(w, h);
  ForgetHalves();  // new targets hold no picture yet
}

void PointLightEffect::ForgetHalves() {
  Targets& t = *targets_;
  const PixelBox whole{0, 0, static_cast<int32_t>(targetWidth_), static_cast<int32_t>(targetHeight_)};
  t.lightmapLit[0] = t.lightmapLit[1] = whole;
  t.shapesDrawn[0] = t.shapesDrawn[1] = whole;
}

void PointLightEffect::SetTargetSize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || (width == targetWidth_ && height == targetHeight_)) return;
  targetWidth_ = width;
  targetHeight_ = height;
  if (targets_) MakeTargets(width, height);  // the manager frees the old ones in its next collection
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
                                const qon::ResourceHandle& shader, float step, bool normalMap, const Reach& reach) {
  Renderer::SetRenderTarget(target);
  if (Renderer::RNativeRenderTarget* native = ReadyTarget(target)) {
    const uint32_t width = native->GetSurface()->GetWidth(), height = native->GetSurface()->GetHeight();
    Scissor(reach.In(static_cast<float>(width) / static_cast<float>(targetWidth_), width, height));
  }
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

void PointLightEffect::ClearLightmap(const PixelBox& shapes) {
  Targets& t = *targets_;
  Renderer::SetRenderTarget(t.lightmap);
  Renderer::RNativeRenderTarget* lightmap = ReadyTarget(t.lightmap);
  if (lightmap == nullptr) return;
  // Black wherever this half was lit before or the shapes will be lit now:
  // the same lightmap as a whole clear gives, for the pixels that differ.
  PixelBox& lit = t.lightmapLit[lightmap->Record().current];
  const PixelBox clear = Union(lit, shapes);
  Renderer::SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  Renderer::ClearRectangle(clear.x0, clear.y0, clear.x1 - clear.x0, clear.y1 - clear.y0);
  lit = shapes;
}

void PointLightEffect::Render(const Renderer::Matrix16* shapeProjection) {
  if (!targets_ || shapes_->GetCount() == 0) return;  // keep the last lightmap
  if (ReadyTarget(targets_->shape) == nullptr) return;
  Renderer::RNativeRenderTarget* previousTarget = Renderer::GetBoundRenderTarget();
  const Renderer::Matrix16 previousProjection = Renderer::GetMatrix(Renderer::kMatrixProjection);
  const bool previousScissor = Renderer::IsScissorEnabled();
  int32_t previousBox[4];
  Renderer::GetScissorBox(previousBox);
  const Renderer::Matrix16 pixels = Renderer::ToMatrix16(qon::Matrix4::Orthographic(kW, kH));
  const Renderer::Matrix16 shapes = shapeProjection != nullptr ? *shapeProjection : pixels;
  Targets& t = *targets_;
  const float width = static_cast<float>(targetWidth_), height = static_cast<float>(targetHeight_);

  // Where the shapes land, in the full-size targets' pixels, and how far each
  // pass reaches around them (see Reach).
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  scene::SpriteBounds(*shapes_, &left, &top, &right, &bottom);
  const Renderer::Matrix16 world = Renderer::GetMatrix(Renderer::kMatrixWorld);
  float ax, ay, bx, by;
  ToWindow(world, shapes, left, top, width, height, &ax, &ay);
  ToWindow(world, shapes, right, bottom, width, height, &bx, &by);
  const float sx = width / kW, sy = height / kH;  // target pixels per frame pixel
  const Reach lit = Reach{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)}.Grown(0, 1, sx, sy);
  const PixelBox litBox = lit.In(1.0f, targetWidth_, targetHeight_);
  const float offset = std::max(LightingResolutionOffset().x, LightingResolutionOffset().y);
  const Reach normals = lit.Grown(offset, 3, sx, sy);    // read by the lighting pass around each lit pixel
  const Reach lastBlur = normals.Grown(8, 9, sx, sy);    // read by the normal-map pass (quarter texels)
  const Reach secondBlur = lastBlur.Grown(8, 9, sx, sy);
  const Reach firstBlur = secondBlur.Grown(8, 9, sx, sy);
  const Reach half = firstBlur.Grown(4, 5, sx, sy);     // half texels
  const Reach shape = half.Grown(2, 3, sx, sy);         // full-size texels

  uint32_t enabled = 0;
  for (const PointLight& light : lights_) enabled += light.enabled == 1 ? 1 : 0;
  // Frames that were only checked drew nothing: what the halves hold is then
  // unknown, and they are cleared whole once.
  if (t.checkedFrames != Renderer::FrameSignatureGlApi::CheckedFrames()) {
    t.checkedFrames = Renderer::FrameSignatureGlApi::CheckedFrames();
    ForgetHalves();
  }
  const Renderer::GLStateBlock remembered = Renderer::GetRenderState();
  if (enabled > 0) {
    // 1-2: the limb shapes, the brightest of overlapping ones, on black
    // (no shape, no light): cleared where this half held shapes before or
    // holds them now, black elsewhere from before.
    Renderer::SetRenderTarget(t.shape);
    PixelBox& drawn = t.shapesDrawn[ReadyTarget(t.shape)->Record().current];
    const PixelBox clear = Union(drawn, litBox);
    Renderer::SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Renderer::ClearRectangle(clear.x0, clear.y0, clear.x1 - clear.x0, clear.y1 - clear.y0);
    drawn = litBox;
    const PixelBox shapeBox = shape.In(1.0f, targetWidth_, targetHeight_);
    Scissor(shapeBox);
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
    QuadPass(t.half, t.shape, t.blurShader, 2.0f, false, half);
    QuadPass(t.blur[0], t.half, t.blurShader, 4.0f, false, firstBlur);
    t.blurIndex = 1;
    const Reach* blurReach[2] = {&secondBlur, &lastBlur};
    for (int pass = 0; pass < 2; ++pass) {
      QuadPass(t.blur[t.blurIndex], t.blur[1 - t.blurIndex], t.blurShader, 8.0f, false, *blurReach[pass]);
      t.blurIndex = static_cast<uint8_t>(1 - t.blurIndex);
    }
    QuadPass(t.normalMap, t.blur[1 - t.blurIndex], t.normalMapShader, 8.0f, true, normals);
  }

  // 7-11: the shapes lit by the lights on, through the shader with a slot for
  // each. With no light on every lit pixel would be black: the lightmap is
  // only cleared.
  ClearLightmap(enabled > 0 ? litBox : PixelBox{});
  const RoomEffectParameterIds& ids = RoomEffectParameters();
  if (enabled > 0) {
    Scissor(litBox);
    Renderer::SetRenderState(Renderer::kStateBlend, 0);
    Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorOne);
    Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorZero);
    const qon::ResourceHandle& lighting = t.lighting[enabled - 1];
    if (Renderer::RNativeEffect* shader = ReadyEffect(lighting)) {
      SetVector2(shader, ids.resolution, kW, kH);
      const qon::Vector2 offsets = LightingResolutionOffset();
      SetVector2(shader, ids.resolutionOffset, offsets.x, offsets.y);
      shader->SetFloat(ids.scrollPosition, scrollPosition_);
      shader->SetTexture(ids.normalMap, TargetTexture(t.normalMap));
      uint32_t filled = 0;
      for (uint32_t i = 0; i < kLightCount && filled < enabled; ++i) {
        if (lights_[i].enabled == 1) SetLightParameters(shader, filled++, &lights_[i]);
      }
    }
    Renderer::SetMatrix(Renderer::kMatrixProjection, shapes);
    shapes_->Flush(lighting);
  }
  shapes_->Clear();

  // 12-13: the state, target, projection and scissor of before; the final shader's inputs.
  Renderer::SetRenderStateBlock(remembered, false);
  Renderer::SetRenderState(Renderer::kStateBlendEquation, kEquationAdd);
  Renderer::ResumeRenderTarget(previousTarget);
  if (previousScissor) {
    Renderer::EnableScissor(previousBox[0], previousBox[1], previousBox[2], previousBox[3]);
  } else {
    Renderer::DisableScissor();
  }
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
