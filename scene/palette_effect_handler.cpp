/*
 * Draws full-screen black or white covers and a lightning picture, taking its inputs from the
 * latest classic frame snapshot at each draw and keeping no effect state between frames. The pass
 * before the actors lays its covers behind them; the pass after them draws the lightning first, so
 * that an all-black palette hides it too. Both kinds of drawing queue quads in one shared sprite
 * buffer, flush them at once and clear it, since a quad left behind would show up in the next
 * flush.
 */
#include "scene/palette_effect_handler.h"

#include "classic/host/classic_frame_snapshot.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "runtime/hash_name.h"
#include "scene/costume.h"
#include "scene/effect_drawing.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene.h"
#include "scene/scene_actor.h"
#include "scene/scene_host.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace {

const qon::Colour kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const qon::Colour kWhite(1.0f, 1.0f, 1.0f, 1.0f);
constexpr uint8_t kLightningRed = 53, kLightningGreen = 58, kLightningBlue = 63;  // 6-bit components

}  // namespace

PaletteEffectHandler::PaletteEffectHandler(CustomGameStateManager* manager, const qon::ResourceHandle& room, Scene*)
    : ICustomGameStateHandler(manager),
      sprites_(std::make_unique<TwoDee::SpriteBuffer>(kSprites, TwoDee::SpriteBuffer::kSortNone, false, true)),
      room_(room) {}

// Defaulted here because the header only forward-declares SpriteBuffer, and unique_ptr needs the
// full type to delete it.
PaletteEffectHandler::~PaletteEffectHandler() = default;

void PaletteEffectHandler::DrawBeforeActors() {
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  // The flags are independent: with both set there are two draws, and the opaque white one ends up
  // on top.
  if (snapshot.midBlack != 0) DrawFullScreen(kBlack);
  if (snapshot.midMax != 0) DrawFullScreen(kWhite);
}

void PaletteEffectHandler::DrawAfterActors() {
  DrawLightning();
  if (vrask::ClassicFrameSnapshot::Latest().allBlack != 0) DrawFullScreen(kBlack);
}

// The whole target in clip space; the matrices come back afterwards, so the
// room renderer's later flushes see what they left.
void PaletteEffectHandler::DrawFullScreen(const qon::Colour& colour) {
  const Renderer::Matrix16 world = Renderer::GetMatrix(Renderer::kMatrixWorld);
  const Renderer::Matrix16 projection = Renderer::GetMatrix(Renderer::kMatrixProjection);
  Renderer::PushRenderState();
  Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
  Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::IdentityMatrix());
  // With both matrices at identity, (-1, -1) to (1, 1) spans clip space, so no room or window size
  // is needed.
  sprites_->AddSprite(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, colour.r, colour.g, colour.b, colour.a,
                      qon::ResourceHandle());
  sprites_->Flush(Renderer::GetDefaultEffect(false, false));
  sprites_->Clear();  // also when the effect did not begin
  Renderer::PopRenderState();
  Renderer::SetMatrix(Renderer::kMatrixWorld, world);
  Renderer::SetMatrix(Renderer::kMatrixProjection, projection);
}

int32_t PaletteEffectHandler::ChooseLightningFrame() const {
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  if (snapshot.presentationRoom != kLightningRoom) return -1;
  uint8_t r = 0, g = 0, b = 0;
  snapshot.PaletteRgb(kLightningEntry, &r, &g, &b);
  // The match is exact: (53, 58, 62) already gives no lightning.
  if (r != kLightningRed || g != kLightningGreen || b != kLightningBlue) return -1;
  // Without actor 7 in the scene the first frame shows.
  SceneHost* host = GetGame();
  Scene* scene = host != nullptr ? host->GetScene() : nullptr;
  SceneActor* actor = scene != nullptr ? scene->GetActorSlots()->Get(kLightningActor) : nullptr;
  const Costume* costume = actor != nullptr ? actor->GetCostume() : nullptr;
  // A missing host, scene, actor or costume ends up as -1 here, which is below kBrightLimbFrame
  // and so picks frame 0. Limb frame 8 also gives 0, and 9 gives 1.
  const int32_t limbFrame = costume != nullptr ? costume->GetLimbFrame(kLightningActor, kLightningLimb) : -1;
  return limbFrame >= kBrightLimbFrame ? 1 : 0;
}

void PaletteEffectHandler::DrawLightning() {
  const int32_t chosen = ChooseLightningFrame();
  if (chosen < 0) return;
  const Room* room = GetReadyRoom(room_);
  const SpriteFrameList* frames =
      room != nullptr ? room->FindFrameList(static_cast<int32_t>(qon::HashName("Lightning"))) : nullptr;
  // A list with one frame draws nothing when frame 1 is chosen; it does not fall back to frame 0.
  if (frames == nullptr || static_cast<uint32_t>(chosen) >= frames->Count()) return;
  const SpriteFrame& frame = *frames->At(static_cast<uint32_t>(chosen));
  const qon::ScaleOffset& t = room->toClassic;
  if (const TwoDee::CompoundSurface* surface = TwoDee::GetReadyCompoundSurface(frame.compoundSurface)) {
    surface->Draw(sprites_.get(), effect_drawing::PicturePlacement(*room), 0.0f, kWhite);
  } else {
    // The corner takes scale and offset, the size only the scale; adding the offset to the size
    // would count it twice.
    const qon::Vector2 a = t.TransformPoint(qon::Vector2(frame.x, frame.y));
    float u0, v0, u1, v1;
    frame.GetUV(&u0, &v0, &u1, &v1);
    sprites_->AddSprite(a.x, a.y, a.x + static_cast<float>(frame.width) * t.scale.x,
                        a.y + static_cast<float>(frame.height) * t.scale.y, 0.0f, u0, v0, u1, v1, 1.0f, 1.0f, 1.0f,
                        1.0f, frame.texture);
  }
  effect_drawing::FlushInRoom(GetGame(), sprites_.get());
  sprites_->Clear();
}
