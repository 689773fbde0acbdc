// The demo's built remastered data read as the program reads it: the root
// index names a room for each classic room and the ego's costume, every name
// loads through its reader, every texture a room names decodes with room for
// its rectangle, the art matches the classic geometry (the key, the door and
// the ego cover their classic sizes), and the verb table answers by object.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/render_resources.h"
#include "render/render_type_descriptors.h"
#include "render/rnative_surface.h"
#include "render/texture_cache.h"
#include "runtime/hash_name.h"
#include "runtime/resource_blob.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_checker.h"
#include "scene/blob_ref.h"
#include "scene/bundle.h"
#include "scene/credit_rows.h"
#include "scene/credits.h"
#include "scene/credits_format.h"
#include "scene/costume.h"
#include "scene/costume_data.h"
#include "scene/index.h"
#include "scene/remaster_resource_types.h"
#include "scene/room.h"
#include "scene/room_data_format.h"
#include "scene/room_resources.h"
#include "scene/table.h"
#include "tools/assets/picture_checks_for_tests.h"
#include "tools/assets/png_file.h"
#include "twodee/twodee_test_world.h"

namespace {

namespace fs = std::filesystem;
using namespace room_data;

const fs::path kDemo = ZEM_DEMO_REMASTER_DIR;

std::vector<uint8_t> ReadDemoFile(const std::string& name) {
  std::ifstream in(kDemo / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo's root index, loaded in `world` from the demo's folder; null when
// it does not load.
const Index* LoadDemoRootIndex(TwoDee::Testing::TestWorld* world) {
  fs::create_symlink(kDemo / "root.vrask.xml", "root.vrask.xml");
  RegisterIndexResourceType(&world->Manager());
  qon::ResourceHandle root = world->Manager().GetByClass(IndexType().GetName(), qon::String("root.vrask.xml"));
  world->Manager().EnsureLoaded(root);
  return GetReadyIndex(root);
}

// The bundle the root index names `name`, read from the demo's folder; null
// when the index names none or its file does not read.
std::unique_ptr<Bundle> DemoBundle(const Index& index, const std::string& name) {
  const qon::String file = index.FindBundleName(qon::HashName(name.c_str()));
  if (file.IsEmpty()) return nullptr;
  const std::vector<uint8_t> bytes = ReadDemoFile(file.CStr());
  std::string error;
  return std::unique_ptr<Bundle>(
      Bundle::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), file.CStr(), &error));
}

class DemoRemasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo's files beside the default resources in the world's scratch folder.
    for (const char* name :
         {"root.vrask.xml", "rooms", "costumes", "hints", "textures/rooms", "textures/objects", "textures/shadows"}) {
      ASSERT_TRUE(fs::exists(kDemo / name)) << name;
      fs::create_symlink(kDemo / name, name);
    }
    RegisterRemasterResourceTypes(&world_.Manager());
    RegisterIndexResourceType(&world_.Manager());
  }

  const Room* LoadRoom(const qon::String& name) {
    handles_.push_back(world_.Manager().GetByClass(RoomType().GetName(), name));
    world_.Manager().EnsureLoaded(handles_.back());
    return GetReadyRoom(handles_.back());
  }

  // Every texture a compound surface record names, with the rectangle it takes.
  struct Use {
    std::string texture;
    int32_t right, bottom;
    int32_t left, top;
  };
  static void CollectParts(const blob::Ref& compound, std::vector<Use>* uses) {
    for (uint32_t p = 0; p < compound.Count(kCompoundParts); ++p) {
      const blob::Ref part = compound.Element(kCompoundParts, kPartSize, p);
      uses->push_back({part.TextOr(kPartTexture, ""), part.I32(kPartSourceX) + part.I32(kPartWidth),
                       part.I32(kPartSourceY) + part.I32(kPartHeight), part.I32(kPartSourceX),
                       part.I32(kPartSourceY)});
    }
  }
  static std::vector<Use> TexturesOf(const Room& room) {
    std::vector<Use> uses;
    const blob::Ref header = room.GetData();
    CollectParts(header.Embedded(kBackground), &uses);
    for (uint32_t l = 0; l < header.Count(kLayers); ++l) {
      CollectParts(header.Element(kLayers, kLayerSize, l).Embedded(kLayerCompound), &uses);
    }
    for (uint32_t g = 0; g < header.Count(kObjectGroups); ++g) {
      const blob::Ref group = header.Element(kObjectGroups, kGroupSize, g);
      for (uint32_t i = 0; i < group.Count(kGroupImages); ++i) {
        const blob::Ref image = group.Element(kGroupImages, kImageSize, i);
        uses.push_back({image.TextOr(kImageTexture, ""), image.I32(kImageSourceX) + image.I32(kImageWidth),
                        image.I32(kImageSourceY) + image.I32(kImageHeight), image.I32(kImageSourceX),
                        image.I32(kImageSourceY)});
        for (uint32_t k = 0; k < image.Count(kImageLayers); ++k) {
          const blob::Ref layer = image.Element(kImageLayers, kImageLayerSize, k);
          uses.push_back({layer.TextOr(kImageLayerTexture, ""),
                          layer.I32(kImageLayerSourceX) + layer.I32(kImageLayerWidth),
                          layer.I32(kImageLayerSourceY) + layer.I32(kImageLayerHeight), layer.I32(kImageLayerSourceX),
                          layer.I32(kImageLayerSourceY)});
        }
      }
    }
    return uses;
  }

  // A built rectangle of picture pixels in classic pixels.
  static qon::Vector2 ClassicSize(const Room& room, float width, float height) {
    return {width * room.toClassic.scale.x, height * room.toClassic.scale.y};
  }

  TwoDee::Testing::TestWorld world_;
  std::vector<qon::ResourceHandle> handles_;
};

