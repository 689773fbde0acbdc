/*
 * Turns engine messages and per-frame snapshots into achievement unlocks by comparing room,
 * script, object and costume numbers with fixed rules. OnScriptStarted passes the arguments of the
 * sentence script on to OnVerb and OnVerbSeven, while Update checks conditions that hold over a
 * frame. Matches end in Unlock, which asks the service before setting anything. Progress that
 * needs several events is kept in the running game's slot info; remembered_ and the script flags
 * carry a condition from one event to a later one. dirty_ tells Update to look whether achievement
 * 0 is due.
 */
#include "game/progress/achievement_tracker.h"

#include <algorithm>
#include <initializer_list>

#include "game/saves/save_records.h"

// Sections: the object sets, the records' facade, unlocking, the messages
// (verb events first), the per-frame rules.

namespace {

// --- Object sets ---

constexpr int32_t kCollected[] = {26,  82,  88,  98,  100, 105, 106, 110, 114, 121, 128, 147, 149, 157, 163, 182,
                                  185, 186, 187, 197, 198, 199, 251, 252, 267, 275, 279, 298, 300, 301, 304, 305,
                                  307, 337, 350, 352, 356, 401, 423, 429, 438, 439, 442, 451, 456, 508, 512, 586};
constexpr int32_t kSpecial[] = {182, 184, 187, 251, 252, 305};
constexpr int32_t kSetP[] = {75, 333, 380, 381, 452, 457, 478, 561};
constexpr int32_t kSetQ[] = {222, 233, 235, 246};
constexpr int32_t kSetR[] = {110, 149, 187, 199, 279, 304, 401, 451, 456, 552, 576, 709, 711};
constexpr int32_t kSetS[] = {50, 51, 216, 217, 591, 593};

template <size_t N>
bool In(const int32_t (&set)[N], int32_t object) {
  return std::find(set, set + N, object) != set + N;
}

bool Collected(int32_t object, int32_t room) {
  return In(kCollected, object) || (object == 290 && room == 33) || (object == 419 && room == 41);
}

// The two objects of a verb event.
struct Objects {
  int32_t a;
  int32_t b;
  bool Pair(int32_t x, int32_t y) const { return (a == x && b == y) || (a == y && b == x); }
  bool Among(int32_t x) const { return a == x || b == x; }
  bool AmongAny(std::initializer_list<int32_t> xs) const {
    for (const int32_t x : xs) {
      if (Among(x)) return true;
    }
    return false;
  }
  template <size_t N>
  bool AmongSet(const int32_t (&set)[N]) const {
    return In(set, a) || In(set, b);
  }
};

// --- Rules as tables (kAny: no condition) ---

constexpr int32_t kAny = -1;

// In this room, with this bit variable set, every frame.
struct RoomRule {
  int32_t room, bitVariable, achievement;
};
constexpr RoomRule kRoomRules[] = {{11, 9, 1}, {30, 331, 3}, {57, 10, 2}};

// While this script runs, with this bit variable set, in this room, every frame.
struct ScriptRule {
  int32_t script, bitVariable, room, achievement;
};
// An achievement may have several rules: 1 comes from script 9 here and from room 11 in
// kRoomRules, both with bit variable 9. Unlock asks the service first, so a second match does not
// set it again.
constexpr ScriptRule kScriptRules[] = {
    {9, 9, kAny, 1},      {9, 10, kAny, 2},       {10, kAny, kAny, 22},   {25, 15, kAny, 20},
    {43, 198, kAny, 34},  {49, 331, kAny, 3},     {57, kAny, kAny, 4},    {70, kAny, kAny, 28},
    {83, 16, kAny, 26},   {202, kAny, 53, 39},    {203, kAny, 49, 38},    {201, kAny, 26, 10},
};

// This object reaches state 1.
struct StateRule {
  int32_t object, achievement;
};
constexpr StateRule kStateRules[] = {{57, 19}, {114, 32}, {298, 7}, {356, 8}};

// 2 + 4 + 8. It is compared with ==, so a stray bit 0 gives 15 and no longer matches.
constexpr uint32_t kAllThreeBits = 14;  // bits 1, 2 and 3
constexpr int32_t kClassRemembered = 13;

}  // namespace

// --- The records' facade ---

