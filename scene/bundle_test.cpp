// The presentation's sprite bundles: a hand-computed file beside a written
// one, the later of equal hashes, sprites before pictures, the files the
// validation refuses, the resource type beside the 2D toolkit's own "bundle",
// and bundles found by name through the root indexes.
#include "scene/bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"
#include "runtime/resource_manager.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "scene/presentation_resources.h"
#include "scene/presentation_types.h"
#include "tools/assets/png_file.h"
#include "tools/presentation/bundle_writer.h"
#include "tools/remaster/index_source.h"
#include "twodee/sub_surface_image.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"

namespace {

std::vector<uint8_t> Written(const char* source) {
  presentation_tools::BundleSource bundle;
  std::string error;
  EXPECT_TRUE(presentation_tools::ParseBundleSource(source, &bundle, &error)) << error;
  return presentation_tools::WriteBundle(bundle);
}

// Hand-computed from the layout: header (16), one picture entry at 16 (20
// bytes), one sprite entry at 36 (24), the picture's one part at 60 (28), the
// texture name "t" at 88 (padded to 92), the surface name "s" at 92, ending
// the file.
std::vector<uint8_t> HandBundle() {
  std::vector<uint8_t> b(94, 0);
  auto put = [&b](uint32_t at, uint32_t v) { qon::StoreLE32(b.data() + at, v); };
  put(0, 1);
  put(4, 12);   // 4 + 12 = 16
  put(8, 1);
  put(12, 24);  // 12 + 24 = 36
  put(16, qon::HashName("Frame"));
  put(20, 40);  // width
  put(24, 30);  // height
  put(28, 1);   // one part
  put(32, 28);  // 32 + 28 = 60
  put(60, 2);   // x
  put(64, 3);   // y
  put(68, 4);   // source x
  put(72, 5);   // source y
  put(76, 6);   // width
  put(80, 7);   // height
  put(84, 4);   // 84 + 4 = 88: "t"
  b[88] = 't';
  put(36, qon::HashName("icon"));
  put(40, 52);  // 40 + 52 = 92: "s"
  put(44, 8);
  put(48, 9);
  put(52, 10);
  put(56, 11);
  b[92] = 's';
  return b;
}

constexpr const char kHandSource[] =
    "picture Frame 40 30\n"
    "part 2 3 t 4 5 6 7\n"
    "sprite icon s 8 9 10 11\n";

TEST(Bundle, AHandComputedFileReadsAsItsSourceAndTheWriterWritesItByteForByte) {
  const std::vector<uint8_t> hand = HandBundle();
  EXPECT_EQ(Written(kHandSource), hand);
  std::string error;
  std::unique_ptr<Bundle> bundle(Bundle::FromBytes(hand.data(), static_cast<uint32_t>(hand.size()), "hand", &error));
  ASSERT_NE(bundle, nullptr) << error;
  const BundlePicture* picture = bundle->FindPicture(qon::HashName("Frame"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 40u);
  EXPECT_EQ(picture->height, 30u);
  ASSERT_EQ(picture->parts.size(), 1u);
  const BundlePicturePart& part = picture->parts[0];
  EXPECT_EQ(std::vector<int32_t>({part.x, part.y, part.sourceX, part.sourceY, part.width, part.height}),
            std::vector<int32_t>({2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(part.texture, "t");
  const BundleSprite* sprite = bundle->FindSprite(qon::HashName("icon"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->surface, "s");
  EXPECT_EQ(std::vector<int32_t>({sprite->x, sprite->y, sprite->width, sprite->height}),
            std::vector<int32_t>({8, 9, 10, 11}));
  EXPECT_EQ(bundle->FindSprite(qon::HashName("Frame")), nullptr);
  EXPECT_TRUE(bundle->Find("icon").IsNull());  // no image made yet
}

TEST(Bundle, TheLaterRecordOfAHashWinsInEachTable) {
  const std::vector<uint8_t> bytes = Written(
      "picture a 1 1\n"
      "picture b 2 2\n"
      "picture a 3 3\n"
      "sprite x first 0 0 1 1\n"
      "sprite y other 5 5 5 5\n"
      "sprite x second 1 2 3 4\n"
      "sprite x third 4 3 2 1\n");
  std::string error;
  std::unique_ptr<Bundle> bundle(Bundle::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "dup", &error));
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->GetPictureCount(), 2u);
  EXPECT_EQ(bundle->FindPicture(qon::HashName("a"))->width, 3u);
  EXPECT_EQ(bundle->FindPicture(qon::HashName("b"))->width, 2u);
  EXPECT_EQ(bundle->GetSpriteCount(), 2u);
  const BundleSprite* x = bundle->FindSprite(qon::HashName("x"));
  EXPECT_EQ(x->surface, "third");
  EXPECT_EQ(std::vector<int32_t>({x->x, x->y, x->width, x->height}), std::vector<int32_t>({4, 3, 2, 1}));
}

TEST(Bundle, CorruptFilesAreRefused) {
  const std::vector<uint8_t> good = HandBundle();
  auto with = [&](uint32_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    if (at + 4 <= bytes.size()) qon::StoreLE32(bytes.data() + at, value);
    return bytes;
  };
  auto withByte = [&](uint32_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
      {"empty", {}},
      {"picture array past the end", with(4, 0x7FFFFFF0u)},
      {"picture count past the end", with(0, 0x01000000u)},
      {"sprite array backwards out of the block", with(12, 0xFFFFFF00u)},
      {"sprite count past the end", with(8, 9)},
      {"part count past the end", with(28, 1000)},
      {"part array past the end", with(32, 0x40000000u)},
      {"texture name outside the block", with(84, 0x1000)},
      {"surface name outside the block", with(40, 0xFFFF0000u)},
      {"surface name without its zero", withByte(93, 'x')},
      {"cut in its last text", std::vector<uint8_t>(good.begin(), good.begin() + 93)},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::unique_ptr<Bundle> bundle(
        Bundle::FromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "ui/menu.bundle", &error));
    EXPECT_EQ(bundle, nullptr) << c.what;
    EXPECT_NE(error.find("ui/menu.bundle"), std::string::npos) << c.what << ": " << error;
  }
}

class BundleResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationResourceTypes(&world_.Manager(), nullptr);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(64, 32, 0x808080FFu), png, error)) << error;
    world_.WriteFile("textures/sheet.png", png);
  }
  void TearDown() override { DestroyRootIndexList(); }

  qon::ResourceHandle LoadBundle(const char* name) {
    qon::ResourceHandle handle = world_.Manager().GetByClass(kPresentationBundleClass, qon::String(name));
    world_.Manager().EnsureLoaded(handle);
    return handle;
  }
  void WriteIndex(const std::string& text) {
    IndexSource source;
    std::string error;
    ASSERT_TRUE(ParseIndexSource(text, &source, &error)) << error;
    world_.WriteFile(kRootIndexName, ::WriteIndex(source));
  }

  TwoDee::Testing::TestWorld world_;
};

