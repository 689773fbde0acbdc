#include "twodee/sprite_buffer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "render/effect_parameter_ids.h"
#include "render/render_resources.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "render/texture_record.h"
#include "render/vertex_declaration.h"
#include "render/vertex_stream.h"
#include "runtime/debug_log.h"

namespace TwoDee {

namespace {

// Position (3 floats), colour (4 floats), texture coordinate (2 floats).
constexpr Renderer::VertexElement kSpriteElements[] = {
    {2, 0, 0}, {3, Renderer::kVertexUsageColour, 0}, {1, 3, 0}, Renderer::kVertexElementEnd};

constexpr uint32_t kFormatOneChannel = 13;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;  // an empty or retired leaf of the sort's winner tree
constexpr uint32_t kFormatTwoChannels = 14;

// Textures hold either one channel (glyph sheets: white, alpha from red), two
// channels (grey from red, alpha from green) or YCoCg with alpha (Co, Cg, alpha,
// Y). The shader computes colour_i = dot(row_i, texel) + offset_i.
void ApplyEffectForFormat(Renderer::RNativeEffect& effect, uint32_t format) {
  const Renderer::EffectParameterIds& ids = Renderer::ParameterIds();
  if (!effect.HasParameter(ids.colorMap) && !effect.HasParameter(ids.colorOffset)) {
    effect.CommitParameters();
    return;
  }
  static constexpr float kOneChannelMap[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  static constexpr float kOneChannelOffset[4] = {1, 1, 1, 0};
  static constexpr float kTwoChannelMap[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  static constexpr float kTwoChannelOffset[4] = {0, 0, 0, 0};
  static constexpr float kYCoCgMap[16] = {1, -1, 0, 1, 0, 1, 0, 1, -1, -1, 0, 1, 0, 0, 1, 0};
  static constexpr float kYCoCgOffset[4] = {0, -128.0f / 255.0f, 256.0f / 255.0f, 0};
  const float* map = kYCoCgMap;
  const float* offset = kYCoCgOffset;
  if (format == kFormatOneChannel) {
    map = kOneChannelMap;
    offset = kOneChannelOffset;
  } else if (format == kFormatTwoChannels) {
    map = kTwoChannelMap;
    offset = kTwoChannelOffset;
  }
  effect.SetValue(ids.colorMap, map);
  effect.SetValue(ids.colorOffset, offset);
  effect.CommitParameters();
}

Renderer::RNativeSurface* ReadySurface(const qon::ResourceHandle& handle) {
  return static_cast<Renderer::RNativeSurface*>(handle.GetIfReady());
}

}  // namespace

SpriteBuffer::SpriteBuffer(uint32_t capacity, uint32_t sortMode, bool extended, bool clearAfterFlush)
    : extended_(extended),
      capacity_(capacity < kMaxCapacity ? capacity : kMaxCapacity),
      sortMode_(sortMode),
      clearAfterFlush_(clearAfterFlush),
      records_(std::make_unique<SpriteRecord[]>(capacity_)) {
  if (capacity_ != capacity)
    qon::DebugLog("TwoDee::SpriteBuffer: capacity %u cut to %u\n", capacity, capacity_);
  if (sortMode_ != kSortNone) {
    order_ = std::make_unique<uint32_t[]>(capacity_);
    keys_ = std::make_unique<float[]>(capacity_);
    treeLeaves_ = 1;
    while (treeLeaves_ < capacity_) treeLeaves_ *= 2;
    tree_ = std::make_unique<uint32_t[]>(size_t{treeLeaves_} * 2);
  }
  const Renderer::VertexDeclarationDesc desc(kSpriteElements);
  auto* declaration = new Renderer::RNativeVertexDeclaration();
  declaration->SetDescription(desc);
  declaration_ = Renderer::AddVertexDeclaration(declaration);
  if (declaration_.IsNull()) delete declaration;  // no resource manager: nothing would ever free it
  // Every stream is client-side: rewritten and re-uploaded on each flush.
  auto* stream = new Renderer::RNativeVertexStream(desc, capacity_ * kVerticesPerSprite, true);
  stream_ = Renderer::AddVertexStream(stream);
  if (stream_.IsNull()) delete stream;
  if (declaration_.IsNull() || stream_.IsNull())
    qon::DebugLog("TwoDee::SpriteBuffer: no resource manager for the vertex declaration and stream; "
                  "flushes will draw nothing\n");
}

SpriteBuffer::~SpriteBuffer() {
  declaration_.Reset();
  stream_.Reset();
  order_.reset();
  keys_.reset();
  tree_.reset();
  records_.reset();  // releases every texture reference still held
}

SpriteRecord* SpriteBuffer::BeginAdd(const char* function) {
  if (count_ >= capacity_) {
    qon::DebugLog("TwoDee::SpriteBuffer::%s: buffer full (capacity %u); quad dropped\n", function, capacity_);
    return nullptr;
  }
  return &records_[count_];
}

void SpriteBuffer::FinishAdd(SpriteRecord& record) {
  if (extended_) {
    record.state = Renderer::GetRenderState();
    record.stateKey = Renderer::RenderStateCrc(record.state);
  }
  ++count_;
}

bool SpriteBuffer::AddSprite(float left, float top, float right, float bottom, float depth, float u0, float v0,
                             float u1, float v1, float r, float g, float b, float a,
                             const qon::ResourceHandle& texture) {
  const qon::Colour colour(r, g, b, a);
  return AddSpriteColors(left, top, right, bottom, depth, u0, v0, u1, v1, colour, colour, colour, colour, texture);
}

bool SpriteBuffer::AddSpriteRect(const Rect& dest, float depth, const qon::ResourceHandle& texture, const Rect& uv,
                                 const qon::Colour& colour) {
  return AddSprite(dest.x, dest.y, dest.x + dest.width, dest.y + dest.height, depth, uv.x, uv.y, uv.x + uv.width,
                   uv.y + uv.height, colour.r, colour.g, colour.b, colour.a, texture);
}

bool SpriteBuffer::AddSpriteColors(float left, float top, float right, float bottom, float depth, float u0, float v0,
                                   float u1, float v1, qon::Colour topLeft, qon::Colour topRight,
                                   qon::Colour bottomRight, qon::Colour bottomLeft,
                                   const qon::ResourceHandle& texture) {
  SpriteRecord* record = BeginAdd("AddSpriteColors");
  if (!record) return false;
  record->corners[kTopLeft] = {left, top};
  record->corners[kTopRight] = {right, top};
  record->corners[kBottomRight] = {right, bottom};
  record->corners[kBottomLeft] = {left, bottom};
  record->depth = depth;
  record->u0 = u0;
  record->v0 = v0;
  record->u1 = u1;
  record->v1 = v1;
  record->colours[kTopLeft] = topLeft;
  record->colours[kTopRight] = topRight;
  record->colours[kBottomRight] = bottomRight;
  record->colours[kBottomLeft] = bottomLeft;
  record->texture = texture.IsReady() ? texture : Renderer::GetWhiteTexture();
  FinishAdd(*record);
  return true;
}

bool SpriteBuffer::AddRotatedSprite(float left, float top, float right, float bottom, float angle, float pivotX,
                                    float pivotY, float depth, float u0, float v0, float u1, float v1, float r,
                                    float g, float b, float a, const qon::ResourceHandle& texture) {
  SpriteRecord* record = BeginAdd("AddRotatedSprite");
  if (!record) return false;
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const SpritePoint square[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  for (int i = 0; i < 4; ++i) {
    const float dx = square[i].x - pivotX;
    const float dy = square[i].y - pivotY;
    record->corners[i] = {pivotX + (dx * c - dy * s), pivotY + (dx * s + dy * c)};
  }
  record->depth = depth;
  record->u0 = u0;
  record->v0 = v0;
  record->u1 = u1;
  record->v1 = v1;
  const qon::Colour colour(r, g, b, a);
  for (qon::Colour& corner : record->colours) corner = colour;
  record->texture = texture;
  FinishAdd(*record);
  return true;
}

void SpriteBuffer::Clear() {
  for (uint32_t i = 0; i < count_; ++i) records_[i].texture.Reset();
  count_ = 0;
}

// Selection sort over the depth keys: for each position j in turn, the first
// position from j on that holds the greatest key (sortMode 1) or the smallest
// (other modes) is swapped with j. Only a strictly better candidate replaces
// the current best, so among equal depths the earliest one wins at each step;
// the result is not stable overall, and callers must not rely on the order of
// equal depths beyond that.
//
// A winner tree gives the same choice as the scan in O(log n) per step: each
// inner node holds the better of its two children, the left (lower) one on a
// tie, so the root is the first extreme position among those still unsorted.
// NaN depths break the ordering the tree relies on, so they take the scan.
uint32_t SpriteBuffer::Winner(uint32_t a, uint32_t b) const {
  if (a == kNoPosition) return b;
  if (b == kNoPosition) return a;
  const bool bBetter = sortMode_ == kSortBackToFront ? keys_[b] > keys_[a] : keys_[b] < keys_[a];
  return bBetter ? b : a;
}

void SpriteBuffer::SetLeaf(uint32_t position, uint32_t value) {
  uint32_t node = treeLeaves_ + position;
  tree_[node] = value;
  for (node /= 2; node >= 1; node /= 2) tree_[node] = Winner(tree_[2 * node], tree_[2 * node + 1]);
}

void SpriteBuffer::SortByDepth() {
  bool hasNaN = false;
  for (uint32_t i = 0; i < count_; ++i) {
    order_[i] = i;
    keys_[i] = records_[i].depth;
    hasNaN |= std::isnan(keys_[i]);
  }
  if (hasNaN) {
    SelectionSortByScanning();
    return;
  }
  // Only the first count leaves take part; build bottom-up over the smallest
  // subtree that holds them.
  for (uint32_t i = 0; i < treeLeaves_; ++i) tree_[treeLeaves_ + i] = i < count_ ? i : kNoPosition;
  for (uint32_t node = treeLeaves_ - 1; node >= 1; --node)
    tree_[node] = Winner(tree_[2 * node], tree_[2 * node + 1]);
  for (uint32_t j = 0; j + 1 < count_; ++j) {
    const uint32_t best = tree_[1];
    if (best != j) {
      std::swap(keys_[j], keys_[best]);
      std::swap(order_[j], order_[best]);
      SetLeaf(best, best);  // now holds the key that was at j
    }
    SetLeaf(j, kNoPosition);  // sorted: out of the contest
  }
}

void SpriteBuffer::SelectionSortByScanning() {
  const bool greatestFirst = sortMode_ == kSortBackToFront;
  for (uint32_t j = 0; j + 1 < count_; ++j) {
    uint32_t best = j;
    for (uint32_t i = j + 1; i < count_; ++i) {
      if (greatestFirst ? keys_[i] > keys_[best] : keys_[i] < keys_[best]) best = i;
    }
    if (best != j) {
      std::swap(keys_[j], keys_[best]);
      std::swap(order_[j], order_[best]);
    }
  }
}

void SpriteBuffer::FillVertexStream() {
  auto* stream = static_cast<Renderer::RNativeVertexStream*>(stream_.GetIfReady());
  uint8_t* bytes = nullptr;
  // The stream is built from the capacity, so it always fits; never write past it regardless.
  if (!stream || stream->Buffer().data.size() < size_t{count_} * kVerticesPerSprite * sizeof(SpriteVertex)) return;
  if (!stream->Lock(&bytes)) return;  // the previous contents are drawn
  // Two triangles per quad: top-left, top-right, bottom-left, then bottom-left,
  // top-right, bottom-right.
  static constexpr SpriteCorner kTriangleCorners[kVerticesPerSprite] = {kTopLeft,    kTopRight, kBottomLeft,
                                                                        kBottomLeft, kTopRight, kBottomRight};
  for (uint32_t k = 0; k < count_; ++k) {
    const SpriteRecord& record = records_[DrawIndex(k)];
    const float us[4] = {record.u0, record.u1, record.u1, record.u0};
    const float vs[4] = {record.v0, record.v0, record.v1, record.v1};
    for (uint32_t i = 0; i < kVerticesPerSprite; ++i) {
      const SpriteCorner corner = kTriangleCorners[i];
      const qon::Colour& colour = record.colours[corner];
      const SpriteVertex vertex = {record.corners[corner].x, record.corners[corner].y, record.depth,
                                   colour.r, colour.g, colour.b, colour.a, us[corner], vs[corner]};
      std::memcpy(bytes + (size_t{k} * kVerticesPerSprite + i) * sizeof(SpriteVertex), &vertex, sizeof(vertex));
    }
  }
  // Only the quads of this flush go to GL, not the whole capacity.
  stream->Unlock(count_ * kVerticesPerSprite * static_cast<uint32_t>(sizeof(SpriteVertex)));
}

void SpriteBuffer::Flush(qon::ResourceHandle effectHandle) {
  if (count_ == 0) return;
  auto* effect = static_cast<Renderer::RNativeEffect*>(effectHandle.GetIfReady());
  if (!effect) effect = static_cast<Renderer::RNativeEffect*>(Renderer::GetDefaultEffect(false, false).GetIfReady());
  // Without an effect, a declaration or a stream there is nothing to draw with.
  if (!effect || !declaration_.IsReady() || !stream_.IsReady()) return;
  if (!effect->Begin()) return;
  sorted_ = sortMode_ != kSortNone && count_ > 1;
  if (sorted_) SortByDepth();
  FillVertexStream();
  Renderer::SetVertexDeclaration(declaration_);
  Renderer::SetVertexStream(stream_);
  if (extended_) DrawRunsWithStates(*effect);
  else DrawRuns(*effect);
  sorted_ = false;
  Renderer::UnbindVertexStream();
  Renderer::SetVertexDeclaration(qon::ResourceHandle());
  if (clearAfterFlush_) Clear();
  effect->End();
}

void SpriteBuffer::DrawRuns(Renderer::RNativeEffect& effect) {
  Renderer::ApplyRenderState(false);
  DrawRunsWalk(effect, false);
}

void SpriteBuffer::DrawRunsWithStates(Renderer::RNativeEffect& effect) {
  const Renderer::GLStateBlock saved = Renderer::GetRenderState();
  // The first block comes from record 0 in array order, whatever the draw order;
  // a sorted first draw with another key then switches at once.
  Renderer::SetRenderStateBlock(records_[0].state, true);
  DrawRunsWalk(effect, true);
  Renderer::SetRenderStateBlock(saved, false);  // current again, not re-sent
}

// One draw per run of consecutive records (in draw order) that share a texture
// object and, with states, a state key.
void SpriteBuffer::DrawRunsWalk(Renderer::RNativeEffect& effect, bool withStates) {
  uint32_t currentKey = records_[0].stateKey;
  Renderer::RNativeSurface* current = nullptr;
  uint32_t format = 0;
  uint32_t runFirst = 0;
  uint32_t pending = 0;
  for (uint32_t k = 0; k < count_; ++k) {
    const SpriteRecord& record = records_[DrawIndex(k)];
    Renderer::RNativeSurface* surface = ReadySurface(record.texture);
    const bool textureChanged = k == 0 || surface != current;
    const bool stateChanged = withStates && record.stateKey != currentKey;
    if (textureChanged || stateChanged) {
      if (pending != 0) {
        ApplyEffectForFormat(effect, format);
        Renderer::DrawTriangles(runFirst, pending);
        pending = 0;
      }
      runFirst = k * kVerticesPerSprite;
      if (stateChanged) {
        Renderer::SetRenderStateBlock(record.state, true);
        currentKey = record.stateKey;
      }
      if (textureChanged) {
        if (current) current->Unbind();
        else if (k == 0 && !surface) Renderer::UnbindTexture();  // an untextured first run must not inherit a texture
        if (surface) {
          format = surface->GetFormat();
          surface->Bind(0);
        }
        current = surface;
      }
    }
    pending += 2;
  }
  if (pending != 0) {
    ApplyEffectForFormat(effect, format);
    Renderer::DrawTriangles(runFirst, pending);
  }
  if (current) current->Unbind();
}

}  // namespace TwoDee
