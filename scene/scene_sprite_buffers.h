#pragma once
// The sprite buffers a room renderer fills each frame: the layer buffer (the
// room's background pictures), the object buffer, and 64 limb pairs {mask,
// limb} of 16 sprites each, one pair per drawn limb. All are created once per
// scene and cleared, never reallocated, per frame. A frame's limbs past the
// 64th pair and sprites past a buffer's capacity are not drawn.
//
// SavedSceneFrame keeps the previous room's buffers through a scrolling room
// change, so its last picture can be drawn beside the new room until the
// scroll ends. Needs the renderer's resource types (the buffers' streams).

#include <cstdint>
#include <memory>

#include "render/render_state.h"
#include "runtime/matrix4.h"
#include "runtime/resource_handle.h"
#include "scene/uncovered_area.h"
#include "twodee/sprite_buffer.h"

namespace scene {

inline constexpr uint32_t kLimbPairs = 64;
inline constexpr uint32_t kLayerSprites = 64;   // per frame, layer pictures' parts and objects each
inline constexpr uint32_t kLimbPairSprites = 16;

struct LimbPair {
  std::unique_ptr<TwoDee::SpriteBuffer> mask;  // white limb quad, then the covering pictures
  std::unique_ptr<TwoDee::SpriteBuffer> limb;
};

struct SceneSpriteBuffers {
  std::unique_ptr<TwoDee::SpriteBuffer> layer;
  std::unique_ptr<TwoDee::SpriteBuffer> object;
  LimbPair pairs[kLimbPairs];
  uint32_t pairsUsed = 0;

  void Create();        // every buffer at its capacity: no depth sort, plain records, kept after a flush
  LimbPair* TakePair(); // the frame's next pair; null once all 64 are taken (that limb is not drawn)
  void ClearPairs();    // empties the pairs used this frame; none used
  void Release();       // deletes every buffer; none used
  bool HasBuffers() const { return layer != nullptr; }
};

// Draws one limb masked by what covers it, in three flushes over the
// destination alpha: the mask pictures write alpha only; the limb's alpha
// multiplies it (source factor: destination alpha); the limb's colour is then
// blended with that alpha. Leaves the colour mask at RGB and the factors at
// (destination alpha, one minus destination alpha); the caller brackets it
// with a pushed state block. The buffers keep their sprites.
void DrawLimbPair(LimbPair& pair, const qon::ResourceHandle& effect, const qon::ResourceHandle& maskEffect);

class SavedSceneFrame {
 public:
  ~SavedSceneFrame() { Release(); }

  // Releases what it holds, then takes over every buffer of `scene` (left with
  // none and no pairs used) and remembers the scene's camera x.
  void Capture(SceneSpriteBuffers* scene, float cameraX);
  void MoveTo(SavedSceneFrame* target);  // the target's content is released first; this one is left empty
  void Release();                        // deletes the buffers; count and camera x 0

  const SceneSpriteBuffers& Buffers() const { return buffers_; }
  SceneSpriteBuffers& Buffers() { return buffers_; }
  float GetCameraX() const { return cameraX_; }

 private:
  SceneSpriteBuffers buffers_;
  float cameraX_ = 0.0f;
};

// The bounding rectangle of every corner of the buffer's sprites (room units);
// false when the buffer holds none.
bool SpriteBounds(const TwoDee::SpriteBuffer& buffer, float* left, float* top, float* right, float* bottom);

// A point through `world` then `projection` (row vectors), into clip space
// (x right, y up, divided by w).
void ToClip(const Renderer::Matrix16& world, const Renderer::Matrix16& projection, float x, float y, float* clipX,
            float* clipY);

// What of clip space (-1 to 1 both ways) the buffer's opaque sprites leave
// uncovered through `world` and `projection` (drawn first, they leave nothing
// of what was there before where they cover): no rectangle when they cover it
// all. Opaque: axis-aligned, alpha 1 at every corner and a picture whose every
// texel is opaque. Exact: sprites that meet must share their edges, or the
// seam counts as uncovered. Parts apart stay apart up to the area's most
// rectangles; past that the closest are joined. Past 16 opaque sprites the
// whole of clip space is answered.
UncoveredArea UncoveredClipArea(const TwoDee::SpriteBuffer& buffer, const Renderer::Matrix16& world,
                                const Renderer::Matrix16& projection);

// The actors' draw: in a pushed state block with blending on, the saved
// room's pairs with its projection (only those whose limbs lie in its last
// classic view, saved camera x to + 320 by 200 rows), then this frame's pairs
// in queue order with the room's projection.
void DrawLimbPairs(SceneSpriteBuffers* scene, const qon::Matrix4& projection, SavedSceneFrame* saved,
                   const qon::Matrix4& savedProjection, const qon::ResourceHandle& effect,
                   const qon::ResourceHandle& maskEffect);

}  // namespace scene
