// Surface sheets, compound part lists and compound surfaces: frame
// rectangles in texture coordinates, the side-by-side layout, and the quads
// DrawParts adds to a sprite buffer.
#include "twodee/compound_surface.h"

#include <gtest/gtest.h>

#include "twodee/compound_surface_parts.h"
#include "twodee/sprite_buffer.h"
#include "twodee/surface_sheet.h"
#include "twodee/twodee_test_world.h"

namespace TwoDee {
namespace {

using Testing::TestWorld;

struct Quad {
  float left, top, right, bottom;
};

// Two opposite corners are enough, since the quads tested here are upright rectangles.
Quad QuadOf(const SpriteRecord& record) {
  return {record.corners[kTopLeft].x, record.corners[kTopLeft].y, record.corners[kBottomRight].x,
          record.corners[kBottomRight].y};
}

void ExpectQuad(const SpriteRecord& record, Quad expected, const char* what) {
  const Quad got = QuadOf(record);
  EXPECT_FLOAT_EQ(got.left, expected.left) << what;
  EXPECT_FLOAT_EQ(got.top, expected.top) << what;
  EXPECT_FLOAT_EQ(got.right, expected.right) << what;
  EXPECT_FLOAT_EQ(got.bottom, expected.bottom) << what;
}

// The world has to be ready before a test makes textures; a fatal failure in SetUp keeps the test
// body from running.
class CompoundSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ready()); }
  TestWorld world_;
};

// Pixel edges are divided by the texture's size: 16 / 256 = 0.0625, 32 / 128 = 0.25, 48 / 256 =
// 0.1875, 64 / 128 = 0.5. Where there is no size to divide by, because the texture is not loaded
// or has no picture, the numbers come back as they were given, just as if they had been marked
// normalised.
TEST_F(CompoundSurfaceTest, SheetFrameRectsArePixelEdgesOverAUsableTexture) {
  struct Case {
    const char* what;
    qon::ResourceHandle surface;
    bool normalised;
    TextureRect expected;
  };
  const Case cases[] = {
      {"pixel edges of a 256 x 128 texture", TestWorld::Texture(256, 128), false, {0.0625f, 0.25f, 0.1875f, 0.5f}},
      {"already normalised", TestWorld::Texture(256, 128), true, {16, 32, 48, 64}},
      {"texture not loaded yet", Renderer::GetSurface("textures/never-loaded.png"), false, {16, 32, 48, 64}},
      {"texture without a picture", TestWorld::EmptySurface(), false, {16, 32, 48, 64}},
  };
  for (const Case& c : cases) {
    // Two frames, so that the second can show that setting the first leaves its neighbour alone.
    SurfaceSheet sheet(c.surface, 2);
    sheet.SetFrameRect(0, 16, 32, 48, 64, c.normalised);
    qon::Vector2 topLeft, bottomRight;
    sheet.GetFrameRect(0, topLeft, bottomRight);
    EXPECT_FLOAT_EQ(topLeft.x, c.expected.u0) << c.what;
    EXPECT_FLOAT_EQ(topLeft.y, c.expected.v0) << c.what;
    EXPECT_FLOAT_EQ(bottomRight.x, c.expected.u1) << c.what;
    EXPECT_FLOAT_EQ(bottomRight.y, c.expected.v1) << c.what;
    // The other frame is still the whole texture.
    sheet.GetFrameRect(1, topLeft, bottomRight);
    EXPECT_EQ(topLeft.x, 0.0f);
    EXPECT_EQ(bottomRight.y, 1.0f);
  }
}

TEST_F(CompoundSurfaceTest, OutOfRangeIndicesAreIgnoredAndCountsOfZeroMeanOne) {
  SurfaceSheet sheet(TestWorld::Texture(4, 4), 0);
  EXPECT_EQ(sheet.GetFrameCount(), 1u);
  sheet.SetFrameRect(1, 1, 1, 2, 2, true);  // ignored
  // Starting from -5, a value no valid frame here would give, makes an unwanted write visible.
  qon::Vector2 topLeft(-5, -5), bottomRight(-5, -5);
  sheet.GetFrameRect(1, topLeft, bottomRight);
  EXPECT_EQ(topLeft.x, -5.0f) << "nothing is written for an index past the frames";

  CompoundSurfaceParts parts(0);
  EXPECT_EQ(parts.GetPartCount(), 1u);
  EXPECT_TRUE(parts.GetPart(0).texture.IsNull()) << "parts start without a texture";
  parts.SetPart(3, 0, 0, 1, 1, true, TestWorld::Texture(4, 4));
  EXPECT_TRUE(parts.GetPartTexture(3).IsNull());
  // Checks that the ignored call did not land in the one part that does exist.
  EXPECT_TRUE(parts.GetPartTexture(0).IsNull());

  // The cast picks the constructor: a bare nullptr would fit the sheet and the part list equally
  // well and not compile.
  MultiSurface nothing(static_cast<SurfaceSheet*>(nullptr), true);
  EXPECT_EQ(nothing.GetKind(), MultiSurface::kNoContent);
  EXPECT_EQ(nothing.GetFrameCount(), 0u);
  qon::ResourceHandle texture;
  for (uint32_t index : {0u, 1u, 100u}) EXPECT_FALSE(nothing.GetFrame(index, texture, topLeft, bottomRight));
}