namespace achievement_data {

// Entries fill from the front and 0 marks an empty one, so the first 0 ends the search: with 7 and
// 8 listed, 9 goes to index 2 and gives 3. Object 0 would match an empty entry and store nothing;
// RememberWithScript keeps it out.
int32_t RememberObject(saves::SaveSlotInfo* game, uint32_t object) {
  for (int32_t i = 0; i < static_cast<int32_t>(saves::kRememberedCount); ++i) {
    if (game->remembered[i] == object) return i + 1;
    if (game->remembered[i] == 0) {
      game->remembered[i] = object;
      return i + 1;
    }
  }
  return static_cast<int32_t>(saves::kRememberedCount);
}

uint32_t GetRememberedObject(const saves::SaveSlotInfo& game, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(saves::kRememberedCount) ? game.remembered[i] : 0;
}

// The range check keeps the shift defined, as shifting a 32-bit value by 32 or more is not. An n
// outside 0-31 changes nothing but still reports the state of the bits.
bool AddActorBit(saves::SaveSlotInfo* game, int32_t n) {
  if (n >= 0 && n < 32) game->actorBits |= 1u << n;
  return game->actorBits == kAllThreeBits;
}

bool AddCostumeGroupBit(saves::SaveSlotInfo* game, int32_t n) {
  if (n >= 0 && n < 32) game->costumeGroupBits |= 1u << n;
  return game->costumeGroupBits == kAllThreeBits;
}

}  // namespace achievement_data

// --- Unlocking ---

void AchievementTracker::Init() {
  // The service is handed the table of 58 entries; ours does nothing with it.
  if (service_ != nullptr) dirty_ = true;
}

void AchievementTracker::SetEnabled(bool enabled) {
  enabled_ = enabled;
  dirty_ = true;
}

// Does nothing while off, without a service or for a number outside 0-57. IsSet comes first
// because the per-frame rules call this again in each frame their condition holds; only a number
// not yet set marks dirty_ and reaches Set.
void AchievementTracker::Unlock(int32_t achievement) {
  if (!enabled_ || service_ == nullptr || achievement < 0 || achievement >= kCount) return;
  const int32_t user = host_->GetActivePad();
  if (service_->IsSet(achievement, user)) return;
  dirty_ = true;
  service_->Set(achievement, user);
}

bool AchievementTracker::AreAllUnlocked() {
  if (!enabled_ || service_ == nullptr) return false;
  const int32_t user = host_->GetActivePad();
  // Starts at 1 because achievement 0 is the one granted for having the rest; including it would
  // make Update wait for its own result.
  for (int32_t n = 1; n < kCount; ++n) {
    if (!service_->IsSet(n, user)) return false;
  }
  return true;
}

void AchievementTracker::SetCutsceneSkipped() {
  if (saves::SaveSlotInfo* game = host_->GetRunningGame()) game->cutsceneSkipped = 1;
}

// --- Messages ---

void AchievementTracker::OnScriptStarted(const TrackerSnapshot& s, int32_t script, const int16_t args[15]) {
  if (script == s.Variable(32) && s.Room() == 25 && s.IsScriptRunning(202) && args[1] == 120) Unlock(46);
  if (script == s.Variable(33)) OnVerb(s, args[0], args[1], args[2]);
  if (script == 112) script112Seen_ = true;
  // A start of script 112 arms the flag and the next start of variable 34's script uses it up, so
  // two such starts after one 112 count once. The flag is cleared even when no game is running.
  if (script == s.Variable(34) && script112Seen_) {
    script112Seen_ = false;
    if (saves::SaveSlotInfo* game = host_->GetRunningGame()) {
      ++game->repeatCount;
      if (game->repeatCount >= 50) Unlock(16);
    }
  }
  if ((script == 14 || script == 47 || script == 72) && remembered_ != 0) RememberWithScript();
}

// Objects handled in pairs count once: a remembered object of set P (or Q) is
// forgotten when the list already holds one of its set.
void AchievementTracker::RememberWithScript() {
  saves::SaveSlotInfo* game = host_->GetRunningGame();
  if (game == nullptr) return;
  auto listHoldsOneOf = [game](auto& set) {
    for (const uint32_t entry : game->remembered) {
      if (entry != 0 && In(set, static_cast<int32_t>(entry))) return true;
    }
    return false;
  };
  // With 75 on the list, a remembered 333 is dropped because both are in set P. A second 75 is
  // dropped too, as the check does not exclude the same object.
  if (In(kSetP, remembered_) && listHoldsOneOf(kSetP)) remembered_ = 0;
  if (remembered_ != 0 && In(kSetQ, remembered_) && listHoldsOneOf(kSetQ)) remembered_ = 0;
  if (remembered_ != 0 && achievement_data::RememberObject(game, remembered_) == 5) Unlock(48);
}

