#include "game/screen/least_message_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "render/render_device.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_test_world.h"

namespace {

// Every byte 10 wide.
float TenEach(const char*, uint32_t bytes) { return 10.0f * static_cast<float>(bytes); }

// A text layout drops the rest of a text at a word wider than its wrap width:
// such words are broken, preferably after a '/', '.' or ','.
TEST(LeastMessageBoxWords, WordsWiderThanTheBoxAreBrokenWhereTheyFit) {
  const struct {
    const char* text;
    float width;
    const char* broken;
  } cases[] = {
      {"short words stay", 100.0f, "short words stay"},
      {"(localization/en.uitext.info)", 150.0f, "(localization/\nen.uitext.info)"},
      {"abcdefghij", 40.0f, "abcd\nefgh\nij"},                // no mark: where it stops fitting
      {"x /abcdef", 30.0f, "x /ab\ncde\nf"},                  // a mark at the word's start is no cut
      {"Reason:\n(quorb.ant: missing)", 80.0f, "Reason:\n(quorb.\nant: missing)"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 30.0f, "\xC3\xA9\n\xC3\xA9\n\xC3\xA9"},  // never inside a character
      {"wide", 5.0f, "w\ni\nd\ne"},                           // one character a line at least
      {"x", 5.0f, "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(BreakLongWords(c.text, c.width, &TenEach), c.broken) << c.text;
}

// A host whose interface font is the test font (every caption 10 a letter).
class FontHost : public FakeGameHost {
 public:
  const TwoDee::Text::SpriteFont* GetInterfaceFont() override { return font; }
  const TwoDee::Text::SpriteFont* font = nullptr;
};

// The focused button's box: the box's blue, under the captions.
bool IsFocusBox(const TwoDee::SpriteRecord& sprite) {
  const qon::Colour& c = sprite.colours[0];
  return sprite.depth == 0.25f && c.r == 0.0f && c.g == 120.0f / 255.0f && c.b == 240.0f / 255.0f;
}

// A 1280 x 720 screen and a host with the test font.
class LeastMessageBoxLook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Ready());
    Renderer::SetWindowedViewport({1280, 720, 4, 0});
    const std::vector<uint8_t> file = TwoDee::Testing::TestFontFile();
    font.reset(TwoDee::Text::SpriteFont::Create(
        TwoDee::Testing::TestWorld::Texture(80, 40, Renderer::kFormatR8), file.data(), file.size()));
    ASSERT_NE(font, nullptr);
    host.font = font.get();
  }

  TwoDee::Testing::TestWorld world;
  std::unique_ptr<TwoDee::Text::SpriteFont> font;
  FontHost host;
};

// The focused button's box (the box's blue, under the captions) is the first
// button's: what accept chooses. Two buttons of one width lie either side of
// the screen's middle; one lies across it.
TEST_F(LeastMessageBoxLook, TheFirstButtonShowsTheFocus) {
  const char* const keys[] = {"YES", "NOT"};
  for (const int32_t count : {1, 2}) {
    TwoDee::SpriteBuffer buffer(1024, 0, false, false);
    DrawLeastMessageBox(&host, &buffer, "Go on?", keys, count, 1.0f);
    std::vector<float> lefts, rights;
    for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
      const TwoDee::SpriteRecord& sprite = buffer.GetRecord(i);
      if (IsFocusBox(sprite)) {
        lefts.push_back(sprite.corners[0].x);
        rights.push_back(sprite.corners[1].x);
      }
    }
    ASSERT_EQ(lefts.size(), 1u) << count << " buttons: one shows the focus";
    if (count == 1) {
      EXPECT_LT(lefts[0], 640.0f);
      EXPECT_GT(rights[0], 640.0f);
    } else {
      EXPECT_LT(rights[0], 640.0f) << "the focus is on the second button";
    }
  }
}

// A text longer than the screen is tall (a box that names a file, drawn in a
// large face) is drawn smaller: its button stays on the screen to be seen.
TEST_F(LeastMessageBoxLook, ALongTextIsDrawnSmallerSoTheButtonStaysOnTheScreen) {
  std::string text;
  const int lines = static_cast<int>(720.0f / font->GetLineHeight()) + 4;
  for (int i = 0; i < lines; ++i) text += "line\n";
  text += "(ui/saveloadmenu.bundle)";
  const char* const keys[] = {"OK"};
  TwoDee::SpriteBuffer buffer(4096, 0, false, false);
  DrawLeastMessageBox(&host, &buffer, text.c_str(), keys, 1, 1.0f);
  bool button = false;
  for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
    const TwoDee::SpriteRecord& sprite = buffer.GetRecord(i);
    if (IsFocusBox(sprite)) {
      button = true;
      EXPECT_GE(sprite.corners[0].y, 0.0f);
      EXPECT_LE(sprite.corners[1].y, 720.0f) << "the button lies below the screen";
    }
  }
  EXPECT_TRUE(button);
}

}  // namespace