TEST_F(DemoRemasterTest, TheRootIndexNamesRoomsAndCostumeThatLoad) {
  RootIndexList roots(&world_.Manager(), {qon::String("root.vrask.xml")});
  ASSERT_TRUE(roots.IsLoaded());
  struct Case {
    uint32_t room;
    const char* name;
    int32_t pictureWidth;
    int32_t classicWidth;
  } cases[] = {{1, "rooms/hall.room", 1822, 320}, {2, "rooms/garden.room", 3644, 640}};
  for (const Case& c : cases) {
    ASSERT_STREQ(roots.GetRoomName(c.room).CStr(), c.name);
    const Room* room = LoadRoom(roots.GetRoomName(c.room));
    ASSERT_NE(room, nullptr) << c.name;
    EXPECT_EQ(room->GetRoomNumber(), static_cast<int32_t>(c.room));
    EXPECT_EQ(room->GetPictureWidth(), c.pictureWidth);
    EXPECT_EQ(room->GetPictureHeight(), 985);
    // The art spans the classic room within a pixel on either side.
    EXPECT_NEAR(ClassicSize(*room, static_cast<float>(c.pictureWidth), 985).x, c.classicWidth, 1.0) << c.name;
    EXPECT_TRUE(room->GetBackground().surface.IsReady()) << c.name;
    for (const Use& use : TexturesOf(*room)) {
      qon::ResourceHandle texture =
          world_.Manager().GetByClass(Renderer::RNativeSurfaceType().GetName(), qon::String(use.texture.c_str()));
      world_.Manager().EnsureLoaded(texture);
      const auto* surface = static_cast<const Renderer::RNativeSurface*>(texture.GetIfReady());
      ASSERT_NE(surface, nullptr) << use.texture;
      EXPECT_GE(static_cast<int32_t>(surface->GetWidth()), use.right) << use.texture;
      EXPECT_GE(static_cast<int32_t>(surface->GetHeight()), use.bottom) << use.texture;
    }
  }
  // Each room asks for the other one and the ego ahead of time.
  EXPECT_EQ(roots.GetRoomRequests(1).Count(), 2u);
  EXPECT_EQ(roots.GetRoomRequests(2).Count(), 2u);
  EXPECT_STREQ(roots.GetCostumeName(1).CStr(), "costumes/ego.costume");
  EXPECT_TRUE(roots.GetRoomName(3).IsEmpty());
}

