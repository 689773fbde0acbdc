// Sprite bundles: the blob against hand-written bytes and a table of corrupt
// files, and the loaded bundle's pages and images through the resource manager.
#include "twodee/bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/bundle_writer.h"
#include "tools/assets/png_file.h"
#include "twodee/bundle_blob.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_image.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/sub_surface_image.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"

namespace TwoDee {
namespace {

using Testing::TestWorld;

// Stores a field as little-endian, as the format asks, on a host of either byte order. The four
// bytes from `at` must already lie inside b, because nothing is grown here.
void Put(std::vector<uint8_t>& b, size_t at, int32_t value) { qon::StoreLE32(&b[at], static_cast<uint32_t>(value)); }

// One page (150 x 50) of two frames from "a.png" and "b.png" side by side,
// one image of "a.png"; offsets computed by hand from the layout.
std::vector<uint8_t> HandWritten() {
  // 128 is the sum of the layout: header 16, one page entry 20 (16..36), two frame records 56
  // (36..92), one image entry 24 (92..116) and 12 bytes of keys (116..128). Starting from zeros
  // leaves the unread words at 0.
  std::vector<uint8_t> b(128, 0);
  Put(b, 0, 1);
  // An offset is the target minus the position of the field that holds it, so the field at 4
  // stores 12 to reach 16.
  Put(b, 4, 16 - 4);    // page table at 16
  Put(b, 8, 1);
  Put(b, 12, 92 - 12);  // image table at 92
  Put(b, 20, 150);
  Put(b, 24, 50);
  Put(b, 28, 2);
  Put(b, 32, 36 - 32);  // frame table at 36
  // The last number is the key offset. Frame 0 has its key field at 36 + 24 = 60 and points at
  // 116; frame 1 has its own at 64 + 24 = 88 and points at 122, six bytes on, past "a.png" and its
  // zero.
  const int32_t frames[2][7] = {{0, 0, 0, 0, 100, 50, 116 - 60}, {100, 0, 0, 0, 50, 50, 122 - 88}};
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < 7; ++i) Put(b, 36 + 28 * f + 4 * i, frames[f][i]);
  // The image shares the key at 116 with frame 0; its key field is the second word of the entry at
  // 92.
  Put(b, 96, 116 - 96);
  Put(b, 100, 1);
  Put(b, 104, 2);
  Put(b, 108, 3);
  Put(b, 112, 4);
  // The length 12 is given because the literal has a zero in the middle, and it also takes in the
  // literal's own final zero, which terminates "b.png".
  const std::string keys("a.png\0b.png", 12);
  std::copy(keys.begin(), keys.end(), b.begin() + 116);
  return b;
}

// Describes the same bundle as HandWritten, so the two must be changed together. A frame here is
// x, y, key and then source rectangle, which differs from the order in the file.
Assets::BundleSpec HandWrittenSpec() {
  Assets::BundleSpec spec;
  spec.pages = {{150, 50, {{0, 0, "a.png", {0, 0, 100, 50}}, {100, 0, "b.png", {0, 0, 50, 50}}}}};
  spec.images = {{"a.png", {1, 2, 3, 4}}};
  return spec;
}

// The image's source is 1, 2, 3, 4 so that a field read from the wrong position gives a different
// number.
TEST(BundleBlobTest, ResolvesHandWrittenOffsetsOnAccess) {
  BundleBlob blob;
  std::string error;
  ASSERT_TRUE(blob.Assign(HandWritten(), error)) << error;
  ASSERT_EQ(blob.GetPageCount(), 1u);
  const BundlePage page = blob.GetPage(0);
  EXPECT_EQ(page.width, 150u);
  EXPECT_EQ(page.frameCount, 2u);
  const BundleFrame second = blob.GetFrame(0, 1);
  EXPECT_EQ(second.x, 100);
  EXPECT_EQ(second.source.width, 50);
  EXPECT_STREQ(second.key, "b.png");
  ASSERT_EQ(blob.GetImageCount(), 1u);
  const BundleImage image = blob.GetImage(0);
  EXPECT_STREQ(image.key, "a.png");
  EXPECT_EQ(image.source.y, 2);
  EXPECT_EQ(image.source.height, 4);
}

// Byte equality fixes more than the format demands: the order of the tables, zeros in the unread
// words, and "a.png" stored once though a frame and the image both use it. A second copy would
// make the file longer than 128 bytes.
TEST(BundleBlobTest, TheBuilderWritesTheHandWrittenLayout) {
  std::vector<uint8_t> bytes;
  Assets::EncodeBundle(HandWrittenSpec(), bytes);
  EXPECT_EQ(bytes, HandWritten());
}

TEST(BundleBlobTest, EmptyTablesAndKeysAndBackwardOffsetsAreValid) {
  BundleBlob blob;
  std::string error;
  // A zero offset passes here because the count beside it is zero too; with a non-zero count the
  // same offset is refused, as the table of corrupt files shows.
  ASSERT_TRUE(blob.Assign(std::vector<uint8_t>(16, 0), error)) << "no pages, no images, zero offsets";
  EXPECT_EQ(blob.GetPageCount(), 0u);
  EXPECT_EQ(blob.GetImageCount(), 0u);

  std::vector<uint8_t> bytes = HandWritten();
  Put(bytes, 88, 0);  // frame 1 without a key
  // Bytes 17 to 19 are still zero, so the one-letter key is terminated within the word.
  bytes[16] = 'z';    // a key in the page entry's unread word...
  Put(bytes, 96, 16 - 96);  // ...reached by the image backwards
  ASSERT_TRUE(blob.Assign(bytes, error)) << error;
  EXPECT_EQ(blob.GetFrame(0, 1).key, nullptr);
  EXPECT_STREQ(blob.GetImage(0).key, "z");
}

// Each row spoils one thing in the 128-byte file. Six pages need 16 + 6 * 20 = 136 bytes; two
// images need 92 + 48 = 140. The frame table moved to 32 + 90 = 122 starts inside the file but its
// 56 bytes do not fit. A count of -1 is stored as 4294967295, so the table size has to be worked
// out in more than 32 bits.
TEST(BundleBlobTest, RefusesCountsOffsetsAndKeysOutsideTheFile) {
  const struct {
    const char* what;
    int size;        // bytes kept (-1: all)
    size_t at;       // a field to overwrite (with value) when set
    int32_t value;
  } cases[] = {
      {"shorter than the header", 15, 0, 0},
      {"pages without a page table", -1, 4, 0},
      {"page table past the end", -1, 4, 200},
      {"page table before the start", -1, 4, -100},
      {"more pages than the file holds", -1, 0, 6},
      {"a huge page count", -1, 0, -1},
      {"frames without a frame table", -1, 32, 0},
      {"frame table past the end", -1, 32, 90},
      {"a huge frame count", -1, 28, -1},
      {"frame key past the end", -1, 60, 70},
      {"images without an image table", -1, 12, 0},
      {"image table running past the end", -1, 8, 2},
      {"image key before the start", -1, 96, -1000},
      {"cut inside the keys: the last key is not terminated", 127, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = HandWritten();
    if (c.size >= 0) bytes.resize(static_cast<size_t>(c.size));
    // Position 0 with value 0 means no overwrite, which the two rows that shorten the file rely
    // on. A row that zeroes a field at another position still gets written.
    if (c.at != 0 || c.value != 0) Put(bytes, c.at, c.value);
    BundleBlob blob;
    std::string error;
    EXPECT_FALSE(blob.Assign(bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // A refused file must leave the blob empty, not holding the counts it had read before the
    // fault.
    EXPECT_EQ(blob.GetPageCount(), 0u) << c.what;
  }
}

// Taken one at a time the tables fit: the shared one ends at 116 + 56 = 172 of 174 bytes. The
// refusal therefore has to come from adding up the records over the pages, which bounds the total
// a small file can claim.
TEST(BundleBlobTest, PagesCannotClaimMoreFrameRecordsThanTheFileHolds) {
  // Five pages that all point at one table of 2 frames: 10 records of 28
  // bytes claimed in a file of well under 280 bytes.
  std::vector<uint8_t> bytes(16 + 5 * 20 + 2 * 28 + 2, 0);
  Put(bytes, 0, 5);
  Put(bytes, 4, 12);
  const size_t table = 16 + 5 * 20;
  for (int p = 0; p < 5; ++p) {
    Put(bytes, 16 + 20 * p + 12, 2);
    // The target is shared but the field moves by 20 with the page, so the stored distance
    // shrinks: 116 - 32 = 84 for page 0, 116 - 52 = 64 for page 1.
    Put(bytes, 16 + 20 * p + 16, static_cast<int32_t>(table - (16 + 20 * p + 16)));
  }
  BundleBlob blob;
  std::string error;
  EXPECT_FALSE(blob.Assign(bytes, error));
  Put(bytes, 0, 1);  // one page alone is fine
  EXPECT_TRUE(blob.Assign(bytes, error)) << error;
}

// Writes bundles and their textures as files of a test world, then loads them through its resource
// manager. The textures are written in SetUp, before a bundle that names them is loaded.
class BundleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.Ready());
    WritePng("textures/ui/a.png", Assets::AssetImage::Solid(100, 50, 0xFF0000FF));
    WritePng("textures/ui/b.png", Assets::AssetImage::Solid(50, 50, 0x00FF00FF));
  }
  void WritePng(const std::string& name, const Assets::AssetImage& image) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(image, png, error)) << error;
    world_.WriteFile(name, png);
  }
  Bundle* Load(const std::string& key, const Assets::BundleSpec& spec) {
    std::vector<uint8_t> bytes;
    Assets::EncodeBundle(spec, bytes);
    world_.WriteFile(key, bytes);
    return LoadWritten(key);
  }
  // Loads a file that is already written, or one that is absent, and gives null when no ready
  // bundle results. The handle is kept in handles_ because the caller gets a plain pointer.
  Bundle* LoadWritten(const std::string& key) {
    qon::ResourceHandle handle = GetBundle(key.c_str());
    world_.Manager().EnsureLoaded(handle);
    handles_.push_back(handle);
    return GetReadyBundle(handle);
  }

  // Members are destroyed in reverse order, so the handles go before the world whose manager
  // loaded them.
  TestWorld world_;
  std::vector<qon::ResourceHandle> handles_;
  SpriteBuffer buffer_{16, 0, false, false};
};

