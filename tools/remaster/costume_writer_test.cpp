// The costume writer and the Costume over what it writes: hand-computed
// rectangles and placements, group and track lookups, the atlas streaming
// through a real texture cache (GL recorded), and corrupt files.
#include "tools/remaster/costume_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "render/texture_cache.h"
#include "runtime/byte_order.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"
#include "scene/costume.h"
#include "scene/costume_data.h"
#include "scene/costume_format.h"
#include "scene/scene_actor.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/png_file.h"

namespace {

namespace fs = std::filesystem;
using Entry = Renderer::TextureCacheEntry;

// Limb 0: atlases a (256x128), b and c (8x8); pictures 0 and 1 in a, 2 in b,
// 3 in c. Limb 3: one atlas, one picture. Groups: animation 1 facing 1 and 2
// (limb 0 frames 0, 2, 0, 1 and limb 3), animation 0 facing 3 (limb 0 frames
// 1, 1), animation 1 facing 0 (a track for limb 5, which has no record).
constexpr const char* kSource = R"(
costume tester
scale 4 2
shadow
limb 0
  atlas a.png
  atlas b.png
  atlas c.png
  picture 0 0 0 64 32
  picture 0 64 0 32 32
  picture 1 0 0 8 8
  picture 2 0 0 4 4
limb 3
  atlas b.png
  picture 0 1 1 6 6
group 1 6
  track 0
    frame 0 -32 -64
    frame 2 0 0
    frame 0 4 8
    frame 1 12 -20
  track 3
    frame 0 1 1
group 0 8
  track 0
    frame 1 0 0
    frame 1 0 0
group 1 1
  track 5
    frame 0 0 0
)";

class CostumeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(fs::temp_directory_path() / ("costume_test_" + std::to_string(::getpid())));
    fs::create_directories(*folder_);
    WritePng("a.png", 256, 128);
    WritePng("b.png", 8, 8);
    WritePng("c.png", 8, 8);
    std::string error;
    bytes_ = new std::vector<uint8_t>();
    ASSERT_TRUE(WriteCostumeFromSource(kSource, folder_->string(), bytes_, &error)) << error;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
    delete bytes_;
  }
  static void WritePng(const char* name, uint32_t width, uint32_t height) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(width, height, 0x80402010 + width), png, error)) << error;
    std::ofstream((*folder_ / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                      static_cast<std::streamsize>(png.size()));
  }

  void SetUp() override {
    ASSERT_TRUE(Renderer::Init(&manager_));
    manager_.RegisterType("costumedata", CostumeDataType().GetName(), LoadCostumeDataResource, qon::FreeResourceBlob);
    cache_.emplace();
  }
  void TearDown() override {
    costume_.reset();
    data_.Reset();
    cache_.reset();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
  }

  Costume& Build(std::vector<uint8_t> bytes = *bytes_) {
    data_ = manager_.AddByClass(CostumeDataType().GetName(), new qon::ResourceBlob(std::move(bytes)));
    costume_ = Costume::Create(data_, &*cache_);
    EXPECT_TRUE(costume_);
    return *costume_;
  }

  uint32_t State(const Costume& costume, uint32_t limb, uint32_t atlas) {
    return cache_->GetState(&costume, costume.GetAtlasDescriptor(limb, atlas));
  }

  static fs::path* folder_;
  static std::vector<uint8_t>* bytes_;
  Renderer::RecordingGlScope scope_;
  qon::ResourceManager manager_{nullptr};
  std::optional<Renderer::TextureCache> cache_;
  qon::ResourceHandle data_;
  std::unique_ptr<Costume> costume_;
};

fs::path* CostumeTest::folder_ = nullptr;
std::vector<uint8_t>* CostumeTest::bytes_ = nullptr;

