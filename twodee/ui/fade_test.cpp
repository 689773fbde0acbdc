// The component list's passes and the fade: timing, end modes, targets and easings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "twodee/ui/button.h"
#include "twodee/ui/fade.h"
#include "twodee/ui/ui_test_support.h"

namespace TwoDee::UI {
namespace {

using Effects::Fade;
using Testing::ContextFixture;
using Testing::LogComponent;
using Testing::Probe;
using Log = std::vector<std::string>;

// Each test starts with one plain panel under the root, and a fade is owned by that panel unless
// the test makes its own owner. The log is declared outside this class and takes entries from
// probes and log components alike, so a comparison of the whole log also proves that nothing else
// was updated or freed.
class FadeTest : public ::testing::Test, public ContextFixture {
 protected:
  void SetUp() override {
    panel = Control::Create();
    panel->SetParent(Root());
    // The panel itself logs nothing when it is freed. This child does, which is how a test can see
    // that the whole tree went.
    Probe::Make(&log, "child", 0, 0, 10, 10, panel);
  }
  // Counts finished events. A fade that stops is freed in the pass that raises the event, so tests
  // read this counter afterwards and not the fade.
  struct Finishes {
    int count = 0;
    void On(const ComponentEventArgs&) { ++count; }
  };
  Control* panel = nullptr;
};

// Component a is pending until Frame(7) starts its pass, so it sees both 7 and 9. Component b is
// added after that pass and sees only 9.
TEST_F(FadeTest, ComponentsAddedDuringAPassStartAtTheNextOne) {
  context->AddComponent(new LogComponent(panel, &log, "a"));
  EXPECT_EQ(context->GetComponents().GetPendingCount(), 1u);
  Frame(7);
  context->AddComponent(new LogComponent(panel, &log, "b"));
  Frame(9);
  EXPECT_EQ(log, (Log{"update a 7", "update a 9", "update b 9"}));
}

// Each update applies the progress reached before its own frame time is taken off. Update 31
// therefore shows 480/500 = 0.96 and leaves 4 ms, and update 32 uses those up and writes the end
// value.
TEST_F(FadeTest, AHalfSecondFadeAt60FramesAppliesZeroFirstAndExactlyOneAtItsEnd) {
  Fade* fade = Fade::Create(panel, 0.0f, 1.0f, 0.5f, Effects::kFadeStop, Effects::kFadeLinear);
  ASSERT_NE(fade, nullptr);
  Finishes finishes;
  fade->GetFinishedEvent().Subscribe(&finishes, &Finishes::On);
  EXPECT_EQ(fade->GetDuration(), 500u);
  // A value that is neither end of the fade, so the 0 read after the first frame must have been
  // written by the fade.
  panel->SetOpacity(0.7f);
  Frame(16);  // joins the list and applies the progress before the frame: 0
  EXPECT_EQ(panel->GetOpacity(), 0.0f);
  std::vector<float> seen;
  // The limit of 100 frames turns a fade that never finishes into a failed check instead of an
  // endless loop.
  while (finishes.count == 0 && seen.size() < 100) {
    Frame(16);
    seen.push_back(panel->GetOpacity());
  }
  ASSERT_EQ(finishes.count, 1);
  // Needed before the last but one element is read below.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_LT(seen[seen.size() - 2], 1.0f);
  EXPECT_EQ(seen.size(), 31u);  // 32 updates of 16 ms: 31 tween steps, the 32nd ends
  EXPECT_EQ(context->GetComponents().GetActiveCount(), 0u);  // freed in the pass that finished it
}

// The first long frame applies 0 and takes 100 off 1000. The second applies (1000 - 900) / 1000 =
// 0.1 and leaves 800.
TEST_F(FadeTest, AFrameLongerThan100MillisecondsAdvancesOnly100) {
  Fade* fade = Fade::Create(panel, 0.0f, 1.0f, 1.0f, Effects::kFadeStop, Effects::kFadeLinear);
  Frame(250);
  EXPECT_EQ(fade->GetRemaining(), 900u);
  Frame(250);
  EXPECT_FLOAT_EQ(panel->GetOpacity(), 0.1f);
  Frame(-5);  // a negative frame time counts as none
  EXPECT_EQ(fade->GetRemaining(), 800u);
}

// The first end writes 1, swaps the two values and refills the 100 ms without raising the event.
// On the way back the 25 ms frames apply progress 0, 0.25 and 0.5, giving opacity 1, 0.75 and 0.5,
// and the fourth uses up the time.
TEST_F(FadeTest, ModeFourGoesThereAndBackAndFinishesOnlyAtTheSecondEnd) {
  Fade* fade = Fade::Create(panel, 0.0f, 1.0f, 0.1f, Effects::kFadeThereAndBack, Effects::kFadeLinear);
  Finishes finishes;
  fade->GetFinishedEvent().Subscribe(&finishes, &Finishes::On);
  Frame(50);  // applies 0, 50 ms left
  Frame(50);  // first end
  EXPECT_EQ(panel->GetOpacity(), 1.0f);
  EXPECT_TRUE(fade->HasBounced());
  EXPECT_EQ(finishes.count, 0);
  Frame(25);
  EXPECT_EQ(panel->GetOpacity(), 1.0f);  // progress 0 of the way back
  Frame(25);
  Frame(25);
  EXPECT_FLOAT_EQ(panel->GetOpacity(), 0.5f);
  EXPECT_EQ(finishes.count, 0);
  Frame(25);  // second end
  EXPECT_EQ(panel->GetOpacity(), 0.0f);
  EXPECT_EQ(finishes.count, 1);
  EXPECT_EQ(context->GetComponents().GetActiveCount(), 0u);
}

// After the end update a loop applies progress 0 of the same fade, which is 0. Ping-pong applies
// progress 0 of the swapped fade, which is 1. Mode 7 is no named mode and keeps the end value
// while staying in the list.
TEST_F(FadeTest, LoopsRestartAndOtherModesHoldTheEndForEver) {
  struct Case {
    int32_t mode;
    float afterEnd, afterHalf;  // opacity after the end update, then after 50 ms more
  } cases[] = {{Effects::kFadeLoop, 1.0f, 0.0f}, {Effects::kFadePingPong, 1.0f, 1.0f}, {7, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    Control* owner = Control::Create();
    owner->SetParent(Root());
    Fade::Create(owner, 0.0f, 1.0f, 0.1f, c.mode, Effects::kFadeLinear);
    Frame(50);
    Frame(50);
    EXPECT_EQ(owner->GetOpacity(), c.afterEnd) << c.mode;
    Frame(50);
    EXPECT_EQ(owner->GetOpacity(), c.afterHalf) << c.mode;
    Frame(50);
    Frame(50);
    EXPECT_EQ(context->GetComponents().GetActiveCount(), 1u) << c.mode;  // never finishes
    // Takes the endless fade out of the list along with its owner, so the next case again counts
    // only its own.
    owner->DestroyTree();
    EXPECT_EQ(context->GetComponents().GetActiveCount(), 0u) << c.mode;
  }
}

// The tree is gone by the time the second Frame returns, so panel must not be used after it.
TEST_F(FadeTest, ModeOneDestroysTheOwnersTreeAtTheEnd) {
  Fade::Create(panel, 1.0f, 0.0f, 0.1f, Effects::kFadeDestroyOwner, Effects::kFadeLinear);
  Frame(50);
  EXPECT_TRUE(log.empty());
  Frame(50);
  EXPECT_EQ(log, Log{"freed child"});
  EXPECT_EQ(Root()->GetFirstChild(), nullptr);
  EXPECT_EQ(context->GetComponents().GetActiveCount(), 0u);
}

TEST_F(FadeTest, ADurationOfZeroEndsAtTheFirstUpdate) {
  Fade* fade = Fade::Create(panel, 0.0f, 0.6f, 0.0f, Effects::kFadeStop, Effects::kFadeLinear);
  Finishes finishes;
  fade->GetFinishedEvent().Subscribe(&finishes, &Finishes::On);
  Frame(0);
  EXPECT_EQ(finishes.count, 1);
  EXPECT_FLOAT_EQ(panel->GetOpacity(), 0.6f);
  // Durations that are no durations are 0 too.
  for (float seconds : {-1.0f, NAN}) {
    // No frame runs between Create and the removal, so these fades are still pending when they are
    // removed.
    Fade* odd = Fade::Create(panel, 0.0f, 0.3f, seconds, 7, Effects::kFadeLinear);
    EXPECT_EQ(odd->GetDuration(), 0u);
    context->RemoveComponent(odd, true);
  }
  Control* loose = Control::Create();
  EXPECT_EQ(Fade::Create(loose, 0.0f, 1.0f, 1.0f, 0, 0), nullptr);  // needs a context
  // This control never got a parent, so no tree frees it and the test has to.
  loose->DestroyTree();
}

TEST_F(FadeTest, EasingsAndTargets) {
  Button* button = Button::Create();
  button->SetParent(Root());
  Fade* fade = Fade::Create(button, 0.0f, 1.0f, 1.0f, 7, Effects::kFadeSmoothstep);
  fade->Apply(0.25f);
  // Smoothstep is 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(button->GetOpacity(), 3 * 0.0625f - 2 * 0.015625f);
  // Without the clamp 1.5 would give 6.75 - 6.75 = 0, so reading 1 tells the two apart.
  fade->Apply(1.5f);  // smoothstep clamps its input
  EXPECT_EQ(button->GetOpacity(), 1.0f);
  fade->SetTargetButton(button);
  fade->SetStartColour(qon::Colour(0.0f, 0.0f, 0.0f, 0.0f));
  fade->SetEndColour(qon::Colour(1.0f, 0.5f, 0.0f, 1.0f));
  struct Case {
    int32_t target, easing;
    float progress;
    qon::Colour text, focusedText, image;
  };
  // The value half is the midpoint of the two colours set on each fade below. Smoothstep also maps
  // 0.5 to 0.5, so both easings can share it.
  const qon::Colour white(1, 1, 1, 1), yellow(1, 1, 0, 1), half(0.5f, 0.25f, 0.0f, 0.5f);
  const Case cases[] = {
      {Effects::kFadeTextColour, Effects::kFadeLinear, 0.5f, half, yellow, white},
      {Effects::kFadeFocusedTextColour, Effects::kFadeLinear, 0.5f, white, half, white},
      {Effects::kFadeImageColour, Effects::kFadeSmoothstep, 0.5f, white, yellow, half},
      {Effects::kFadeImageColour, 2, 0.0f, white, yellow, white},  // other easings give white
      {9, Effects::kFadeLinear, 0.5f, white, yellow, white},        // other targets write nothing
  };
  for (const Case& c : cases) {
    button->SetTextColor(white);
    button->SetFocusedTextColor(yellow);
    // Cases that write the image colour start from 0.1, so an expected white must have been
    // written by the fade. The other cases start from white and expect it untouched.
    button->SetImageColor(qon::Colour(0.1f, 0.1f, 0.1f, 0.1f));
    if (c.target != Effects::kFadeImageColour) button->SetImageColor(white);
    Fade* f = Fade::Create(button, 0, 1, 1, 7, c.easing);
    f->SetTargetButton(button);
    f->SetTarget(c.target);
    f->SetStartColour(qon::Colour(0.0f, 0.0f, 0.0f, 0.0f));
    f->SetEndColour(qon::Colour(1.0f, 0.5f, 0.0f, 1.0f));
    // Called directly, with no frame run, so the progress is exactly the one in the table.
    f->Apply(c.progress);
    // Exact comparison works here because 0, 0.25, 0.5 and 1 have exact float values.
    auto same = [](const qon::Colour& a, const qon::Colour& b) {
      return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    EXPECT_TRUE(same(button->GetTextColor(), c.text)) << c.target << "/" << c.easing;
    EXPECT_TRUE(same(button->GetFocusedTextColor(), c.focusedText)) << c.target << "/" << c.easing;
    EXPECT_TRUE(same(button->GetImageColor(), c.image)) << c.target << "/" << c.easing;
  }
}

}  // namespace
}  // namespace TwoDee::UI
