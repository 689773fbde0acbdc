/*
 * Records what the player has found and turns it into percent, score, milestones and save
 * requests. Update copies inventory and bit variables from the classic frame into the running
 * game's record, and MarkRoomVisited does the same for rooms; each newly set bit leads to
 * UpdatePercent, which works out the total again from the record. Writes are not done on the spot:
 * they are left as the flags settingsWrite_ and autosave_, which a later Update serves when the
 * game allows it.
 */
#include "game/progress/progress_tracker.h"

#include <algorithm>
#include <cmath>

#include "game/progress/art_unlocks.h"
#include "game/saves/save_records.h"
#include "runtime/debug_log.h"

// These weights add up to 33.
const ProgressTracker::Weighted ProgressTracker::kInventoryTable[30] = {
    {184, 1}, {429, 1}, {279, 1}, {394, 1}, {364, 1}, {347, 2}, {198, 1}, {305, 1}, {185, 1}, {218, 1},
    {197, 1}, {439, 1}, {275, 1}, {394, 1}, {267, 1}, {105, 1}, {121, 1}, {35, 2},  {112, 1}, {82, 1},
    {147, 1}, {163, 1}, {533, 1}, {505, 1}, {613, 1}, {508, 1}, {586, 1}, {512, 1}, {442, 1}, {423, 2},
};

// These weights add up to 65, which makes 98 with the inventory; the weight of one room comes on
// top in UpdatePercent.
const ProgressTracker::Weighted ProgressTracker::kBitVariableTable[51] = {
    {188, 1}, {37, 1},  {198, 2}, {41, 1},  {170, 2}, {44, 1},  {106, 1}, {70, 1},  {183, 2}, {30, 1},  {20, 1},
    {90, 1},  {66, 1},  {61, 1},  {34, 1},  {42, 2},  {331, 1}, {101, 1}, {33, 1},  {11, 1},  {142, 1}, {140, 1},
    {141, 1}, {6, 1},   {38, 1},  {12, 2},  {9, 2},   {14, 1},  {135, 1}, {7, 1},   {31, 1},  {49, 1},  {8, 1},
    {197, 1}, {19, 2},  {91, 1},  {16, 1},  {168, 2}, {22, 2},  {247, 1}, {27, 1},  {25, 1},  {24, 1},  {26, 1},
    {81, 1},  {82, 1},  {83, 1},  {154, 2}, {40, 2},  {186, 2}, {204, 3},
};

namespace {

constexpr int32_t kEndRoom = 88;
constexpr uint32_t kMilestoneFlags[4] = {1, 2, 4, 8};

}  // namespace

bool TestRecordBit(const uint8_t* bits, uint32_t bytes, uint32_t n) {
  // The range test comes first, so a number past the record reads as not set instead of reading
  // beyond the array. For n = 10 the byte is 1 and the mask is 4.
  return n / 8 < bytes && (bits[n / 8] & (1u << (n % 8))) != 0;
}

bool SetRecordBit(uint8_t* bits, uint32_t bytes, uint32_t n) {
  // True is returned only for a bit that was clear and is now set. Callers rely on this to react
  // once per find; a number out of range also gives false.
  if (n / 8 >= bytes || TestRecordBit(bits, bytes, n)) return false;
  bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | (1u << (n % 8)));
  return true;
}

void ProgressTracker::Update(const TrackerSnapshot& snapshot) {
  if (!snapshot.IsReady()) return;
  // A settings write waits while a script holds the game, except in the end room.
  if (settingsWrite_ && (!snapshot.IsWaiting() || snapshot.Room() == kEndRoom)) {
    settingsWrite_ = false;
    host_->QueueWriteSettings();
  }
  // The request stays raised until saving is allowed. One raised further down in this call waits
  // at least until the next Update.
  if (autosave_ && host_->IsSaveAllowed()) {
    autosave_ = false;
    host_->Autosave();
  }
  saves::SaveSlotInfo* game = host_->GetRunningGame();
  if (game == nullptr) return;
  for (int32_t i = 0; i < snapshot.InventoryCount(); ++i) {
    // Objects and default verbs share one bit record. Negative numbers have to be dropped before
    // the cast, which would turn them into huge unsigned ones.
    for (const int32_t n : {snapshot.InventoryObject(i), snapshot.InventoryDefaultVerb(i)}) {
      if (n == TrackerSnapshot::kNoEntry || n < 0) continue;
      if (SetRecordBit(game->inventoryBits, saves::kInventoryBitsBytes, static_cast<uint32_t>(n))) UpdatePercent();
    }
  }
  for (const Weighted& pair : kBitVariableTable) {
    // Bits are only ever added here, so a variable that the game clears later still counts towards
    // the percent.
    if (snapshot.BitVariable(pair.bit) && SetRecordBit(game->bitVarBits, saves::kBitVarBitsBytes, pair.bit)) {
      UpdatePercent();
    }
  }
  // The argument is a flag, not an index: 1, 2 and 4 stand for milestones 0, 1 and 2. The calls
  // repeat every frame while the variable is set, and ReachMilestone ignores the repeats.
  if (snapshot.BitVariable(9)) ReachMilestone(1);
  if (snapshot.BitVariable(40) || snapshot.BitVariable(186)) ReachMilestone(2);
  if (snapshot.BitVariable(10)) ReachMilestone(4);
}

