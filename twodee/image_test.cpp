// Images: the two kinds drawn straight, mirrored, rotated and stretched into
// rectangles, and the 2D resource types they live in.
#include "twodee/image.h"

#include <gtest/gtest.h>

#include "runtime/fixed_string.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_image.h"
#include "twodee/compound_surface_parts.h"
#include "twodee/sprite_buffer.h"
#include "twodee/sub_surface_image.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"
#include "twodee/twodee_type_descriptors.h"

namespace TwoDee {
namespace {

using Testing::TestWorld;

// Each test gets a fresh fixture and so its own world. The fatal assertion in SetUp keeps a test
// body from running when that world is not ready.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ready()); }
  TestWorld world_;
  const qon::Colour white_{1, 1, 1, 1};
};

TEST_F(ImageTest, DrawInRectScalesToTheRectangleAndSizeZeroMeansScaleOne) {
  const SubSurfaceImage image(TestWorld::Texture(128, 64), Rect(32, 16, 64, 32));
  EXPECT_EQ(image.GetWidth(), 64u);
  EXPECT_EQ(image.GetHeight(), 32u);
  SpriteBuffer buffer(4, 0, false, false);
  image.DrawInRect(&buffer, 10, 10, 138, 42, 0, white_);
  ASSERT_EQ(buffer.GetCount(), 1u);
  const SpriteRecord& record = buffer.GetRecord(0);
  EXPECT_FLOAT_EQ(record.corners[kTopLeft].x, 10);
  EXPECT_FLOAT_EQ(record.corners[kTopLeft].y, 10);
  EXPECT_FLOAT_EQ(record.corners[kBottomRight].x, 138) << "scale 2 across";
  EXPECT_FLOAT_EQ(record.corners[kBottomRight].y, 42) << "scale 1 down";
  // The rectangle is x, y, width, height inside a 128 x 64 texture, so u runs from 32 / 128 to (32
  // + 64) / 128 and v from 16 / 64 to (16 + 32) / 64.
  EXPECT_FLOAT_EQ(record.u0, 0.25f);
  EXPECT_FLOAT_EQ(record.v0, 0.25f);
  EXPECT_FLOAT_EQ(record.u1, 0.75f);
  EXPECT_FLOAT_EQ(record.v1, 0.75f);

  // A compound image made before its surface was ready keeps size 0: scale 1.
  const qon::ResourceHandle compound = world_.Manager().GetByClass(kCompoundSurfaceClass, qon::String("later"));
  // Must be built before the surface is stored below, otherwise the case of an unknown size is not
  // exercised.
  const CompoundSurfaceImage unsized(compound);
  EXPECT_EQ(unsized.GetWidth(), 0u);
  auto* parts = new CompoundSurfaceParts(1);
  parts->SetPart(0, 0, 0, 16, 8, false, TestWorld::Texture(16, 8));
  auto* surface = new CompoundSurface(parts, true);
  surface->SetSize(16, 8);
  // Stored straight into the shared resource entry, so the handle already held by the image finds
  // the surface when it draws; the image is not made again.
  compound.GetEntry()->object.store(surface);  // the surface arrives afterwards
  SpriteBuffer second(4, 0, false, false);
  unsized.DrawInRect(&second, 5, 6, 500, 600, 0, white_);
  ASSERT_EQ(second.GetCount(), 1u);
  EXPECT_FLOAT_EQ(second.GetRecord(0).corners[kBottomRight].x, 5 + 16) << "drawn at scale 1 whatever the rectangle";
  EXPECT_FLOAT_EQ(second.GetRecord(0).corners[kBottomRight].y, 6 + 8);
}

TEST_F(ImageTest, DrawMirroredCentresOnXAndRunsTheTextureBackwards) {
  const SubSurfaceImage image(TestWorld::Texture(40, 20), Rect(0, 0, 40, 20));
  SpriteBuffer buffer(4, 0, false, false);
  // The picture is 40 wide and centred on x = 100, so it covers 80 to 120. Vertically position.y
  // stays the top edge: 50 to 50 + 20 = 70.
  image.DrawMirrored(&buffer, {100, 50}, {1, 1}, 0, {0, 0}, 0, white_);
  ASSERT_EQ(buffer.GetCount(), 1u);
  const SpriteRecord& record = buffer.GetRecord(0);
  // u0 sits at the top-left corner of the quad, which lies at x = 120.
  EXPECT_FLOAT_EQ(record.corners[kTopLeft].x, 120);
  // The corners are swapped, not the texture coordinates: the quad's left corner is at 100 + 20
  // and its right corner at 100 - 20, while u still runs from 0 to 1 below.
  EXPECT_FLOAT_EQ(record.corners[kTopRight].x, 80);
  EXPECT_FLOAT_EQ(record.corners[kBottomLeft].y, 70);
  EXPECT_FLOAT_EQ(record.u0, 0);
  EXPECT_FLOAT_EQ(record.u1, 1);
}

TEST_F(ImageTest, DrawRotatedTurnsASubSurfaceImageButNotACompoundOne) {
  const SubSurfaceImage image(TestWorld::Texture(20, 10), Rect(0, 0, 20, 10));
  SpriteBuffer buffer(4, 0, false, false);
  // The results are compared with a tolerance because the cosine of a float half pi is tiny but
  // not exactly 0.
  image.DrawRotated(&buffer, {0, 0}, {1, 1}, 3.14159265f / 2, {0, 0}, 0, white_);
  ASSERT_EQ(buffer.GetCount(), 1u);
  // A quarter turn about (0, 0): the top-right corner (20, 0) goes to (0, 20).
  EXPECT_NEAR(buffer.GetRecord(0).corners[kTopRight].x, 0, 1e-4);
  EXPECT_NEAR(buffer.GetRecord(0).corners[kTopRight].y, 20, 1e-4);

  auto* parts = new CompoundSurfaceParts(1);
  parts->SetPart(0, 0, 0, 8, 8, false, TestWorld::Texture(8, 8));
  const CompoundSurfaceImage compound(AddCompoundSurface(new CompoundSurface(parts, true)));
  // Neither call may add a record, so the count checked below is still the one sprite left by the
  // rotated image above.
  compound.DrawRotated(&buffer, {0, 0}, {1, 1}, 1.0f, {0, 0}, 0, white_);
  compound.DrawMirrored(&buffer, {0, 0}, {1, 1}, 0, {0, 0}, 0, white_);
  EXPECT_EQ(buffer.GetCount(), 1u) << "a compound image only draws straight";
  // The single part adds a single record, taking the count from 1 to 2. This shows that the
  // compound image itself is drawable and that the two calls above were not ignored for want of a
  // surface.
  compound.Draw(&buffer, {3, 4}, {1, 1}, 0, white_);
  EXPECT_EQ(buffer.GetCount(), 2u);
}

TEST_F(ImageTest, ImagesWhoseTextureIsNotUsableDrawNothing) {
  SpriteBuffer buffer(4, 0, false, false);
  // Three ways to have no usable texture: a default handle, a handle fetched by name with no load
  // requested here, and the test world's empty surface.
  const qon::ResourceHandle missing[] = {qon::ResourceHandle(), Renderer::GetSurface("textures/nothing.png"),
                                         TestWorld::EmptySurface()};
  for (const qon::ResourceHandle& texture : missing) {
    // The count is checked once, after the loop and the compound image, so it covers ten draws:
    // three for each of the three handles and one more.
    const SubSurfaceImage image(texture, Rect(0, 0, 8, 8));
    image.Draw(&buffer, {0, 0}, {1, 1}, 0, white_);
    image.DrawRotated(&buffer, {0, 0}, {1, 1}, 0, {0, 0}, 0, white_);
    image.DrawMirrored(&buffer, {0, 0}, {1, 1}, 0, {0, 0}, 0, white_);
  }
  const CompoundSurfaceImage compound{qon::ResourceHandle()};
  compound.Draw(&buffer, {0, 0}, {1, 1}, 0, white_);
  EXPECT_EQ(buffer.GetCount(), 0u);
}

TEST_F(ImageTest, TheSixTypesAreRegisteredUnderTheirDescriptorNames) {
  // The descriptors are held by reference, so the test examines the registered objects themselves.
  // A new resource type needs a row here to be covered.
  const struct {
    qon::TypeDescriptor& descriptor;
    const char* className;
  } types[] = {{BundleType(), kBundleClass},
               {CompoundSurfaceType(), kCompoundSurfaceClass},
               {AnimatedSurfaceType(), kAnimatedSurfaceClass},
               {SpriteFontType(), kSpriteFontClass},
               {CompoundSurfaceImageType(), kCompoundSurfaceImageClass},
               {SubSurfaceImageType(), kSubSurfaceImageClass}};
  for (const auto& type : types) {
    // Declared inside the loop because AppendFullName adds to what the string holds; one shared
    // string would run the names together from the second type on.
    qon::FixedString<64> name;
    type.descriptor.AppendFullName(name);
    EXPECT_STREQ(name.CStr(), type.className);
    // A key that is not null shows that the manager knows the class, which a matching descriptor
    // name alone would not prove.
    EXPECT_FALSE(world_.Manager().MakeKey(qon::String("x"), type.className).IsNull()) << type.className;
  }
}

TEST_F(ImageTest, MadeByCodeTypesNeverLoadByKeyAndGetDynamicNames) {
  // Bundles and sprite fonts, the other two types in the table above, are left out of this list.
  for (const char* className : {kCompoundSurfaceClass, kAnimatedSurfaceClass, kCompoundSurfaceImageClass,
                                kSubSurfaceImageClass}) {
    qon::ResourceHandle handle = world_.Manager().GetByClass(className, qon::String("ui/some.page"));
    EXPECT_FALSE(world_.Manager().EnsureLoaded(handle)) << className;
    EXPECT_FALSE(handle.IsReady()) << className;
  }
  // The numbers expected below follow the order of creation, so another dynamic resource made
  // before these two would shift them. Both use the same texture and still get separate names, so
  // the name does not depend on the texture.
  const qon::ResourceHandle first = CreateSubSurfaceImage("textures/white4x4.png", Rect(0, 0, 4, 4));
  const qon::ResourceHandle second = CreateSubSurfaceImage("textures/white4x4.png", Rect(0, 0, 2, 2));
  ASSERT_TRUE(first.IsReady());
  EXPECT_STREQ(first.GetEntry()->key.name.CStr(), "dynamic:1");
  EXPECT_STREQ(second.GetEntry()->key.name.CStr(), "dynamic:2");
  Image* image = GetReadyImage(second);
  ASSERT_NE(image, nullptr);
  // The width is that of the rectangle, 2, not that of the texture; it also tells the second image
  // from the first, which is 4 wide.
  EXPECT_EQ(image->GetWidth(), 2u);
  // The downcast is valid because this handle came from CreateSubSurfaceImage.
  EXPECT_TRUE(static_cast<SubSurfaceImage*>(image)->GetSurface().IsReady()) << "the texture was loaded now";
  EXPECT_EQ(GetReadyFont(second), nullptr) << "typed getters check the type";

  // A texture that does not exist still gives an image; it draws nothing.
  const qon::ResourceHandle broken = CreateSubSurfaceImage("textures/absent.png", Rect(0, 0, 4, 4));
  // Fatal on purpose: the draw below dereferences the same result without another check.
  ASSERT_NE(GetReadyImage(broken), nullptr);
  SpriteBuffer buffer(2, 0, false, false);
  GetReadyImage(broken)->Draw(&buffer, {0, 0}, {1, 1}, 0, white_);
  EXPECT_EQ(buffer.GetCount(), 0u);
}

}  // namespace
}  // namespace TwoDee