TEST_F(CostumeTest, TextureRectanglesAreTexelCentredAndComputedOnce) {
  Costume& costume = Build();
  costume.SetLimbAnimation(0, 0, 5, 0);  // animation 1, facing 1: frame 0 shows picture 0
  const qon::Rect uv = costume.GetLimbUV(0, 0);
  EXPECT_FLOAT_EQ(uv.centre.x, 0.126953125f);
  EXPECT_FLOAT_EQ(uv.centre.y, 0.12890625f);
  EXPECT_FLOAT_EQ(uv.halfSize.x, 0.125f);
  EXPECT_FLOAT_EQ(uv.halfSize.y, 0.125f);
  // Placement: (x, y, picture size) divided by the scale (4, 2).
  const qon::Rect rect = costume.GetLimbRect(0, 0);
  EXPECT_FLOAT_EQ(rect.GetLeft(), -8.0f);
  EXPECT_FLOAT_EQ(rect.GetTop(), -32.0f);
  EXPECT_FLOAT_EQ(rect.GetWidth(), 16.0f);
  EXPECT_FLOAT_EQ(rect.GetHeight(), 16.0f);
  EXPECT_EQ(costume.GetData().GetName(), std::string("tester"));
}

TEST_F(CostumeTest, AnimationCodesFindTheirGroupsAndTracks) {
  Costume& costume = Build();
  const CostumeData& data = costume.GetData();
  struct Case {
    int32_t code;
    uint32_t index;  // FindAnimGroupIndex
    uint32_t group;  // FindAnimGroup's position among the groups
  };
  const Case cases[] = {
      {5, 0, 0},   // animation 1, direction bit 1
      {6, 0, 0},   // direction bit 2
      {4, 2, 2},   // direction bit 0: the third group
      {7, 3, 0},   // direction 3 of animation 1: none; FindAnimGroup falls back to the first
      {-1, 1, 1},  // -1 / 4 is 0 toward zero, direction bit 3
      {3, 1, 1},
      {40, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data.FindAnimGroupIndex(c.code), c.index) << c.code;
    EXPECT_EQ(data.FindAnimGroup(c.code).Position(), data.GetGroup(c.group).Position()) << c.code;
  }
  EXPECT_TRUE(CostumeData::FindTrack(data.GetGroup(0), 3).U32(0) == 3);
  EXPECT_TRUE(CostumeData::FindTrack(data.GetGroup(0), 4).IsNull());

  // A missing group selects the group count: no track, so no frame and no texture.
  costume.SetLimbAnimation(2, 0, 7, 1);
  EXPECT_EQ(costume.FindTrack(2, 0), nullptr);
  EXPECT_EQ(costume.GetLimbFrame(2, 0), -1);
  EXPECT_EQ(costume.GetLimbTexture(2, 0), &Renderer::GetBlackTexture());
  EXPECT_FLOAT_EQ(costume.GetLimbUV(2, 0).halfSize.x, 0.0f);
  // Cursors are per actor.
  costume.SetLimbAnimation(1, 0, 5, 3);
  EXPECT_EQ(costume.GetLimbFrame(1, 0), 3);
  EXPECT_EQ(costume.GetLimbFrame(0, 0), 0);
  // Actors and limbs beyond 15 find nothing.
  costume.SetLimbAnimation(16, 0, 5, 1);
  EXPECT_EQ(costume.GetLimbFrame(16, 0), -1);
  EXPECT_EQ(costume.GetLimbTexture(0, 16), &Renderer::GetBlackTexture());
}

