// The special subtitles: the type-3 payload, the countdown, the current
// instance, and where DrawOverlay places and wraps its line.
#include "scene/special_subtitles_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "classic/host/classic_message_ring.h"
#include "runtime/byte_order.h"
#include "scene/custom_game_state_manager.h"
#include "scene/scene_test_support.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_test_world.h"

namespace {

// Builds a payload with the same offsets that OnMessage reads. Text is cut at 256 bytes and copied
// without a terminator, so a shorter text relies on the payload bytes after it being zero.
vrask::ClassicMessage Subtitle(const std::string& text, int32_t x, int32_t y, uint32_t colour, float seconds) {
  vrask::ClassicMessage message;
  message.type = SpecialSubtitlesHandler::kMessageType;
  std::memcpy(message.payload, text.data(), std::min<size_t>(text.size(), 256));
  qon::StoreLE32(message.payload + 256, static_cast<uint32_t>(x));
  qon::StoreLE32(message.payload + 260, static_cast<uint32_t>(y));
  qon::StoreLE32(message.payload + 264, colour);
  qon::StoreLEFloat(message.payload + 268, seconds);
  return message;
}

// Runs the handler through a real manager and a recording host, so messages and time arrive by the
// manager's calls while the tests look at the handler and the text buffer directly.
class SpecialSubtitlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.Ready());
    const std::vector<uint8_t> file = TwoDee::Testing::TestFontFile();
    font_.reset(TwoDee::Text::SpriteFont::Create(TwoDee::Testing::TestWorld::Texture(80, 40, Renderer::kFormatR8),
                                                 file.data(), file.size()));
    ASSERT_NE(font_, nullptr);
    host_.font = font_.get();
    host_.textBuffer = &text_;
    // A width of 1920 puts the margins at 144 and 1776 pixels, the numbers the placement test
    // expects.
    host_.viewportWidth = 1920;
    host_.viewportHeight = 1080;
    manager_.Init(&host_);
    handler_ = new SpecialSubtitlesHandler(&manager_);
    manager_.RegisterHandler(handler_);
  }
  // Shuts the manager down while the host, font and buffer it works with still exist.
  void TearDown() override { manager_.Shutdown(); }

  // The left edge of the first glyph drawn by DrawOverlay; NaN when nothing is drawn.
  float DrawnLeft() {
    // Emptied first, so that record 0 and the count belong to this draw alone.
    text_.Clear();
    handler_->DrawOverlay(0);
    return text_.GetCount() > 0 ? text_.GetRecord(0).corners[TwoDee::kTopLeft].x : std::nanf("");
  }

  // Members are destroyed in reverse order, so the world outlives the font, whose texture was made
  // through it.
  TwoDee::Testing::TestWorld world_;
  std::unique_ptr<TwoDee::Text::SpriteFont> font_;
  TwoDee::SpriteBuffer text_{1024, TwoDee::SpriteBuffer::kSortNone, false, false};
  scene_test::RecordingHost host_;
  CustomGameStateManager manager_;
  SpecialSubtitlesHandler* handler_ = nullptr;
};

TEST_F(SpecialSubtitlesTest, ATypeThreeMessageShowsItsTextForItsDuration) {
  EXPECT_EQ(SpecialSubtitlesHandler::GetCurrent(), handler_);
  EXPECT_EQ(handler_->GetRemaining(), 0.0f);
  // A complete subtitle payload under another type: only the type check can keep its text out.
  const vrask::ClassicMessage other = [] {
    vrask::ClassicMessage m = Subtitle("not me", 1, 2, 3, 4.0f);
    m.type = vrask::kMsgTalkText;
    return m;
  }();
  manager_.BroadcastMessage(&other);
  EXPECT_STREQ(handler_->GetText(), "");
  // The negative x shows that the sign survives the unsigned load, and the colour that all 32 bits
  // are stored; the cut to 16 bits happens only when drawing.
  const vrask::ClassicMessage shown = Subtitle("Far away", -5, 120, 0x1234ABCDu, 2.0f);
  manager_.BroadcastMessage(&shown);
  EXPECT_STREQ(handler_->GetText(), "Far away");
  EXPECT_EQ(handler_->GetX(), -5);
  EXPECT_EQ(handler_->GetY(), 120);
  EXPECT_EQ(handler_->GetColour(), 0x1234ABCDu);
  // 2.0 - 1.5 leaves 0.5; the next step of 1.0 would give -0.5 and is held at 0.
  manager_.Update(1.5f);
  EXPECT_FLOAT_EQ(handler_->GetRemaining(), 0.5f);
  manager_.Update(1.0f);
  EXPECT_EQ(handler_->GetRemaining(), 0.0f);
  EXPECT_TRUE(std::isnan(DrawnLeft()));
  // A new message replaces the text at once; a duration of 0 or below shows nothing.
  const vrask::ClassicMessage next = Subtitle("Now", 0, 0, 0, 1.0f);
  manager_.BroadcastMessage(&next);
  EXPECT_STREQ(handler_->GetText(), "Now");
  const vrask::ClassicMessage none = Subtitle("Never", 0, 0, 0, -1.0f);
  manager_.BroadcastMessage(&none);
  // No time passes here: the stored -1 becomes 0 through the lower limit in Update alone.
  manager_.Update(0.0f);
  EXPECT_EQ(handler_->GetRemaining(), 0.0f);
}