constexpr const char kMenuSource[] =
    "picture both 64 32\n"
    "part 0 0 textures/sheet.png 0 0 64 32\n"
    "picture frame 20 10\n"
    "part 0 0 textures/sheet.png 0 0 20 10\n"
    "sprite both textures/sheet.png 1 2 3 4\n"
    "sprite bullet_point textures/sheet.png 8 4 16 8\n";

TEST_F(BundleResourceTest, LoadsAsItsOwnTypeBesideTheToolkitsBundleAndFindsSpritesBeforePictures) {
  world_.WriteFile("ui/menu.bundle", Written(kMenuSource));
  const qon::ResourceHandle handle = LoadBundle("ui/menu.bundle");
  const Bundle* bundle = GetReadyBundle(handle);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(TwoDee::GetReadyBundle(handle), nullptr);
  // The toolkit's own "bundle" of the same name is another resource, which this file is not.
  const qon::ResourceHandle toolkit = TwoDee::GetBundle("ui/menu.bundle");
  // (Both layouts start with two counted arrays: the toolkit happens to read it too.)
  EXPECT_NE(toolkit.GetEntry(), handle.GetEntry());
  world_.Manager().EnsureLoaded(toolkit);
  EXPECT_EQ(GetReadyBundle(toolkit), nullptr);

  // A name that is both a sprite and a picture gives the sprite.
  const qon::ResourceHandle both = bundle->Find("both");
  ASSERT_TRUE(both.IsReady());
  EXPECT_EQ(both.GetEntry(), bundle->FindSprite(qon::HashName("both"))->image.GetEntry());
  const auto* sprite = static_cast<const TwoDee::SubSurfaceImage*>(TwoDee::GetReadyImage(both));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetWidth(), 3u);
  EXPECT_EQ(sprite->GetHeight(), 4u);
  // A picture alone gives the picture, with its size.
  const qon::ResourceHandle frame = bundle->Find("frame");
  ASSERT_TRUE(frame.IsReady());
  EXPECT_EQ(frame.GetEntry(), bundle->FindPicture(qon::HashName("frame"))->image.GetEntry());
  EXPECT_EQ(TwoDee::GetReadyImage(frame)->GetWidth(), 20u);
  EXPECT_TRUE(bundle->Find("bullet_point").IsReady());
  EXPECT_TRUE(bundle->Find("missing").IsNull());
}

TEST_F(BundleResourceTest, AMissingOrMalformedFileFailsItsLoad) {
  world_.WriteFile("ui/cut.bundle", std::vector<uint8_t>(12, 0));
  for (const char* name : {"ui/cut.bundle", "ui/absent.bundle"}) {
    const qon::ResourceHandle handle = LoadBundle(name);
    EXPECT_FALSE(handle.IsReady()) << name;
    EXPECT_EQ(GetReadyBundle(handle), nullptr) << name;
  }
}