// The rooms' art is drawn at the size the room shows it: every picture the
// hall and the garden name (their backgrounds, layers and objects) draws
// something, many colours, with sharp edges where a small picture scaled up
// smoothly (the garden's old flat gradient, the old blurred door) has only
// soft steps. The one compressed texture, which this test cannot decode, is
// named as left out.
TEST_F(DemoRemasterTest, TheRoomsArtIsDrawnSharpAtItsSize) {
  const std::set<std::string> leftOut = {"textures/objects/key.dxt"};
  std::set<std::string> skipped;
  size_t checked = 0;
  for (const char* name : {"rooms/hall.room", "rooms/garden.room"}) {
    const Room* room = LoadRoom(qon::String(name));
    ASSERT_NE(room, nullptr) << name;
    for (const Use& use : TexturesOf(*room)) {
      const std::string what = std::string(name) + ": " + use.texture;
      if (use.texture.size() < 4 || use.texture.substr(use.texture.size() - 4) != ".png") {
        skipped.insert(use.texture);
        continue;
      }
      Assets::AssetImage image;
      std::string error;
      ASSERT_TRUE(Assets::DecodePng(ReadDemoFile(use.texture), image, error)) << what << ": " << error;
      const Assets::testing::PictureRect rect{static_cast<uint32_t>(use.left), static_cast<uint32_t>(use.top),
                                              static_cast<uint32_t>(use.right - use.left),
                                              static_cast<uint32_t>(use.bottom - use.top)};
      ASSERT_TRUE(Assets::testing::Holds(image, rect)) << what;
      EXPECT_GE(Assets::testing::DistinctColours(image, rect), 8u) << what << " is a flat colour, no picture";
      EXPECT_GE(Assets::testing::SharpestStep(image, rect), Assets::testing::kSharpStep)
          << what << " has no sharp edge: a small picture scaled up";
      ++checked;
    }
  }
  EXPECT_EQ(skipped, leftOut);
  EXPECT_GE(checked, 10u) << "the hall's picture, table, door and figures, the garden's four tiles";
}

TEST_F(DemoRemasterTest, TheHallHasItsObjectsAndTheLayersThatHideTheEgo) {
  const Room* hall = LoadRoom(qon::String("rooms/hall.room"));
  ASSERT_NE(hall, nullptr);
  // The key lies on the floor while its state is set; the door is always drawn.
  struct Case {
    uint32_t object;
    float classicWidth, classicHeight;
    bool drawnAtState0, drawnAtState1;
  } cases[] = {{100, 16, 8, false, true}, {101, 32, 96, true, true}};
  for (const Case& c : cases) {
    const RoomObject* object = hall->FindObject(c.object);
    ASSERT_NE(object, nullptr) << c.object;
    ASSERT_EQ(object->GetImageCount(), 1);
    const RoomObjectImage* image = object->GetImage(0);
    EXPECT_TRUE(image->texture.IsReady()) << c.object;
    EXPECT_GT(image->uv.halfSize.x, 0.0f) << c.object;
    const qon::Vector2 size = ClassicSize(*hall, image->GetSize().x, image->GetSize().y);
    EXPECT_NEAR(size.x, c.classicWidth, 0.5) << c.object;
    EXPECT_NEAR(size.y, c.classicHeight, 0.5) << c.object;
    EXPECT_EQ(object->IsDrawn(0), c.drawnAtState0) << c.object;
    EXPECT_EQ(object->IsDrawn(1), c.drawnAtState1) << c.object;
  }
  ASSERT_NE(hall->FindBackgroundLayer(1), nullptr);  // the table
  EXPECT_TRUE(hall->FindBackgroundLayer(1)->surface.IsReady());
  EXPECT_NE(hall->FindObject(101)->GetImage(0)->FindLayer(2), nullptr);  // the door's frame
}

