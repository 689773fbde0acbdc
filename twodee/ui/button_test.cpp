// Buttons: defaults, activation by pad and click, the quads they add (background,
// focused overlay, caption in each of its three paths), Clone and the rotated hit area.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "twodee/ui/button.h"
#include "twodee/ui/navigation.h"
#include "twodee/ui/ui_font_fixture.h"

namespace TwoDee::UI {
namespace {

using Testing::FontWorld;

// Target for Clicked subscriptions. The event is given its address, so one counter can serve
// several buttons and sums their clicks.
struct ClickCounter {
  int clicks = 0;
  void On(const ControlEventArgs&) { ++clicks; }
};

// Joins the font world, which supplies the context, font and sprite buffer, to a shared click
// counter. Tests build buttons under the root, redraw, and then read the buffer's records or the
// counter.
class ButtonTest : public ::testing::Test, public FontWorld {
 protected:
  // A fatal failure here keeps the test body from running without its resources.
  void SetUp() override { ASSERT_TRUE(Ready()); }
  Testing::ContextFixture& Ui() { return *fixture; }
  Control* Root() { return fixture->Root(); }
  // Every button made here reports to the same counter, so a test that cares which one was clicked
  // has to reset the counter or compare it before and after.
  Button* MakeButton(float x, float y, float w, float h, Control* parent) {
    Button* b = Button::Create();
    b->SetRect(x, y, w, h);
    b->SetParent(parent);
    b->GetClickedEvent().Subscribe(&clicks, &ClickCounter::On);
    return b;
  }
  const SpriteRecord& Record(uint32_t i) { return buffer->GetRecord(i); }
  // The buffer is emptied first so that record 0 is the first quad of this draw and the count
  // covers one draw only.
  void Redraw() {
    buffer->Clear();
    fixture->context->Draw();
  }
  ClickCounter clicks;
};

TEST_F(ButtonTest, DefaultsMatchTheToolkitsLook) {
  Button* b = MakeButton(0, 0, 10, 10, Root());
  EXPECT_EQ(b->GetTextAlignment(), kTextLeft | kTextTop);
  EXPECT_EQ(b->GetFocusedTextColor().r, 1.0f);
  EXPECT_EQ(b->GetFocusedTextColor().g, 1.0f);
  EXPECT_EQ(b->GetFocusedTextColor().b, 0.0f);
  EXPECT_EQ(b->GetTextShadowOffset().x, 2.0f);
  EXPECT_EQ(b->GetTextShadowOffset().y, 2.0f);
  EXPECT_TRUE(b->IsEnabled());
  EXPECT_TRUE(b->IsFocusable());
  EXPECT_TRUE(b->IsSelectable());
}

TEST_F(ButtonTest, ThePadActivatesOnlyEnabledButtonsButAClickActivatesAlways) {
  Button* a = MakeButton(0, 0, 10, 10, Root());
  // Gives navigation somewhere to go: without a neighbour on the right the last case could not
  // move the focus.
  MakeButton(20, 0, 10, 10, Root());
  struct Case {
    bool enabled;
    uint32_t buttons;
    int clicks;
    bool focusMoves;
  } cases[] = {
      {true, 1u << kPadActivate, 1, false},
      {false, 1u << kPadActivate, 0, false},
      {true, (1u << kPadActivate) | (1u << kPadRight), 1, false},  // taken by the button: no navigation
      {false, (1u << kPadActivate) | (1u << kPadRight), 0, true},  // bubbles on to navigation
  };
  for (const Case& c : cases) {
    clicks.clicks = 0;
    a->SetEnabled(c.enabled);
    // The focus is put back for each case, because a case that navigates leaves it on the
    // neighbour.
    a->SetFocus(true);
    Ui().Press(c.buttons);
    EXPECT_EQ(clicks.clicks, c.clicks) << c.enabled << " " << c.buttons;
    EXPECT_EQ(!a->IsFocused(), c.focusMoves) << c.enabled << " " << c.buttons;
  }
  // The pointer route ignores the enabled flag: (5, 5) lies inside the 10 x 10 button, so one
  // click is counted although it is disabled.
  a->SetEnabled(false);
  a->SetFocus(true);
  clicks.clicks = 0;
  Ui().Click(5, 5);
  EXPECT_EQ(clicks.clicks, 1);
}

TEST_F(ButtonTest, SetFocusableFalseDropsTheFocusAndTheNextUpdateMovesIt) {
  Button* a = MakeButton(0, 0, 10, 10, Root());
  Button* b = MakeButton(20, 0, 10, 10, Root());
  // Nothing has set the focus yet; the first frame gives it to the first button, which the rest of
  // the test builds on.
  Ui().Frame();
  ASSERT_TRUE(a->IsFocused());
  a->SetFocusable(false);
  // The focus is gone at once, with no frame in between. Only the next frame looks for a new
  // holder, and the first button no longer qualifies.
  EXPECT_EQ(fixture->context->GetFocusedControl(), nullptr);
  Ui().Frame();
  EXPECT_TRUE(b->IsFocused());
}

// Uses no images, so both layers are flat quads and their colours can be read straight from the
// records.
TEST_F(ButtonTest, BackgroundAndOverlaySitHalfAPixelUpAndLeftInTheFadedColours) {
  Control* panel = Control::Create();
  panel->SetRect(5, 5, 100, 100);
  panel->SetOpacity(0.5f);
  panel->SetParent(Root());
  // The panel at (5, 5) puts the button at (10, 20) absolute. Half a pixel off each edge gives 9.5
  // and 19.5 for the top left, and 10 + 30 - 0.5 = 39.5 and 20 + 40 - 0.5 = 59.5 for the bottom
  // right.
  Button* b = MakeButton(5, 15, 30, 40, panel);
  b->SetImageColor(1.0f, 0.0f, 0.0f, 0.8f);
  b->SetFocusedImageColor(qon::Colour(0.0f, 0.0f, 1.0f, 1.0f));
  b->SetDisabledImageColor(qon::Colour(0.0f, 1.0f, 0.0f, 1.0f));
  Redraw();
  ASSERT_EQ(buffer->GetCount(), 1u);  // not focused: no overlay
  const SpriteRecord& bg = Record(0);
  EXPECT_EQ(bg.corners[0].x, 9.5f);
  EXPECT_EQ(bg.corners[0].y, 19.5f);
  EXPECT_EQ(bg.corners[2].x, 39.5f);
  EXPECT_EQ(bg.corners[2].y, 59.5f);
  // The colour's alpha of 0.8 times the panel's opacity of 0.5.
  EXPECT_FLOAT_EQ(bg.colours[0].a, 0.4f);
  EXPECT_EQ(bg.colours[0].r, 1.0f);
  b->SetFocus(true);
  Redraw();
  ASSERT_EQ(buffer->GetCount(), 2u);
  EXPECT_EQ(Record(1).colours[0].b, 1.0f);
  EXPECT_FLOAT_EQ(Record(1).colours[0].a, 0.5f);
  b->SetFocusedImageColor(qon::Colour(0.0f, 0.0f, 1.0f, 0.0f));
  Redraw();
  EXPECT_EQ(buffer->GetCount(), 1u);  // a focused colour of alpha 0 shows no overlay
  // Disabling does not take the focus away, so an overlay is drawn again, now in the disabled
  // focused colour, whose default is opaque white.
  b->SetEnabled(false);
  Redraw();
  ASSERT_EQ(buffer->GetCount(), 2u);  // the disabled pair: green background, white focused overlay
  EXPECT_EQ(Record(0).colours[0].g, 1.0f);
  EXPECT_EQ(Record(0).colours[0].r, 0.0f);
}

TEST_F(ButtonTest, ThePlainCaptionIsAlignedByTheFlagsAndScaleOnlyMovesIt) {
  Button* b = MakeButton(100, 50, 60, 40, Root());
  b->SetFont(font);
  b->SetText("ab");  // 20 x 20
  b->SetImageColor(1, 1, 1, 0);  // no background or overlay
  // The overlay is silenced as well because the button gets the focus later on; otherwise record 0
  // would stop being the first letter.
  b->SetFocusedImageColor(qon::Colour(1, 1, 1, 0));
  struct Case {
    int32_t flags;
    float scale;
    float x, y;
  } cases[] = {
      {kTextLeft | kTextTop, 1, 100, 50},   {kTextRight | kTextBottom, 1, 140, 70},
      {kTextCentre | kTextMiddle, 1, 120, 60}, {kTextRight | kTextCentre, 1, 140, 50},  // right is tested first
      {kTextCentre | kTextMiddle, 2, 110, 50}, {0, 1, 100, 50},
  };
  for (const Case& c : cases) {
    b->SetTextAlignment(c.flags);
    b->SetTextScale(qon::Vector2(c.scale, c.scale));
    Redraw();
    // One record for each letter, and none for a background.
    ASSERT_EQ(buffer->GetCount(), 2u) << c.flags;
    EXPECT_EQ(Record(0).corners[0].x, c.x) << c.flags << " scale " << c.scale;
    EXPECT_EQ(Record(0).corners[0].y, c.y) << c.flags << " scale " << c.scale;
    // The second letter stays 10 to the right even in the scale 2 case.
    EXPECT_EQ(Record(1).corners[0].x, c.x + 10) << "drawn at scale 1";
    EXPECT_EQ(Record(0).corners[2].y - Record(0).corners[0].y, 20.0f) << "drawn at scale 1";
  }
  // Unfocused white, focused yellow; no caption without a ready font.
  EXPECT_EQ(Record(0).colours[0].b, 1.0f);
  b->SetFocus(true);
  Redraw();
  EXPECT_EQ(Record(0).colours[0].b, 0.0f);
  b->SetFont(qon::ResourceHandle());
  Redraw();
  EXPECT_EQ(buffer->GetCount(), 0u);
}

TEST_F(ButtonTest, ALaidOutCaptionTooWideWrapsFromTheCornerWithCentredLines) {
  Button* b = MakeButton(100, 50, 50, 40, Root());
  b->SetFont(font);
  // Nine characters of 10 measure 90, which is more than 50, so the button takes its wrapping
  // path.
  b->SetText("abcd efgh");  // two words of 40 in a button 50 wide
  b->SetImageColor(1, 1, 1, 0);
  b->SetLayoutText(true);
  b->SetTextAlignment(kTextCentre | kTextTop);
  b->SetTextShadow(false);
  Redraw();
  // Two lines of four letters; the space adds no quad.
  ASSERT_EQ(buffer->GetCount(), 8u);
  // A line of 40 leaves 10 spare, and half of that is added to the corner at 100.
  EXPECT_EQ(Record(0).corners[0].x, 105.0f);  // "abcd" centred in 50
  EXPECT_EQ(Record(0).corners[0].y, 50.0f);
  EXPECT_EQ(Record(4).corners[0].x, 105.0f);  // "efgh" on the next line
  EXPECT_EQ(Record(4).corners[0].y, 70.0f);
  // A caption that fits is laid out at the aligned point; the shadow comes first, offset x scale.
  b->SetText("ab");
  b->SetTextShadow(true);
  Redraw();
  // Two letters, each drawn once as shadow and once as text. Both shadows come first, so record 2
  // is the first letter proper.
  ASSERT_EQ(buffer->GetCount(), 4u);
  EXPECT_EQ(Record(0).corners[0].x, 117.0f);  // (50 - 20) / 2 + 2
  EXPECT_EQ(Record(0).corners[0].y, 52.0f);
  EXPECT_EQ(Record(0).colours[0].r, 0.0f);
  EXPECT_EQ(Record(2).corners[0].x, 115.0f);
}

TEST_F(ButtonTest, AStoredLayoutTakesTheCaptionColourOrOnlyItsAlpha) {
  Control* panel = Control::Create();
  panel->SetOpacity(0.5f);
  panel->SetParent(Root());
  Button* b = MakeButton(10, 20, 100, 40, panel);
  b->SetFont(font);
  b->SetText("a");
  b->SetImageColor(1, 1, 1, 0);
  b->SetLayoutText(true);
  b->SetUseTextLayout(true);
  b->SetTextColor(qon::Colour(0.0f, 1.0f, 0.0f, 1.0f));
  Text::TextLayout layout;
  layout.shadow = false;
  layout.colour = qon::Colour(1.0f, 0.0f, 0.0f, 1.0f);
  // A position far from the button, so that the check below can tell whether drawing replaced it.
  layout.position = qon::Vector2(500, 500);
  layout.wrapWidth = 100.0f;
  for (uint8_t flag : {0, 1}) {
    layout.captionColour = flag;
    // Set again for each flag, since drawing writes the position and colour into the button's own
    // copy.
    b->SetTextLayout(layout);
    Redraw();
    ASSERT_EQ(buffer->GetCount(), 1u);
    EXPECT_EQ(Record(0).corners[0].x, 10.0f);  // the layout's position becomes the button's corner
    EXPECT_EQ(Record(0).corners[0].y, 20.0f);
    // Flag 0 keeps the layout's red and flag 1 takes the button's green. Alpha is the panel's 0.5
    // both times.
    EXPECT_EQ(Record(0).colours[0].r, flag ? 0.0f : 1.0f) << int(flag);
    EXPECT_EQ(Record(0).colours[0].g, flag ? 1.0f : 0.0f) << int(flag);
    EXPECT_EQ(Record(0).colours[0].a, 0.5f) << int(flag);
  }
}

TEST_F(ButtonTest, CloneCopiesTheLookButNotThePlaceOrTheState) {
  Button* b = MakeButton(10, 20, 30, 40, Root());
  b->SetText("go");
  b->SetTextAlignment(kTextCentre);
  b->SetImageColor(0.5f, 0.5f, 0.5f, 1.0f);
  b->SetTextShadowOffset(qon::Vector2(3, 4));
  b->SetEnabled(false);
  b->SetSelectable(false);
  // The cast holds because Clone on a plain button makes a Button.
  Button* c = static_cast<Button*>(b->Clone());
  EXPECT_STREQ(c->GetText().CStr(), "go");
  EXPECT_EQ(c->GetTextAlignment(), kTextCentre);
  EXPECT_EQ(c->GetImageColor().r, 0.5f);
  EXPECT_EQ(c->GetTextShadowOffset().y, 4.0f);
  EXPECT_TRUE(c->IsEnabled());
  EXPECT_TRUE(c->IsSelectable());
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(c->GetWidth(), 0.0f);
  // The clone was never given a parent, so the test has to destroy it itself.
  c->DestroyTree();
}

TEST_F(ButtonTest, ARotatedButtonTurnsThePointerAboutItsHitAreasCentre) {
  RotatedButton* r = RotatedButton::Create();
  r->SetRect(0, 0, 100, 20);
  r->SetParent(Root());
  r->GetClickedEvent().Subscribe(&clicks, &ClickCounter::On);
  // Holds the focus well away from the hit area, so a focus that moves proves that a hover landed.
  Button* other = MakeButton(0, 200, 10, 10, Root());
  Rect bounds;
  r->SetHitScale(qon::Vector2(0.5f, 2.0f));
  r->SetHitOffset(qon::Vector2(3, 4));
  r->GetBounds(bounds, true);
  EXPECT_EQ(bounds.x, 28.0f);
  EXPECT_EQ(bounds.y, -6.0f);
  EXPECT_EQ(bounds.width, 50.0f);
  EXPECT_EQ(bounds.height, 40.0f);
  // Scale and offset go back to neutral so that the remaining checks depend on the turn alone.
  r->SetHitScale(qon::Vector2(1, 1));
  r->SetHitOffset(qon::Vector2(0, 0));
  r->SetHitRotation(qon::Rotation2(std::numbers::pi_v<float> / 2.0f));
  other->SetFocus(true);
  // The centre is (50, 10). The pointer is 40 to its right, and a quarter turn makes that 40
  // below, at (50, 50), past the bottom edge at 20.
  Ui().Hover(90, 10);  // inside the plain rectangle, outside once turned
  EXPECT_TRUE(other->IsFocused());
  // From the centre this is (5, 40), which turns into (-40, 5) and so lands at (10, 15), inside.
  Ui().Hover(55, 50);  // turned onto (10, 15)
  EXPECT_TRUE(r->IsFocused());
  Ui().Click(55, 50);
  EXPECT_EQ(clicks.clicks, 1);
}

// With angle 0, factors 1 and no offsets a rotated button answers the pointer
// exactly where a plain button of the same rectangle does.
TEST_F(ButtonTest, ARotatedButtonWithoutTurnActsLikeAPlainButton) {
  // The points sit on, just inside and just outside the edges of a rectangle that spans 10 to 110
  // across and 20 to 60 down.
  const float points[][2] = {{10, 20},  {9.9f, 20}, {60, 40},  {109.9f, 59.9f}, {110.5f, 40},
                             {60, 60.5f}, {60, 19},  {0, 0},    {200, 200},      {10.1f, 59.5f}};
  // One slot for each point; the size has to grow with the list above.
  bool plainHits[10] = {}, plainClicks[10] = {};
  // The plain pass must come first, because it fills in the answers that the rotated pass is
  // compared with.
  for (const bool rotated : {false, true}) {
    // The loop variable has to stay a reference: its address minus the start of the array gives
    // the slot index.
    for (const auto& p : points) {
      SCOPED_TRACE(std::string(rotated ? "rotated " : "plain ") + std::to_string(p[0]) + "," + std::to_string(p[1]));
      // Fresh buttons for every point keep focus or click state from one point out of the next.
      Button* b = rotated ? RotatedButton::Create() : Button::Create();
      b->SetRect(10, 20, 100, 40);
      b->SetParent(Root());
      b->GetClickedEvent().Subscribe(&clicks, &ClickCounter::On);
      Button* other = MakeButton(0, 300, 10, 10, Root());
      other->SetFocus(true);
      // The counter runs on through the whole test, so a click shows as a rise and not as a fixed
      // value.
      const int before = clicks.clicks;
      Ui().Hover(p[0], p[1]);
      const bool hit = b->IsFocused();
      Ui().Click(p[0], p[1]);
      const bool clicked = clicks.clicks > before;
      // The plain button's answers are the reference.
      const int index = static_cast<int>(&p - points);
      if (!rotated) {
        plainHits[index] = hit;
        plainClicks[index] = clicked;
      } else {
        EXPECT_EQ(hit, plainHits[index]);
        EXPECT_EQ(clicked, plainClicks[index]);
      }
      b->DestroyTree();
      other->DestroyTree();
    }
  }
  // Guards against a comparison that would pass with every answer the same: the corner (10, 20)
  // must hit and (200, 200) must miss.
  EXPECT_TRUE(plainHits[0]);
  EXPECT_FALSE(plainHits[8]);
}

// A list entry tilted by 15 degrees with a hit band of half its height: the
// picture's top-left and bottom-right corners lie outside the band and miss;
// its middle and points along the tilted band (up to the right) answer.
TEST_F(ButtonTest, ATiltedHalfHeightBandMissesThePicturesCorners) {
  // The band is 400 x 50 about (200, 50), so a turned point must end between 25 and 75 down. (300,
  // 25) is (100, -25) from the centre and turns to about (103, 2), which is 52 down and hits.
  // (300, 70) is (100, 20) and turns to about 45 below the centre, which is 95 down and misses.
  const float kPiF = std::numbers::pi_v<float>;
  const struct {
    float x, y;
    bool hit;
  } points[] = {
      {4, 4, false},   {396, 96, false},  // the picture's corners
      {200, 50, true},                     // the middle
      {300, 25, true},  {100, 75, true},   // along the tilt
      {300, 70, false}, {100, 30, false},  // across it
  };
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    RotatedButton* r = RotatedButton::Create();
    r->SetRect(0, 0, 400, 100);
    r->SetParent(Root());
    r->SetHitScale(qon::Vector2(1.0f, 0.5f));
    // Rotation2 is given radians here, so the 15 degrees are converted first.
    r->SetHitRotation(qon::Rotation2(15.0f * kPiF / 180.0f));
    r->GetClickedEvent().Subscribe(&clicks, &ClickCounter::On);
    Button* other = MakeButton(0, 300, 10, 10, Root());
    other->SetFocus(true);
    const int before = clicks.clicks;
    Ui().Hover(p.x, p.y);
    Ui().Click(p.x, p.y);
    // The hover comes before the click, as with a real pointer, and the focus starts elsewhere, so
    // a count that rises means the point was accepted.
    EXPECT_EQ(clicks.clicks > before, p.hit);
    // Both buttons go before the next point, so that no earlier one is left at the same place to
    // answer for it.
    r->DestroyTree();
    other->DestroyTree();
  }
}

}  // namespace
}  // namespace TwoDee::UI
