/*
 * Turns a frame snapshot into sprites and flushes them, in two phases that share the same buffers.
 * SetupProjection decides whether the frame is prepared at all, places the camera, then fills the
 * layer and object buffers and a mask and limb buffer for each drawn limb. Draw flushes those
 * buffers, with a saved frame's layer and objects going out before this room's. When
 * SetupProjection returns early the buffers keep their contents, so Draw repeats them. Objects
 * have to be queued before actors, because limb masks are built from the list of queued objects.
 */
#include "scene/scene2d.h"

#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/texture_cache.h"
#include "runtime/resource_manager.h"
#include "runtime/vector3.h"
#include "scene/costume.h"
#include "scene/custom_game_state_manager.h"
#include "scene/effect_object.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene_queue_rules.h"
#include "twodee/compound_surface.h"
#include "twodee/twodee_resources.h"

namespace {

// Room set aside at construction so that queueing rarely has to allocate; it is no limit, and a
// 33rd object just makes the vector grow.
constexpr uint32_t kReservedObjects = 32;
constexpr int32_t kHeldActor = 2;  // the 94 -> 59 hold waits for this actor
const qon::Colour kWhite(1.0f, 1.0f, 1.0f, 1.0f);

int32_t g_lastPreparedRoom = 0;  // shared by every scene

// Converts centre and half size to top left and full size: centre (8, 16) with half size (8, 16)
// becomes x 0, y 0, 16 wide and 32 high.
TwoDee::Rect ToSpriteRect(const qon::Rect& r) {
  return TwoDee::Rect(r.centre.x - r.halfSize.x, r.centre.y - r.halfSize.y, 2.0f * r.halfSize.x,
                      2.0f * r.halfSize.y);
}

TwoDee::Placement RoomPlacement(const Room& room) {
  TwoDee::Placement placement;
  placement.scaleX = room.toClassic.scale.x;
  placement.scaleY = room.toClassic.scale.y;
  placement.x = room.toClassic.offset.x;
  placement.y = room.toClassic.offset.y;
  return placement;
}

bool WearsRaisedCostume(uint32_t costume) { return costume == 367 || costume == 368; }

}  // namespace

void Scene2d::ResetSharedRoom() { g_lastPreparedRoom = 0; }

Scene2d::Scene2d(const qon::ResourceHandle& room, RoomAssetCache* cache, Renderer::TextureCache* textures)
    : Scene(room, cache), textures_(textures != nullptr ? textures : &Renderer::TextureCache::Get()) {
  maskEffect_ = Renderer::GetEffect(kMaskEffect);
  // Without a resource manager, or with a null effect handle, the load is skipped and construction
  // goes on.
  if (qon::ResourceManager* manager = Renderer::GetRenderResourceManager(); manager != nullptr && !maskEffect_.IsNull()) {
    manager->EnsureLoaded(maskEffect_);
  }
  buffers_.Create();
  queued_.reserve(kReservedObjects);
}

Scene2d::~Scene2d() = default;

const Room* Scene2d::GetRoom() const { return GetReadyRoom(room_); }

void Scene2d::CaptureFrame(scene::SavedSceneFrame* saved) { saved->Capture(&buffers_, view_.cameraX); }

void Scene2d::AdoptFrame(scene::SavedSceneFrame* saved) { saved->MoveTo(&saved_); }

// --- Queue phase ---

void Scene2d::SetupProjection(const float viewSize[2], float seconds, const vrask::ClassicFrameSnapshot& snapshot,
                              CustomGameStateManager* manager) {
  // Tested before the hold, so a scene that has had no Update leaves g_lastPreparedRoom alone.
  if (view_.skip) return;
  // Returning here touches neither the buffers nor the view, so Draw shows the last prepared
  // sprites again.
  if (scene::HoldsLastFrame(&g_lastPreparedRoom, snapshot.presentationRoom, slots_.Get(kHeldActor) != nullptr)) return;
  const Room* room = GetRoom();
  if (room == nullptr || !buffers_.HasBuffers()) return;  // nothing to draw into

  // The saved frame's camera x is an input here, so the saved frame may be released only after
  // this call.
  const bool scrollEnded =
      view_.Prepare(viewSize[0], viewSize[1], seconds, SceneCameraTarget(snapshot), snapshot.WipeX(), snapshot.WipeY(),
                    static_cast<float>(room->GetClassicHeight()), saved_.GetCameraX());
  if (scrollEnded) saved_.Release();

  buffers_.layer->Clear();
  buffers_.object->Clear();
  // Cleared together with the object buffer: a stale entry would let AddMasks mask limbs with an
  // object of an earlier frame.
  queued_.clear();
  // This has to run before QueueActors, since AddMasks walks the objects it puts in queued_.
  QueueRoomLayer(snapshot, manager);
  if (manager) manager->OnLayersQueued();
  QueueActors(snapshot, manager);
  if (manager) manager->OnActorsQueued();
}