TEST_F(CostumeTest, TheRoomRendererCountsFramesOfTheFirstGroupForAnUnknownCode) {
  Costume& costume = Build();
  CostumeLimbAnimations animations(&costume);
  struct Case {
    int32_t code;
    uint32_t limb;
    uint32_t frames;
  };
  const Case cases[] = {
      {7, 0, 4},   // no group: the first group's limb-0 track
      {40, 0, 4},
      {7, 3, 1},
      {7, 5, 0},   // the first group has no track for limb 5
      {3, 0, 2},   // animation 0 facing 3: its own group
      {4, 5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(animations.TrackFrameCount(c.code, c.limb), c.frames) << c.code << " " << c.limb;
}

TEST_F(CostumeTest, ALimbWithoutARecordDrawsNothingEvenWithATrack) {
  Costume& costume = Build();
  costume.SetLimbAnimation(0, 5, 4, 0);  // animation 1 facing 0 has a track for limb 5
  ASSERT_NE(costume.FindTrack(0, 5), nullptr);
  EXPECT_EQ(costume.GetLimbTexture(0, 5), &Renderer::GetBlackTexture());
  EXPECT_FLOAT_EQ(costume.GetLimbRect(0, 5).GetWidth(), 0.0f);
}

TEST_F(CostumeTest, ACursorPastTheFramesReadsTheLastFrame) {
  Costume& costume = Build();
  costume.SetLimbAnimation(0, 0, 5, 9);  // four frames: reads frame 3 (picture 1 at 12, -20)
  EXPECT_EQ(costume.GetLimbFrame(0, 0), 9);
  const qon::Rect rect = costume.GetLimbRect(0, 0);
  EXPECT_FLOAT_EQ(rect.GetLeft(), 3.0f);
  EXPECT_FLOAT_EQ(rect.GetTop(), -10.0f);
  EXPECT_FLOAT_EQ(rect.GetWidth(), 8.0f);
  EXPECT_NE(costume.GetLimbTexture(0, 0), &Renderer::GetBlackTexture());
}

TEST_F(CostumeTest, TheCurrentAtlasIsFetchedAndTheNextDistinctPictureIsPrefetched) {
  Costume& costume = Build();
  // Frame 0 shows picture 0 (atlas 0); the next distinct picture is 2, taken as atlas 2.
  costume.SetLimbAnimation(0, 0, 5, 0);
  const qon::ResourceHandle* texture = costume.GetLimbTexture(0, 0);
  EXPECT_TRUE(texture->IsReady());
  EXPECT_EQ(costume.GetCurrentAtlas(0), 0);
  EXPECT_EQ(State(costume, 0, 0), Entry::kUploaded);
  EXPECT_NE(State(costume, 0, 2), Renderer::TextureCache::kAbsent);
  EXPECT_EQ(State(costume, 0, 1), Renderer::TextureCache::kAbsent);
  // The same atlas again is only touched: it keeps its texture.
  EXPECT_EQ(costume.GetLimbTexture(0, 0), texture);
  EXPECT_EQ(texture->GetEntry(), costume.GetLimbTexture(0, 0)->GetEntry());

  // Every frame shows picture 1 (atlas 0): prefetch picture 1 + 1 = 2 -> atlas 2 of 3.
  Costume& same = Build();
  same.SetLimbAnimation(0, 0, 3, 1);
  same.GetLimbTexture(0, 0);
  EXPECT_EQ(same.GetCurrentAtlas(0), 0);
  EXPECT_NE(State(same, 0, 2), Renderer::TextureCache::kAbsent);
  EXPECT_EQ(State(same, 0, 1), Renderer::TextureCache::kAbsent);
}

TEST_F(CostumeTest, RequestTexturesQueuesEveryAtlasAndDestructionReleasesThem) {
  Costume& costume = Build();
  costume.RequestTextures();
  EXPECT_EQ(cache_->GetEntryCount(), 4u);  // limb 0's three atlases and limb 3's one
  for (uint32_t atlas = 0; atlas < 3; ++atlas) EXPECT_NE(State(costume, 0, atlas), Renderer::TextureCache::kAbsent);
  costume_.reset();
  EXPECT_EQ(cache_->GetEntryCount(), 0u);
}

TEST_F(CostumeTest, RoundTripsThroughTheDump) {
  std::string text, error;
  ASSERT_TRUE(DumpCostume(*bytes_, "tester.costume", &text, &error)) << error;
  EXPECT_NE(text.find("costume tester\nscale 4 2\nshadow \nlimb 0\n  atlas 256x128"), std::string::npos) << text;
  EXPECT_NE(text.find("group 1 6\n  track 0\n    frame 0 -32 -64\n"), std::string::npos) << text;
}

// Positions in the written file, found through the reader.
struct Layout {
  uint32_t limb0, picture0, atlas0, group0, track0, frame0, pairs0;
  uint32_t imageMiddle;  // a word in the middle of atlas 0's compressed blocks
};

Layout Find(const std::vector<uint8_t>& bytes) {
  const CostumeData data(bytes.data(), static_cast<uint32_t>(bytes.size()));
  using namespace costume_format;
  const blob::Ref limb = data.GetLimb(0);
  const blob::Ref group = data.GetGroup(0);
  const blob::Ref track = group.Element(kGroupTracks, kTrackBytes, 0);
  const uint32_t pairField = track.Position() + kTrackPairs;
  return {limb.Position(),
          limb.Element(kLimbPictures, kPictureBytes, 0).Position(),
          limb.Element(kLimbAtlases, kAtlasBytes, 0).Position(),
          group.Position(),
          track.Position(),
          track.Element(kTrackFrames, kFrameBytes, 0).Position(),
          pairField + qon::LoadLE32(bytes.data() + pairField),
          0};
}

uint32_t ImageMiddle(const std::vector<uint8_t>& bytes, uint32_t atlas) {
  using namespace costume_format;
  const uint32_t field = atlas + kAtlasImage;
  return field + qon::LoadLE32(bytes.data() + field) + qon::LoadLE32(bytes.data() + atlas + kAtlasSize) / 2;
}

TEST_F(CostumeTest, RefusesCorruptFiles) {
  using namespace costume_format;
  Layout at = Find(*bytes_);
  at.imageMiddle = ImageMiddle(*bytes_, at.atlas0);
  struct Case {
    const char* name;
    uint32_t position;
    uint32_t value;
    const char* message;
  };
  const Case cases[] = {
      {"picture's atlas outside", at.picture0 + kPictureAtlas, 3, "atlas 3 of 3"},
      {"frame's picture outside", at.frame0 + kFramePicture, 4, "picture 4 of 4"},
      {"limb record above 15", at.limb0 + kLimbNumber, 16, "limb 16 is above 15"},
      {"track limb above 15", at.track0 + kTrackLimb, 99, "limb 99 is above 15"},
      {"image past the end", at.atlas0 + kAtlasSize, 0x7FFFFFF0, "TextureDescriptor.image"},
      // No image at all: the offset 0 with the size kept.
      {"atlas without its image", at.atlas0 + kAtlasImage, 0, "the atlas has no picture"},
      {"frame count overflow", at.track0 + kTrackFrames, 0x40000000, "CostumeTrackRecord.frames"},
      {"pair list without its -1", at.pairs0, 0, "does not meet its -1"},
      {"groups past the end", kHeaderGroups + 4, 0x100000, "CostumeData.groups"},
      {"shadow past the end", kHeaderShadow, 0x7FFFFF00, "CostumeData.shadow"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = *bytes_;
    qon::StoreLE32(bad.data() + c.position, c.value);
    if (c.position == at.pairs0) {  // nothing after the list may end it either
      for (uint32_t p = at.pairs0; p + 4 <= bad.size(); p += 4) qon::StoreLE32(bad.data() + p, 0);
    }
    std::string error;
    EXPECT_FALSE(blob::ValidateBytes(bad.data(), static_cast<uint32_t>(bad.size()), "bad.costume", ValidateCostumeData, &error))
        << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("bad.costume"), std::string::npos) << c.name;
  }
  // Limb 15 is the last there is: a limb record or a track may name it.
  for (const uint32_t position : {at.limb0 + kLimbNumber, at.track0 + kTrackLimb}) {
    std::vector<uint8_t> last = *bytes_;
    qon::StoreLE32(last.data() + position, kMaxLimb);
    std::string error;
    EXPECT_TRUE(blob::ValidateBytes(last.data(), static_cast<uint32_t>(last.size()), "last.costume", ValidateCostumeData,
                                    &error))
        << position << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(blob::ValidateBytes(bytes_->data(), 20, "short.costume", ValidateCostumeData, &error));
  EXPECT_TRUE(blob::ValidateBytes(bytes_->data(), static_cast<uint32_t>(bytes_->size()), "ok", ValidateCostumeData, &error))
      << error;
}

TEST(CostumeWriterTest, RefusesBadSources) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"limb 16\n", "line 1: limb needs a number from 0 to 15"},
      {"picture 0 0 0 1 1\n", "picture outside a limb"},
      {"limb 0\npicture 0 0 0 1 1\n", "line 2: picture names an atlas the limb lacks"},
      {"limb 0\natlas missing.png\n", "cannot read missing.png"},
      {"group 1 1\ntrack 0\nframe 0 0 0\nlimb 0\n", "names picture 0 of 0"},
      {"costume a b\n", "unexpected \"b\""},
      {"group -1 15\n", "line 1: group needs an animation number"},  // not read as 4294967295
      {"wobble\n", "unknown word"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteCostumeFromSource(c.source, "/nonexistent", &bytes, &error)) << c.source;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.source << ": " << error;
  }
}

}  // namespace
