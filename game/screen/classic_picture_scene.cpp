/*
 * Draws the classic surface as one sprite stretched over the frame, and answers costume questions
 * from the latest classic snapshot. The sprite is added and flushed within the same Draw, so the
 * buffer needs room for one only.
 */
#include "game/screen/classic_picture_scene.h"

#include "classic/host/classic_frame_snapshot.h"
#include "game/screen/game_rendering.h"
#include "render/render_resources.h"
#include "twodee/sprite_buffer.h"

ClassicPictureScene::ClassicPictureScene(GameRendering* rendering)
    : rendering_(rendering),
      buffer_(std::make_unique<TwoDee::SpriteBuffer>(1, TwoDee::SpriteBuffer::kSortNone, false, true)) {}

ClassicPictureScene::~ClassicPictureScene() = default;

void ClassicPictureScene::Draw(EffectObject*) {
  // The sprite takes only the 320 by 144 corner of the texture, so its far edges are fractions of
  // the texture's size.
  const float u = 320.0f / GameRendering::kClassicTextureWidth;
  const float v = kRoomRows / GameRendering::kClassicTextureHeight;
  buffer_->AddSprite(0, 0, kFrameWidth, kFrameHeight, 1.0f, 0, 0, u, v, 1, 1, 1, 1, rendering_->GetClassicSurface());
  buffer_->Flush(Renderer::GetDefaultEffect(true, true));
}

int32_t ClassicPictureScene::GetActorCostume(int32_t actor) {
  // -1 stands both for no snapshot yet and for an actor the snapshot does not hold.
  if (!vrask::ClassicFrameSnapshot::IsCreated()) return -1;
  const vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
  const int index = latest.FindActorIndex(actor);
  return index < 0 ? -1 : latest.Actor(index).costume;
}