// The same GetFrame call serves both kinds of content: a part list answers with the texture of the
// part asked for, a sheet with its single texture. The contents are made with new and passed with
// `true`, which hands them over, so the test does not delete them.
TEST_F(CompoundSurfaceTest, MultiSurfaceHandsOutTheFramesOfItsContent) {
  const qon::ResourceHandle a = TestWorld::Texture(64, 32);
  const qon::ResourceHandle b = TestWorld::Texture(16, 16);
  auto* parts = new CompoundSurfaceParts(2);
  parts->SetPart(0, 0, 0, 32, 32, false, a);
  parts->SetPart(1, 0, 0, 8, 16, false, b);
  MultiSurface compound(parts, true);
  EXPECT_EQ(compound.GetKind(), MultiSurface::kCompoundParts);
  EXPECT_EQ(compound.GetCompoundParts(), parts);
  EXPECT_EQ(compound.GetSheet(), nullptr);
  qon::ResourceHandle texture;
  qon::Vector2 topLeft, bottomRight;
  ASSERT_TRUE(compound.GetFrame(1, texture, topLeft, bottomRight));
  EXPECT_EQ(texture.GetEntry(), b.GetEntry()) << "a part's own texture";
  // The part covers 8 of the 16 pixels of its own texture, hence 0.5; measured against the other
  // part's 64 it would be 0.125.
  EXPECT_FLOAT_EQ(bottomRight.x, 0.5f);
  // An index equal to the count is already out of range.
  EXPECT_FALSE(compound.GetFrame(2, texture, topLeft, bottomRight));

  auto* sheet = new SurfaceSheet(a, 3);
  MultiSurface sheeted(sheet, true);
  EXPECT_EQ(sheeted.GetKind(), MultiSurface::kSurfaceSheet);
  EXPECT_EQ(sheeted.GetCompoundParts(), nullptr);
  ASSERT_TRUE(sheeted.GetFrame(2, texture, topLeft, bottomRight));
  EXPECT_EQ(texture.GetEntry(), a.GetEntry()) << "every frame draws from the sheet's texture";
  EXPECT_EQ(sheeted.GetFrameCount(), 3u);
}

// The middle part has no usable texture, so it takes no room in the row and the third part follows
// the first directly, at 100.
TEST_F(CompoundSurfaceTest, PartsWithoutExplicitOffsetsLieSideBySide) {
  auto* parts = new CompoundSurfaceParts(3);
  parts->SetPart(0, 0, 0, 100, 40, false, TestWorld::Texture(200, 40));  // 100 wide
  parts->SetPart(1, 0, 0, 1, 1, false, Renderer::GetSurface("textures/not-loaded.png"));
  parts->SetPart(2, 0, 0, 50, 40, false, TestWorld::Texture(50, 40));  // 50 wide
  const CompoundSurface surface(parts, true);
  EXPECT_EQ(surface.GetPartOffset(0).x, 0.0f);
  EXPECT_EQ(surface.GetPartOffset(1).x, 0.0f) << "a part whose texture is not ready keeps (0, 0)";
  EXPECT_EQ(surface.GetPartOffset(2).x, 100.0f);

  SpriteBuffer buffer(8, 0, false, false);
  surface.DrawScaled(&buffer, 10, 20, 2, 1, 0.5f, qon::Colour(1, 1, 1, 1));
  ASSERT_EQ(buffer.GetCount(), 2u) << "the part without a ready texture is skipped";
  // The first part is half of a 200-wide texture, so 100 pixels wide: x runs from 10 to 10 + 100 *
  // 2 = 210, and y from 20 to 60 at scale 1.
  ExpectQuad(buffer.GetRecord(0), {10, 20, 210, 60}, "first part");
  // Records are packed, so record 1 belongs to part 2: it starts at 10 + 100 * 2 = 210 and ends 50
  // * 2 further on, at 310.
  ExpectQuad(buffer.GetRecord(1), {210, 20, 310, 60}, "second part at x + 100 x scaleX");
  EXPECT_EQ(buffer.GetRecord(1).depth, 0.5f);
}

