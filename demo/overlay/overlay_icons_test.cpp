// The demo's interface pictures as the game draws them: every verb of the
// wheel and every item has a picture of its own (not a flat colour, and no two
// verbs alike), the cancel icon is a red square with a cross, the pointer's
// tip lies where it acts, and no sprite of the cursor, wheel, inventory,
// options, terminal, settings, controls or concept-art viewer bundles is a
// flat square or a small picture scaled up into a blur, and every page of
// the concept-art viewer is a picture. Read from the staged bundles and their
// textures, as the game finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/hash_name.h"
#include "scene/bundle.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/picture_checks_for_tests.h"
#include "tools/assets/png_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoOverlayPictures : public ::testing::Test {
 protected:
  std::unique_ptr<Bundle> Load(const char* name) {
    const std::vector<uint8_t> bytes = ReadFile(fs::path(ZEM_DEMO_ARCHIVE_DIR) / "ui" / name);
    std::string error;
    std::unique_ptr<Bundle> bundle(
        Bundle::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), name, &error));
    EXPECT_NE(bundle, nullptr) << error;
    return bundle;
  }

  // The sprite's texture and its rectangle in it; false when the sprite or
  // its texture is missing or the rectangle leaves the texture.
  static bool SpritePicture(const Bundle& bundle, const std::string& name, Assets::AssetImage* image,
                            Assets::testing::PictureRect* rect) {
    const BundleSprite* sprite = bundle.FindSprite(qon::HashName(name.c_str()));
    if (sprite == nullptr || sprite->x < 0 || sprite->y < 0 || sprite->width <= 0 || sprite->height <= 0) return false;
    std::string error;
    if (!Assets::DecodePng(ReadFile(fs::path(ZEM_DEMO_ARCHIVE_DIR) / sprite->surface), *image, error)) return false;
    *rect = {static_cast<uint32_t>(sprite->x), static_cast<uint32_t>(sprite->y), static_cast<uint32_t>(sprite->width),
             static_cast<uint32_t>(sprite->height)};
    return Assets::testing::Holds(*image, *rect);
  }

  // The sprite's texels, one RGBA word each, row by row; empty when the
  // sprite or its texture is missing or the rectangle leaves the texture.
  std::vector<uint32_t> Texels(const Bundle& bundle, const std::string& name) {
    Assets::AssetImage image;
    Assets::testing::PictureRect r{};
    if (!SpritePicture(bundle, name, &image, &r)) return {};
    std::vector<uint32_t> texels;
    for (uint32_t y = r.y; y < r.y + r.height; ++y) {
      for (uint32_t x = r.x; x < r.x + r.width; ++x) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        texels.push_back(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
      }
    }
    return texels;
  }

  static size_t Colours(const std::vector<uint32_t>& texels) {
    return std::set<uint32_t>(texels.begin(), texels.end()).size();
  }
  // The darkest of a texel's red, green and blue.
  static uint32_t Min3(uint32_t texel) {
    return std::min({texel >> 24, texel >> 16 & 0xFF, texel >> 8 & 0xFF});
  }
};

// A picture draws its thing: many colours where a flat square has one.
constexpr size_t kPictureColours = 8;