TEST_F(DemoRemasterTest, TheEgoStandsOnTheClassicFiguresFootprintInEveryAnimation) {
  const std::vector<uint8_t> bytes = ReadDemoFile("costumes/ego.costume");
  qon::ResourceHandle data = world_.Manager().AddByClass(CostumeDataType().GetName(), new qon::ResourceBlob(bytes));
  blob::Checker checker(bytes.data(), static_cast<uint32_t>(bytes.size()), "costumes/ego.costume");
  ASSERT_TRUE(ValidateCostumeData(checker)) << checker.Error();
  Renderer::TextureCache cache;
  {
    std::unique_ptr<Costume> ego = Costume::Create(data, &cache);
    ASSERT_TRUE(ego);
    // Init, walk, stand, start and stop talking, each facing 0-3, and the
    // classic figure's one picture (code 0), which the room renderer draws.
    for (int32_t animation = 0; animation <= 5; ++animation) {
      for (int32_t direction = 0; direction < 4; ++direction) {
        const int32_t code = animation * 4 + direction;
        const uint32_t group = animation == 0 ? 5u : static_cast<uint32_t>(animation - 1);
        ASSERT_EQ(ego->GetData().FindAnimGroupIndex(code), group) << code;
        ego->SetLimbAnimation(0, 0, code, 0);
        ASSERT_NE(ego->FindTrack(0, 0), nullptr) << code;
        // Centred on the classic figure (8 x 24 classic pixels), feet on his
        // position, drawn twice its size: 16 x 48, the butler's scale.
        const qon::Rect rect = ego->GetLimbRect(0, 0);
        EXPECT_NEAR(rect.halfSize.x * 2, 16.0f, 0.25f) << code;
        EXPECT_NEAR(rect.halfSize.y * 2, 48.0f, 0.25f) << code;
        EXPECT_NEAR(rect.centre.x, 0.0f, 0.25f) << code;
        EXPECT_NEAR(rect.centre.y + rect.halfSize.y, 0.0f, 0.25f) << code;
      }
    }
    // The atlas decodes (the DXT file inside the costume).
    const qon::ResourceHandle* texture = ego->GetLimbTexture(0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->Get(), Renderer::GetBlackTexture().Get());
    // His shadow names no picture of its own: it is the costumes' round one,
    // which the demo has (every start logged it missing).
    const auto* shadow = static_cast<const Renderer::RNativeSurface*>(ego->GetShadow().GetIfReady());
    ASSERT_NE(shadow, nullptr);
    EXPECT_GT(shadow->GetWidth(), 0u) << "Textures/Shadows/Round.png does not decode";
  }
}

TEST_F(DemoRemasterTest, TheVerbTableAnswersForEveryClassicObject) {
  const std::vector<uint8_t> bytes = ReadDemoFile("hints/objects.table.csv");
  std::string error;
  std::unique_ptr<Table> table =
      Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "hints/objects.table.csv", &error);
  ASSERT_TRUE(table) << error;
  ASSERT_EQ(table->GetColumnCount(), 11u);
  for (int32_t object : {100, 101, 102, 103, 104, 105, 700}) EXPECT_GE(table->FindRow(object), 0) << object;
  EXPECT_EQ(table->FindRow(106), -1);
  const int32_t key = table->FindRow(100);
  uint32_t count = 0;
  const uint32_t* words = nullptr;
  EXPECT_TRUE(table->GetBlob(key, 8, &count, &words));   // pick up: while it lies there
  EXPECT_FALSE(table->GetBlob(key, 1, &count, &words));  // open: the classic verbs decide
  EXPECT_EQ(table->GetValue(key, 10), 7);                // in the inventory it starts with "use"
  // The carried key is found by its item key, the picture object 700.
  EXPECT_EQ(table->GetValue(static_cast<uint32_t>(table->FindRow(700)), 10), 7);
}

}  // namespace

