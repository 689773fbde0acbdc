// The sprite batch on the recording GL layer: draw-call grouping, sort order,
// vertex contents and the refusal of adds past the capacity.
#include "twodee/sprite_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/gl_state_block.h"
#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"

namespace TwoDee {
namespace {

using Call = Renderer::RecordingGlApi;

// Name 0 is the entry an unbind leaves, so expected lists spell out both the textures bound and
// the points where a run lets go of one.
std::string Bind(uint32_t name) { return Call::Text("BindTexture", GL_TEXTURE_2D, name); }
// Takes vertices, whereas the batch hands DrawTriangles a triangle count: two quads are 4
// triangles there and 12 vertices here.
std::string Draw(uint32_t first, uint32_t vertices) { return Call::Text("DrawArrays", GL_TRIANGLES, first, vertices); }

// Runs the batch against a GL layer that records calls as text, so tests compare call lists and
// uploaded bytes instead of pixels. The member order matters: scope_ is built first and destroyed
// last, so the recording layer is in place for the whole life of the resource manager and the
// texture handles.
class SpriteBufferTest : public ::testing::Test {
 protected:
  // The directory changes before the file system starts and the default resources load. The white
  // texture and the default effect are asserted here because adds substitute the one and Flush
  // falls back to the other; without them later failures would point at the wrong place.
  void SetUp() override {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(ZEM_ASSET_DIR), 0);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    ASSERT_TRUE(Renderer::Init(&manager_));
    ASSERT_TRUE(Renderer::LoadDefaultResources());
    ASSERT_TRUE(Renderer::GetWhiteTexture().IsReady());
    ASSERT_TRUE(Renderer::GetDefaultEffect(false, false).IsReady());
  }
  // Order matters: the fixture's own texture handles go first, then the renderer's, then the
  // manager gets an Update before it shuts down. The file system closes after the manager, and the
  // old working directory comes back last.
  void TearDown() override {
    textures_.clear();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
    qon::FileSystem::Instance().Shutdown();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }

  // A 4x4 texture of the given format; its GL name is returned in `name`.
  qon::ResourceHandle Texture(uint32_t format, uint32_t* name = nullptr) {
    // 64 bytes is the full size of a 4x4 texture at four bytes a pixel. The smaller formats used
    // here need less (16 bytes for one channel, 32 for two), so one buffer serves each of them.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
    qon::ResourceHandle handle = Renderer::CreateSurfaceResource(4, 4, 1, format, pixels.data(), pixels.size());
    EXPECT_TRUE(handle.IsReady());
    if (name) *name = GlName(handle);
    // The fixture keeps its own reference, so a texture outlives the test's local handle until
    // TearDown. Reference-count tests must therefore measure against a baseline, not against a
    // fixed number.
    textures_.push_back(handle);
    return handle;
  }
  // Dereferences the surface without a check, so the handle must already hold a loaded surface.
  static uint32_t GlName(const qon::ResourceHandle& handle) {
    return static_cast<Renderer::RNativeSurface*>(handle.Get())->GetTextureRecord()->glName;
  }

  // The calls whose text starts with one of the prefixes, in order.
  std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) const {
    // Keeps the recorded order across the prefixes, which lets a test check how binds and draws
    // interleave. A call is added once per matching prefix, so overlapping prefixes would list it
    // twice. A prefix may include arguments: "Enable(3042)" picks out blending alone.
    std::vector<std::string> out;
    for (const std::string& call : scope_.gl.calls)
      for (const char* prefix : prefixes)
        if (call.rfind(prefix, 0) == 0) out.push_back(call);
    return out;
  }

  // The vertices of the last stream upload.
  std::vector<SpriteVertex> UploadedVertices() const {
    // Rebuilds typed vertices from the raw bytes by copying, which avoids reading floats through a
    // byte pointer. The result is empty when nothing was uploaded; after a flush that uploads
    // nothing, an earlier upload may still be the last one.
    std::vector<SpriteVertex> out;
    if (scope_.gl.uploads.empty()) return out;
    const std::vector<uint8_t>& bytes = scope_.gl.uploads.back();
    out.resize(bytes.size() / sizeof(SpriteVertex));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(SpriteVertex));
    return out;
  }

  Renderer::RecordingGlScope scope_;
  qon::ResourceManager manager_{nullptr};
  std::vector<qon::ResourceHandle> textures_;
  std::string previous_;
};