void AchievementTracker::OnVerb(const TrackerSnapshot& s, int32_t verb, int32_t a, int32_t b) {
  const Objects o{a, b};
  switch (verb) {
    case 3:
      if (s.IsDoor(a) && s.ObjectState(a) == 1) Unlock(23);
      break;
    case 4:
      if (o.Pair(305, 562)) {
        Unlock(9);
      } else if (o.Pair(438, 430)) {
        Unlock(43);
      } else if (o.Pair(300, 113)) {
        Unlock(17);
      }
      break;
    case 5:
      if (a == 312 && s.Variable(271) >= 99) Unlock(56);
      break;
    case 7:
      OnVerbSeven(s, a, b);
      break;
    case 10:
      if (a == 47 || a == 48 || a == 49) {
        Unlock(31);
      } else if (In(kSetP, a)) {
        saves::SaveSlotInfo* game = host_->GetRunningGame();
        // Variable 1 is the bit number: the rule is met once set P objects have been used with its
        // values 1, 2 and 3, in any order.
        if (game != nullptr && achievement_data::AddActorBit(game, s.Variable(1))) Unlock(47);
      }
      break;
    case 18:
      if (o.AmongAny({429, 508})) Unlock(52);
      break;
    default:
      break;
  }
}

// The rules of verb 7, tried in order; the first that matches decides. A few
// end the search as soon as their pair matches, whatever their variable says.
void AchievementTracker::OnVerbSeven(const TrackerSnapshot& s, int32_t a, int32_t b) {
  const Objects o{a, b};
  struct PairRule {
    int32_t x, y, achievement;
  };
  static constexpr PairRule kFirstPairs[] = {{305, 562, 9},  {438, 430, 43}, {347, 350, 11}, {347, 82, 12},
                                             {300, 113, 17}, {157, 52, 18},  {182, 561, 29}};
  static constexpr PairRule kLaterPairs[] = {{157, 350, 49}, {197, 198, 50}, {251, 350, 51}, {428, 710, 53}};
  // The lambda limits each return to the search, so the handling of object 251 below runs even
  // after a match: 251 with 350 unlocks 51 and still updates remembered_.
  [&] {
    for (const PairRule& rule : kFirstPairs) {
      if (o.Pair(rule.x, rule.y)) return Unlock(rule.achievement);
    }
    if (o.Pair(494, 429)) {
      const int32_t v = s.Variable(219);
      if (v == 2) Unlock(36);
      if (v >= 3) Unlock(37);
      return;
    }
    if (o.Pair(199, 508)) {
      if (s.Variable(218) == 3) Unlock(54);
      return;
    }
    for (const PairRule& rule : kLaterPairs) {
      if (o.Pair(rule.x, rule.y)) return Unlock(rule.achievement);
    }
    if (o.Pair(50, 114)) {
      if (s.Variable(215) == 6) Unlock(33);
      return;
    }
    if (o.Pair(106, 363)) return Unlock(21);
    // Sets R and S hold none of the objects named beside them, so the set member must be the other
    // object. 494 with 278 fails here and goes on to the rule for bit variable 169.
    if (o.AmongAny({494, 201}) && o.AmongSet(kSetR)) return Unlock(55);
    if (o.AmongAny({429, 508}) && o.AmongSet(kSetS)) return Unlock(52);
    if (o.Among(278) && s.BitVariable(169)) return Unlock(44);
    if (a == 312 && s.Variable(271) >= 99) return Unlock(56);
  }();
  // The object is only noted here; a later script start puts it on the list. If neither object has
  // the class, an earlier one is forgotten, while a verb 7 without 251 leaves remembered_ alone.
  if (o.Among(251)) {
    if (s.HasClass(a, kClassRemembered)) {
      remembered_ = static_cast<uint16_t>(a);
    } else if (s.HasClass(b, kClassRemembered)) {
      remembered_ = static_cast<uint16_t>(b);
    } else {
      remembered_ = 0;
    }
  }
}