// The pictures a player meets first, in every language the program knows: the
// splash's logo and the title screen's two pictures, each a whole 1920 x 1080
// picture found through the root index by the language's name, so that the
// display shows them at their own size.
TEST(DemoFrontPictures, EveryLanguageHasItsSplashAndTitleAtTheDisplaysSize) {
  TwoDee::Testing::TestWorld world;
  const Index* index = LoadDemoRootIndex(&world);
  ASSERT_NE(index, nullptr);
  const struct {
    const char* bundle;
    std::vector<const char*> sprites;
  } screens[] = {{"Splash", {"Fallowmere"}}, {"TitleScreen", {"StartScreen", "StartScreen8Bit"}}};
  for (const char* language : {"en", "fr", "it", "de", "sp"}) {
    for (const auto& screen : screens) {
      const std::string name = std::string(language) + "." + screen.bundle;
      SCOPED_TRACE(name);
      const qon::String file = index->FindBundleName(qon::HashName(name.c_str()));
      ASSERT_FALSE(file.IsEmpty()) << "the root index names no " << name;
      const std::vector<uint8_t> bytes = ReadDemoFile(file.CStr());
      std::string error;
      std::unique_ptr<Bundle> bundle(
          Bundle::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), file.CStr(), &error));
      ASSERT_NE(bundle, nullptr) << error;
      for (const char* spriteName : screen.sprites) {
        const BundleSprite* sprite = bundle->FindSprite(qon::HashName(spriteName));
        ASSERT_NE(sprite, nullptr) << spriteName;
        EXPECT_EQ((std::vector<int32_t>{sprite->x, sprite->y, sprite->width, sprite->height}),
                  (std::vector<int32_t>{0, 0, 1920, 1080}))
            << spriteName;
        Assets::AssetImage picture;
        ASSERT_TRUE(Assets::DecodePng(ReadDemoFile(sprite->surface), picture, error))
            << sprite->surface << ": " << error;
        EXPECT_EQ(picture.width, 1920u) << sprite->surface;
        EXPECT_EQ(picture.height, 1080u) << sprite->surface;
      }
    }
  }
}

// The screens whose words are lettered in their pictures: each language but
// English (whose bundles the others fall back to) has its own bundle, found
// through the root index by the language's name, and its own picture, so that
// no screen shows the English words in another language.
TEST(DemoFrontPictures, EveryLanguageLettersTheOptionsAndPagesInItsOwnWords) {
  TwoDee::Testing::TestWorld world;
  const Index* index = LoadDemoRootIndex(&world);
  ASSERT_NE(index, nullptr);
  // The picture of a bundle's first page (its background sprite), by the
  // bundle's name.
  const auto background = [&](const std::string& name, const char* spriteName) -> std::string {
    const std::unique_ptr<Bundle> bundle = DemoBundle(*index, name);
    if (bundle == nullptr) return "";
    const BundleSprite* sprite = bundle->FindSprite(qon::HashName(spriteName));
    return sprite != nullptr ? std::string(sprite->surface) : "";
  };
  const struct {
    const char* bundle;
    const char* sprite;
  } screens[] = {{"OptionsMenu", "background"}, {"HowToPlayMenu", "background_0"}, {"ControlsMenu", "background"}};
  for (const auto& [screen, sprite] : screens) {
    const std::string english = background(screen, sprite);
    ASSERT_FALSE(english.empty()) << screen << " has no background picture";
    EXPECT_TRUE(fs::exists(kDemo / english)) << english;
    for (const char* language : {"fr", "it", "de", "sp"}) {
      const std::string name = std::string(language) + "." + screen;
      const std::string own = background(name, sprite);
      EXPECT_FALSE(own.empty()) << "the root index names no " << name << " with a background";
      EXPECT_NE(own, english) << name << " shows the English picture";
      if (!own.empty()) {
        EXPECT_TRUE(fs::exists(kDemo / own)) << own;
      }
    }
  }
}

