/*
 * Drives AchievementTracker with a recording host and service and a scripted snapshot, and
 * compares the achievement numbers set on the service, in order. The tests prepare the snapshot or
 * the slot info, send a message or run Update, then read the result with TakeSets. Tables of cases
 * cover the verb, message and per-frame rules; separate tests follow the state that lasts between
 * events, such as counters, bits, script flags and the remembered list. The last ones check the
 * list and bit functions alone and the unlocking of achievement 0.
 */
#include "game/progress/achievement_tracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/progress/tracker_fakes_for_tests.h"

namespace {

constexpr int32_t kVerbScript = 3;    // the snapshot's variable 33 names the sentence script
constexpr int32_t kInputScript = 2;   // variable 32
constexpr int32_t kRefreshScript = 4; // variable 34

// tracker_ is declared after host_ and service_, so both exist when it takes their addresses. It
// starts enabled, since Unlock otherwise returns before asking the service; this also leaves the
// check for achievement 0 pending for the first Update.
class AchievementTrackerTest : public ::testing::Test {
 protected:
  AchievementTrackerTest() : tracker_(&host_, &service_) {
    snapshot_.variables = {{33, kVerbScript}, {32, kInputScript}, {34, kRefreshScript}};
    tracker_.SetEnabled(true);
  }
  // A verb reaches the tracker as a start of the script named by variable 33, with the verb and
  // its two objects as arguments 0 to 2. A test that replaces the variables must keep 33, or the
  // verb rules do not run.
  void Verb(int32_t verb, int32_t a, int32_t b) {
    Script(kVerbScript, {static_cast<int16_t>(verb), static_cast<int16_t>(a), static_cast<int16_t>(b)});
  }
  // Arguments not given are 0, and args must hold at most 15 values. This sends only the start
  // message: to count as running, the script must also be put in snapshot_.scripts.
  void Script(int32_t script, std::vector<int16_t> args = {}) {
    int16_t all[15] = {};
    for (size_t i = 0; i < args.size(); ++i) all[i] = args[i];
    tracker_.OnScriptStarted(snapshot_, script, all);
  }
  // Returns the achievements set since the last call and empties set as well, so that the service
  // forgets them and a later case can unlock the same number again.
  std::vector<int32_t> TakeSets() {
    std::vector<int32_t> sets = service_.sets;
    service_.sets.clear();
    service_.set.clear();
    return sets;
  }