void AchievementTracker::OnRoomChange(const TrackerSnapshot& s, int32_t room) {
  if ((room == 45 && s.BitVariable(154)) || room == 72) Unlock(30);
  if (room == 88) {
    const saves::SaveSlotInfo* game = host_->GetRunningGame();
    // Nothing in this class resets the skip flag in the slot info, so one skip rules out
    // achievement 5 for that game from then on.
    if (game != nullptr && game->cutsceneSkipped == 0) Unlock(5);
  }
  if (room == 90) Unlock(4);
}

void AchievementTracker::OnObjectPickedUp(const TrackerSnapshot& s, int32_t object) {
  saves::SaveSlotInfo* game = host_->GetRunningGame();
  if (game != nullptr && Collected(object, s.Room())) {
    // Counts pick-ups, not different objects. With >=, a threshold passed while the tracker was
    // off is still granted at the next counted pick-up once it is on.
    ++game->collectedObjects;
    if (game->collectedObjects >= 15) Unlock(13);
    if (game->collectedObjects >= 30) Unlock(14);
    if (game->collectedObjects >= 45) Unlock(15);
  }
  if (game != nullptr && In(kSpecial, object)) {
    ++game->specialObjects;
    if (game->specialObjects >= 6) Unlock(24);
  }
  if (object == 442) Unlock(27);
  if (object == 613) Unlock(35);
}

void AchievementTracker::OnNameChanged(const TrackerSnapshot& s, int32_t name) {
  if (name == 347 && s.BitVariable(37)) Unlock(40);
}

void AchievementTracker::OnObjectStateChanged(int32_t object, int32_t state) {
  if (state != 1) return;
  for (const StateRule& rule : kStateRules) {
    if (rule.object == object) Unlock(rule.achievement);
  }
}

void AchievementTracker::OnZindleEvent(int32_t a, int32_t b) {
  if (a == 16 && b == 7) Unlock(57);
}

void AchievementTracker::OnZindleStarted() { Unlock(45); }

void AchievementTracker::OnFinalMilestone() { Unlock(6); }

// --- Per frame ---

void AchievementTracker::Update(const TrackerSnapshot& s) {
  if (!enabled_) return;
  // Disarms the flag once 112 has ended, so that a later refresh is not counted for it.
  if (!s.IsScriptRunning(112)) script112Seen_ = false;
  const int32_t room = s.Room();
  for (const RoomRule& rule : kRoomRules) {
    if (room == rule.room && s.BitVariable(rule.bitVariable)) Unlock(rule.achievement);
  }
  for (int32_t i = 0; i < s.RunningScriptCount(); ++i) {
    const int32_t script = s.RunningScript(i);
    // Scripts 8 and 30 form a pair: 8 notes bit variable 42 until 30 starts, and 30 unlocks once on it.
    if (script == 8 && !s.IsScriptRunning(30)) script8Condition_ = s.BitVariable(42);
    if (script == 30 && script8Condition_) {
      script8Condition_ = false;
      Unlock(42);
    }
    // No break after a match: script 9 with bit variables 9 and 10 both set unlocks 1 and 2 in one
    // frame.
    for (const ScriptRule& rule : kScriptRules) {
      if (rule.script != script) continue;
      if (rule.bitVariable != kAny && !s.BitVariable(rule.bitVariable)) continue;
      if (rule.room != kAny && rule.room != room) continue;
      Unlock(rule.achievement);
    }
  }
  saves::SaveSlotInfo* game = host_->GetRunningGame();
  for (int32_t i = 0; i < s.ActorCount(); ++i) {
    const int32_t costume = s.ActorCostume(i);
    int32_t group = -1;
    if (costume == 101 || costume == 102) group = 3;
    if (costume == 222) group = 1;
    if (costume == 286 || costume == 287) group = 2;
    // The groups need not appear together, since their bits stay in the slot info between frames:
    // costume 222 now, 286 and 101 later make 2 + 4 + 8 = 14.
    if (group >= 0 && game != nullptr && achievement_data::AddCostumeGroupBit(game, group)) Unlock(25);
    if (costume == 318) Unlock(41);
  }
  if (dirty_) {
    // Cleared before the check because Unlock(0) may set it again. The next frame then checks once
    // more and stops when the service reports 0 as set.
    dirty_ = false;
    if (AreAllUnlocked()) Unlock(0);
  }
}