// The blend change is left unapplied before the recording is reset, so a flush that went as far as
// applying state would have something to send. Flush must return on the zero count before it even
// begins the effect.
TEST_F(SpriteBufferTest, FlushingAnEmptyBufferTouchesNothing) {
  SpriteBuffer buffer(4, 0, true, true);
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  const Renderer::GLStateBlock before = Renderer::GetRenderState();
  scope_.gl.Reset();
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  EXPECT_TRUE(scope_.gl.calls.empty());
  EXPECT_EQ(Renderer::GetRenderState(), before);
}

// A run ends where the surface differs from the previous quad's. The two A quads give 4 triangles
// from vertex 0; the B quad at index 2 starts a new run at vertex 2 x 6 = 12.
TEST_F(SpriteBufferTest, OneDrawPerRunOfTheSameTexture) {
  uint32_t a = 0, b = 0;
  const qon::ResourceHandle textureA = Texture(Renderer::kFormatRgba8, &a);
  const qon::ResourceHandle textureB = Texture(Renderer::kFormatRgba8, &b);
  SpriteBuffer buffer(8, 0, false, false);
  buffer.AddSprite(0, 0, 10, 10, 0, 0, 0, 1, 1, 1, 1, 1, 1, textureA);
  buffer.AddSprite(10, 0, 20, 10, 0, 0, 0, 1, 1, 1, 1, 1, 1, textureA);
  buffer.AddSprite(20, 0, 30, 10, 0, 0, 0, 1, 1, 1, 1, 1, 1, textureB);
  scope_.gl.Reset();
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  // The Bind(0) between the textures comes from the walk unbinding the old surface before it binds
  // the next; the final one comes from the unbind after the last draw.
  EXPECT_EQ(Calls({"BindTexture", "DrawArrays"}),
            (std::vector<std::string>{Bind(a), Draw(0, 12), Bind(0), Bind(b), Draw(12, 6), Bind(0)}));
  EXPECT_EQ(buffer.GetCount(), 3u) << "without clearAfterFlush the records stay";

  // A, B, A is three runs: only consecutive records share a draw.
  SpriteBuffer mixed(8, 0, false, true);
  mixed.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, textureA);
  mixed.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, textureB);
  mixed.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, textureA);
  scope_.gl.Reset();
  mixed.Flush(Renderer::GetDefaultEffect(false, false));
  EXPECT_EQ(Calls({"DrawArrays"}), (std::vector<std::string>{Draw(0, 6), Draw(6, 6), Draw(12, 6)}));
  EXPECT_EQ(mixed.GetCount(), 0u);
  // Reading record 0 at count 0 is allowed, because GetRecord is bounded by the capacity and not
  // by the count.
  EXPECT_TRUE(mixed.GetRecord(0).texture.IsNull()) << "clear drops the texture references";
}

// The flush sends GL the quads it holds, not the buffer's whole capacity.
TEST_F(SpriteBufferTest, FlushBindsTheStreamThroughTheSpriteLayoutAndUnbindsAfterwards) {
  // Room for two quads but only one added, so the upload size tells the two apart: 6 x 36 = 216
  // bytes for the quad held, 432 for the capacity.
  SpriteBuffer buffer(2, 0, false, false);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  scope_.gl.Reset();
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  // A vertex is nine floats, 36 bytes: position at 0, colour after three floats at 12, texture
  // coordinate after seven at 28. The program is in use before the upload because Begin can fail
  // and must do so before any work; End releases it after the attributes are disabled.
  EXPECT_EQ(Calls({"BufferData", "VertexAttribPointer", "DrawArrays", "DisableVertexAttribArray", "UseProgram"}),
            (std::vector<std::string>{
                Call::Text("UseProgram", 1),
                Call::Text("BufferData", GL_ARRAY_BUFFER, 1 * 6 * 36, 1, GL_STREAM_DRAW),
                Call::Text("VertexAttribPointer", 0, 3, GL_FLOAT, 0, 36, 0),
                Call::Text("VertexAttribPointer", 1, 4, GL_FLOAT, 0, 36, 12),
                Call::Text("VertexAttribPointer", 2, 2, GL_FLOAT, 0, 36, 28),
                Draw(0, 6),
                Call::Text("DisableVertexAttribArray", 0),
                Call::Text("DisableVertexAttribArray", 1),
                Call::Text("DisableVertexAttribArray", 2),
                Call::Text("UseProgram", 0),
            }));
  // The stream is unbound before the declaration is cleared.
  const auto& calls = scope_.gl.calls;
  // Both searches start at the draw, so matching calls made while setting up are skipped. A
  // missing unbind yields the end iterator, which cannot be less than the position of the disable,
  // so the check fails as it should.
  const auto draw = std::find(calls.begin(), calls.end(), Draw(0, 6));
  const auto unbind = std::find(draw, calls.end(), Call::Text("BindBuffer", GL_ARRAY_BUFFER, 0));
  const auto disable = std::find(draw, calls.end(), Call::Text("DisableVertexAttribArray", 0));
  EXPECT_LT(unbind, disable);
}