  RecordingTrackerHost host_;
  RecordingAchievements service_;
  AchievementTracker tracker_;
  ScriptedTrackerSnapshot snapshot_;
};

using Unlocks = std::vector<int32_t>;

// One verb with the state it meets. The unlocks are compared in order, and an empty list means the
// verb must set nothing.
struct VerbCase {
  const char* name;
  int32_t verb, a, b;
  std::map<int32_t, int32_t> variables;
  std::set<int32_t> bitVariables;
  Unlocks unlocks;
};

TEST_F(AchievementTrackerTest, VerbRulesUnlockTheFirstMatchInOrder) {
  const VerbCase cases[] = {
      {"use 305 with 562", 7, 305, 562, {}, {}, {9}},
      {"either order", 7, 562, 305, {}, {}, {9}},
      {"give 305 to 562", 4, 305, 562, {}, {}, {9}},
      {"give 300 to 113", 4, 113, 300, {}, {}, {17}},
      {"494 with 429 at 219 = 1 ends the search", 7, 494, 429, {{219, 1}}, {}, {}},
      {"494 with 429 at 219 = 2", 7, 429, 494, {{219, 2}}, {}, {36}},
      {"494 with 429 at 219 = 7", 7, 494, 429, {{219, 7}}, {}, {37}},
      {"199 with 508 at 218 = 3", 7, 199, 508, {{218, 3}}, {}, {54}},
      {"199 with 508 otherwise ends the search", 7, 199, 508, {}, {}, {}},
      {"50 with 114 at 215 = 6", 7, 50, 114, {{215, 6}}, {}, {33}},
      {"50 with 114 otherwise ends the search", 7, 114, 50, {{215, 5}}, {}, {}},
      {"494 with an object of set R", 7, 187, 494, {}, {}, {55}},
      {"201 with an object of set R", 7, 201, 709, {}, {}, {55}},
      {"494 with an object outside set R goes on to the later rules", 7, 494, 278, {}, {169}, {44}},
      {"508 with an object of set S", 7, 508, 591, {}, {}, {52}},
      {"operate 429 on anything", 18, 429, 3, {}, {}, {52}},
      {"278 with bit variable 169", 7, 5, 278, {}, {169}, {44}},
      {"278 without it", 7, 5, 278, {}, {}, {}},
      {"312 at 271 = 99", 5, 312, 0, {{271, 99}}, {}, {56}},
      {"312 by verb 7 at 271 = 150", 7, 312, 1, {{271, 150}}, {}, {56}},
      {"312 at 271 = 98", 7, 312, 1, {{271, 98}}, {}, {}},
      {"verb 10 on 48", 10, 48, 0, {}, {}, {31}},
      {"a verb without rules", 8, 305, 562, {}, {}, {}},
  };
  for (const VerbCase& c : cases) {
    // Rebuilt for each case so that a value such as 219 = 2 cannot reach the next one.
    snapshot_.variables = {{33, kVerbScript}};
    for (const auto& [n, value] : c.variables) snapshot_.variables[n] = value;
    snapshot_.bitVariables = c.bitVariables;
    Verb(c.verb, c.a, c.b);
    EXPECT_EQ(TakeSets(), c.unlocks) << c.name;
  }
}

TEST_F(AchievementTrackerTest, ADoorOpenedWithVerbThreeCountsOnlyInStateOne) {
  snapshot_.doors = {61};
  snapshot_.states = {{61, 1}, {62, 1}};
  Verb(3, 61, 0);
  EXPECT_EQ(TakeSets(), Unlocks{23});
  // 62 is in state 1 but no door, and 61 is then a door in state 0, so each fails one half of the
  // condition; the last expectation covers both.
  Verb(3, 62, 0);
  snapshot_.states[61] = 0;
  Verb(3, 61, 0);
  EXPECT_EQ(TakeSets(), Unlocks{});
}

// The event also gets the snapshot and the slot info, so a case can set up its condition just
// before it sends the message.
struct MessageCase {
  const char* name;
  std::function<void(AchievementTracker&, ScriptedTrackerSnapshot&, saves::SaveSlotInfo&)> event;
  Unlocks unlocks;
};

TEST_F(AchievementTrackerTest, MessagesUnlockTheirAchievements) {
  using S = ScriptedTrackerSnapshot;
  using G = saves::SaveSlotInfo;
  const MessageCase cases[] = {
      {"pick-up 442", [](AchievementTracker& t, S& s, G&) { t.OnObjectPickedUp(s, 442); }, {27}},
      {"pick-up 613", [](AchievementTracker& t, S& s, G&) { t.OnObjectPickedUp(s, 613); }, {35}},
      {"pick-up 1", [](AchievementTracker& t, S& s, G&) { t.OnObjectPickedUp(s, 1); }, {}},
      {"298 to state 1", [](AchievementTracker& t, S&, G&) { t.OnObjectStateChanged(298, 1); }, {7}},
      {"298 to state 2", [](AchievementTracker& t, S&, G&) { t.OnObjectStateChanged(298, 2); }, {}},
      {"57, 114, 356 to state 1",
       [](AchievementTracker& t, S&, G&) {
         t.OnObjectStateChanged(57, 1);
         t.OnObjectStateChanged(114, 1);
         t.OnObjectStateChanged(356, 1);
       },
       {19, 32, 8}},
      {"room 90", [](AchievementTracker& t, S& s, G&) { t.OnRoomChange(s, 90); }, {4}},
      {"room 72", [](AchievementTracker& t, S& s, G&) { t.OnRoomChange(s, 72); }, {30}},
      {"room 45 without bit variable 154", [](AchievementTracker& t, S& s, G&) { t.OnRoomChange(s, 45); }, {}},
      {"room 45 with it",
       [](AchievementTracker& t, S& s, G&) {
         s.bitVariables = {154};
         t.OnRoomChange(s, 45);
       },
       {30}},
      {"room 88 unskipped", [](AchievementTracker& t, S& s, G&) { t.OnRoomChange(s, 88); }, {5}},
      {"room 88 after a skip",
       [](AchievementTracker& t, S& s, G&) {
         t.SetCutsceneSkipped();
         t.OnRoomChange(s, 88);
       },
       {}},
      {"name 347 with bit variable 37",
       [](AchievementTracker& t, S& s, G&) {
         s.bitVariables = {37};
         t.OnNameChanged(s, 347);
       },
       {40}},
      {"name 347 alone", [](AchievementTracker& t, S& s, G&) { t.OnNameChanged(s, 347); }, {}},
      {"Zindle event (16, 7)", [](AchievementTracker& t, S&, G&) { t.OnZindleEvent(16, 7); }, {57}},
      {"Zindle event (7, 16)", [](AchievementTracker& t, S&, G&) { t.OnZindleEvent(7, 16); }, {}},
      {"the Zindle game starts", [](AchievementTracker& t, S&, G&) { t.OnZindleStarted(); }, {45}},
      {"the final milestone", [](AchievementTracker& t, S&, G&) { t.OnFinalMilestone(); }, {6}},
      {"script of variable 32 in room 25",
       [](AchievementTracker& t, S& s, G&) {
         // Achievement 46 needs all of this at once: the script of variable 32, room 25, script
         // 202 running and 120 as argument 1.
         s.room = 25;
         s.scripts = {202};
         int16_t args[15] = {0, 120};
         t.OnScriptStarted(s, kInputScript, args);
       },
       {46}},
  };
  for (const MessageCase& c : cases) {
    // Slot info and snapshot start afresh, else the skip flag or a bit variable of one case could
    // decide the next. The tracker itself is shared by the cases.
    host_.game = saves::SaveSlotInfo();
    snapshot_ = ScriptedTrackerSnapshot();
    snapshot_.variables = {{33, kVerbScript}, {32, kInputScript}, {34, kRefreshScript}};
    c.event(tracker_, snapshot_, host_.game);
    EXPECT_EQ(TakeSets(), c.unlocks) << c.name;
  }
}

TEST_F(AchievementTrackerTest, PickUpsCountCollectedAndSpecialObjects) {
  tracker_.OnObjectPickedUp(snapshot_, 442);
  EXPECT_EQ(host_.game.collectedObjects, 1) << "442 is collected and unlocks 27 in the same event";
  EXPECT_EQ(TakeSets(), Unlocks{27});
  snapshot_.room = 33;
  tracker_.OnObjectPickedUp(snapshot_, 290);  // collected only in room 33
  snapshot_.room = 1;
  tracker_.OnObjectPickedUp(snapshot_, 290);
  EXPECT_EQ(host_.game.collectedObjects, 2);
  // Five of the six are collected too, so that count goes from 2 to 7 while the special count
  // reaches the 6 that unlocks 24.
  for (const int32_t special : {182, 184, 187, 251, 252, 305}) tracker_.OnObjectPickedUp(snapshot_, special);
  EXPECT_EQ(host_.game.specialObjects, 6);
  EXPECT_EQ(TakeSets(), Unlocks{24});
  EXPECT_EQ(host_.game.collectedObjects, 7) << "184 is special but not collected";
}

// Every pick-up from the 15th on tries 13 again; the service's answer decides.
TEST_F(AchievementTrackerTest, EveryPickUpPastTheFifteenthAsksAgain) {
  // From 13, object 26 makes 14 and asks nothing, 82 makes 15 and sets 13, and 88 makes 16, which
  // costs one query but no second set.
  host_.game.collectedObjects = 13;
  tracker_.OnObjectPickedUp(snapshot_, 26);
  EXPECT_TRUE(service_.sets.empty());
  tracker_.OnObjectPickedUp(snapshot_, 82);
  const int queries = service_.queries;
  tracker_.OnObjectPickedUp(snapshot_, 88);
  EXPECT_EQ(service_.queries, queries + 1);
  EXPECT_EQ(service_.sets, Unlocks{13}) << "kept by the service: set once";
  service_.keep = false;
  // With its memory emptied, the service no longer reports 13 as set, so the 17th pick-up sets it
  // again.
  service_.set.clear();
  tracker_.OnObjectPickedUp(snapshot_, 98);
  EXPECT_EQ(service_.sets, (Unlocks{13, 13})) << "a service that keeps nothing is asked to set it again";
}

TEST_F(AchievementTrackerTest, WithTheTrackerOffTheCountersMoveButNothingIsAsked) {
  tracker_.SetEnabled(false);
  for (const int32_t object : {26, 82, 88, 98, 100, 105, 106, 110, 114, 121, 128, 147, 149, 157, 163}) {
    tracker_.OnObjectPickedUp(snapshot_, object);
  }
  tracker_.OnObjectPickedUp(snapshot_, 442);
  Verb(7, 305, 562);
  snapshot_.scripts = {10};
  tracker_.Update(snapshot_);
  EXPECT_EQ(host_.game.collectedObjects, 16);
  EXPECT_EQ(service_.queries, 0);
  EXPECT_TRUE(service_.sets.empty());
  tracker_.SetEnabled(true);
  // The 17th pick-up grants 13 late because the count kept moving while the tracker was off. The
  // 27 for object 442 does not follow, as it depends on the event itself and not on a count.
  tracker_.OnObjectPickedUp(snapshot_, 182);
  EXPECT_EQ(TakeSets(), Unlocks{13});
}

TEST_F(AchievementTrackerTest, PerFrameRulesFollowRoomsScriptsAndCostumes) {
  struct Case {
    const char* name;
    int32_t room;
    std::vector<int32_t> scripts;
    std::set<int32_t> bitVariables;
    std::vector<int32_t> costumes;
    Unlocks unlocks;
  } cases[] = {
      {"room 11 with 9", 11, {}, {9}, {}, {1}},
      {"script 9 with 10", 3, {9}, {10}, {}, {2}},
      {"room 30 with 331", 30, {}, {331}, {}, {3}},
      {"scripts 10, 57, 70", 3, {10, 57, 70}, {}, {}, {22, 4, 28}},
      {"script 25 without 15", 3, {25}, {}, {}, {}},
      {"script 202 in room 53", 53, {202}, {}, {}, {39}},
      {"script 202 elsewhere", 52, {202}, {}, {}, {}},
      {"costume 318", 3, {}, {}, {318}, {41}},
      {"all three costume groups", 3, {}, {}, {222, 286, 101}, {25}},
      {"two groups", 3, {}, {}, {222, 287}, {}},
  };
  for (const Case& c : cases) {
    // Fresh slot info matters for the last case: with the bits still at 14 from the case before,
    // costumes 222 and 287 would unlock 25. On their own they give 2 + 4 = 6.
    host_.game = saves::SaveSlotInfo();
    snapshot_.room = c.room;
    snapshot_.scripts = c.scripts;
    snapshot_.bitVariables = c.bitVariables;
    snapshot_.costumes = c.costumes;
    tracker_.Update(snapshot_);
    EXPECT_EQ(TakeSets(), c.unlocks) << c.name;
  }
}

TEST_F(AchievementTrackerTest, ScriptThirtyAfterScriptEightWithBitVariableFortyTwo) {
  snapshot_.scripts = {8};
  snapshot_.bitVariables = {42};
  tracker_.Update(snapshot_);
  snapshot_.scripts = {30};
  // The bit variable is off by now, so achievement 42 can come only from the condition noted in
  // the frame before.
  snapshot_.bitVariables = {};
  tracker_.Update(snapshot_);
  EXPECT_EQ(TakeSets(), Unlocks{42});
  tracker_.Update(snapshot_);
  EXPECT_EQ(TakeSets(), Unlocks{}) << "once per script 8";
  snapshot_.scripts = {8, 30};  // script 30 already running: the condition is not taken
  snapshot_.bitVariables = {42};
  tracker_.Update(snapshot_);
  EXPECT_EQ(TakeSets(), Unlocks{});
}

TEST_F(AchievementTrackerTest, TheRepeatCounterCountsRefreshesAfterScript112) {
  // From 48 it takes two counted refreshes to reach 50: the first makes 49, the repeated one adds
  // nothing, and the one after a new script 112 unlocks 16.
  host_.game.repeatCount = 48;
  Script(112);
  Script(kRefreshScript);
  Script(kRefreshScript);  // no script 112 in between: not counted
  EXPECT_EQ(host_.game.repeatCount, 49);
  Script(112);
  Script(kRefreshScript);
  EXPECT_EQ(TakeSets(), Unlocks{16});
  Script(112);
  snapshot_.scripts = {};
  tracker_.Update(snapshot_);  // script 112 ended before the refresh
  Script(kRefreshScript);
  EXPECT_EQ(host_.game.repeatCount, 50);
}

TEST_F(AchievementTrackerTest, VerbTenOnSetPByEachOfThreeActors) {
  // The bits go 2, 6, 6, 14: the repeated actor 1 changes nothing, and 47 comes only with actor 3.
  // Object 333 is in set P, as the rule requires.
  for (const int32_t actor : {1, 2, 1, 3}) {
    snapshot_.variables[1] = actor;
    Verb(10, 333, 0);
  }
  EXPECT_EQ(host_.game.actorBits, 14u);
  EXPECT_EQ(TakeSets(), Unlocks{47});
}

TEST_F(AchievementTrackerTest, FiveDifferentRememberedObjectsUnlockFortyEight) {
  // A class-13 object used with 251 is remembered; scripts 14, 47 and 72 put it on the list.
  auto remember = [&](int32_t object, int32_t script) {
    snapshot_.classes = {{object, 13}};
    Verb(7, 251, object);
    // Checked before the script starts, since RememberWithScript may set it back to 0.
    EXPECT_EQ(tracker_.GetRememberedObject(), object);
    Script(script);
  };
  // 75, 222, 500 and 501 take positions 1 to 4, and 502 takes the fifth, which unlocks 48. The
  // forgotten 333 and 233 take none.
  remember(75, 14);    // set P
  remember(333, 47);   // set P again: forgotten
  remember(222, 72);   // set Q
  remember(233, 14);   // set Q again: forgotten
  remember(500, 14);
  remember(500, 47);   // already listed
  remember(501, 72);
  EXPECT_EQ(TakeSets(), Unlocks{});
  remember(502, 14);
  EXPECT_EQ(TakeSets(), Unlocks{48});
  EXPECT_EQ(achievement_data::GetRememberedObject(host_.game, 4), 502u);
  snapshot_.classes = {};
  Verb(7, 251, 600);
  EXPECT_EQ(tracker_.GetRememberedObject(), 0) << "neither object has class 13";
}

TEST(AchievementData, TheRememberedListTakesTheFirstEmptyEntry) {
  saves::SaveSlotInfo game;
  EXPECT_EQ(achievement_data::RememberObject(&game, 7), 1);
  EXPECT_EQ(achievement_data::RememberObject(&game, 8), 2);
  EXPECT_EQ(achievement_data::RememberObject(&game, 7), 1);
  // These fill positions 3 to 5 behind 7 and 8, so 12 below gets 5 without being stored.
  for (uint32_t object : {9u, 10u, 11u}) achievement_data::RememberObject(&game, object);
  EXPECT_EQ(achievement_data::RememberObject(&game, 12), 5) << "a full list without it";
  EXPECT_EQ(achievement_data::GetRememberedObject(game, 5), 0u);
  // The bits go 2, 6, 14 and then 15.
  EXPECT_TRUE(achievement_data::AddCostumeGroupBit(&game, 1) == false);
  achievement_data::AddCostumeGroupBit(&game, 2);
  EXPECT_TRUE(achievement_data::AddCostumeGroupBit(&game, 3));
  EXPECT_FALSE(achievement_data::AddCostumeGroupBit(&game, 0)) << "any other bit spoils exactly 14";
}

TEST_F(AchievementTrackerTest, WhenEveryOtherIsSetTheNextCheckUnlocksZero) {
  // Filled directly, not through Unlock, so only SetEnabled in the fixture has marked the tracker
  // dirty.
  for (int32_t n = 1; n < AchievementTracker::kCount; ++n) service_.set.insert(n);
  tracker_.Update(snapshot_);  // dirty from SetEnabled
  EXPECT_EQ(service_.sets, Unlocks{0});
  service_.sets.clear();
  // Unlock(0) marked the tracker dirty again, so this frame checks once more, but the service
  // already has 0 and nothing is set.
  tracker_.Update(snapshot_);
  EXPECT_TRUE(service_.sets.empty()) << "checked only after an unlock attempt";
  EXPECT_TRUE(tracker_.AreAllUnlocked());
  tracker_.SetEnabled(false);
  EXPECT_FALSE(tracker_.AreAllUnlocked());
}

}  // namespace