TEST_F(DemoOverlayPictures, EveryVerbOfTheWheelHasAPictureOfItsOwnInEveryStyle) {
  std::unique_ptr<Bundle> cursors = Load("cursors.bundle");
  ASSERT_NE(cursors, nullptr);
  // The base names of vraskoverlay.config.csv, verbs 2 to 10.
  const char* const verbs[] = {"open", "close", "give", "push", "pull", "use", "look", "pickup", "talk"};
  for (const char* style : {"_0", "_1", "_2", "_lowres_0", "_lowres_1", "_lowres_2"}) {
    std::set<std::vector<uint32_t>> seen;
    for (const char* verb : verbs) {
      const std::string name = std::string(verb) + style;
      const std::vector<uint32_t> texels = Texels(*cursors, name);
      ASSERT_FALSE(texels.empty()) << name;
      EXPECT_GE(Colours(texels), kPictureColours) << name << " is a flat colour, no picture";
      EXPECT_TRUE(seen.insert(texels).second) << name << " looks like another verb";
    }
    // The cancel icon: a red square, a light cross through its middle.
    const std::string cancelName = std::string("cancel") + style;
    const std::vector<uint32_t> cancel = Texels(*cursors, cancelName);
    ASSERT_FALSE(cancel.empty()) << cancelName;
    std::map<uint32_t, size_t> counts;
    for (uint32_t texel : cancel) ++counts[texel];
    uint32_t most = 0;
    for (const auto& [texel, count] : counts) {
      if (count > counts[most]) most = texel;
    }
    EXPECT_EQ(most, 0xE02020FFu) << cancelName << " is red";
    const BundleSprite* sprite = cursors->FindSprite(qon::HashName(cancelName.c_str()));
    ASSERT_NE(sprite, nullptr);
    const uint32_t centre = cancel[static_cast<size_t>(sprite->height / 2) * sprite->width + sprite->width / 2];
    EXPECT_GE(Min3(centre), 0xC0u) << cancelName << " has no light cross at its middle";
  }
}

TEST_F(DemoOverlayPictures, TheKeyAndTheClassicArrowsAreDrawnAsThemselves) {
  std::unique_ptr<Bundle> inventory = Load("inventory.bundle");
  ASSERT_NE(inventory, nullptr);
  std::set<std::vector<uint32_t>> seen;
  for (const char* name : {"700", "700_lowres", "700_cursor", "691", "692", "693", "746"}) {
    const std::vector<uint32_t> texels = Texels(*inventory, name);
    ASSERT_FALSE(texels.empty()) << name;
    EXPECT_GE(Colours(texels), kPictureColours) << name << " is a flat colour, no picture";
    if (std::string(name) != "700_lowres") {
      EXPECT_TRUE(seen.insert(texels).second) << name << " looks like another";
    }
  }
}

// The pointer acts at the sprite's centre (the overlay centres it on the
// cursor): there lies its tip, the arrow's top-left corner, with nothing
// opaque above or to the left of it, in both its looks.
TEST_F(DemoOverlayPictures, ThePointersTipLiesWhereTheCursorActs) {
  std::unique_ptr<Bundle> cursors = Load("cursors.bundle");
  ASSERT_NE(cursors, nullptr);
  for (const char* name : {"cursor_crosshair", "cursor_crosshair_hilite"}) {
    const BundleSprite* sprite = cursors->FindSprite(qon::HashName(name));
    ASSERT_NE(sprite, nullptr) << name;
    const std::vector<uint32_t> texels = Texels(*cursors, name);
    ASSERT_FALSE(texels.empty()) << name;
    const int32_t w = sprite->width, h = sprite->height, cx = w / 2, cy = h / 2;
    const auto at = [&](int32_t x, int32_t y) { return texels[static_cast<size_t>(y) * w + x]; };
    // The tip: opaque at the centre.
    EXPECT_GE(at(cx, cy) & 0xFF, 0xC0u) << name << ": nothing opaque where the cursor acts";
    // The arrow's body hangs below and to the right of the tip: its opaque
    // texels lie there, and more than a few steps from the tip.
    int32_t farthest = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if ((at(x, y) & 0xFF) < 0xC0) continue;
        EXPECT_TRUE(x >= cx - 3 && y >= cy - 3) << name << ": opaque at " << x << "," << y << ", beyond the tip";
        farthest = std::max(farthest, std::max(x - cx, y - cy));
      }
    }
    EXPECT_GE(farthest, w / 4) << name << ": no arrow below the tip";
  }
}