// An extended buffer copies the current render state into each record as it is added. State
// changes between adds therefore split the batch later, although the texture stays the same.
TEST_F(SpriteBufferTest, ExtendedRecordsSplitRunsWhereTheStateChangesAndRestoreTheState) {
  uint32_t a = 0;
  const qon::ResourceHandle texture = Texture(Renderer::kFormatRgba8, &a);
  SpriteBuffer buffer(8, 0, true, false);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);  // default state: blend on
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);
  // Only adds made after this line see blending off; the two records already stored keep their own
  // copies and their keys.
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);
  EXPECT_EQ(buffer.GetRecord(0).stateKey, Renderer::RenderStateCrc(Renderer::GLStateBlock()));
  EXPECT_EQ(buffer.GetRecord(2).stateKey, Renderer::RenderStateCrc(Renderer::GetRenderState()));
  EXPECT_EQ(buffer.GetRecord(2).state.blend, 0);

  // The owner's state at flush time differs from every record's.
  Renderer::SetRenderState(Renderer::kStateDepthWrite, 0);
  // Copied before the flush so it can be compared afterwards. It has blending and depth writes
  // off, a combination that none of the three records holds.
  const Renderer::GLStateBlock owners = Renderer::GetRenderState();
  Renderer::ApplyRenderState(true);  // GL has the owner's state: blend off, depth write off
  scope_.gl.Reset();
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  // Record 0's block is sent at once, then the third record's at its run.
  EXPECT_EQ(Calls({"BindTexture", "DrawArrays", "Enable(3042)", "Disable(3042)"}),
            (std::vector<std::string>{Call::Text("Enable", GL_BLEND), Bind(a), Draw(0, 12),
                                      Call::Text("Disable", GL_BLEND), Draw(12, 6), Bind(0)}));
  // The flush puts the saved block back as the current one without sending it. GL keeps the last
  // record's state until the next apply, which is why no DepthMask(0) may appear in the recording.
  EXPECT_EQ(Renderer::GetRenderState(), owners) << "the owner's block is current again";
  EXPECT_EQ(scope_.gl.Count(Call::Text("DepthMask", 0)), 0u) << "and it was not sent";
}

// Each case gives depths in add order and the expected draw order. For mode 1 with 0.2, 0.9, 0.5,
// step 0 swaps index 1 to the front, giving order 1, 0, 2; step 1 finds 0.5 at position 2 and
// swaps again, giving 1, 2, 0, hence reds 0.1, 0.2, 0.0.
TEST_F(SpriteBufferTest, SortModesOrderTheDrawsByDepth) {
  struct Case {
    uint32_t sortMode;
    std::vector<float> depths;
    std::vector<float> drawn;  // depth of each quad in draw order
    std::vector<float> ids;    // red of each quad in draw order (the add index / 10)
  };
  const Case cases[] = {
      {0, {0.2f, 0.9f, 0.5f}, {0.2f, 0.9f, 0.5f}, {0.0f, 0.1f, 0.2f}},
      {1, {0.2f, 0.9f, 0.5f}, {0.9f, 0.5f, 0.2f}, {0.1f, 0.2f, 0.0f}},
      {2, {0.2f, 0.9f, 0.5f}, {0.2f, 0.5f, 0.9f}, {0.0f, 0.2f, 0.1f}},
      {7, {0.2f, 0.9f, 0.5f}, {0.2f, 0.5f, 0.9f}, {0.0f, 0.2f, 0.1f}},  // any mode but 0 and 1 is ascending
      // Equal depths: the selection swap moves the first 0.5 behind the second,
      // so the order among equals is not the add order.
      {1, {0.5f, 0.5f, 0.9f}, {0.9f, 0.5f, 0.5f}, {0.2f, 0.1f, 0.0f}},
      {2, {0.5f, 0.5f, 0.1f}, {0.1f, 0.5f, 0.5f}, {0.2f, 0.1f, 0.0f}},
      {1, {0.3f}, {0.3f}, {0.0f}},
  };
  for (const Case& c : cases) {
    SpriteBuffer buffer(4, c.sortMode, false, true);
    // Red carries the add index, so quads of equal depth can still be told apart. Dividing by ten
    // rounds to the same floats as the literals in the table, which makes the exact comparisons
    // below valid.
    for (size_t i = 0; i < c.depths.size(); ++i)
      buffer.AddSprite(0, 0, 1, 1, c.depths[i], 0, 0, 1, 1, static_cast<float>(i) / 10.0f, 1, 1, 1,
                       qon::ResourceHandle());
    scope_.gl.Reset();
    buffer.Flush(Renderer::GetDefaultEffect(false, false));
    const std::vector<SpriteVertex> vertices = UploadedVertices();
    // Three quads give 18 vertices, where the capacity of 4 would give 24. The single-quad case
    // gives 6 and skips the sort, since Flush sorts only when there are at least two records.
    ASSERT_EQ(vertices.size(), c.depths.size() * 6u) << "the quads added, not the capacity";
    for (size_t k = 0; k < c.drawn.size(); ++k)
      for (size_t v = 0; v < 6; ++v) {
        EXPECT_EQ(vertices[k * 6 + v].z, c.drawn[k]) << "mode " << c.sortMode << " quad " << k;
        EXPECT_EQ(vertices[k * 6 + v].r, c.ids[k]) << "mode " << c.sortMode << " quad " << k;
      }
    // Every quad used the white texture: one run whatever the order.
    EXPECT_EQ(Calls({"DrawArrays"}), (std::vector<std::string>{Draw(0, 6 * static_cast<uint32_t>(c.drawn.size()))}));
  }
}

