#include "game/input/input_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/tweak.h"
#include "runtime/tweak_registry.h"

namespace {

// The updates (counted from 1) in which `bit` is in the pressed set while the
// bits of `held` are held for `updates` frames of `frameMs`.
std::vector<int> PulsesWhileHeld(InputState& state, uint32_t held, int bit, int updates, uint32_t frameMs) {
  std::vector<int> pulses;
  for (int n = 1; n <= updates; ++n) {
    state.Update(ButtonSet(held), frameMs);
    if (state.GetPressed().IsSet(bit)) pulses.push_back(n);
  }
  return pulses;
}

qon::TweakInt* Tweak(const char* name) {
  return static_cast<qon::TweakInt*>(qon::TweakRegistry::Instance().Find(name));
}

// Sets a tweak for one test and puts its default back afterwards.
class ScopedTweak {
 public:
  ScopedTweak(const char* name, const char* value) : tweak_(Tweak(name)) {
    tweak_->SetFromString(value);
    tweak_->Apply();
  }
  ~ScopedTweak() { tweak_->Reset(); }

 private:
  qon::TweakInt* tweak_;
};

TEST(InputStateTest, AHeldPadBitPulsesFirstAfterTheLongDelayThenAfterTheShortOne) {
  struct Case {
    uint32_t frameMs;
    std::vector<int> pulses;
  };
  const Case cases[] = {
      {16, {1, 32, 51, 70}},   // 512 > 500, then 304 > 300 each time
      {100, {1, 6, 10, 14}},   // 600 > 500 (strictly greater: 500 at update 5 does not pulse), then 400
      {250, {1, 3, 5, 7}},     // the press frame's time counts: 250, 500, 750
  };
  for (const Case& c : cases) {
    InputState state;
    EXPECT_EQ(PulsesWhileHeld(state, 1u << 2, 2, c.pulses.back(), c.frameMs), c.pulses) << c.frameMs;
  }
}

TEST(InputStateTest, TheTweaksAreReadEveryUpdateInTheirPairing) {
  InputState state;
  state.Update(ButtonSet(1u << 9), 16);  // the press
  {
    // AutoRepeat names the first delay, InitialRepeat the later ones.
    ScopedTweak first(InputState::kFirstRepeatTweak, "200");
    ScopedTweak later(InputState::kRepeatIntervalTweak, "100");
    EXPECT_EQ(PulsesWhileHeld(state, 1u << 9, 9, 19, 16), (std::vector<int>{12, 19}));
  }
  // Back at 500 / 300 without a new InputState: 304 > 300 from the last pulse.
  EXPECT_EQ(PulsesWhileHeld(state, 1u << 9, 9, 19, 16), (std::vector<int>{19}));
}

TEST(InputStateTest, RegistersBothTweaksWithTheirBoundsAndSteps) {
  InputState state;
  InputState second;  // a second registration is refused and ignored
  struct Case {
    const char* name;
    int32_t max;
  };
  for (const Case& c : {Case{InputState::kFirstRepeatTweak, 500}, Case{InputState::kRepeatIntervalTweak, 300}}) {
    qon::TweakInt* tweak = Tweak(c.name);
    ASSERT_NE(tweak, nullptr) << c.name;
    EXPECT_EQ(tweak->GetValue(), c.max);
    tweak->Increment();
    EXPECT_EQ(tweak->GetPending(), c.max) << "the maximum is the default";
    for (int i = 0; i < 10; ++i) tweak->Decrement();
    EXPECT_EQ(tweak->GetPending(), 0);
    tweak->Increment();
    EXPECT_EQ(tweak->GetPending(), 100) << "step 100";
    tweak->Reset();
  }
}

TEST(InputStateTest, TwoHeldBitsShareOneRepeatingFlag) {
  InputState state;
  // Bit 0 held alone until it repeats (update 32 of 16 ms).
  EXPECT_EQ(PulsesWhileHeld(state, 1u << 0, 0, 32, 16), (std::vector<int>{1, 32}));
  EXPECT_TRUE(state.IsRepeating());
  // Bit 1 joins: it uses the short interval at once (304 > 300 after 19 updates).
  EXPECT_EQ(PulsesWhileHeld(state, 0b11, 1, 19, 16), (std::vector<int>{1, 19}));
  EXPECT_TRUE(PulsesWhileHeld(state, 0b11, 1, 5, 16).empty());
  // Releasing bit 0 with time on its timer clears the flag for both.
  state.Update(ButtonSet(0b10), 16);
  EXPECT_FALSE(state.IsRepeating());
  // So bit 1 waits for the long delay again: 96 ms so far, 512 > 500 after 26 more.
  EXPECT_EQ(PulsesWhileHeld(state, 0b10, 1, 26, 16), (std::vector<int>{26}));
}

TEST(InputStateTest, AReleaseRightAfterAPulseKeepsTheRepeatingFlag) {
  InputState state;
  EXPECT_EQ(PulsesWhileHeld(state, 1u << 3, 3, 32, 16), (std::vector<int>{1, 32}));
  state.Update(ButtonSet(0), 16);  // released with its timer at 0
  EXPECT_TRUE(state.IsRepeating());
  // The next held bit repeats after the short interval already.
  EXPECT_EQ(PulsesWhileHeld(state, 1u << 4, 4, 19, 16), (std::vector<int>{1, 19}));
}

TEST(InputStateTest, OneUpdateOfAKeyboardBitIsOnePress) {
  InputState state;
  state.Update(ButtonSet(1u << 5), 16);
  EXPECT_EQ(state.GetPressed().GetBits(), 1u << 5);
  EXPECT_EQ(state.GetHeld().GetBits(), 1u << 5);
  state.Update(ButtonSet(0), 16);
  EXPECT_EQ(state.GetPressed().GetBits(), 0u);
  EXPECT_EQ(state.GetPrevious().GetBits(), 1u << 5);
  EXPECT_FALSE(state.IsRepeating());
}

// The heads two queues show frame by frame after one pump, until both are empty.
std::vector<float> HeadsFrameByFrame(InputState& state, bool clicks) {
  std::vector<float> heads;
  for (int frame = 0; frame < 20; ++frame) {
    state.Update(ButtonSet(0), 16);
    state.AgePointerQueues();
    const PointerEvent* head = clicks ? state.PeekPointerEvent() : state.PeekSecondPointerEvent();
    heads.push_back(head ? head->x : -1.0f);
  }
  return heads;
}

TEST(InputStateTest, AFullButtonQueueDropsTheNewRecord) {
  InputState state;
  for (int i = 0; i < 7; ++i) state.PushPointerEvent(1, static_cast<float>(i), 0.0f);
  // The first head stays for the frame after the pump; each later head for two frames.
  const std::vector<float> expected = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(HeadsFrameByFrame(state, true), expected);
}

// A movement reaches the queue as many motions in one pump: the pointer's
// last place is what the cursor must end on.
TEST(InputStateTest, AMotionIntoAFullQueueReplacesItsNewestRecord) {
  InputState state;
  for (int i = 0; i < 5; ++i) state.PushSecondPointerEvent(static_cast<float>(10 + i), 5.0f);
  const std::vector<float> expected = {10, 14, 14, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(HeadsFrameByFrame(state, false), expected);

  // The head being shown is never replaced: a motion while it shows goes behind it.
  state.PushSecondPointerEvent(20.0f, 5.0f);
  state.AgePointerQueues();
  state.PushSecondPointerEvent(21.0f, 5.0f);
  state.PushSecondPointerEvent(22.0f, 5.0f);
  EXPECT_EQ(state.PeekSecondPointerEvent()->x, 20.0f);
  state.AgePointerQueues();
  EXPECT_EQ(state.PeekSecondPointerEvent()->x, 22.0f);
  EXPECT_EQ(state.PeekSecondPointerEvent()->y, 5.0f);
}

TEST(InputStateTest, QueuedRecordsCarryButtonsPositionAndFreshness) {
  InputState state;
  EXPECT_EQ(state.PeekPointerEvent(), nullptr);
  EXPECT_EQ(state.PeekSecondPointerEvent(), nullptr);
  state.PushPointerEvent(0b101, 12.5f, -3.0f);
  state.PushSecondPointerEvent(7.0f, 8.0f);
  const PointerEvent* click = state.PeekPointerEvent();
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->buttons, 0b101);
  EXPECT_EQ(click->x, 12.5f);
  EXPECT_EQ(click->y, -3.0f);
  EXPECT_EQ(click->fresh, 1);
  EXPECT_EQ(state.PeekSecondPointerEvent()->buttons, 0);
  state.AgePointerQueues();
  EXPECT_EQ(state.PeekPointerEvent()->fresh, 0);
  state.ClearPointerQueues();
  EXPECT_EQ(state.PeekPointerEvent(), nullptr);
  EXPECT_EQ(state.PeekSecondPointerEvent(), nullptr);
}

TEST(InputStateTest, TheGesturePointIsReadOnlyWhilePresent) {
  InputState state;
  TwoDee::UI::InputSource& source = state;
  TwoDee::UI::GesturePoint point;
  EXPECT_FALSE(source.GetGesturePoint(0, &point));
  state.gesturePresent = true;
  state.gesture = {100.0f, 50.0f, 6};
  ASSERT_TRUE(source.GetGesturePoint(0, &point));
  EXPECT_EQ(point.kind, 6);
  EXPECT_EQ(point.x, 100.0f);
  EXPECT_FALSE(source.GetGesturePoint(1, &point));
}

}  // namespace
