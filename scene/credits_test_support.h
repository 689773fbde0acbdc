#pragma once
// Test support (tests only, header-only): the credits types and a font
// directory over the 2D toolkit's test world. Every face 0-3 at size 20 is the
// test font (twodee/text/test_font.h: line height 20, letters 8 wide advancing
// 10), so at 1280 x 720 (font scale 1) a text of n letters measures 10n x 20.
// Face 5 has the same font at size 20 ("fonts/body.font") and a copy of it at
// size 40 ("fonts/big.font"), to tell which size was chosen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_device.h"
#include "runtime/resource_manager.h"
#include "scene/font_directory.h"
#include "scene/presentation_resources.h"
#include "tools/assets/ftx_file.h"
#include "tools/presentation/credits_writer.h"
#include "tools/presentation/font_directory_writer.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_test_world.h"

namespace credits_testing {

inline std::vector<uint8_t> CreditsBytes(const std::string& source) {
  presentation_tools::CreditsSource credits;
  std::string error;
  EXPECT_TRUE(presentation_tools::ParseCreditsSource(source, &credits, &error)) << error;
  return presentation_tools::WriteCredits(credits);
}

class CreditsWorld {
 public:
  explicit CreditsWorld(uint32_t width = 1280, uint32_t height = 720) {
    Renderer::SetWindowedViewport({width, height, 4, 0});
    RegisterPresentationResourceTypes(&world.Manager(), nullptr);
    std::string error;
    world.WriteFile("fonts/body.font", TwoDee::Testing::TestFontFile());
    std::vector<uint8_t> ftx;
    EXPECT_TRUE(Assets::EncodeFtx(Assets::AssetImage::Solid(80, 40, 0xFFFFFFFF), 1, ftx, error)) << error;
    world.WriteFile("fonts/body.ftx", ftx);
    world.WriteFile("fonts/big.font", TwoDee::Testing::TestFontFile());
    world.WriteFile("fonts/big.ftx", ftx);
    std::vector<FontDirectoryEntry> entries;
    EXPECT_TRUE(presentation_tools::ParseFontDirectorySource(
        "0 0 20 fonts/body.font\n1 0 20 fonts/body.font\n2 0 20 fonts/body.font\n3 0 20 fonts/body.font\n"
        "5 0 20 fonts/body.font\n5 0 40 fonts/big.font\n",
        &entries,
        &error)) << error;
    std::vector<uint8_t> directory;
    EXPECT_TRUE(presentation_tools::WriteFontDirectory(entries, &directory, &error)) << error;
    world.WriteFile(FontDirectory::kFileName, directory);
    EXPECT_TRUE(LoadFontDirectory(&world.Manager()));
  }
  ~CreditsWorld() { ReleaseFontDirectory(); }
  CreditsWorld(const CreditsWorld&) = delete;
  CreditsWorld& operator=(const CreditsWorld&) = delete;

  TwoDee::Testing::TestWorld world;
};

}  // namespace credits_testing