// The draw order, straight from the rule: for each position j, the first
// position from j on with the extreme key is swapped into j.
std::vector<uint32_t> ScanOrder(std::vector<float> keys, uint32_t sortMode) {
  // Starts as the identity and is permuted together with the keys, so order[k] ends up as the add
  // index of the quad drawn at k. The keys are taken by value because the sort rearranges them.
  std::vector<uint32_t> order(keys.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Written as j + 1 < size because size - 1 would wrap round for an empty list. The last position
  // needs no step: whatever remains there is already in place.
  for (size_t j = 0; j + 1 < keys.size(); ++j) {
    // The comparison is strict, so the earliest of equal keys wins. With NaN it is false both
    // ways: a NaN at j keeps its place and a NaN further on is not picked. For NaN, 0.5, 0.25
    // ascending, the order is 0, 2, 1.
    size_t best = j;
    for (size_t i = j + 1; i < keys.size(); ++i)
      if (sortMode == 1 ? keys[i] > keys[best] : keys[i] < keys[best]) best = i;
    std::swap(keys[j], keys[best]);
    std::swap(order[j], order[best]);
  }
  return order;
}

// Checks the winner tree in SpriteBuffer against the plain scan above. The two must agree exactly,
// ties included, since a tree that preferred the right child on equal keys would still sort by
// depth but draw equal quads in another order.
TEST_F(SpriteBufferTest, SortedOrderMatchesTheSelectionRuleIncludingTies) {
  // Few distinct depths so that ties are common; sizes around the tree's powers of two.
  uint32_t seed = 12345;
  // A small generator with a fixed start, so each run tests the same lists. The 32-bit product
  // wraps by design, and the shift keeps the upper 16 bits because the low bits of such a
  // generator repeat quickly.
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const float kNaN = std::nanf("");
  // The short lists cover no quad, a single quad, a pure tie, and input that is already in order
  // for one mode and fully reversed for the other.
  std::vector<std::vector<float>> inputs = {{}, {0.5f}, {0.5f, 0.5f}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}};
  for (uint32_t size : {2u, 3u, 7u, 8u, 9u, 31u, 64u, 65u, 100u}) {
    std::vector<float> keys(size);
    // Only 0, 0.25, 0.5, 0.75 and 1 can occur, so a list of more than five keys must contain ties.
    for (float& key : keys) key = static_cast<float>(next() % 5) / 4.0f;
    inputs.push_back(keys);
  }
  inputs.push_back({0.5f, kNaN, 0.25f, 0.75f, kNaN, 0.25f});  // NaN: whatever the plain scan gives
  // Here the NaN comes first and so holds position 0 in both modes, while the two numbers behind
  // it are still ordered between themselves.
  inputs.push_back({kNaN, 0.5f, 0.25f});
  for (uint32_t sortMode : {1u, 2u}) {
    for (const std::vector<float>& keys : inputs) {
      // A capacity of 128 gives the tree 128 leaves for each list. With 100 quads the other 28
      // leaves are empty and must lose against any real position.
      SpriteBuffer buffer(128, sortMode, false, true);
      // The add index travels in u0. The first vertex of a quad is its top-left corner, which
      // carries u0, so the upload shows directly which record was drawn at each place.
      for (size_t i = 0; i < keys.size(); ++i)
        buffer.AddSprite(0, 0, 1, 1, keys[i], static_cast<float>(i), 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
      scope_.gl.Reset();
      buffer.Flush(Renderer::GetDefaultEffect(false, false));
      // An empty flush uploads nothing, so there are no vertices of this buffer to read. The flush
      // itself still runs, to show that a sorting buffer accepts it.
      if (keys.empty()) continue;
      const std::vector<SpriteVertex> vertices = UploadedVertices();
      const std::vector<uint32_t> expected = ScanOrder(keys, sortMode);
      for (size_t k = 0; k < keys.size(); ++k)
        ASSERT_EQ(vertices[k * 6].u, static_cast<float>(expected[k]))
            << "mode " << sortMode << ", " << keys.size() << " quads, draw " << k;
    }
  }
}

// Sorting changes which record is drawn first, but the walk still starts from the state of record
// 0. The second record is drawn first, and its key differs from that starting key, so the switch
// must come before any draw.
TEST_F(SpriteBufferTest, ExtendedSortedDrawSwitchesStatesInDrawOrder) {
  SpriteBuffer buffer(4, 1, true, false);
  buffer.AddSprite(0, 0, 1, 1, 0.1f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());  // blend on, drawn last
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  buffer.AddSprite(0, 0, 1, 1, 0.9f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());  // blend off, drawn first
  // Puts blending back on and applies it, so GL already matches record 0. The only blend calls
  // left to record are then the switches made by the walk.
  Renderer::SetRenderState(Renderer::kStateBlend, 1);
  Renderer::ApplyRenderState(true);
  scope_.gl.Reset();
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  // Record 0's block goes first (nothing to send), then the first drawn record's.
  EXPECT_EQ(Calls({"DrawArrays", "Enable(3042)", "Disable(3042)"}),
            (std::vector<std::string>{Call::Text("Disable", GL_BLEND), Draw(0, 6), Call::Text("Enable", GL_BLEND),
                                      Draw(6, 6)}));
}

// The corners differ in colour, position and texture coordinate, so a mixed-up corner index shows
// in the upload. The top-right corner, for example, must pair x 50 and y 20 with u1 0.75 and v0
// 0.25.
TEST_F(SpriteBufferTest, VerticesCarryCornersColoursAndTextureCoordinates) {
  SpriteBuffer buffer(1, 0, false, false);
  const qon::Colour tl(1, 0, 0, 1), tr(0, 1, 0, 1), br(0, 0, 1, 1), bl(1, 1, 1, 0.5f);
  buffer.AddSpriteColors(10, 20, 50, 80, 0.25f, 0.125f, 0.25f, 0.75f, 0.5f, tl, tr, br, bl, qon::ResourceHandle());
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  const std::vector<SpriteVertex> vertices = UploadedVertices();
  ASSERT_EQ(vertices.size(), 6u);
  // Top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
  const SpriteVertex expected[6] = {
      {10, 20, 0.25f, 1, 0, 0, 1, 0.125f, 0.25f}, {50, 20, 0.25f, 0, 1, 0, 1, 0.75f, 0.25f},
      {10, 80, 0.25f, 1, 1, 1, 0.5f, 0.125f, 0.5f}, {10, 80, 0.25f, 1, 1, 1, 0.5f, 0.125f, 0.5f},
      {50, 20, 0.25f, 0, 1, 0, 1, 0.75f, 0.25f}, {50, 80, 0.25f, 0, 0, 1, 1, 0.75f, 0.5f},
  };
  // A byte comparison works because the vertex is nine packed floats and the chosen values are
  // exact in binary, so no rounding or padding can differ.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::memcmp(&vertices[i], &expected[i], sizeof(SpriteVertex)), 0) << "vertex " << i;
}

// Rectangles are given as position plus size while a record holds edges. The right edge is 10 + 30
// = 40 and the bottom 20 + 40 = 60; likewise u1 is 0.25 + 0.5 and v1 is 0.5 + 0.25, both 0.75.
TEST_F(SpriteBufferTest, RectAndSingleColourAddsFillTheRecord) {
  uint32_t name = 0;
  const qon::ResourceHandle texture = Texture(Renderer::kFormatRgba8, &name);
  SpriteBuffer buffer(2, 0, false, false);
  const qon::Colour colour(0.5f, 0.25f, 1, 0.75f);
  EXPECT_TRUE(buffer.AddSpriteRect(Rect(10, 20, 30, 40), 0.5f, texture, Rect(0.25f, 0.5f, 0.5f, 0.25f), colour));
  const SpriteRecord& record = buffer.GetRecord(0);
  const float corners[4][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(record.corners[i].x, corners[i][0]) << "corner " << i;
    EXPECT_EQ(record.corners[i].y, corners[i][1]) << "corner " << i;
    EXPECT_EQ(std::memcmp(&record.colours[i], &colour, sizeof(colour)), 0) << "corner " << i;
  }
  EXPECT_EQ(record.depth, 0.5f);
  EXPECT_EQ(record.u0, 0.25f);
  EXPECT_EQ(record.v0, 0.5f);
  EXPECT_EQ(record.u1, 0.75f);
  EXPECT_EQ(record.v1, 0.75f);
  // Comparing entries shows that the record refers to the same resource, not to the white
  // substitute.
  EXPECT_EQ(record.texture.GetEntry(), texture.GetEntry());
  EXPECT_EQ(buffer.GetRecord(1).depth, 1.0f) << "an unused record keeps its defaults";
  EXPECT_EQ(buffer.GetRecord(1).u1, 1.0f);
}

// With y pointing down, a positive angle turns clockwise on the screen. In the second case the
// bottom-right corner lies (30, 10) from the pivot; with sine 1 and cosine 0 it moves to (10 - 10,
// 20 + 30) = (0, 50).
TEST_F(SpriteBufferTest, RotationTurnsTheCornersAboutThePivot) {
  const float pi = 3.14159265358979f;
  struct Case {
    float angle, pivotX, pivotY;
    float corners[4][2];  // top-left, top-right, bottom-right, bottom-left after the turn
  };
  // The quad: left 10, top 20, right 40, bottom 30 (30 wide, 10 high).
  const Case cases[] = {
      {0, 0, 0, {{10, 20}, {40, 20}, {40, 30}, {10, 30}}},
      // A quarter turn about the top-left: the top edge now points down the screen.
      {pi / 2, 10, 20, {{10, 20}, {10, 50}, {0, 50}, {0, 20}}},
      // A half turn about the centre swaps opposite corners.
      {pi, 25, 25, {{40, 30}, {10, 30}, {10, 20}, {40, 20}}},
      // A quarter turn back about the origin: (x, y) -> (y, -x).
      {-pi / 2, 0, 0, {{20, -10}, {20, -40}, {30, -40}, {30, -10}}},
  };
  for (const Case& c : cases) {
    SpriteBuffer buffer(1, 0, false, false);
    ASSERT_TRUE(buffer.AddRotatedSprite(10, 20, 40, 30, c.angle, c.pivotX, c.pivotY, 0, 0, 0, 1, 1, 1, 1, 1, 1,
                                        qon::ResourceHandle()));
    for (int i = 0; i < 4; ++i) {
      // A tolerance is needed because pi is rounded to a float, so the cosine of a quarter turn is
      // tiny rather than zero.
      EXPECT_NEAR(buffer.GetRecord(0).corners[i].x, c.corners[i][0], 1e-4f) << "angle " << c.angle << " corner " << i;
      EXPECT_NEAR(buffer.GetRecord(0).corners[i].y, c.corners[i][1], 1e-4f) << "angle " << c.angle << " corner " << i;
    }
  }
}

// The substitution sits in AddSpriteColors, which AddSprite forwards to; AddRotatedSprite fills
// its record by itself and so keeps an empty handle.
TEST_F(SpriteBufferTest, MissingTextureIsWhiteExceptForRotatedQuads) {
  SpriteBuffer buffer(4, 0, false, false);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, qon::ResourceHandle());
  EXPECT_EQ(buffer.GetRecord(0).texture.GetEntry(), Renderer::GetWhiteTexture().GetEntry());
  buffer.AddRotatedSprite(0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, qon::ResourceHandle());
  EXPECT_TRUE(buffer.GetRecord(1).texture.IsNull()) << "rotated quads keep the handle they were given";

  // A rotated quad with no texture draws with nothing bound, even after a textured flush.
  SpriteBuffer rotated(1, 0, false, false);
  rotated.AddRotatedSprite(0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, qon::ResourceHandle());
  scope_.gl.Reset();
  rotated.Flush(Renderer::GetDefaultEffect(false, false));
  // The single Bind(0) comes before the draw: the walk clears the texture unit when its first run
  // has no surface. Nothing was bound afterwards, so no unbind follows the draw.
  EXPECT_EQ(Calls({"BindTexture", "DrawArrays"}), (std::vector<std::string>{Bind(0), Draw(0, 6)}));
}

