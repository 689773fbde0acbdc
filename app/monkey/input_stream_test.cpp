#include "app/monkey/input_stream.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// The program's room, as a RoomView would tell it: two things, and a wheel
// that opens with a right click.
class FakeRoom : public AimPoints {
 public:
  void Things(std::vector<AimPoint>* out) override {
    if (shown == kRoom) *out = {{100, 200, 1}, {500, 150, 2}};
  }
  void MenuButtons(std::vector<AimPoint>* out) override {
    if (shown == kMenu) *out = {{20, 30}};
  }
  bool OtherGamePlays() override { return shown == kOtherGame; }
  bool EgoWalks() override { return walkingFor > 0 && walkingFor-- > 0; }
  void Aimed(const AimPoint& at) override { aimed.push_back(at.thing); }
  void WheelVerbs(std::vector<AimPoint>* out) override {
    if (shown == kRoom && wheelOpen) *out = {{300, 50}, {350, 80}};
  }
  enum Shown { kRoom, kMenu, kOtherGame, kNothing };
  Shown shown = kRoom;
  bool wheelOpen = false;
  int walkingFor = 0;  // the next calls that find him walking
  std::vector<int32_t> aimed;
};

bool OnAThing(const InputRecord& r) { return (r.x == 100 && r.y == 200) || (r.x == 500 && r.y == 150); }

// Aimed steps click on the room's things: alone, after a verb key, or with
// the right button, when the next step picks one of the open wheel's verbs;
// F1 goes in. With no room on show they head back: a click on a button of
// the menu on top, Escape while another game plays, else a pointer move.
TEST(InputStream, AimsAtTheThingsOfTheRoomOnShow) {
  InputMix mix;
  mix.clicks = mix.moves = mix.keys = mix.shift = mix.altReturn = 0;
  mix.things = mix.verbs = mix.wheel = mix.look = 1;
  InputStream stream(11, mix, 640, 360);
  FakeRoom room;
  std::map<std::string, int> seen;
  for (int i = 0; i < 4000; ++i) {
    const int kinds[] = {FakeRoom::kRoom, FakeRoom::kRoom, FakeRoom::kRoom, FakeRoom::kRoom, FakeRoom::kRoom,
                         FakeRoom::kRoom, FakeRoom::kRoom, FakeRoom::kMenu, FakeRoom::kOtherGame, FakeRoom::kNothing};
    room.shown = static_cast<FakeRoom::Shown>(kinds[i % 10]);
    std::vector<InputRecord> step;
    const size_t aimedBefore = room.aimed.size();
    stream.NextStep(&step, &room);
    room.wheelOpen = false;
    ASSERT_FALSE(step.empty());
    int downs = 0, rightDowns = 0, f1 = 0, escapes = 0, moves = 0;
    bool onThings = true, onWheel = true;
    for (const InputRecord& r : step) {
      if (r.kind == InputRecord::kButtonDown) {
        ++downs;
        rightDowns += r.button == 3 ? 1 : 0;
        onThings = onThings && OnAThing(r);
        onWheel = onWheel && (r.x == 300 || r.x == 350);
      }
      if (r.kind == InputRecord::kKeyDown) {
        f1 += r.key == SDLK_F1 ? 1 : 0;
        escapes += r.key == SDLK_ESCAPE ? 1 : 0;
      }
      moves += r.kind == InputRecord::kMove ? 1 : 0;
    }
    const bool verbKey = step.front().kind == InputRecord::kKeyDown &&
                         std::count(InputStream::VerbKeys().begin(), InputStream::VerbKeys().end(), step.front().key);
    if (f1 == 1) {
      ASSERT_EQ(downs, 0);
      ++seen["F1"];
    } else if (room.shown == FakeRoom::kMenu) {
      ASSERT_EQ(downs, 1) << "step " << i;
      ASSERT_EQ(step.back().x, 20) << "step " << i;
      ++seen["a button"];
    } else if (room.shown == FakeRoom::kOtherGame) {
      ASSERT_EQ(downs, 0) << "step " << i;
      ASSERT_EQ(escapes, 1) << "step " << i;
      ++seen["Escape"];
    } else if (room.shown == FakeRoom::kNothing) {
      ASSERT_EQ(downs + escapes, 0) << "step " << i;
      ASSERT_GE(moves, 1) << "step " << i;
      ++seen["a move"];
    } else if (downs == 1 && onWheel) {
      ++seen["a verb of the wheel"];
    } else {
      ASSERT_EQ(downs, 1) << "step " << i;
      ASSERT_TRUE(onThings) << "step " << i;
      ASSERT_EQ(room.aimed.size(), aimedBefore + 1) << "the thing aimed at is told";
      ASSERT_EQ(room.aimed.back(), step.back().x == 100 ? 1 : 2);
      if (rightDowns == 1) {
        ++seen["the wheel on a thing"];
        room.wheelOpen = true;  // the next step finds it open
      } else {
        ++seen[verbKey ? "a verb and a thing" : "a thing"];
      }
    }
  }
  for (const char* kind : {"F1", "Escape", "a button", "a move", "a verb of the wheel", "the wheel on a thing",
                           "a verb and a thing", "a thing"}) {
    EXPECT_GT(seen[kind], 30) << kind;
  }
  EXPECT_LE(seen["a verb of the wheel"], seen["the wheel on a thing"]);
}

// After a verb and its thing the stream waits while the character walks
// there: its time goes on, no step is made; 8 s at most.
TEST(InputStream, WaitsForAVerbsSentence) {
  InputMix mix;
  mix.clicks = mix.moves = mix.keys = mix.shift = mix.altReturn = mix.things = mix.wheel = mix.look = 0;
  mix.verbs = 1;
  for (const int walks : {10, 1000}) {
    SCOPED_TRACE(walks);
    InputStream stream(5, mix, 640, 360);
    FakeRoom room;
    std::vector<InputRecord> records;
    stream.NextStep(&records, &room);
    const uint32_t clickMs = records.back().atMs;
    room.walkingFor = walks;
    const uint32_t steps = stream.GetStepCount();
    uint32_t waits = 0;
    while (stream.GetStepCount() == steps) {
      const size_t before = records.size();
      stream.NextStep(&records, &room);
      if (stream.GetStepCount() == steps) {
        ASSERT_EQ(records.size(), before);
        ++waits;
      }
    }
    const uint32_t waitedMs = waits * InputStream::kWaitStepMs;
    EXPECT_EQ(waitedMs, std::min<uint32_t>(walks * InputStream::kWaitStepMs, InputStream::kLongestWaitMs));
    EXPECT_GE(records.back().atMs, clickMs + 300 + waitedMs);
  }
}

TEST(InputStream, ReadsAMixAndRefusesABadOne) {
  InputMix mix;
  std::string error;
  ASSERT_TRUE(ParseInputMix("keys=1,altreturn=5,wheel=7", &mix, &error)) << error;
  EXPECT_EQ(mix.keys, 1u);
  EXPECT_EQ(mix.altReturn, 5u);
  EXPECT_EQ(mix.wheel, 7u);
  InputMix again;
  ASSERT_TRUE(ParseInputMix(InputMix::Rooms().ToString(), &again, &error)) << error;
  EXPECT_EQ(again.ToString(), InputMix::Rooms().ToString());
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
