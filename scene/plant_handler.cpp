/*
 * Builds a patch of plants from one room node and draws it. The constructor reads the payload in a
 * fixed order: variants first, then the shared speed and strength, then Layout, which needs the
 * variants' heights. Layout fills plants_ in generator order and order_ with indices sorted by
 * bottom edge; neither changes afterwards. DrawBeforeActors walks order_ and gives each plant its
 * own effect parameters and flush. A step that bails out leaves a member empty or null, and
 * drawing checks for that instead of reporting an error.
 */
#include "scene/plant_handler.h"

#include <algorithm>
#include <cmath>

#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/random.h"
#include "runtime/resource_manager.h"
#include "scene/effect_drawing.h"
#include "scene/effect_parameters.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene_host.h"
#include "twodee/sprite_buffer.h"

namespace {

// Plant node payload fields (byte offsets).
constexpr uint32_t kX = 8, kY = 12, kVariantHashes = 16, kSeed = 36, kCount = 40, kWidth = 44, kHeight = 48;
constexpr uint32_t kScaleMin = 52, kScaleMax = 56, kSpeedX = 60, kStrengthX = 64, kSpeedY = 68, kStrengthY = 72;
constexpr uint32_t kPhaseFactor = 76;
constexpr float kTwoPi = 6.2831855f;

// Taking the remainder by 10001, not 10000, makes 1.0 reachable: a remainder of 10000 gives 1.0,
// and 5000 gives 0.5.
float Fraction() { return static_cast<float>(qon::Random::Next() % 10001) / 10000.0f; }

void SetVector2(Renderer::RNativeEffect* effect, uint32_t id, float x, float y) {
  const float v[2] = {x, y};
  effect->SetValue(id, v);
}

}  // namespace

PlantHandler::PlantHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
    : RoomNodeHandler(manager, node, scale) {
  // Returning here leaves sprites_ null and plants_ empty, so DrawBeforeActors does nothing for
  // this node.
  if (!effect_drawing::HoldsPayload(node, kNodeBytes, "PlantHandler")) return;
  effect_ = Renderer::GetEffect(kEffect);
  if (qon::ResourceManager* resources = Renderer::GetRenderResourceManager(); resources != nullptr && !effect_.IsNull()) {
    resources->EnsureLoaded(effect_);
  }
  if (Renderer::GetRenderResourceManager() != nullptr) {
    sprites_ = std::make_unique<TwoDee::SpriteBuffer>(1, TwoDee::SpriteBuffer::kSortNone, false, true);
  }
  SceneHost* host = GetGame();
  const qon::ResourceHandle roomHandle = host != nullptr ? host->GetCurrentRoom() : qon::ResourceHandle();
  if (const Room* room = GetReadyRoom(roomHandle)) {
    // A skipped variant keeps its slot with a null texture and zero size. Closing the gap would
    // shift the later variants away from the indices that Layout draws.
    for (uint32_t i = 0; i < kVariants; ++i) {
      const int32_t hash = static_cast<int32_t>(qon::LoadLE32(node.payload + kVariantHashes + 4 * i));
      const SpriteFrameList* list = room->FindFrameList(hash);
      if (list == nullptr || list->Count() == 0) continue;
      const SpriteFrame& frame = *list->At(0);
      const auto* surface = static_cast<const Renderer::RNativeSurface*>(frame.texture.GetIfReady());
      if (surface == nullptr || surface->GetWidth() == 0) continue;  // not loaded, or a file that did not decode
      Variant& v = variants_[i];
      v.texture = frame.texture;
      frame.GetUV(&v.uMin, &v.vMin, &v.uMax, &v.vMax);
      // The extent is taken as an absolute value, so a mirrored frame still has a positive size. A
      // frame spanning half of a 64 pixel wide texture is 32 pixels wide.
      v.width = static_cast<float>(surface->GetWidth()) * std::fabs(v.uMax - v.uMin);
      v.height = static_cast<float>(surface->GetHeight()) * std::fabs(v.vMax - v.vMin);
    }
  }
  speed_[0] = qon::LoadLEFloat(node.payload + kSpeedX);
  speed_[1] = qon::LoadLEFloat(node.payload + kSpeedY);
  strength_[0] = qon::LoadLEFloat(node.payload + kStrengthX);
  strength_[1] = qon::LoadLEFloat(node.payload + kStrengthY);
  Layout(node.payload, scale);
}

// Defined here because the header only forward-declares SpriteBuffer, and unique_ptr needs the
// complete type to delete it.
PlantHandler::~PlantHandler() = default;