// The title and pause rooms, the bonus desk and the concept-art pages letter
// their signs, labels and captions in their pictures: every language but
// English has its own variant of each bundle in the root index, each sprite
// that carries words there cut from a picture of its own at the English
// sprite's place and size, and the pictures drawn in other words than
// English (the language's signs.<code>.txt).
TEST(DemoFrontPictures, EveryLanguageLettersTheMenusSignsInItsOwnWords) {
  TwoDee::Testing::TestWorld world;
  const Index* index = LoadDemoRootIndex(&world);
  ASSERT_NE(index, nullptr);
  const auto bundleOf = [&](const std::string& name) { return DemoBundle(*index, name); };
  const auto pixelsOf = [&](const std::string& file) {
    Assets::AssetImage picture;
    std::string error;
    EXPECT_TRUE(Assets::DecodePng(ReadDemoFile(file), picture, error)) << file << ": " << error;
    return picture.rgba;
  };
  const struct {
    const char* bundle;
    std::vector<const char*> lettered;  // the first is the one whose words differ in every language
  } menus[] = {
      {"MainMenu",
       {"background", "new_game_glow", "bonus_glow", "options_glow", "quit_glow", "load_glow", "new_overlay"}},
      {"PauseMenu",
       {"background", "new_game_glow", "bonus_glow", "options_glow", "quit_glow", "resume_glow", "save_text",
        "save_disabled", "load_glow", "new_overlay"}},
      {"BonusMenu", {"background_off", "background_on", "back", "concept_art", "stickie_off", "stickie_on", "new_overlay"}},
      {"ConceptArt0", {"ConceptArt"}},
      {"ConceptArt1", {"ConceptArt"}},
      {"ConceptArt2", {"ConceptArt"}},
      {"ConceptArt3", {"ConceptArt"}},
      {"ConceptArt4", {"ConceptArt"}},
  };
  for (const auto& menu : menus) {
    const std::unique_ptr<Bundle> english = bundleOf(menu.bundle);
    ASSERT_NE(english, nullptr) << menu.bundle;
    for (const char* language : {"fr", "it", "de", "sp"}) {
      const std::string name = std::string(language) + "." + menu.bundle;
      SCOPED_TRACE(name);
      const std::unique_ptr<Bundle> own = bundleOf(name);
      ASSERT_NE(own, nullptr) << "the root index names no " << name << ", or it does not read";
      for (const char* spriteName : menu.lettered) {
        const BundleSprite* mine = own->FindSprite(qon::HashName(spriteName));
        const BundleSprite* theirs = english->FindSprite(qon::HashName(spriteName));
        ASSERT_NE(mine, nullptr) << spriteName;
        ASSERT_NE(theirs, nullptr) << spriteName;
        EXPECT_EQ((std::vector<int32_t>{mine->x, mine->y, mine->width, mine->height}),
                  (std::vector<int32_t>{theirs->x, theirs->y, theirs->width, theirs->height}))
            << spriteName;
        EXPECT_NE(mine->surface, theirs->surface) << spriteName << " shows the English picture";
        EXPECT_TRUE(fs::exists(kDemo / mine->surface)) << mine->surface;
      }
      const char* first = menu.lettered.front();
      EXPECT_NE(pixelsOf(own->FindSprite(qon::HashName(first))->surface),
                pixelsOf(english->FindSprite(qon::HashName(first))->surface))
          << first << " is lettered in English";
    }
  }
}

