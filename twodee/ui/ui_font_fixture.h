#pragma once
// Tests only: a scratch world with the test font loaded as "fonts/ui.font"
// (line height 20, printable glyphs advance 10) over a white sheet, a context
// on a scripted input and a sprite buffer to draw into.

#include <memory>
#include <string>
#include <vector>

#include "tools/assets/asset_image.h"
#include "tools/assets/ftx_file.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"
#include "twodee/ui/ui_test_support.h"

namespace TwoDee::UI::Testing {

class FontWorld {
 public:
  explicit FontWorld(bool realGl = false) : world(realGl) {
    world.WriteFile("fonts/ui.font", TwoDee::Testing::TestFontFile());
    std::vector<uint8_t> ftx;
    std::string error;
    if (Assets::EncodeFtx(Assets::AssetImage::Solid(80, 40, 0xFFFFFFFF), 1, ftx, error))
      world.WriteFile("fonts/ui.ftx", ftx);
    font = GetFont("fonts/ui.font");
    world.Manager().EnsureLoaded(font);
    buffer = std::make_unique<SpriteBuffer>(256, 0, false, true);
    fixture = std::make_unique<ContextFixture>();
    fixture->context->SetSpriteBuffer(buffer.get());
  }
  ~FontWorld() {
    fixture.reset();
    buffer.reset();
    font.Reset();
  }
  bool Ready() const { return world.Ready() && GetReadyFont(font) != nullptr; }

  TwoDee::Testing::TestWorld world;
  qon::ResourceHandle font;
  std::unique_ptr<SpriteBuffer> buffer;
  std::unique_ptr<ContextFixture> fixture;
};

}  // namespace TwoDee::UI::Testing
