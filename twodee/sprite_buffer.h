#pragma once
// TwoDee::SpriteBuffer: the batching primitive through which 2D pictures reach
// the screen. Owners append textured quads during a frame and flush them with
// an effect; the flush writes one vertex stream, optionally sorts by depth and
// issues one draw per run of consecutive quads that share a texture (and, in
// an extended buffer, a render state). GL-context thread only.
//
// Storage is allocated once at construction. Adds beyond the capacity are
// refused (false, nothing stored): records never grow and nothing is written
// past them.

#include <cstdint>
#include <memory>

#include "runtime/colour.h"
#include "runtime/resource_handle.h"
#include "twodee/rect.h"
#include "twodee/sprite_record.h"

namespace Renderer {
class RNativeEffect;
}

namespace TwoDee {

class SpriteBuffer {
 public:
  enum SortMode : uint32_t {
    kSortNone = 0,
    kSortBackToFront = 1,  // greatest depth drawn first
    kSortFrontToBack = 2,  // smallest depth drawn first (any value other than 0 and 1)
  };
  static constexpr uint32_t kVerticesPerSprite = 6;
  // The stream's byte size is 32-bit: a larger capacity is cut to this.
  static constexpr uint32_t kMaxCapacity = 0xFFFFFFFFu / (kVerticesPerSprite * sizeof(SpriteVertex));

  // Needs the renderer's resource types registered: the declaration and the
  // stream become dynamic resources.
  SpriteBuffer(uint32_t capacity, uint32_t sortMode, bool extended, bool clearAfterFlush);
  ~SpriteBuffer();
  SpriteBuffer(const SpriteBuffer&) = delete;
  SpriteBuffer& operator=(const SpriteBuffer&) = delete;

  // One colour for all corners; forwards to AddSpriteColors.
  bool AddSprite(float left, float top, float right, float bottom, float depth, float u0, float v0, float u1,
                 float v1, float r, float g, float b, float a, const qon::ResourceHandle& texture);
  // dest and uv as top-left plus size.
  bool AddSpriteRect(const Rect& dest, float depth, const qon::ResourceHandle& texture, const Rect& uv,
                     const qon::Colour& colour);
  // The core append: colours in corner order (top-left, top-right, bottom-right,
  // bottom-left). An empty or not-ready texture is replaced by the white one.
  bool AddSpriteColors(float left, float top, float right, float bottom, float depth, float u0, float v0, float u1,
                       float v1, qon::Colour topLeft, qon::Colour topRight, qon::Colour bottomRight,
                       qon::Colour bottomLeft, const qon::ResourceHandle& texture);
  // Corners rotated by angle (radians) about the pivot. Trap: the texture is
  // stored as given (no white substitution); a not-ready one draws untextured.
  bool AddRotatedSprite(float left, float top, float right, float bottom, float angle, float pivotX, float pivotY,
                        float depth, float u0, float v0, float u1, float v1, float r, float g, float b, float a,
                        const qon::ResourceHandle& texture);
  void Clear();  // drops the textures of the records in use; count 0
  // Draws the records with `effect` (the default sprite effect when it is not
  // ready). Nothing happens when empty; nothing is drawn or cleared when the
  // effect does not begin. Records stay unless clearAfterFlush is set.
  void Flush(qon::ResourceHandle effect);

  uint32_t GetCount() const { return count_; }
  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetSortMode() const { return sortMode_; }
  bool IsExtended() const { return extended_; }
  const SpriteRecord& GetRecord(uint32_t index) const { return records_[index]; }  // index < capacity

 private:
  SpriteRecord* BeginAdd(const char* function);  // the next free record, or null when full
  void FinishAdd(SpriteRecord& record);          // extended state and count
  void SortByDepth();
  void SelectionSortByScanning();              // the plain scan; used when a depth is NaN
  uint32_t Winner(uint32_t a, uint32_t b) const;  // tree positions: the one the scan would pick
  void SetLeaf(uint32_t position, uint32_t value);
  void FillVertexStream();
  void DrawRuns(Renderer::RNativeEffect& effect);
  void DrawRunsWithStates(Renderer::RNativeEffect& effect);
  void DrawRunsWalk(Renderer::RNativeEffect& effect, bool withStates);
  uint32_t DrawIndex(uint32_t k) const { return sorted_ ? order_[k] : k; }

  bool extended_;
  uint32_t capacity_;
  uint32_t count_ = 0;
  uint32_t sortMode_;
  bool clearAfterFlush_;
  std::unique_ptr<SpriteRecord[]> records_;
  std::unique_ptr<uint32_t[]> order_;  // only when sortMode is not 0
  std::unique_ptr<float[]> keys_;      // only when sortMode is not 0
  // A winner tree over the key positions (only when sortMode is not 0): the
  // sort picks each step's extreme in O(log n) instead of rescanning the tail.
  std::unique_ptr<uint32_t[]> tree_;
  uint32_t treeLeaves_ = 0;  // a power of two >= capacity
  qon::ResourceHandle declaration_;
  qon::ResourceHandle stream_;
  bool sorted_ = false;  // this flush draws through order_
};

}  // namespace TwoDee