// The map holds four rows, one per output channel, and the offset is added after each dot product.
// One-channel textures take alpha from red and a constant 1 for the colour. In the last two cases
// a texel with Co and Cg at 128/255 cancels against the offsets and leaves the grey level Y in
// red, green and blue.
TEST_F(SpriteBufferTest, ColourDecodingFollowsTheTextureFormat) {
  struct Case {
    uint32_t format;
    std::vector<float> map, offset;
  };
  const Case cases[] = {
      {Renderer::kFormatR8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 0}},
      {Renderer::kFormatRg8, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0}},
      {Renderer::kFormatRgba8,
       {1, -1, 0, 1, 0, 1, 0, 1, -1, -1, 0, 1, 0, 0, 1, 0},
       {0, -128.0f / 255.0f, 256.0f / 255.0f, 0}},
      {Renderer::kFormatDxt5,
       {1, -1, 0, 1, 0, 1, 0, 1, -1, -1, 0, 1, 0, 0, 1, 0},
       {0, -128.0f / 255.0f, 256.0f / 255.0f, 0}},
  };
  for (const Case& c : cases) {
    const qon::ResourceHandle texture = Texture(c.format);
    SpriteBuffer buffer(1, 0, false, false);
    buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);
    scope_.gl.Reset();
    scope_.gl.uniformValues.clear();
    buffer.Flush(Renderer::GetDefaultEffect(false, false));
    // The last two values sent before the draw are ColorMap and ColorOffset.
    const auto& values = scope_.gl.uniformValues;
    // Must stop the test here: with fewer than two values, size() - 2 would wrap round and index
    // far outside the list.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values[values.size() - 2], c.map) << "format " << c.format;
    EXPECT_EQ(values.back(), c.offset) << "format " << c.format;
  }
}