void Scene2d::QueueRoomLayer(const vrask::ClassicFrameSnapshot& snapshot, CustomGameStateManager* manager) {
  // Dereferenced without a test; SetupProjection has already returned if the room is not ready.
  const Room& room = *GetRoom();
  const qon::ResourceHandle& background = room.GetBackground().surface;
  // A background that is not ready yet adds no sprites, but the objects below are queued all the
  // same.
  if (const TwoDee::CompoundSurface* surface = TwoDee::GetReadyCompoundSurface(background)) {
    surface->Draw(buffers_.layer.get(), RoomPlacement(room), 0.0f, scene::LayerColour(snapshot));
  }
  if (manager) manager->OnBeginLayerObjects();
  for (int i = 0; i < snapshot.RoomObjectCount(); ++i) {
    const vrask::ClassicRoomObject& entry = snapshot.RoomObject(i);
    // Keeps the low 16 bits, so a negative number such as -1 is looked up as 65535 and not as
    // 4294967295.
    const uint32_t number = static_cast<uint16_t>(entry.object);
    const RoomObject* object = room.FindObject(number);
    if (object == nullptr || !object->IsDrawn(entry.visible)) continue;
    const int32_t index = entry.state;  // the image of the object's state; state 0 has none
    // Both ends are checked: an object with one image accepts index 0, while -1 and 1 are skipped.
    if (index < 0 || index >= object->GetImageCount()) continue;
    const RoomObjectImage* image = object->GetImage(index);
    const TwoDee::Rect bounds =
        scene::ObjectBounds(entry.x, entry.y, image->GetPosition(), image->GetSize(), room.toClassic.scale);
    // The same bounds go to the sprite below and to this list, so the object's mask picture later
    // lands exactly on its drawn picture.
    queued_.push_back({qon::Rect::FromPositionSize(bounds.x, bounds.y, bounds.width, bounds.height), image});
    const TwoDee::Rect uv = ToSpriteRect(image->uv);
    buffers_.object->AddSpriteRect(bounds, 0.0f, image->texture, uv, scene::ObjectColour(snapshot, static_cast<int32_t>(number)));
    if (manager) {
      manager->OnObjectQueued(static_cast<int32_t>(number), 0, bounds.x, bounds.y, bounds.GetRight(),
                              bounds.y + bounds.height, 0.0f, uv.x, uv.y, uv.GetRight(), uv.y + uv.height,
                              &background);
    }
  }
  if (manager) manager->OnEndLayerObjects();
}

void Scene2d::QueueActors(const vrask::ClassicFrameSnapshot& snapshot, CustomGameStateManager* manager) {
  // Gives the pairs back to the frame; without it TakePair would run out after a few frames.
  buffers_.ClearPairs();
  int order[scene::kSceneActorSlots];
  // Pairs are taken in this order, so the depth sort also settles which limbs lose out when the
  // pairs run out.
  const int count = scene::SortActorsByDepth(snapshot, order);
  for (int k = 0; k < count; ++k) {
    const vrask::ClassicActorEntry& entry = snapshot.Actor(order[k]);
    SceneActor* actor = slots_.Get(entry.actor);
    // An actor without a slot is passed over, and so is one the white flash hides.
    if (actor == nullptr || !scene::IsActorDrawnInFlash(snapshot.midMax != 0, entry.costume)) continue;
    QueueActor(snapshot, *actor, manager);
  }
}

void Scene2d::QueueActor(const vrask::ClassicFrameSnapshot& snapshot, SceneActor& actor,
                         CustomGameStateManager* manager) {
  // Number, costume and mask layer come from the entry the actor holds; the snapshot passed in is
  // used for the tint alone.
  const vrask::ClassicActorEntry& held = actor.Held();
  const uint32_t number = held.actor;
  const uint32_t costumeNumber = held.costume;
  const qon::Vector2 scale = actor.GetScale();
  if (Costume* costume = actor.GetCostume()) {
    const qon::Colour tint = scene::ComputeActorTint(snapshot, number, costumeNumber);
    qon::Vector2 pos = actor.GetPosition();
    // y grows downwards, so feet at 120 move to 120.5. The changed y is also what the limb sprite
    // and the limb callback receive.
    if (WearsRaisedCostume(costumeNumber)) pos.y += 0.5f;
    for (uint32_t i = 0; i < static_cast<uint32_t>(scene::kSceneActorLimbs); ++i) {
      const scene::SceneLimbState& limb = actor.Motion().Limb(static_cast<int>(i));
      if (!limb.playing) continue;
      const qon::ResourceHandle* texture = costume->GetLimbTexture(number, i);
      const qon::Rect rect = costume->GetLimbRect(number, i);
      // Picture centre and limb offset are both scaled before the actor's place is added. Centre
      // (8, 16), offset (-8, -32), scale 1 and an actor at (150, 120) give (150, 104); with half
      // size (8, 16) the sprite starts at (142, 88).
      const qon::Vector2 centre(rect.centre.x * scale.x + limb.offsetX * scale.x + pos.x,
                                rect.centre.y * scale.y + limb.offsetY * scale.y + pos.y);
      const qon::Vector2 half(rect.halfSize.x * scale.x, rect.halfSize.y * scale.y);
      const TwoDee::Rect dest(centre.x - half.x, centre.y - half.y, 2.0f * half.x, 2.0f * half.y);
      scene::LimbPair* pair = buffers_.TakePair();
      if (pair == nullptr) continue;  // past the frame's 64 limbs: not drawn
      // The mask starts as the limb's own rectangle in white. With zPlane 0 it stays that way and
      // nothing hides the limb; otherwise the pictures of that mask layer are added on top.
      pair->mask->AddSpriteRect(dest, 0.0f, Renderer::GetWhiteTexture(), TwoDee::Rect{}, kWhite);
      if (held.zPlane != 0) AddMasks(static_cast<uint32_t>(held.zPlane), pair->mask.get());
      const TwoDee::Rect uv = ToSpriteRect(costume->GetLimbUV(number, i));
      pair->limb->AddSpriteRect(dest, pos.y, *texture, uv, tint);
      if (manager) {
        manager->OnActorLimbQueued(static_cast<int32_t>(costumeNumber), static_cast<int32_t>(i),
                                   qon::Vector2(dest.x, dest.y), qon::Vector2(dest.width, dest.height), 0.0f,
                                   qon::Vector2(uv.x, uv.y), qon::Vector2(uv.GetRight(), uv.y + uv.height), pos.y,
                                   texture);
      }
    }
  }
  // Outside the costume test, so an actor with no costume is still reported. The position is the
  // actor's own, without the half unit added above.
  if (manager) {
    const qon::Vector3 position(actor.GetPosition().x, actor.GetPosition().y, 0.0f);
    manager->OnActorQueued(&held, &position, &scale);
  }
}

