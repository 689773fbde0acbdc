/*
 * Manages the sprite buffers of a room, draws its limbs through a mask held in destination alpha,
 * and finds which parts of the target opaque sprites leave uncovered. Create makes the buffers,
 * TakePair hands out limb pairs to fill, and ClearPairs empties them for reuse. Capture moves
 * everything into a SavedSceneFrame, after which the scene needs Create again. UncoveredClipArea
 * projects the opaque sprites to clip rectangles, cuts a grid along their edges and merges the
 * open cells into a short list.
 */
#include "scene/scene_sprite_buffers.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "render/gl_state_block.h"
#include "render/render_state.h"
#include "render/rnative_surface.h"
#include "render/texture_record.h"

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

// Hands out pairs in array order, and the array keeps ownership. Null means that all are in use or
// that the buffers are absent, as after Release or Capture, so callers must test the result.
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

// Needs blending switched on and a target with an alpha channel, and leaves its colour mask and
// factors set, so the caller saves and restores the state. The limb is flushed twice, so its
// sprites must outlast the first flush. With limb alpha 0.5 and mask 0.5 the stored alpha is 0.25,
// and the colour becomes a quarter limb and three quarters background.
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
  // The source factor is still destination alpha from step 2, and the colour-only mask keeps that
  // alpha unchanged while the limb is drawn.
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorOneMinusDestinationAlpha);
  pair.limb->Flush(effect);
}

// An empty buffer returns false and leaves the outputs unwritten, so they may be read only after
// true. The extremes start inverted so that the first corner replaces them; lowest() is needed
// because min() is the smallest positive float.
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

// Treats (x, y) as a row vector with z = 0, the translation standing in elements 12 and 13. The
// world z is ignored, so the result holds where z does not feed the projection's x, y or w.
void ToClip(const Renderer::Matrix16& world, const Renderer::Matrix16& projection, float x, float y, float* clipX,
            float* clipY) {
  const float wx = x * world[0] + y * world[4] + world[12], wy = x * world[1] + y * world[5] + world[13];
  const float ww = x * world[3] + y * world[7] + world[15];
  const float cx = wx * projection[0] + wy * projection[4] + ww * projection[12];
  const float cy = wx * projection[1] + wy * projection[5] + ww * projection[13];
  const float cw = wx * projection[3] + wy * projection[7] + ww * projection[15];
  // A zero w would divide by zero; the point is then returned undivided.
  const float w = cw != 0.0f ? cw : 1.0f;
  *clipX = cx / w;
  *clipY = cy / w;
}

namespace {

// A texture that is not ready counts as not opaque, so its sprite is left out of the covers and
// its area may be reported as uncovered.
bool OpaqueSprite(const TwoDee::SpriteRecord& sprite) {
  for (const qon::Colour& colour : sprite.colours) {
    // Written as a negated >= so that a NaN alpha is refused too.
    if (!(colour.a >= 1.0f)) return false;
  }
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(sprite.texture.GetIfReady());
  const Renderer::TextureRecord* texture = surface != nullptr ? surface->GetTextureRecord() : nullptr;
  if (texture == nullptr || !texture->opaque) return false;
  const TwoDee::SpritePoint* c = sprite.corners;
  // A tilted sprite would not fill the rectangle that UncoveredClipArea builds from corners 0 and
  // 2.
  return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x;  // axis-aligned
}

float Area(const ClipRect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); }

ClipRect Bound(const ClipRect& a, const ClipRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The cells of the grid that `xs` and `ys` cut clip space into which no
// rectangle of `covers` holds (its centre tells, as no edge crosses a cell),
// as rectangles: each band's runs of open cells, a run joined to the one of
// the band below when both span the same columns.
std::vector<ClipRect> OpenRuns(const std::vector<float>& xs, const std::vector<float>& ys,
                               const std::vector<ClipRect>& covers) {
  const auto open = [&](size_t i, size_t j) {
    const float cx = (xs[i] + xs[i + 1]) * 0.5f, cy = (ys[j] + ys[j + 1]) * 0.5f;
    return std::none_of(covers.begin(), covers.end(), [&](const ClipRect& r) {
      return cx >= r.x0 && cx <= r.x1 && cy >= r.y0 && cy <= r.y1;
    });
  };
  std::vector<ClipRect> runs;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      if (!open(i, j)) continue;
      // end is the index of the run's right edge and also of the next cell to test.
      size_t end = i + 1;
      while (end + 1 < xs.size() && open(end, j)) ++end;
      const ClipRect run{xs[i], ys[j], xs[end], ys[j + 1]};
      // Exact comparison works because both sides are copies of the same grid values.
      const auto below = std::find_if(runs.begin(), runs.end(), [&](const ClipRect& r) {
        return r.x0 == run.x0 && r.x1 == run.x1 && r.y1 == run.y0;
      });
      if (below != runs.end()) {
        below->y1 = run.y1;
      } else {
        runs.push_back(run);
      }
      // Column end is covered or past the last cell, so the loop's ++i may skip it.
      i = end;
    }
  }
  return runs;
}