// Covers the early return taken when an effect has neither colour parameter: the pending
// parameters are still committed, and the draw goes ahead. A ColorOffset sent by mistake would
// show up as a list of four values.
TEST_F(SpriteBufferTest, EffectWithoutColourParametersOnlyCommits) {
  SpriteBuffer buffer(1, 0, false, false);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  scope_.gl.Reset();
  scope_.gl.uniformValues.clear();
  buffer.Flush(Renderer::GetDefaultEffect(true, false));  // the render-target effect has no ColorMap
  EXPECT_EQ(Calls({"DrawArrays"}), (std::vector<std::string>{Draw(0, 6)}));
  for (const std::vector<float>& values : scope_.gl.uniformValues)
    EXPECT_EQ(values.size(), 16u) << "only the World and Projection matrices are sent";
}

// Flush treats two failures differently. An effect that is not ready is replaced by the default
// one, while an effect that is ready but fails to begin ends the flush with no replacement.
TEST_F(SpriteBufferTest, NotReadyEffectFallsBackAndAnEffectThatCannotBeginDrawsNothing) {
  SpriteBuffer buffer(2, 0, false, true);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  scope_.gl.Reset();
  // A lookup that was never loaded is not ready: the plain sprite effect draws.
  buffer.Flush(Renderer::GetEffect("shaders/never_loaded.fx"));
  const uint32_t spriteProgram =
      static_cast<Renderer::RNativeEffect*>(Renderer::GetDefaultEffect(false, false).Get())->GetProgram()->Program();
  EXPECT_EQ(Calls({"UseProgram", "DrawArrays"}),
            (std::vector<std::string>{Call::Text("UseProgram", spriteProgram), Draw(0, 6), Call::Text("UseProgram", 0)}));
  EXPECT_EQ(buffer.GetCount(), 0u);

  // A loaded effect without a program cannot begin: nothing drawn, nothing cleared.
  qon::ResourceHandle broken = Renderer::GetEffect("shaders/missing.fx");
  // Loading must succeed here, because a handle that is not ready would take the fallback path and
  // draw.
  ASSERT_TRUE(manager_.EnsureLoaded(broken));
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  scope_.gl.Reset();
  buffer.Flush(broken);
  // Begin comes before the sort, the upload and the binds, so a failure leaves no trace of them.
  // Clearing comes after the draws, so the quad is kept for another attempt.
  EXPECT_TRUE(Calls({"DrawArrays", "BufferData", "BindTexture"}).empty());
  EXPECT_EQ(buffer.GetCount(), 1u) << "the records stay even with clearAfterFlush";
}