// Adds the room's pictures of one mask layer, then those of the queued objects that have the
// layer. A layer found in neither adds nothing, which leaves the limb whole.
void Scene2d::AddMasks(uint32_t maskLayer, TwoDee::SpriteBuffer* mask) {
  const Room& room = *GetRoom();
  if (const RoomBackgroundLayer* layer = room.FindBackgroundLayer(maskLayer)) {
    if (const TwoDee::CompoundSurface* surface = TwoDee::GetReadyCompoundSurface(layer->surface)) {
      surface->Draw(mask, RoomPlacement(room), 0.0f, kWhite);
    }
  }
  // Objects are not tested for overlap with the limb; one that lies elsewhere still adds its
  // sprite.
  for (const SceneQueuedObject& object : queued_) {
    const RoomImageLayer* layer = object.image->FindLayer(maskLayer);
    if (layer == nullptr) continue;
    mask->AddSpriteRect(ToSpriteRect(object.bounds), 0.0f, layer->texture, ToSpriteRect(layer->uv), kWhite);
  }
}

// --- Draw phase ---

scene::UncoveredArea Scene2d::GetUncoveredArea() const {
  const TwoDee::SpriteBuffer* saved = saved_.Buffers().layer.get();
  // A missing layer buffer, as after CaptureFrame, also counts as covering nothing.
  if (!buffers_.layer || (saved != nullptr && saved->GetCount() > 0)) return scene::UncoveredArea::Whole();
  return scene::UncoveredClipArea(*buffers_.layer, Renderer::GetMatrix(Renderer::kMatrixWorld),
                                  Renderer::ToMatrix16(view_.projection));
}

void Scene2d::FlushLayer(TwoDee::SpriteBuffer* buffer, const qon::Matrix4& projection) {
  // Lets Draw pass the saved buffers without asking whether there is a saved frame.
  if (buffer == nullptr) return;
  // The push and pop keep this projection from reaching the handlers' passes, which run between
  // the flushes.
  Renderer::PushRenderState();
  Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::ToMatrix16(projection));
  buffer->Flush(Renderer::GetDefaultEffect(false, false));
  Renderer::PopRenderState();
}

void Scene2d::Draw(EffectObject* actorEffect, CustomGameStateManager* manager) {
  textures_->AgeUploaded();
  // The previous room goes first, so this room's picture covers it where the two overlap.
  FlushLayer(saved_.Buffers().layer.get(), view_.savedProjection);
  FlushLayer(buffers_.layer.get(), view_.projection);
  if (manager) manager->DrawAfterBackground();
  FlushLayer(saved_.Buffers().object.get(), view_.savedProjection);
  FlushLayer(buffers_.object.get(), view_.projection);
  if (manager) manager->DrawAfterObjects();
  if (manager) manager->DrawBeforeActors();
  qon::ResourceHandle effect = Renderer::GetDefaultEffect(false, false);
  // A handler's effect replaces the default for the limbs only; the layers and objects above are
  // already flushed.
  if (actorEffect != nullptr) {
    actorEffect->Apply();
    effect = actorEffect->effect;
  }
  scene::DrawLimbPairs(&buffers_, view_.projection, &saved_, view_.savedProjection, effect, maskEffect_);
  if (manager) manager->DrawAfterActors();
  // Comes after the last flush, so a picture uploaded here can first show in the next Draw.
  textures_->UploadDecoded();
}
