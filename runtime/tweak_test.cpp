#include "runtime/tweak.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/tweak_registry.h"

namespace qon {
namespace {

struct ChangeLog {
  std::vector<int32_t> kinds;
  void OnChange(const Tweak::ChangeParam& param) {
    EXPECT_STREQ(param.name, "Test.Delay");
    kinds.push_back(param.kind);
  }
};

TEST(TweakInt, PendingValueStepsWithinBoundsAndAppliesOnlyOnApply) {
  TweakInt tweak("Test.Delay", 0, 300, 300, 100);
  ChangeLog log;
  tweak.GetChangeEvent().Subscribe(&log, &ChangeLog::OnChange);

  for (int i = 0; i < 4; ++i) tweak.Decrement();
  EXPECT_EQ(tweak.GetPending(), 0);  // clamped at min
  EXPECT_EQ(tweak.GetValue(), 300);  // not applied yet
  EXPECT_EQ(tweak.Apply(), Tweak::kApplied);
  EXPECT_EQ(tweak.GetValue(), 0);

  tweak.SetFromString("250");
  tweak.Increment();
  EXPECT_EQ(tweak.GetPending(), 300);  // clamped at max
  tweak.Reset();
  EXPECT_EQ(tweak.GetValue(), 300);
  EXPECT_EQ(tweak.GetPending(), 300);
  EXPECT_EQ(tweak.NotifyChanged(), Tweak::kChanged);
  EXPECT_EQ(log.kinds, (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 2, 3}));
}

TEST(TweakInt, RendersItsLines) {
  TweakInt tweak("Input.AutoRepeatDelayMS", 0, 500, 500, 100);
  tweak.Decrement();
  EXPECT_STREQ(tweak.GetDisplayText(), "AutoRepeatDelayMS: 400");
  EXPECT_STREQ(tweak.Serialize(), "Input.AutoRepeatDelayMS,500");
  TweakInt plain("Plain", 0, 10, 5, 1);
  EXPECT_STREQ(plain.GetDisplayText(), "Plain: 5");
}

// Tweaks live as long as the process: a repeated run of this test finds the
// one its first run registered, and starts it from its default.
TEST(TweakRegistry, RegistersOnceAndReadsTheAppliedValue) {
  TweakRegistry& registry = TweakRegistry::Instance();
  static TweakInt* const first = registry.RegisterInt("Input.AutoRepeatDelayMS", 0, 500, 500, 100);
  ASSERT_NE(first, nullptr);
  first->Reset();
  EXPECT_EQ(registry.RegisterInt("input.autorepeatdelayms", 0, 9, 9, 1), nullptr);  // same hash
  EXPECT_EQ(registry.Find("INPUT.AUTOREPEATDELAYMS"), first);

  first->Decrement();
  EXPECT_EQ(registry.GetInt("Input.AutoRepeatDelayMS", 7), 500);  // pending is ignored
  first->Apply();
  EXPECT_EQ(registry.GetInt("Input.AutoRepeatDelayMS", 7), 400);
  EXPECT_EQ(registry.GetInt("Input.NoSuchTweak", 300), 300);
  EXPECT_EQ(registry.Find("Input.NoSuchTweak"), nullptr);
}

}  // namespace
}  // namespace qon