// The second add goes through the rotated path, so both functions that write records are shown to
// share one count and one limit.
TEST_F(SpriteBufferTest, AddsPastTheCapacityAreRefusedAndNothingIsWrittenBeyondIt) {
  SpriteBuffer buffer(2, 2, true, false);
  EXPECT_TRUE(buffer.AddSprite(0, 0, 1, 1, 0.5f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle()));
  EXPECT_TRUE(buffer.AddRotatedSprite(0, 0, 1, 1, 0, 0, 0, 0.4f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle()));
  // Each entry point refuses once the buffer is full.
  EXPECT_FALSE(buffer.AddSprite(5, 5, 6, 6, 0.1f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle()));
  EXPECT_FALSE(buffer.AddSpriteRect(Rect(5, 5, 1, 1), 0.1f, qon::ResourceHandle(), Rect(0, 0, 1, 1),
                                    qon::Colour(1, 1, 1, 1)));
  EXPECT_FALSE(buffer.AddRotatedSprite(5, 5, 6, 6, 0, 0, 0, 0.1f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle()));
  // The refused quads had depth 0.1, so the depths still read from the two records prove that
  // neither was overwritten.
  EXPECT_EQ(buffer.GetCount(), 2u);
  EXPECT_EQ(buffer.GetRecord(0).depth, 0.5f);
  EXPECT_EQ(buffer.GetRecord(1).depth, 0.4f);

  scope_.gl.Reset();
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  // A full buffer uploads exactly its capacity: 2 x 6 x 36 = 432 bytes.
  EXPECT_EQ(scope_.gl.Count(Call::Text("BufferData", GL_ARRAY_BUFFER, 2 * 6 * 36, 1, GL_STREAM_DRAW)), 1u);
  EXPECT_EQ(Calls({"DrawArrays"}).size(), 2u) << "the missing and the white texture give two runs";

  // After a clear the buffer takes quads again.
  buffer.Clear();
  // Clear sets the count to zero but keeps the storage, so this add reuses record 0.
  EXPECT_TRUE(buffer.AddSprite(0, 0, 1, 1, 0.3f, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle()));
  EXPECT_EQ(buffer.GetCount(), 1u);

  // Zero capacity is a valid buffer that is full from the start: the first add is refused and the
  // flush returns on the empty count, so the sort never runs.
  SpriteBuffer none(0, 1, false, true);
  EXPECT_FALSE(none.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle()));
  scope_.gl.Reset();
  none.Flush(Renderer::GetDefaultEffect(false, false));
  EXPECT_TRUE(scope_.gl.calls.empty());
}