// A texture the bundle names that cannot be had (a garbled name, a texture
// that does not decode, a name zeroed to nothing), or an entry zeroed whole,
// would draw its menu white or black in silence: the bundle's load tells it as the data's fault, naming
// the bundle's file (or, for a texture there that does not decode, that
// file, which said so first). The bundle still loads.
TEST_F(BundleResourceTest, ATextureItNamesThatCannotBeHadIsTheBundlesFault) {
  world_.WriteFile("textures/garbg.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  // The whole menu's bundle, with one name changed in its bytes.
  const auto changed = [](const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes = Written(kMenuSource);
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
    return bytes;
  };
  // The whole menu's bundle with one sprite entry zeroed.
  const auto zeroedSprite = [](uint32_t index) {
    std::vector<uint8_t> bytes = Written(kMenuSource);
    const uint32_t sprites = 12 + qon::LoadLE32(bytes.data() + 12);
    std::fill_n(bytes.begin() + sprites + 24 * index, 24, 0);
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* file;  // told at fault
    const char* why;
  } cases[] = {
      {"garbled", changed("textures/sheet.png", std::string("\x8b\x9axtures/sheet.png")), "ui/case0.bundle",
       "the picture \\x8b\\x9axtures/sheet.png it names is missing"},
      {"not decoding", changed("textures/sheet.png", "textures/garbg.png"), "textures/garbg.png",
       "the picture cannot be decoded"},
      {"emptied", changed("textures/sheet.png", std::string(18, '\0')), "ui/case2.bundle",
       "a picture it holds names a texture by an empty name"},
      // The second sprite's entry zeroed whole (the earlier game's save menu
      // lost its bar so): nothing in it points anywhere, but no writer makes it.
      {"entry zeroed", zeroedSprite(1), "ui/case3.bundle", "sprite entry 1 is all zero bytes"},
  };
  std::string file, why;
  world_.Manager().TakeLoadFault(&file, &why);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "ui/case" + std::to_string(n++) + ".bundle";
    world_.WriteFile(name, c.bytes);
    const Bundle* bundle = GetReadyBundle(LoadBundle(name.c_str()));
    ASSERT_NE(bundle, nullptr) << "the bundle loads all the same";
    ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why)) << "no fault told";
    EXPECT_EQ(file, c.file);
    EXPECT_EQ(why, c.why);
  }
  // Every texture there: nothing told.
  world_.WriteFile("ui/whole.bundle", Written(kMenuSource));
  const Bundle* whole = GetReadyBundle(LoadBundle("ui/whole.bundle"));
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(whole->HasUnusablePicture());
  EXPECT_EQ(whole->GetZeroedEntry(), "");
  EXPECT_FALSE(world_.Manager().TakeLoadFault(&file, &why)) << file << ": " << why;
}

TEST_F(BundleResourceTest, IndexFindGivesTheNamedBundleOnceTheRootIndexesAreLoaded) {
  world_.WriteFile("ui/icons.bundle", Written(kMenuSource));
  qon::ResourceManager& manager = world_.Manager();

  // No list, then a list whose index is missing: nothing is found and no load starts.
  EXPECT_TRUE(Index::Find("Icons", false).IsNull());
  ASSERT_TRUE(CreateRootIndexList(&manager, {qon::String(kRootIndexName)}));
  EXPECT_FALSE(CreateRootIndexList(&manager, {qon::String(kRootIndexName)}));  // once only
  EXPECT_FALSE(GetRootIndexList()->IsLoaded());
  EXPECT_TRUE(Index::Find("Icons", true).IsNull());
  EXPECT_FALSE(manager.IsLoading());
  DestroyRootIndexList();

  WriteIndex("bundle Icons ui/icons.bundle\nbundle Menu ui/absent.bundle\n");
  ASSERT_TRUE(CreateRootIndexList(&manager, {qon::String(kRootIndexName)}));
  ASSERT_TRUE(GetRootIndexList()->IsLoaded());
  EXPECT_TRUE(Index::Find("Unknown", false).IsNull());
  EXPECT_TRUE(Index::Find(nullptr, false).IsNull());

  // Queued: not ready at once, ready after the manager's passes (its job reads
  // through the asynchronous reader).
  if (!qon::ThreadManager::Instance().IsInitialized()) {
    ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
  }
  ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
  const qon::ResourceHandle queued = Index::Find("Icons", true);
  ASSERT_FALSE(queued.IsNull());
  EXPECT_FALSE(queued.IsReady());
  EXPECT_TRUE(manager.IsLoading());
  for (int pass = 0; pass < 10000 && !queued.IsReady(); ++pass) {  // the reader's threads may be slow under load
    manager.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(GetReadyBundle(queued), nullptr);
  EXPECT_TRUE(GetReadyBundle(queued)->Find("bullet_point").IsReady());

  // Not queued: loaded at once (the same entry).
  EXPECT_EQ(Index::Find("Icons", false).GetEntry(), queued.GetEntry());
  // A named bundle whose file is missing gives its handle, never ready.
  const qon::ResourceHandle absent = Index::Find("Menu", false);
  EXPECT_FALSE(absent.IsNull());
  EXPECT_FALSE(absent.IsReady());
  manager.Update();
  qon::AsyncIO::Instance().Shutdown();
  qon::ThreadManager::Instance().ReleaseFinishedThreads();
}

}  // namespace