// No sprite of these bundles is a flat colour or a blur: each draws its thing
// at the size it is shown, with sharp edges. The names come from the bundles'
// sources, so a sprite added later is checked too. (A sprite on a compressed
// page, which this test cannot decode, and a plain panel or rule that is one
// colour by design are named as left out.)
TEST_F(DemoOverlayPictures, NoInterfaceSpriteIsAFlatColourOrABlur) {
  const struct {
    const char* staged;  // under ui/
    const char* source;  // under the source tree
    std::set<std::string> leftOut;
  } bundles[] = {
      {"cursors.bundle", "demo/overlay/cursors.bundle.txt", {}},
      {"inventory.bundle", "demo/overlay/inventory.bundle.txt", {}},
      {"inventoryuncompressed.bundle", "demo/overlay/inventoryuncompressed.bundle.txt", {}},
      {"icons.bundle", "demo/overlay/icons.bundle.txt", {}},
      {"optionsmenu.bundle", "demo/menupages/optionsmenu.bundle.in", {"background"}},
      {"saveloadmenu.bundle", "demo/remaster/saveloadmenu.bundle.txt", {}},
      {"settingsmenu.bundle", "demo/remaster/settingsmenu.bundle.txt", {"background", "line_top"}},
      {"controlsmenu.bundle",
       "demo/menupages/controlsmenu.bundle.in",
       {"background", "background_ps4", "background_zl", "panel"}},
      {"conceptartmenu.bundle", "demo/remaster/conceptartmenu.bundle.txt", {"bar"}},
  };
  for (const auto& b : bundles) {
    std::unique_ptr<Bundle> bundle = Load(b.staged);
    ASSERT_NE(bundle, nullptr) << b.staged;
    std::ifstream source(fs::path(ZEM_SOURCE_DIR) / b.source);
    ASSERT_TRUE(source.is_open()) << b.source;
    size_t checked = 0;
    for (std::string line; std::getline(source, line);) {
      std::istringstream words(line);
      std::string command, name;
      if (!(words >> command >> name) || command != "sprite" || b.leftOut.count(name) != 0) continue;
      Assets::AssetImage image;
      Assets::testing::PictureRect rect{};
      ASSERT_TRUE(SpritePicture(*bundle, name, &image, &rect)) << b.staged << ": " << name;
      EXPECT_GE(Assets::testing::DistinctColours(image, rect), kPictureColours)
          << b.staged << ": " << name << " is a flat colour, no picture";
      EXPECT_GE(Assets::testing::SharpestStep(image, rect), Assets::testing::kSharpStep)
          << b.staged << ": " << name << " has no sharp edge: a small picture scaled up";
      ++checked;
    }
    EXPECT_GT(checked, 0u) << b.source << " names no sprite";
  }
}

// The concept-art viewer's pages are pictures of their rooms and its locked
// page a frame with a padlock: none is a flat colour, and no two pages alike.
TEST_F(DemoOverlayPictures, EveryConceptArtPageAndTheLockedPageIsAPicture) {
  std::set<std::vector<uint32_t>> seen;
  for (int page = 0; page < 5; ++page) {
    const std::string name = "conceptart" + std::to_string(page) + ".bundle";
    std::unique_ptr<Bundle> bundle = Load(name.c_str());
    ASSERT_NE(bundle, nullptr) << name;
    const std::vector<uint32_t> texels = Texels(*bundle, "ConceptArt");
    ASSERT_FALSE(texels.empty()) << name << " has no page picture";
    EXPECT_GE(Colours(texels), kPictureColours) << name << " is a flat colour, no picture";
    EXPECT_TRUE(seen.insert(texels).second) << name << " looks like another page";
  }
  std::unique_ptr<Bundle> viewer = Load("conceptartmenu.bundle");
  ASSERT_NE(viewer, nullptr);
  const std::vector<uint32_t> lock = Texels(*viewer, "lock");
  ASSERT_FALSE(lock.empty()) << "no locked page";
  EXPECT_GE(Colours(lock), kPictureColours) << "the locked page is a flat colour, no picture";
}

}  // namespace