// Records hold counted references, so a texture stays alive while a quad using it is still stored,
// even across flushes.
TEST_F(SpriteBufferTest, RecordsHoldTheirTextureUntilClearedOrOverwritten) {
  const qon::ResourceHandle texture = Texture(Renderer::kFormatRgba8);
  const qon::ResourceHandle other = Texture(Renderer::kFormatRgba8);
  auto refs = [](const qon::ResourceHandle& handle) { return handle.GetEntry()->GetReferenceCount(); };
  // Taken before the first add, so the references held by the local handle and the fixture are
  // already counted and each later check sees only what the buffers add.
  const uint32_t base = refs(texture);
  SpriteBuffer buffer(2, 0, false, false);
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);
  EXPECT_EQ(refs(texture), base + 1);
  buffer.Flush(Renderer::GetDefaultEffect(false, false));
  EXPECT_EQ(refs(texture), base + 1) << "a flush without clear keeps the reference";
  buffer.Clear();
  EXPECT_EQ(refs(texture), base);
  // An add over a record that still holds a texture (after a clear the record
  // is reused) drops the old reference.
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);
  buffer.Clear();
  buffer.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, other);
  EXPECT_EQ(refs(texture), base);
  {
    // The inner scope ends without a Clear, so the release must come from the destructor dropping
    // its records.
    SpriteBuffer scoped(1, 0, false, false);
    scoped.AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, texture);
    EXPECT_EQ(refs(texture), base + 1);
  }
  EXPECT_EQ(refs(texture), base) << "destroying the buffer releases it";
}

}  // namespace
}  // namespace TwoDee