void ProgressTracker::ReachMilestone(uint32_t flag) {
  bool reached = false;
  host_->ChangeLiveSettings([&](saves::SaveSettingsBlock& settings) {
    if ((settings.milestones & flag) != 0) return;
    settings.milestones |= flag;
    reached = true;
  });
  if (!reached) return;
  if (art_ != nullptr) art_->SetPending();
  RequestSettingsWrite();
}

void ProgressTracker::ReachFinalMilestone() { ReachMilestone(8); }

void ProgressTracker::MarkRoomVisited(int32_t room) {
  saves::SaveSlotInfo* game = host_->GetRunningGame();
  if (game == nullptr || host_->GetLiveSettings() == nullptr) return;
  if (room < 0 || room >= kProfileRooms) {
    qon::DebugLog("ProgressTracker::MarkRoomVisited: room %d is past the profile's %d room bits; not recorded\n",
                  static_cast<int>(room), static_cast<int>(kProfileRooms));
    return;
  }
  // Written on every visit, also a repeated one, while the steps after the changed test run only
  // for a new bit.
  game->lastRoomBit = static_cast<uint8_t>(room);
  const uint32_t bit = static_cast<uint32_t>(room);
  bool changed = SetRecordBit(game->roomBits, saves::kRoomBitsBytes, bit);
  host_->ChangeLiveSettings([&](saves::SaveSettingsBlock& profile) {
    // The profile outlives a single game, so a room can be new to this game and already known to
    // the profile, or the other way round. Either one counts as a change.
    if (SetRecordBit(profile.profileBits, saves::kProfileBitsBytes, bit)) changed = true;
  });
  if (!changed) return;
  RequestSettingsWrite();
  UpdatePercent();
}

void ProgressTracker::UpdatePercent() {
  if (host_->GetUserState() == 1) return;
  saves::SaveSlotInfo* game = host_->GetRunningGame();
  if (game == nullptr) return;
  int32_t total = 0;
  for (const Weighted& pair : kInventoryTable) {
    if (TestRecordBit(game->inventoryBits, saves::kInventoryBitsBytes, pair.bit)) total += pair.weight;
  }
  for (const Weighted& pair : kBitVariableTable) {
    if (TestRecordBit(game->bitVarBits, saves::kBitVarBitsBytes, pair.bit)) total += pair.weight;
  }
  if (TestRecordBit(game->roomBits, saves::kRoomBitsBytes, kRoomWithWeight)) total += kRoomWeight;
  const float percent = static_cast<float>(total) / 100.0f;
  // The same total gives exactly the same float, so an unchanged total leaves here without
  // touching score or autosave.
  if (percent == game->percent) return;
  // Quick play and few penalties score more: each halves the reward every 300 s and every 1.5 penalties.
  const float time = std::max(game->playSeconds - game->scoreTime, 0.0f);
  const float penalties = std::max(static_cast<float>(game->penalties) - static_cast<float>(game->scorePenalties), 0.0f);
  const float a = std::exp2(-time / 300.0f);
  const float b = std::exp2(-penalties / 1.5f);
  // Going from 10 to 12 percent after 300 s without penalties gives a = 0.5 and b = 1, so (400 +
  // 200) * 2 = 1200 points. The 200 is not reduced by time or penalties.
  game->score += (b * (a * 800.0f) + 200.0f) * ((percent - game->percent) * 100.0f);
  if (total == 100) game->score += kFullScoreBonus;
  // Time and penalties count from the last change of percent, so these marks may move only after
  // the score has used the old ones.
  game->scoreTime = game->playSeconds;
  game->scorePenalties = game->penalties;
  game->percent = percent;
  host_->ChangeLiveSettings(
      [percent](saves::SaveSettingsBlock& settings) { settings.bestPercent = std::max(settings.bestPercent, percent); });
  autosave_ = true;
  host_->ReportScore(static_cast<int64_t>(game->score), host_->GetActivePad());
}

bool ProgressTracker::IsMilestoneReached(int32_t n) const {
  const saves::SaveSettingsBlock* settings = host_->GetLiveSettings();
  return settings != nullptr && n >= 0 && n < 4 && (settings->milestones & kMilestoneFlags[n]) != 0;
}

bool ProgressTracker::IsProfileBitSet(int32_t n) const {
  const saves::SaveSettingsBlock* settings = host_->GetLiveSettings();
  // The sign test must come before the call, where n becomes unsigned.
  return settings != nullptr && n >= 0 && TestRecordBit(settings->profileBits, saves::kProfileBitsBytes, n);
}

bool ProgressTracker::IsProgressBitSet(uint32_t n) const {
  const saves::SaveSlotInfo* game = host_->GetRunningGame();
  return game != nullptr && TestRecordBit(game->inventoryBits, saves::kInventoryBitsBytes, n);
}
