#include "app/monkey/input_stream.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace monkey {
namespace {

std::vector<InputRecord> Play(uint64_t seed, const InputMix& mix, uint32_t steps) {
  InputStream stream(seed, mix, 640, 360);
  std::vector<InputRecord> records;
  for (uint32_t i = 0; i < steps; ++i) stream.NextStep(&records);
  return records;
}

bool Same(const std::vector<InputRecord>& a, const std::vector<InputRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].atMs != b[i].atMs || a[i].step != b[i].step || a[i].kind != b[i].kind || a[i].x != b[i].x ||
        a[i].y != b[i].y || a[i].button != b[i].button || a[i].key != b[i].key || a[i].mod != b[i].mod) {
      return false;
    }
  }
  return true;
}

// A report's seed plays the same stream again; another seed another one.
TEST(InputStream, ASeedPlaysTheSameStreamAgain) {
  const InputMix mix;
  EXPECT_TRUE(Same(Play(7, mix, 500), Play(7, mix, 500)));
  EXPECT_FALSE(Same(Play(7, mix, 500), Play(8, mix, 500)));
}

// Over a long stream: records in time order inside the window, steps 30-500
// ms apart, clicks left, right and middle about 6:2:1 in bursts of 2-5, every
// key of the list pressed, Shift on the keys pressed while it is held, and
// Return with Alt only inside Alt's press.
TEST(InputStream, PlaysTheMixItWasGiven) {
  const std::vector<InputRecord> records = Play(3, InputMix(), 20000);
  std::map<int, int> buttons, keys, clicksPerStep;
  bool shift = false, alt = false;
  uint32_t lastStep = 0, lastStepEndMs = 0, stepStartMs = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const InputRecord& r = records[i];
    if (i > 0) {
      ASSERT_GE(r.atMs, records[i - 1].atMs);
    }
    if (r.step != lastStep || i == 0) {
      if (i > 0) {
        EXPECT_GE(r.atMs - lastStepEndMs, 30u);
        EXPECT_LE(r.atMs - lastStepEndMs, 500u);
      }
      lastStep = r.step;
      stepStartMs = r.atMs;
    }
    lastStepEndMs = r.atMs;
    ASSERT_LE(r.atMs - stepStartMs, 2000u);
    if (r.kind == InputRecord::kMove || r.kind == InputRecord::kButtonDown) {
      ASSERT_TRUE(r.x >= 0 && r.x < 640 && r.y >= 0 && r.y < 360);
    }
    if (r.kind == InputRecord::kButtonDown) {
      ++buttons[r.button];
      ++clicksPerStep[static_cast<int>(r.step)];
    }
    if (r.kind != InputRecord::kKeyDown && r.kind != InputRecord::kKeyUp) continue;
    const bool down = r.kind == InputRecord::kKeyDown;
    if (r.key == SDLK_LSHIFT) {
      shift = down;
    } else if (r.key == SDLK_LALT) {
      alt = down;
    } else {
      if (down) ++keys[r.key];
      EXPECT_EQ((r.mod & KMOD_SHIFT) != 0, shift) << "key " << r.key << " at " << r.atMs;
      EXPECT_EQ((r.mod & KMOD_ALT) != 0, alt) << "key " << r.key << " at " << r.atMs;
      if (alt) {
        EXPECT_EQ(r.key, SDLK_RETURN);
      }
    }
  }
  const int clicks = buttons[1] + buttons[2] + buttons[3];
  ASSERT_GT(clicks, 3000);
  EXPECT_NEAR(buttons[1] / static_cast<double>(clicks), 6.0 / 9.0, 0.03);
  EXPECT_NEAR(buttons[3] / static_cast<double>(clicks), 2.0 / 9.0, 0.03);
  for (const auto& [step, count] : clicksPerStep) ASSERT_TRUE(count >= 2 && count <= 5) << "step " << step;
  for (int32_t key : InputStream::Keys()) EXPECT_GT(keys[key], 100) << "key " << key;
}

TEST(InputStream, ReadsAMixAndRefusesABadOne) {
  InputMix mix;
  std::string error;
  ASSERT_TRUE(ParseInputMix("keys=1,altreturn=5", &mix, &error)) << error;
  EXPECT_EQ(mix.keys, 1u);
  EXPECT_EQ(mix.altReturn, 5u);
  EXPECT_EQ(mix.clicks, InputMix().clicks);
  for (const char* bad : {"keys", "keys=", "keys=x", "buttons=3", "keys=-1",
                          "clicks=0,moves=0,keys=0,shift=0,altreturn=0"}) {
    SCOPED_TRACE(bad);
    InputMix untouched;
    EXPECT_FALSE(ParseInputMix(bad, &untouched, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(untouched.keys, InputMix().keys);
  }
}

}  // namespace
}  // namespace monkey
