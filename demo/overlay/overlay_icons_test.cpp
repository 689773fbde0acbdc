// The demo's overlay pictures as the wheel and the inventory draw them: every
// verb of the wheel and every item has a picture of its own (not a flat
// colour, and no two verbs alike), while the cancel icon keeps its red square;
// so does every page of the concept-art viewer. Read from the staged bundles
// and their pictures, as the overlay and the viewer find them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/hash_name.h"
#include "scene/bundle.h"
#include "tools/assets/asset_image.h"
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

  // The sprite's texels, one RGBA word each, row by row; empty when the
  // sprite or its texture is missing or the rectangle leaves the texture.
  std::vector<uint32_t> Texels(const Bundle& bundle, const std::string& name) {
    const BundleSprite* sprite = bundle.FindSprite(qon::HashName(name.c_str()));
    if (sprite == nullptr) return {};
    Assets::AssetImage image;
    std::string error;
    if (!Assets::DecodePng(ReadFile(fs::path(ZEM_DEMO_ARCHIVE_DIR) / sprite->surface), image, error)) return {};
    if (sprite->x < 0 || sprite->y < 0 || sprite->x + sprite->width > static_cast<int32_t>(image.width) ||
        sprite->y + sprite->height > static_cast<int32_t>(image.height)) {
      return {};
    }
    std::vector<uint32_t> texels;
    for (int32_t y = sprite->y; y < sprite->y + sprite->height; ++y) {
      for (int32_t x = sprite->x; x < sprite->x + sprite->width; ++x) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        texels.push_back(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
      }
    }
    return texels;
  }

  static size_t Colours(const std::vector<uint32_t>& texels) {
    return std::set<uint32_t>(texels.begin(), texels.end()).size();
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
    // The cancel icon stays the red square.
    const std::vector<uint32_t> cancel = Texels(*cursors, std::string("cancel") + style);
    ASSERT_FALSE(cancel.empty()) << "cancel" << style;
    EXPECT_EQ(Colours(cancel), 1u) << "cancel" << style;
    EXPECT_EQ(cancel[0] >> 24, 0xE0u) << "cancel" << style << " is red";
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
