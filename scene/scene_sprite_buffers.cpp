#include "scene/scene_sprite_buffers.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "render/gl_state_block.h"
#include "render/render_state.h"

namespace scene {

namespace {

std::unique_ptr<TwoDee::SpriteBuffer> MakeBuffer(uint32_t capacity) {
  return std::make_unique<TwoDee::SpriteBuffer>(capacity, TwoDee::SpriteBuffer::kSortNone, false, false);
}

// Blend factor codes of the render-state block.
constexpr uint32_t kFactorZero = 0;
constexpr uint32_t kFactorOne = 1;
constexpr uint32_t kFactorDestinationAlpha = 8;
constexpr uint32_t kFactorOneMinusDestinationAlpha = 9;
constexpr uint32_t kMaskAlpha = 8;
constexpr uint32_t kMaskRgb = 7;
constexpr float kSavedViewWidth = 320.0f;   // the classic view the saved picture showed
constexpr float kSavedViewHeight = 200.0f;

}  // namespace

void SceneSpriteBuffers::Create() {
  layer = MakeBuffer(kLayerSprites);
  object = MakeBuffer(kLayerSprites);
  for (LimbPair& pair : pairs) {
    pair.mask = MakeBuffer(kLimbPairSprites);
    pair.limb = MakeBuffer(kLimbPairSprites);
  }
  pairsUsed = 0;
}

LimbPair* SceneSpriteBuffers::TakePair() {
  if (pairsUsed >= kLimbPairs || !pairs[pairsUsed].limb) return nullptr;
  return &pairs[pairsUsed++];
}

void SceneSpriteBuffers::ClearPairs() {
  for (uint32_t i = 0; i < pairsUsed; ++i) {
    if (pairs[i].mask) pairs[i].mask->Clear();
    if (pairs[i].limb) pairs[i].limb->Clear();
  }
  pairsUsed = 0;
}

void SceneSpriteBuffers::Release() {
  layer.reset();
  object.reset();
  for (LimbPair& pair : pairs) {
    pair.mask.reset();
    pair.limb.reset();
  }
  pairsUsed = 0;
}

void DrawLimbPair(LimbPair& pair, const qon::ResourceHandle& effect, const qon::ResourceHandle& maskEffect) {
  // 1: the destination alpha becomes the limb's visibility mask.
  Renderer::SetRenderState(Renderer::kStateColourMask, kMaskAlpha);
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorOne);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorZero);
  pair.mask->Flush(maskEffect);
  // 2: destination alpha = limb alpha x mask.
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorDestinationAlpha);
  pair.limb->Flush(effect);
  // 3: colour = limb colour x that alpha + what was there x (1 - alpha).
  Renderer::SetRenderState(Renderer::kStateColourMask, kMaskRgb);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorOneMinusDestinationAlpha);
  pair.limb->Flush(effect);
}

bool SpriteBounds(const TwoDee::SpriteBuffer& buffer, float* left, float* top, float* right, float* bottom) {
  if (buffer.GetCount() == 0) return false;
  *left = *top = std::numeric_limits<float>::max();
  *right = *bottom = std::numeric_limits<float>::lowest();
  for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
    for (const TwoDee::SpritePoint& p : buffer.GetRecord(i).corners) {
      *left = std::min(*left, p.x);
      *top = std::min(*top, p.y);
      *right = std::max(*right, p.x);
      *bottom = std::max(*bottom, p.y);
    }
  }
  return true;
}

void DrawLimbPairs(SceneSpriteBuffers* scene, const qon::Matrix4& projection, SavedSceneFrame* saved,
                   const qon::Matrix4& savedProjection, const qon::ResourceHandle& effect,
                   const qon::ResourceHandle& maskEffect) {
  Renderer::PushRenderState();
  Renderer::SetRenderState(Renderer::kStateBlend, 1);
  SceneSpriteBuffers& old = saved->Buffers();
  if (old.pairsUsed > 0) {
    Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::ToMatrix16(savedProjection));
    const float viewLeft = saved->GetCameraX();
    const float viewRight = viewLeft + kSavedViewWidth;
    for (uint32_t i = 0; i < old.pairsUsed && i < kLimbPairs; ++i) {
      float left, top, right, bottom;
      if (!old.pairs[i].limb || !SpriteBounds(*old.pairs[i].limb, &left, &top, &right, &bottom)) continue;
      if (right <= viewLeft || left >= viewRight || bottom <= 0.0f || top >= kSavedViewHeight) continue;
      DrawLimbPair(old.pairs[i], effect, maskEffect);
    }
  }
  Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::ToMatrix16(projection));
  for (uint32_t i = 0; i < scene->pairsUsed; ++i) DrawLimbPair(scene->pairs[i], effect, maskEffect);
  Renderer::PopRenderState();
}

void SavedSceneFrame::Capture(SceneSpriteBuffers* scene, float cameraX) {
  Release();
  buffers_.layer = std::move(scene->layer);
  buffers_.object = std::move(scene->object);
  for (uint32_t i = 0; i < kLimbPairs; ++i) {
    buffers_.pairs[i].mask = std::move(scene->pairs[i].mask);
    buffers_.pairs[i].limb = std::move(scene->pairs[i].limb);
  }
  buffers_.pairsUsed = scene->pairsUsed;
  scene->pairsUsed = 0;
  cameraX_ = cameraX;
}

void SavedSceneFrame::MoveTo(SavedSceneFrame* target) {
  if (target == this) return;
  target->Capture(&buffers_, cameraX_);
  cameraX_ = 0.0f;
}

void SavedSceneFrame::Release() {
  buffers_.Release();
  cameraX_ = 0.0f;
}

}  // namespace scene
