// The room renderer's sprite buffers on the recording GL layer: a limb pair's
// three flushes, the 64-pair bound, the saved frame's hand-over and its view test.
#include "scene/scene_sprite_buffers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "twodee/rect.h"
#include "twodee/sprite_buffer.h"

namespace {

using Call = Renderer::RecordingGlApi;

// Runs each test on a recording GL layer with a ready effect. Members are destroyed last to first,
// so the effect handle goes before the manager, and the GL scope outlives both.
class SceneSpriteBuffersTest : public ::testing::Test {
 protected:
  // The folder is remembered before it is left, and the file system starts inside the asset
  // folder, ahead of the resource loading. An ASSERT that fails here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(ZEM_ASSET_DIR), 0);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    ASSERT_TRUE(Renderer::Init(&manager_));
    ASSERT_TRUE(Renderer::LoadDefaultResources());
    effect_ = Renderer::GetDefaultEffect(false, false);
    ASSERT_TRUE(effect_.IsReady());
  }
  // Undoes SetUp backwards: the fixture's own handle is dropped first, so that it does not outlast
  // the render resources or the manager, and the working folder is restored last.
  void TearDown() override {
    effect_ = qon::ResourceHandle();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
    qon::FileSystem::Instance().Shutdown();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }

  std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& call : scope_.gl.calls)
      for (const char* prefix : prefixes)
        if (call.rfind(prefix, 0) == 0) out.push_back(call);
    return out;
  }

  // Puts one 8 by 20 quad at (x, 10) into both buffers of the pair. A quad is two triangles, so
  // each flush of such a pair is logged as a DrawArrays call of 6 vertices, which the tests count.
  static void AddLimb(scene::LimbPair* pair, float x) {
    const TwoDee::Rect dest{x, 10.0f, 8.0f, 20.0f};
    pair->mask->AddSpriteRect(dest, 0.0f, Renderer::GetWhiteTexture(), TwoDee::Rect{}, qon::Colour(1, 1, 1, 1));
    pair->limb->AddSpriteRect(dest, 30.0f, Renderer::GetWhiteTexture(), TwoDee::Rect{0, 0, 1, 1},
                              qon::Colour(1, 1, 1, 1));
  }

  Renderer::RecordingGlScope scope_;
  qon::ResourceManager manager_{nullptr};
  qon::ResourceHandle effect_;
  std::string previous_;
};

TEST_F(SceneSpriteBuffersTest, LimbPairMasksThroughTheDestinationAlphaInThreeFlushes) {
  scene::SceneSpriteBuffers buffers;
  buffers.Create();
  scene::LimbPair* pair = buffers.TakePair();
  ASSERT_NE(pair, nullptr);
  AddLimb(pair, 5.0f);
  Renderer::SetRenderState(Renderer::kStateBlend, 1);
  Renderer::ApplyRenderState(true);
  // Drops the calls made by the setup above, so the log holds those of DrawLimbPair alone.
  scope_.gl.Reset();
  scene::DrawLimbPair(*pair, effect_, effect_);
  // The colour mask and blend factors in effect at each of the three draws.
  std::vector<std::string> atDraws;
  std::string mask, blend;
  // GL state holds until it is changed, so the latest ColorMask and BlendFunc are carried from
  // draw to draw. A flush is checked in full even if it sends no new colour mask.
  for (const std::string& call : scope_.gl.calls) {
    if (call.rfind("ColorMask", 0) == 0) mask = call;
    if (call.rfind("BlendFunc", 0) == 0) blend = call;
    if (call.rfind("DrawArrays", 0) == 0) atDraws.push_back(mask + " " + blend + " " + call);
  }
  const std::string draw = Call::Text("DrawArrays", GL_TRIANGLES, 0, 6);
  // With a mask alpha of 1 and a limb alpha of 0.5, the first draw stores 1, the second 0.5 x 1 =
  // 0.5, and the third mixes the limb's colour half and half with what is there.
  EXPECT_EQ(atDraws, (std::vector<std::string>{
                         Call::Text("ColorMask", 0, 0, 0, 1) + " " + Call::Text("BlendFunc", GL_ONE, GL_ZERO) + " " + draw,
                         Call::Text("ColorMask", 0, 0, 0, 1) + " " + Call::Text("BlendFunc", GL_DST_ALPHA, GL_ZERO) +
                             " " + draw,
                         Call::Text("ColorMask", 1, 1, 1, 0) + " " +
                             Call::Text("BlendFunc", GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA) + " " + draw}));
  EXPECT_EQ(pair->limb->GetCount(), 1u);  // kept until the next frame's queue clears them
  EXPECT_EQ(pair->mask->GetCount(), 1u);
}

