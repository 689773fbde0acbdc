// The dial slider: bounds with margins, values from the pointer, dragging,
// pad steps, held repeat, drawing places, Clone, and inputs it cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "twodee/ui/dial_slider.h"
#include "twodee/ui/navigation.h"
#include "twodee/ui/ui_font_fixture.h"

namespace TwoDee::UI {
namespace {

// The value is read while the event is raised, so a slider that notified before storing would
// record the old one. The slider pointer must be set before the first change.
struct Changes {
  std::vector<float> values;
  int activations = 0;
  DialSlider* slider = nullptr;
  void OnValue(const ControlEventArgs&) { values.push_back(slider->GetValue()); }
  void OnActivated(const ControlEventArgs&) { ++activations; }
};

// Each test starts with a focused slider at 50, on a track 200 wide with a range of 0 to 100 in
// steps of 10. Half of x is therefore the unrounded value, and one step spans 20 units.
class DialSliderTest : public ::testing::Test, public Testing::ContextFixture {
 protected:
  void SetUp() override {
    slider = DialSlider::Create();
    slider->SetRect(0, 0, 200, 20);
    slider->SetRange(0, 100, 10, 50);
    slider->SetParent(Root());
    changes.slider = slider;
    slider->GetValueChangedEvent().Subscribe(&changes, &Changes::OnValue);
    slider->GetActivatedEvent().Subscribe(&changes, &Changes::OnActivated);
    Frame();  // auto-focus
  }
  DialSlider* slider = nullptr;
  Changes changes;
};

TEST_F(DialSliderTest, AClickSetsTheNearestStepWithHalvesGoingUp) {
  // The order matters: the miss at -50 expects the 100 left by the case before it. At 68 the value
  // is 34, or 3.4 steps, and rounds down to 30; at 70 it is exactly 3.5 steps and goes up to 40.
  struct Case {
    float x;
    float value;
  } cases[] = {{68, 30}, {72, 40}, {70, 40}, {0, 0}, {200, 100}, {-50, 100}};  // a miss changes nothing
  for (const Case& c : cases) {
    Hover(c.x, 10);
    Click(c.x, 10);
    EXPECT_EQ(slider->GetValue(), c.value) << c.x;
  }
  // Six clicks, of which the one at -50 misses.
  EXPECT_EQ(changes.activations, 5);  // without a mouse handler each hit also activates
}

TEST_F(DialSliderTest, MarginsAreFractionsOfTheUnchangedRectangle) {
  slider->SetRect(10, 20, 200, 40);
  // The click bounds follow from the rectangle: x 10 + 0.1 * 200 = 30, y 20 - 0.25 * 40 = 10,
  // width 200 - 40 = 160, height 40 + 20 = 60.
  slider->SetClickMargins({0.1f, -0.25f, -0.2f, 0.5f});
  slider->SetHoverMargins({0.0f, -0.5f, 0.0f, 1.0f});
  Rect r;
  slider->GetBounds(r, true);
  EXPECT_FLOAT_EQ(r.x, 30.0f);
  EXPECT_FLOAT_EQ(r.y, 10.0f);
  EXPECT_FLOAT_EQ(r.width, 160.0f);
  EXPECT_FLOAT_EQ(r.height, 60.0f);
  // The hover margins go on top of the click margins: y 10 - 0.5 * 40 = -10 and height 60 + 40 =
  // 100.
  slider->GetBounds(r, false);
  EXPECT_FLOAT_EQ(r.y, -10.0f);
  EXPECT_FLOAT_EQ(r.height, 100.0f);
}

TEST_F(DialSliderTest, AHeldPointerDragsWithinTheTracksHeightAlsoPastItsEnds) {
  Control* other = Control::Create();
  other->SetParent(Root());
  // Stands in for the owner's per-frame call; the held state then lasts until the next Update.
  slider->Update(1.0f / 60.0f, true);
  Hover(120, 10);
  EXPECT_EQ(slider->GetValue(), 60);
  Hover(-300, 19);  // past the left end, still within the height
  EXPECT_EQ(slider->GetValue(), 0);
  // The track ends at y = 20, so a drag at 30 is refused even though x = 150 would mean a value of
  // 80, rounded or not.
  Hover(150, 30);  // below the track: no drag
  EXPECT_EQ(slider->GetValue(), 0);
  slider->Update(1.0f / 60.0f, false);
  Hover(150, 10);
  EXPECT_EQ(slider->GetValue(), 0);  // released: hovering only focuses
  EXPECT_TRUE(slider->IsFocused());
}

// With the pointer held, the move that focuses the slider for the press could set the value as
// well as the click. Comparing the whole list of recorded values catches a second event that the
// final value alone would not show.
TEST_F(DialSliderTest, APressSetsTheValueOnceHeldOrNotFocusedOrNot) {
  struct Case {
    bool held;
    bool focused;
  } cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  for (const Case& c : cases) {
    // Puts the value back to 50 without raising an event, so the list holds only what the click
    // causes.
    slider->SetRange(0, 100, 10, 50);
    slider->SetFocus(c.focused);
    slider->Update(1.0f / 60.0f, c.held);  // held: another button is already down
    changes.values.clear();
    Click(120, 10);
    EXPECT_EQ(changes.values, std::vector<float>{60}) << c.held << " " << c.focused;
  }
}

TEST_F(DialSliderTest, PadStepsWithLeftWinningAndNeverNavigateAway) {
  Control* neighbour = Control::Create();
  neighbour->SetParent(Root());
  DialSlider* below = DialSlider::Create();
  below->SetRect(0, 40, 200, 20);
  below->SetParent(Root());
  struct Case {
    float start;
    uint32_t buttons;
    float value;
    size_t events;
  } cases[] = {
      {50, 1u << kPadRight, 60, 1},
      {50, 1u << kPadLeft, 40, 1},
      {50, (1u << kPadLeft) | (1u << kPadRight), 40, 1},
      {100, 1u << kPadRight, 100, 0},  // at the maximum: nothing, no event
      {0, 1u << kPadLeft, 0, 0},
      {95, 1u << kPadRight, 100, 1},   // clamped
  };
  // Range and focus are set anew for each case, so no case depends on the one before it.
  for (const Case& c : cases) {
    slider->SetRange(0, 100, 10, c.start);
    slider->SetFocus(true);
    changes.values.clear();
    Press(c.buttons);
    EXPECT_EQ(slider->GetValue(), c.value) << c.start << " " << c.buttons;
    EXPECT_EQ(changes.values.size(), c.events) << c.start << " " << c.buttons;
    EXPECT_TRUE(slider->IsFocused());
  }
  // Activate raises Activated and, without a direction, still bubbles: down navigates.
  Press((1u << kPadActivate) | (1u << kPadDown));
  // None of the cases above presses activate, so the single activation comes from this press.
  EXPECT_EQ(changes.activations, 1);
  EXPECT_TRUE(below->IsFocused());
  // Held-repeat mode leaves presses to Update.
  slider->SetHeldRepeat(true);
  slider->SetFocus(true);
  // With a step of 1, a press handled by mistake would show as 51.
  slider->SetRange(0, 100, 1, 50);
  Press(1u << kPadRight);
  EXPECT_EQ(slider->GetValue(), 50);
}

TEST_F(DialSliderTest, HeldRepeatMovesFifteenStepsASecond) {
  slider->SetRange(0, 100, 1, 50);
  slider->SetHeldRepeat(true);
  input.held = 1u << kPadRight;
  // One step * 1/60 s * 15 steps a second = 0.25.
  slider->Update(1.0f / 60.0f, false);
  EXPECT_FLOAT_EQ(slider->GetValue(), 50.25f);
  input.held = (1u << kPadRight) | (1u << kPadLeft);
  // A full second to the left takes 15 steps away: 50.25 - 15 = 35.25.
  slider->Update(1.0f, false);
  EXPECT_FLOAT_EQ(slider->GetValue(), 35.25f);  // left wins
  // Already at the maximum, so a held right must raise no event at all.
  slider->SetRange(0, 100, 1, 100);
  input.held = 1u << kPadRight;
  changes.values.clear();
  slider->Update(1.0f, false);
  EXPECT_TRUE(changes.values.empty());
  slider->SetFocus(false);
  input.held = 1u << kPadLeft;
  slider->Update(1.0f, false);
  EXPECT_EQ(slider->GetValue(), 100);  // only while focused
}

TEST_F(DialSliderTest, InputsWithoutAValueKeepTheValue) {
  // In turn: no width, a zero step, a negative step, a NaN position, an infinite position and a
  // NaN step.
  struct Case {
    float width, step, x;
  } cases[] = {{0, 10, 50}, {200, 0, 50}, {200, -5, 50}, {200, 10, NAN}, {200, 10, INFINITY}, {200, NAN, 50}};
  for (const Case& c : cases) {
    slider->SetRect(0, 0, c.width, 20);
    slider->SetRange(0, 100, c.step, 50);
    slider->SetFocus(true);
    changes.values.clear();
    MouseEventArgs click{Root(), c.x, 10, 1, false};
    // Called directly, without the pointer helpers, so that the odd positions reach the slider as
    // they are; the held move below then tries the drag path with the same position.
    slider->OnMouseClick(click);
    slider->Update(0.1f, true);
    slider->OnMouseMove(c.x, 10);
    EXPECT_EQ(slider->GetValue(), 50) << c.width << " " << c.step << " " << c.x;
    EXPECT_TRUE(changes.values.empty());
    // Releases the pointer so that the next case's click starts without a drag.
    slider->Update(0.1f, false);
  }
}

TEST_F(DialSliderTest, CloneCopiesTheRangeAndTheLook) {
  slider->SetRange(5, 25, 5, 15);
  slider->SetKnobSize(7, 9);
  slider->SetTrackColour(qon::Colour(0.25f, 0, 0, 1));
  DialSlider* copy = static_cast<DialSlider*>(slider->Clone());
  EXPECT_EQ(copy->GetValue(), 15);
  EXPECT_EQ(copy->GetMinimum(), 5);
  EXPECT_EQ(copy->GetMaximum(), 25);
  EXPECT_EQ(copy->GetStep(), 5);
  EXPECT_EQ(copy->GetParent(), nullptr);
  // The copy was never attached to the root, so the test has to destroy it itself.
  copy->DestroyTree();
}

class DialSliderDrawTest : public ::testing::Test, public Testing::FontWorld {};

TEST_F(DialSliderDrawTest, TheKnobSitsAtTheValuesPlace) {
  ASSERT_TRUE(Ready());
  DialSlider* s = DialSlider::Create();
  s->SetRect(10, 10, 100, 20);
  s->SetRange(0, 100, 1, 25);
  s->SetKnobSize(8, 12);
  s->SetKnobOffset(qon::Vector2(2, 0));
  // Zero alpha removes both focused parts, leaving exactly two sprites: record 0 is the track and
  // record 1 the knob.
  s->SetFocusedTrackColour(qon::Colour(1, 1, 1, 0));
  s->SetFocusedKnobColour(qon::Colour(1, 1, 1, 0));
  s->SetParent(fixture->Root());
  fixture->context->Draw();
  ASSERT_EQ(buffer->GetCount(), 2u);
  EXPECT_EQ(buffer->GetRecord(0).corners[0].x, 9.5f);  // the track
  // The right edge is 10 + 100 - 0.5; corner 0 is the top left and corner 2 the bottom right.
  EXPECT_EQ(buffer->GetRecord(0).corners[2].x, 109.5f);
  const SpriteRecord& knob = buffer->GetRecord(1);
  EXPECT_EQ(knob.corners[0].x, 32.5f);  // 10 + 25 - 4 + 2 - 0.5
  EXPECT_EQ(knob.corners[0].y, 13.5f);  // 10 + (20 - 12) / 2 - 0.5
  EXPECT_EQ(knob.corners[2].x, 40.5f);
  EXPECT_EQ(knob.corners[2].y, 25.5f);
  // Starts the records again from 0, so that index 1 is the knob of the second drawing.
  buffer->Clear();
  s->SetRange(50, 50, 1, 50);  // an empty range draws the knob at the left end
  fixture->context->Draw();
  // The same sum as before without the 25 for the value: 10 - 4 + 2 - 0.5.
  EXPECT_EQ(buffer->GetRecord(1).corners[0].x, 7.5f);
}

}  // namespace
}  // namespace TwoDee::UI