// The offset is scaled along with the part, and the position is added afterwards: left is 10 * 2 +
// 100 = 120, top 5 * 2 + 200 = 210, and the 64-pixel sides become 128, giving 248 and 338.
TEST_F(CompoundSurfaceTest, DrawScaledPlacesEachPartAtItsScaledOffset) {
  auto* parts = new CompoundSurfaceParts(1);
  parts->SetPart(0, 0, 0, 64, 64, false, TestWorld::Texture(64, 64));
  CompoundSurface surface(parts, true);
  surface.SetPartOffset(0, {10, 5});
  SpriteBuffer buffer(4, 0, false, false);
  surface.DrawScaled(&buffer, 100, 200, 2, 2, 0, qon::Colour(1, 1, 1, 1));
  ASSERT_EQ(buffer.GetCount(), 1u);
  ExpectQuad(buffer.GetRecord(0), {120, 210, 248, 338}, "64 x 64 part at offset (10, 5), scale 2");
  Placement placement;
  placement.x = 100;
  placement.y = 200;
  placement.scaleX = placement.scaleY = 2;
  surface.Draw(&buffer, placement, 0, qon::Colour(1, 1, 1, 1));
  // The second draw appends to the same buffer, so its quad is record 1.
  ExpectQuad(buffer.GetRecord(1), {120, 210, 248, 338}, "Draw with the same placement");
}

// The texture offset is added before the scale multiplies: u runs from 2 * 0.75 = 1.5 to 2 * 1 =
// 2, v from 0.5 * 1 = 0.5 to 0.5 * 1.25 = 0.625. The quad keeps its 32 x 16 pixels, because its
// size comes from the part's own rectangle and not from the mapped coordinates.
TEST_F(CompoundSurfaceTest, DrawPartsMapsTextureCoordinatesAndCornerColours) {
  auto* parts = new CompoundSurfaceParts(1);
  parts->SetPart(0, 32, 0, 64, 16, false, TestWorld::Texture(128, 64));  // u 0.25..0.5, v 0..0.25
  CompoundSurface surface(parts, true);
  SpriteBuffer buffer(4, 0, false, false);
  // Four different colours, so that swapped corners show: green without red is the top right, and
  // red together with green is the bottom left.
  const qon::Colour tl(1, 0, 0, 1), tr(0, 1, 0, 1), br(0, 0, 1, 1), bl(1, 1, 0, 1);
  surface.DrawParts(&buffer, 0, 0, 1, 1, 0, tl, tr, br, bl, {0.5f, 1.0f}, {2.0f, 0.5f});
  ASSERT_EQ(buffer.GetCount(), 1u);
  const SpriteRecord& record = buffer.GetRecord(0);
  ExpectQuad(record, {0, 0, 32, 16}, "size from the rectangle and the texture");
  EXPECT_FLOAT_EQ(record.u0, 2.0f * (0.5f + 0.25f));
  EXPECT_FLOAT_EQ(record.v0, 0.5f * (1.0f + 0.0f));
  EXPECT_FLOAT_EQ(record.u1, 2.0f * (0.5f + 0.5f));
  EXPECT_FLOAT_EQ(record.v1, 0.5f * (1.0f + 0.25f));
  EXPECT_EQ(record.colours[kTopRight].g, 1.0f);
  EXPECT_EQ(record.colours[kBottomLeft].r, 1.0f);
  EXPECT_EQ(record.colours[kBottomLeft].g, 1.0f);
  surface.DrawParts(nullptr, 0, 0, 1, 1, 0, tl, tr, br, bl, {}, {1, 1});  // no buffer: nothing
}

// The picture's size is not worked out from its parts; it has to be given with SetSize. Before
// that the draw adds no quad, though the part's texture is usable.
TEST_F(CompoundSurfaceTest, DrawInRectStretchesToTheRectangleOnlyOnceTheSizeIsKnown) {
  auto* parts = new CompoundSurfaceParts(1);
  parts->SetPart(0, 0, 0, 64, 32, false, TestWorld::Texture(64, 32));
  CompoundSurface surface(parts, true);
  SpriteBuffer buffer(4, 0, false, false);
  surface.DrawInRect(&buffer, Rect(10, 10, 128, 32), 0, qon::Colour(1, 1, 1, 1));
  EXPECT_EQ(buffer.GetCount(), 0u) << "a picture whose size was never set has no scale";
  surface.SetSize(64, 32);
  // The scale is 128 / 64 = 2 across and 32 / 32 = 1 down, so the quad fills the rectangle
  // exactly, from (10, 10) to (138, 42).
  surface.DrawInRect(&buffer, Rect(10, 10, 128, 32), 0, qon::Colour(1, 1, 1, 1));
  ASSERT_EQ(buffer.GetCount(), 1u);
  ExpectQuad(buffer.GetRecord(0), {10, 10, 138, 42}, "scale (2, 1)");
}

}  // namespace
}  // namespace TwoDee