// The hall's butler and arcade cabinet are figures with the room showing
// round them, not boxes of one colour: their pictures' corners are clear and
// they hold many colours.
TEST(DemoFrontPictures, TheButlerAndTheCabinetAreFiguresNotBoxes) {
  for (const char* file : {"textures/objects/butler.png", "textures/objects/cabinet.png"}) {
    SCOPED_TRACE(file);
    Assets::AssetImage picture;
    std::string error;
    ASSERT_TRUE(Assets::DecodePng(ReadDemoFile(file), picture, error)) << error;
    ASSERT_GT(picture.width, 1u);
    ASSERT_GT(picture.height, 1u);
    const auto alphaAt = [&](uint32_t x, uint32_t y) { return picture.rgba[(y * picture.width + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(0, picture.height - 1), 0) << "the bottom left corner is drawn";
    EXPECT_EQ(alphaAt(picture.width - 1, picture.height - 1), 0) << "the bottom right corner is drawn";
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
      if (picture.rgba[i + 3] != 255) continue;
      const uint32_t rgb =
          (uint32_t{picture.rgba[i]} << 16) | (uint32_t{picture.rgba[i + 1]} << 8) | picture.rgba[i + 2];
      if (std::find(colours.begin(), colours.end(), rgb) == colours.end()) colours.push_back(rgb);
    }
    EXPECT_GE(colours.size(), 10u);
  }
}

// The credits the options menu opens: the file the credits menu asks for
// validates, and every picture names a sprite of the title menu's bundle, the
// one that stays loaded under the options menu, in each language's variant,
// so that the picture shows whichever variant the title menu holds; each
// sprite is listed once for every language.
namespace {

TEST(DemoCredits, TheCreditsLoadAndTheirPicturesAreTitleMenuSprites) {
  const std::vector<uint8_t> file = ReadDemoFile("ui/credits/credits.credits.xml");
  std::string error;
  std::unique_ptr<Credits::Credits> credits =
      Credits::Credits::FromBytes(file.data(), static_cast<uint32_t>(file.size()), "credits", &error);
  ASSERT_NE(credits, nullptr) << error;
  EXPECT_GE(credits->GetSectionCount(), 3u);
  const blob::Ref header(file.data(), static_cast<uint32_t>(file.size()), 0);
  const std::vector<std::string> variants = {"mainmenu", "fr.mainmenu", "it.mainmenu", "de.mainmenu", "sp.mainmenu"};
  ASSERT_EQ(header.Count(credits_format::kImages), variants.size());
  std::vector<std::unique_ptr<Bundle>> bundles;
  for (uint32_t i = 0; i < variants.size(); ++i) {
    const std::string name = i == 0 ? "MainMenu" : variants[i].substr(0, 3) + "MainMenu";
    EXPECT_EQ(header.Word(credits_format::kImages, i), qon::HashName(name.c_str())) << name;
    const std::vector<uint8_t> bundleFile = ReadDemoFile("ui/" + variants[i] + ".bundle");
    bundles.emplace_back(
        Bundle::FromBytes(bundleFile.data(), static_cast<uint32_t>(bundleFile.size()), variants[i].c_str(), &error));
    ASSERT_NE(bundles.back(), nullptr) << variants[i] << ": " << error;
  }
  std::map<uint32_t, std::set<uint32_t>> imagesOfSprite;
  for (uint32_t s = 0; s < credits->GetSectionCount(); ++s) {
    for (const std::unique_ptr<Credits::Row>& row : credits->GetSection(s).rows) {
      const auto* picture = dynamic_cast<const Credits::ImageRow*>(row.get());
      if (picture == nullptr) continue;
      ASSERT_LT(picture->image, bundles.size()) << "section " << s;
      EXPECT_NE(bundles[picture->image]->FindSprite(picture->spriteHash), nullptr) << "section " << s;
      EXPECT_EQ(picture->topMargin + picture->bottomMargin, 0.0f) << "a picture not loaded would leave its margins";
      imagesOfSprite[picture->spriteHash].insert(picture->image);
    }
  }
  EXPECT_GE(imagesOfSprite.size(), 1u);
  for (const auto& [sprite, images] : imagesOfSprite) EXPECT_EQ(images.size(), variants.size()) << sprite;
}

}  // namespace