// Joins the two rectangles whose bounding rectangle adds the least area, until
// at most `most` are left; many rectangles become their bounding one at once.
void JoinRects(std::vector<ClipRect>* rects, size_t most) {
  constexpr size_t kMostToPair = 16;  // pairing is cubic in the count
  if (rects->size() > kMostToPair) {
    ClipRect all = rects->front();
    for (const ClipRect& r : *rects) all = Bound(all, r);
    *rects = {all};
  }
  while (rects->size() > most) {
    size_t bestA = 0, bestB = 1;
    float bestCost = std::numeric_limits<float>::max();
    for (size_t a = 0; a < rects->size(); ++a) {
      for (size_t b = a + 1; b < rects->size(); ++b) {
        const ClipRect& ra = (*rects)[a];
        const ClipRect& rb = (*rects)[b];
        // Two strips of 0.1 x 2 at opposite sides cost 4 - 0.2 - 0.2 = 3.6, while neighbours
        // sharing a whole edge cost about 0 and so join sooner.
        const float cost = Area(Bound(ra, rb)) - Area(ra) - Area(rb);
        if (cost < bestCost) {
          bestCost = cost;
          bestA = a;
          bestB = b;
        }
      }
    }
    (*rects)[bestA] = Bound((*rects)[bestA], (*rects)[bestB]);
    // bestB is above bestA, so erasing it leaves the joined rectangle in place. The loop needs
    // most to be at least 1, since a single rectangle has no partner.
    rects->erase(rects->begin() + static_cast<std::ptrdiff_t>(bestB));
  }
}

}  // namespace

// Gives the parts of clip space, -1 to 1 on both axes, that no opaque sprite covers: no rectangle
// when all is hidden, the whole when no sprite qualifies or more than 16 do.
UncoveredArea UncoveredClipArea(const TwoDee::SpriteBuffer& buffer, const Renderer::Matrix16& world,
                                const Renderer::Matrix16& projection) {
  constexpr uint32_t kMostSprites = 16;  // the test below is cubic in the count; rooms have a few
  std::vector<ClipRect> covers;
  for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
    const TwoDee::SpriteRecord& sprite = buffer.GetRecord(i);
    if (!OpaqueSprite(sprite)) continue;
    if (covers.size() == kMostSprites) return UncoveredArea::Whole();
    float ax, ay, bx, by;
    // Two opposite corners suffice as long as the matrices keep the axes aligned; the min and max
    // below restore the order when the projection flips y.
    ToClip(world, projection, sprite.corners[0].x, sprite.corners[0].y, &ax, &ay);
    ToClip(world, projection, sprite.corners[2].x, sprite.corners[2].y, &bx, &by);
    covers.push_back({std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)});
  }
  if (covers.empty()) return UncoveredArea::Whole();
  // The grid the rectangles' edges cut clip space into.
  std::vector<float> xs = {-1.0f, 1.0f}, ys = {-1.0f, 1.0f};
  for (const ClipRect& r : covers) {
    for (float x : {r.x0, r.x1}) {
      // Edges on or beyond the border add no cell; the cover itself keeps its full size for the
      // centre test.
      if (x > -1.0f && x < 1.0f) xs.push_back(x);
    }
    for (float y : {r.y0, r.y1}) {
      if (y > -1.0f && y < 1.0f) ys.push_back(y);
    }
  }
  for (std::vector<float>* edges : {&xs, &ys}) {
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
  // Apart, the open parts stay apart: a picture a hair short of both sides
  // leaves two hairlines, not the whole target between them.
  std::vector<ClipRect> open = OpenRuns(xs, ys, covers);
  JoinRects(&open, UncoveredArea::kMostRects);
  UncoveredArea area;
  for (const ClipRect& r : open) area.rects[area.count++] = r;
  return area;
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
      // A saved camera at 600 gives a view of 600 to 920: a limb starting at 920 is skipped, one
      // from 900 to 950 is drawn whole.
      if (right <= viewLeft || left >= viewRight || bottom <= 0.0f || top >= kSavedViewHeight) continue;
      DrawLimbPair(old.pairs[i], effect, maskEffect);
    }
  }
  Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::ToMatrix16(projection));
  for (uint32_t i = 0; i < scene->pairsUsed; ++i) DrawLimbPair(scene->pairs[i], effect, maskEffect);
  Renderer::PopRenderState();
}

void SavedSceneFrame::Capture(SceneSpriteBuffers* scene, float cameraX) {
  // Frees the earlier picture first; this also zeroes cameraX_, so the new value is stored after
  // it.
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
  // Capturing from itself would release the buffers before moving them.
  if (target == this) return;
  target->Capture(&buffers_, cameraX_);
  // Capture took the camera by value and emptied buffers_, but did not reset this field.
  cameraX_ = 0.0f;
}

void SavedSceneFrame::Release() {
  buffers_.Release();
  cameraX_ = 0.0f;
}

}  // namespace scene