TEST_F(BundleLoadTest, APageBecomesOneCompoundSurfaceOfItsSizeWithItsPartsInPlace) {
  Assets::BundleSpec spec = HandWrittenSpec();
  // The hand-written keys are bare names; the prefix turns them into the files SetUp wrote.
  for (auto& frame : spec.pages[0].frames) frame.key = "textures/ui/" + frame.key;
  spec.images[0].key = "textures/ui/b.png";
  const Bundle* bundle = Load("ui/menu.bundle", spec);
  ASSERT_NE(bundle, nullptr);
  ASSERT_EQ(bundle->GetPageCount(), 1u);
  Image* page = GetReadyImage(bundle->GetPage(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetWidth(), 150u);
  EXPECT_EQ(page->GetHeight(), 50u);
  // At (10, 20) and scale 1 the first part spans x 10..110, and the second starts at 10 + 100 =
  // 110 and ends at y 20 + 50 = 70.
  page->Draw(&buffer_, {10, 20}, {1, 1}, 0, qon::Colour(1, 1, 1, 1));
  ASSERT_EQ(buffer_.GetCount(), 2u);
  EXPECT_EQ(buffer_.GetRecord(0).corners[kTopLeft].x, 10.0f);
  EXPECT_EQ(buffer_.GetRecord(0).corners[kBottomRight].x, 110.0f);
  EXPECT_EQ(buffer_.GetRecord(1).corners[kTopLeft].x, 110.0f) << "the second part at its own x";
  EXPECT_EQ(buffer_.GetRecord(1).corners[kBottomRight].y, 70.0f);

  ASSERT_EQ(bundle->GetImageCount(), 1u);
  auto* image = static_cast<SubSurfaceImage*>(GetReadyImage(bundle->GetImage(0)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetSource().x, 1.0f);
  EXPECT_EQ(image->GetWidth(), 3u);
  EXPECT_TRUE(image->GetSurface().IsReady()) << "the bundle is ready after its textures";
}

// A texture that cannot be loaded costs its own part, not the bundle, which still comes back
// ready.
TEST_F(BundleLoadTest, APartWhoseTextureFailsIsSkippedAndTheRestDraws) {
  Assets::BundleSpec spec;
  spec.pages = {{150, 50,
                 {{0, 0, "textures/ui/missing.png", {0, 0, 100, 50}},
                  {0, 0, "", {0, 0, 10, 10}},
                  {100, 0, "textures/ui/b.png", {0, 0, 50, 50}}}}};
  const Bundle* bundle = Load("ui/partial.bundle", spec);
  ASSERT_NE(bundle, nullptr);
  GetReadyImage(bundle->GetPage(0))->Draw(&buffer_, {0, 0}, {1, 1}, 0, qon::Colour(1, 1, 1, 1));
  ASSERT_EQ(buffer_.GetCount(), 1u);
  // Laid out side by side the last part would sit at 0, since parts without a usable texture add
  // no width. The 100 shows that the x from the file was applied.
  EXPECT_EQ(buffer_.GetRecord(0).corners[kTopLeft].x, 100.0f);
}

TEST_F(BundleLoadTest, EmptyAndBrokenBundles) {
  const Bundle* empty = Load("ui/empty.bundle", Assets::BundleSpec());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetPageCount(), 0u);
  EXPECT_EQ(empty->GetImageCount(), 0u);

  // A bundle cut short is its file's fault, told against it; one that is not
  // there is told by whoever needs it (it may be optional).
  std::string file, why;
  // Clears a fault left by earlier loads, so that the one taken below belongs to the cut file.
  world_.Manager().TakeLoadFault(&file, &why);
  std::vector<uint8_t> cut = HandWritten();
  // 100 bytes keep the page entry and both frame records (up to 92) but lose the keys at 116.
  // Frame keys are checked before the image table, which is cut as well, so the message names
  // field 60, the key field of the first frame.
  cut.resize(100);
  world_.WriteFile("ui/cut.bundle", cut);
  EXPECT_EQ(LoadWritten("ui/cut.bundle"), nullptr);
  ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why)) << "the cut bundle was not told";
  EXPECT_EQ(file, "ui/cut.bundle");
  EXPECT_EQ(why, "frame texture key at field 60 is outside the file or not terminated");
  EXPECT_EQ(LoadWritten("ui/absent.bundle"), nullptr);
  EXPECT_FALSE(world_.Manager().TakeLoadFault(&file, &why)) << file << ": " << why;
}

}  // namespace
}  // namespace TwoDee