TEST_F(SceneSpriteBuffersTest, SixtyFiveLimbsTakeSixtyFourPairs) {
  scene::SceneSpriteBuffers buffers;
  buffers.Create();
  for (uint32_t i = 0; i < scene::kLimbPairs; ++i) {
    scene::LimbPair* pair = buffers.TakePair();
    ASSERT_NE(pair, nullptr) << i;
    AddLimb(pair, 1.0f);
  }
  EXPECT_EQ(buffers.TakePair(), nullptr);  // the 65th limb is not drawn
  EXPECT_EQ(buffers.pairsUsed, scene::kLimbPairs);
  scene::SavedSceneFrame none;
  scope_.gl.Reset();
  // The saved frame holds no pairs, so the draws counted below belong to the current buffers: 64
  // pairs x 3 flushes = 192.
  scene::DrawLimbPairs(&buffers, qon::Matrix4::Identity(), &none, qon::Matrix4::Identity(), effect_, effect_);
  EXPECT_EQ(scope_.gl.Count(Call::Text("DrawArrays", GL_TRIANGLES, 0, 6)), 3u * scene::kLimbPairs);
  buffers.ClearPairs();
  EXPECT_EQ(buffers.pairsUsed, 0u);
  // Pair 63 is the last one taken. Its empty limb buffer shows that clearing reaches the sprites
  // and does not just set the count back to 0.
  EXPECT_EQ(buffers.pairs[63].limb->GetCount(), 0u);
  ASSERT_NE(buffers.TakePair(), nullptr);
}

TEST_F(SceneSpriteBuffersTest, SavedFrameTakesTheBuffersAndDrawsOnlyLimbsInItsLastView) {
  scene::SceneSpriteBuffers old;
  old.Create();
  // Each limb is 8 wide, so they span 95 to 103, 150 to 158 and 430 to 438. All share rows 10 to
  // 30, inside the view's 200, so x alone decides which are drawn.
  const float limbX[3] = {95.0f, 150.0f, 430.0f};  // saved view: 100 to 420
  for (float x : limbX) AddLimb(old.TakePair(), x);
  scene::SavedSceneFrame captured;
  captured.Capture(&old, 100.0f);
  EXPECT_FALSE(old.HasBuffers());
  EXPECT_EQ(old.pairsUsed, 0u);

  scene::SavedSceneFrame saved;  // the new scene's record
  captured.MoveTo(&saved);
  EXPECT_FALSE(captured.Buffers().HasBuffers());
  EXPECT_FLOAT_EQ(captured.GetCameraX(), 0.0f);
  ASSERT_TRUE(saved.Buffers().HasBuffers());
  EXPECT_EQ(saved.Buffers().pairsUsed, 3u);
  EXPECT_FLOAT_EQ(saved.GetCameraX(), 100.0f);

  // Has buffers but no pairs taken, so the 6 draws below come from the saved frame: 2 limbs in
  // view x 3 flushes.
  scene::SceneSpriteBuffers current;
  current.Create();
  scope_.gl.Reset();
  scene::DrawLimbPairs(&current, qon::Matrix4::Identity(), &saved, qon::Matrix4::Identity(), effect_, effect_);
  // The limb at 95 reaches into the view (to 103), the one at 430 lies beyond it.
  EXPECT_EQ(scope_.gl.Count(Call::Text("DrawArrays", GL_TRIANGLES, 0, 6)), 6u);

  saved.Release();
  EXPECT_FALSE(saved.Buffers().HasBuffers());
  EXPECT_EQ(saved.Buffers().pairsUsed, 0u);
}

TEST_F(SceneSpriteBuffersTest, SpriteBoundsCoverEveryCorner) {
  TwoDee::SpriteBuffer buffer(4, 0, false, false);
  float l, t, r, b;
  EXPECT_FALSE(scene::SpriteBounds(buffer, &l, &t, &r, &b));
  // Covers 10 to 15 by 20 to 25, and the next sprite -4 to -2 by 30 to 70. Top and right come from
  // this one, left and bottom from the other, so neither alone gives the answer.
  buffer.AddSpriteRect(TwoDee::Rect{10, 20, 5, 5}, 0, qon::ResourceHandle(), TwoDee::Rect{}, qon::Colour());
  buffer.AddSpriteRect(TwoDee::Rect{-4, 30, 2, 40}, 0, qon::ResourceHandle(), TwoDee::Rect{}, qon::Colour());
  ASSERT_TRUE(scene::SpriteBounds(buffer, &l, &t, &r, &b));
  EXPECT_FLOAT_EQ(l, -4);
  EXPECT_FLOAT_EQ(t, 20);
  EXPECT_FLOAT_EQ(r, 15);
  EXPECT_FLOAT_EQ(b, 70);
}

// A room 100 x 100 units (y down) over the whole of clip space (y up).
constexpr Renderer::Matrix16 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Row vectors, with the offset in the last row: clip x = 0.02x - 1 and clip y = 1 - 0.02y. Room
// (50, 0) becomes (0, 1) and (100, 100) becomes (1, -1).
constexpr Renderer::Matrix16 kRoomToClip = {0.02f, 0, 0, 0, 0, -0.02f, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};