void PlantHandler::Layout(const uint8_t* payload, float roomScale) {
  // Read as signed, so a stored 0xFFFFFFFF is -1 and gives no plants.
  const int32_t n = static_cast<int32_t>(qon::LoadLE32(payload + kCount));
  if (n <= 0) return;
  if (n > kMaxPlants) {
    qon::DebugLog("PlantHandler: node %u asks for %d plants, more than %d; no plants\n", GetNode().nodeId, n,
                  kMaxPlants);
    return;
  }
  const float W = qon::LoadLEFloat(payload + kWidth);
  const float H = qon::LoadLEFloat(payload + kHeight);
  const float smallest = qon::LoadLEFloat(payload + kScaleMin);
  const float largest = qon::LoadLEFloat(payload + kScaleMax);
  const float phaseFactor = qon::LoadLEFloat(payload + kPhaseFactor);
  // Only the centre is scaled by the room; W and H are used as stored. With x 500, scale 0.5 and
  // width 100, the centre is 250 and x0 is 200.
  const float centreX = qon::LoadLEFloat(payload + kX) * roomScale;
  const float centreY = qon::LoadLEFloat(payload + kY) * roomScale;
  const float x0 = centreX - W * 0.5f;
  const float y0 = centreY - H * 0.5f;
  // One plant has no spacing to divide: it stands at the patch centre.
  const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;

  // This restarts the shared generator, so whatever was drawn from it earlier has no effect on the
  // layout.
  qon::Random::Seed(qon::LoadLE32(payload + kSeed));
  plants_.resize(static_cast<size_t>(n));
  std::vector<float> keys(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // The number and order of these draws fix the layout: adding, dropping or swapping one changes
    // the patches that existing seeds produce. They are also made for a single plant, which
    // ignores r1 and r2.
    const float r1 = Fraction();
    const float r2 = Fraction();
    const float r3 = Fraction();
    const float p1 = static_cast<float>(qon::Random::Next() % 10001) * kTwoPi / 10000.0f;
    const float p2 = static_cast<float>(qon::Random::Next() % 10001) * kTwoPi / 10000.0f;
    const uint32_t v = static_cast<uint32_t>(qon::Random::Next()) % kVariants;
    Plant& plant = plants_[static_cast<size_t>(i)];
    plant.scale = smallest + (largest - smallest) * r3;
    const float bottom = n > 1 ? H * r2 + y0 : centreY;
    // Each plant gets its own band, one step wide and centred on i * step * W. With three plants
    // over 100 pixels, plant 1 lands 25 to 75 pixels from x0, while plant 0 may reach 25 pixels
    // left of it.
    plant.x = n > 1 ? (r1 - 0.5f) * step * W + static_cast<float>(i) * step * W + x0 : centreX;
    // The random height places the foot, and y is the centre above it: a foot at 400 with height
    // 32 and scale 1.5 gives y 376.
    plant.y = bottom - variants_[v].height * 0.5f * plant.scale;
    plant.phaseX = p1 * phaseFactor;
    plant.phaseY = p2 * phaseFactor;
    plant.variant = v;
    keys[static_cast<size_t>(i)] = plant.y + variants_[v].height * 0.5f * plant.scale;
  }
  order_.resize(static_cast<size_t>(n));
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Sorting indices leaves plants_ untouched, and the stable sort keeps plants with equal feet in
  // index order.
  std::stable_sort(order_.begin(), order_.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
}

void PlantHandler::DrawBeforeActors() {
  SceneHost* host = GetGame();
  if (host == nullptr || host->IsClassicShown() || !sprites_ || plants_.empty()) return;
  auto* effect = static_cast<Renderer::RNativeEffect*>(effect_.GetIfReady());
  const qon::ResourceHandle roomHandle = host->GetCurrentRoom();
  const Room* room = GetReadyRoom(roomHandle);
  if (effect == nullptr || room == nullptr) return;
  const RoomEffectParameterIds& ids = RoomEffectParameters();
  // Speed and strength are the same for the whole patch, so they are set once, outside the loop.
  SetVector2(effect, ids.speed, speed_[0], speed_[1]);
  SetVector2(effect, ids.strength, strength_[0], strength_[1]);
  // Picture pixels reach the room renderer's units through the room's transform.
  const qon::ScaleOffset& t = room->toClassic;
  const qon::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
  for (uint32_t index : order_) {
    const Plant& plant = plants_[index];
    const Variant& v = variants_[plant.variant];
    SetVector2(effect, ids.uvPos, v.uMin, v.vMin);
    SetVector2(effect, ids.uvSize, v.uMax - v.uMin, v.vMax - v.vMin);
    const float halfW = v.width * 0.5f * plant.scale, halfH = v.height * 0.5f * plant.scale;
    const float left = (plant.x - halfW) * t.scale.x + t.offset.x, right = (plant.x + halfW) * t.scale.x + t.offset.x;
    const float top = (plant.y - halfH) * t.scale.y + t.offset.y, bottom = (plant.y + halfH) * t.scale.y + t.offset.y;
    sprites_->AddSprite(left, top, right, bottom, 0.0f, v.uMin, v.vMin, v.uMax, v.vMax, white.r, white.g, white.b,
                        white.a, v.texture);
    // The phase is an effect parameter, not part of the sprite, so plants cannot share a flush. It
    // has to be set and committed before the flush that uses it.
    SetVector2(effect, ids.phase, plant.phaseX, plant.phaseY);
    effect->CommitParameters();
    effect_drawing::FlushInRoom(host, sprites_.get(), effect_);
    sprites_->Clear();  // an effect that did not begin leaves its sprite behind
  }
}