TEST_F(SpecialSubtitlesTest, AnUnterminatedTextKeeps255Characters) {
  // 256 letters fill the text field and leave no zero in it, so the end must come from the
  // handler's own terminator at index 255.
  const vrask::ClassicMessage message = Subtitle(std::string(256, 'a'), 0, 0, 0, 1.0f);
  manager_.BroadcastMessage(&message);
  EXPECT_EQ(std::strlen(handler_->GetText()), 255u);
}

TEST_F(SpecialSubtitlesTest, TheCurrentInstanceEndsWithItsRegistration) {
  // The null that follows shows that clearing the manager deactivated the handler; a newly
  // registered one then takes its place.
  manager_.ClearHandlers();
  EXPECT_EQ(SpecialSubtitlesHandler::GetCurrent(), nullptr);
  handler_ = new SpecialSubtitlesHandler(&manager_);
  manager_.RegisterHandler(handler_);
  EXPECT_EQ(SpecialSubtitlesHandler::GetCurrent(), handler_);
}

// With W = 1920 a line keeps to 7.5 % - 92.5 % of the width and wraps at 85 %.
TEST_F(SpecialSubtitlesTest, TheLineIsKeptInsideTheScreenAndWrapped) {
  const std::string text(30, 'a');  // 300 pixels: ten a glyph
  ASSERT_EQ(font_->MeasureString(text.c_str()).x, 300.0f);
  // The three cases are a shift from the right, a stop at the left and no change. 425 x 4 = 1700
  // would end at 2000, past 1776, so it starts at 1476; 12 x 4 = 48 is raised to 144; 100 x 4 =
  // 400 ends at 700 and stays.
  const struct {
    int32_t x;  // classic; the host makes it 4 x frame units, shown as screen pixels
    float left;
  } cases[] = {{425, 1476.0f}, {12, 144.0f}, {100, 400.0f}};
  for (const auto& c : cases) {
    const vrask::ClassicMessage message = Subtitle(text, c.x, 10, 0, 1.0f);
    manager_.BroadcastMessage(&message);
    EXPECT_NEAR(DrawnLeft(), c.left, 0.01f) << c.x;
  }
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += "aaaaaaaaa ";  // 2000 pixels
  const vrask::ClassicMessage message = Subtitle(wide, 0, 10, 0, 1.0f);
  manager_.BroadcastMessage(&message);
  // Called only to refill the buffer; the records are examined below.
  DrawnLeft();
  std::set<float> tops;
  float right = 0.0f;
  for (uint32_t i = 0; i < text_.GetCount(); ++i) {
    // The text uses a single letter, so glyphs on one line share a top and the number of different
    // tops is the number of lines.
    tops.insert(text_.GetRecord(i).corners[TwoDee::kTopLeft].y);
    right = std::max(right, text_.GetRecord(i).corners[TwoDee::kBottomRight].x);
  }
  EXPECT_EQ(tops.size(), 2u);
  EXPECT_LE(right, 144.0f + 1632.0f);
}

TEST_F(SpecialSubtitlesTest, NothingIsDrawnWithoutAFontOrATextBuffer) {
  const vrask::ClassicMessage message = Subtitle("Hello", 100, 10, 0, 1.0f);
  manager_.BroadcastMessage(&message);
  // The handler asks the host for font and buffer at each draw, so a change here takes effect at
  // once. One second remains, so the duration is not what stops the drawing.
  host_.font = nullptr;
  EXPECT_TRUE(std::isnan(DrawnLeft()));
  // Put back so that the second check depends on the missing buffer alone.
  host_.font = font_.get();
  host_.textBuffer = nullptr;
  EXPECT_TRUE(std::isnan(DrawnLeft()));
}

}  // namespace