TEST_F(SceneSpriteBuffersTest, UncoveredAreaIsWhatTheOpaqueSpritesLeaveOpen) {
  const qon::Colour solid(1, 1, 1, 1), half(1, 1, 1, 0.5f);
  struct Sprite {
    float left, top, right, bottom;  // room units
    qon::Colour corners[4];          // top-left, top-right, bottom-right, bottom-left
  };
  const auto opaque = [&](float left, float top, float right, float bottom) {
    return Sprite{left, top, right, bottom, {solid, solid, solid, solid}};
  };
  // Rectangles are compared by index, so their order is part of what is expected. In the five-gap
  // case the column from 70 to 75 is 0.1 wide in clip space and the other columns between gaps
  // 0.2, so the gaps at 60 to 70 and 75 to 85 merge into 0.2 to 0.7.
  const struct {
    const char* what;
    std::vector<Sprite> sprites;
    std::vector<scene::ClipRect> open;  // clip space, x0, y0, x1, y1
  } cases[] = {
      {"left half", {opaque(0, 0, 50, 100)}, {{0, -1, 1, 1}}},
      {"right half", {opaque(50, 0, 100, 100)}, {{-1, -1, 0, 1}}},
      {"top half", {opaque(0, 0, 100, 50)}, {{-1, -1, 1, 0}}},
      {"bottom half", {opaque(0, 50, 100, 100)}, {{-1, 0, 1, 1}}},
      {"the whole room", {opaque(0, 0, 100, 100)}, {}},
      {"the whole room, half transparent", {{0, 0, 100, 100, {half, half, half, half}}}, {{-1, -1, 1, 1}}},
      {"the whole room, one corner half transparent", {{0, 0, 100, 100, {solid, solid, solid, half}}},
       {{-1, -1, 1, 1}}},
      {"two halves sharing their edge", {opaque(0, 0, 50, 100), opaque(50, 0, 100, 100)}, {}},
      // The parts left open apart are answered apart: not the whole room
      // between them.
      {"a hair short of both sides (a rounded picture edge)", {opaque(0.0001f, 0, 99.9999f, 100)},
       {{-1, -1, -0.999998f, 1}, {0.999998f, -1, 1, 1}}},
      {"a centred picture: bars at both sides", {opaque(10, 0, 90, 100)}, {{-1, -1, -0.8f, 1}, {0.8f, -1, 1, 1}}},
      {"the top-left quarter: an L in two rectangles", {opaque(0, 0, 50, 50)}, {{-1, -1, 1, 0}, {0, 0, 1, 1}}},
      {"four pictures round a hole",
       {opaque(0, 0, 100, 20), opaque(0, 80, 100, 100), opaque(0, 20, 20, 80), opaque(80, 20, 100, 80)},
       {{-0.6f, -0.6f, 0.6f, 0.6f}}},
      // Five gaps between columns, one more than the area holds: the two
      // whose joining adds the least (the two a narrow column parts) join.
      {"five gaps",
       {opaque(10, 0, 20, 100), opaque(30, 0, 40, 100), opaque(50, 0, 60, 100), opaque(70, 0, 75, 100),
        opaque(85, 0, 100, 100)},
       {{-1, -1, -0.8f, 1}, {-0.6f, -1, -0.4f, 1}, {-0.2f, -1, 0, 1}, {0.2f, -1, 0.7f, 1}}},
  };
  for (const auto& c : cases) {
    TwoDee::SpriteBuffer buffer(8, 0, false, false);
    for (const Sprite& s : c.sprites) {
      ASSERT_TRUE(buffer.AddSpriteColors(s.left, s.top, s.right, s.bottom, 0, 0, 0, 1, 1, s.corners[0], s.corners[1],
                                         s.corners[2], s.corners[3], Renderer::GetWhiteTexture()));
    }
    const scene::UncoveredArea area = scene::UncoveredClipArea(buffer, kIdentity, kRoomToClip);
    EXPECT_EQ(area.count, c.open.size()) << c.what;
    // Keeps the loop below from indexing past the shorter list; the remaining cases are still
    // checked.
    if (area.count != c.open.size()) continue;
    for (size_t i = 0; i < c.open.size(); ++i) {
      const scene::ClipRect& r = area.rects[i];
      const scene::ClipRect& e = c.open[i];
      // The tolerance has to stay below the narrowest strip expected: 0.0001 room units is
      // 0.000002 in clip space, twice the 1e-6 allowed.
      EXPECT_NEAR(r.x0, e.x0, 1e-6f) << c.what << ", rectangle " << i;
      EXPECT_NEAR(r.y0, e.y0, 1e-6f) << c.what << ", rectangle " << i;
      EXPECT_NEAR(r.x1, e.x1, 1e-6f) << c.what << ", rectangle " << i;
      EXPECT_NEAR(r.y1, e.y1, 1e-6f) << c.what << ", rectangle " << i;
    }
  }
}

}  // namespace
