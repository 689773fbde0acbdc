/*
 * Picks the commentary part to play from the room, the classic game's state and what played last,
 * and drives the shell audio with it. Each Update refreshes the volumes, has FindCandidate look up
 * the room's row and lets NextPart override it for sequences that span rooms, then starts a part
 * if the mode is on and nothing plays. The fields node_, variant_ and part_ name the last part
 * started or skipped, and the next part is always derived from them.
 */
#include "game/progress/commentary_tracker.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "game/progress/tracker_snapshot.h"
#include "game/saves/game_options.h"
#include "game/services/shell_audio.h"

namespace {

using Condition = bool (*)(const TrackerSnapshot& s);

// The field parts is a count, so the last part of a row has the index parts - 1.
struct RoomRow {
  int32_t room;
  int32_t variant;
  int32_t parts;
  Condition condition;  // null: none
};

bool LacksClass32(const TrackerSnapshot& s, int32_t object) { return !s.HasClass(object, 32); }

// Order matters where a room has several conditional rows: in room 34 with script 55 running and
// an actor in costume 176, both conditions hold and variant 1 wins because it stands first. A room
// whose rows all have conditions offers nothing from this table when none of them holds.
const RoomRow kRooms[CommentaryTracker::kRoomRows] = {
    {1, 0, 14, nullptr},
    {34, 1, 7, [](const TrackerSnapshot& s) { return s.CurrentScript() == 55; }},
    {61, 1, 23, [](const TrackerSnapshot& s) { return s.CurrentScript() == 150; }},
    {29, 1, 11, [](const TrackerSnapshot& s) { return s.CurrentScript() == 41; }},
    {11, 1, 22, [](const TrackerSnapshot& s) { return !s.IsWaiting(); }},
    {57, 1, 17, [](const TrackerSnapshot& s) { return !s.IsWaiting(); }},
    {21, 0, 12, nullptr},
    {33, 0, 4, nullptr},
    {30, 0, 10, nullptr},
    {16, 0, 17, nullptr},
    {20, 0, 17, nullptr},
    {25, 1, 4, [](const TrackerSnapshot& s) { return s.ActorCount() == 3; }},
    {17, 1, 14, [](const TrackerSnapshot&) { return false; }},  // reached only through the trigger in room 9
    {35, 0, 3, nullptr},
    {31, 1, 4, [](const TrackerSnapshot& s) { return LacksClass32(s, 267); }},
    {29, 2, 16, [](const TrackerSnapshot& s) { return s.BitVariable(198); }},
    {51, 0, 5, nullptr},
    {46, 0, 2, nullptr},
    {59, 0, 9, nullptr},
    {45, 0, 10, nullptr},
    {52, 1, 8, [](const TrackerSnapshot&) { return true; }},
    {55, 0, 11, [](const TrackerSnapshot& s) { return s.FindRoomObject(579, nullptr) && LacksClass32(s, 579); }},
    {72, 0, 7, nullptr},
    {71, 0, 4, nullptr},
    {53, 1, 13, [](const TrackerSnapshot& s) { return s.FindRoomObject(540, nullptr); }},
    {7, 1, 11, [](const TrackerSnapshot& s) { return s.BitVariable(8) && !s.IsScriptRunning(10); }},
    {19, 0, 19, nullptr},
    {9, 0, 10, nullptr},
    {41, 1, 5,
     [](const TrackerSnapshot& s) {
       uint32_t state = 0;
       return s.FindRoomObject(415, &state) && state == 0xFFFF;
     }},
    {34, 2, 10,
     [](const TrackerSnapshot& s) {
       for (int32_t i = 0; i < s.ActorCount(); ++i) {
         if (s.ActorCostume(i) == 176) return true;
       }
       return false;
     }},
    {88, 0, 5, nullptr},
    {42, 0, 3, nullptr},
    {40, 1, 9, [](const TrackerSnapshot& s) { return s.BitVariable(35); }},
};

// Used only to answer IsAutoPlayPoint. The automatic start in Update goes by the autoStart flag
// that NextPart sets, not by this list.
constexpr int32_t kAutoPlayPoints[] = {1, 17, 34, 61, 71, 72, 88};

bool IsOneOf(int32_t value, std::initializer_list<int32_t> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

CommentaryTracker& CommentaryTracker::Get() {
  static CommentaryTracker tracker;
  return tracker;
}

// Clears the playback state but leaves host_ and snapshot_ as they are, and does not stop audio
// that is already running.
void CommentaryTracker::Reset() {
  playing_ = 0;
  node_ = variant_ = part_ = point_ = -1;
  zindlePlayed_ = 0;
  length_ = 0;
  subtitle_ = "";
}

const TrackerSnapshot& CommentaryTracker::Snapshot() const {
  return snapshot_ != nullptr ? *snapshot_ : LatestTrackerSnapshot();
}

ShellAudio* CommentaryTracker::Audio() const { return host_ != nullptr ? host_->GetAudio() : nullptr; }

int32_t CommentaryTracker::RowRoom(int32_t row) { return kRooms[row].room; }
int32_t CommentaryTracker::RowVariant(int32_t row) { return kRooms[row].variant; }
int32_t CommentaryTracker::RowParts(int32_t row) { return kRooms[row].parts; }

bool CommentaryTracker::IsAutoPlayPoint() const {
  return std::find(std::begin(kAutoPlayPoints), std::end(kAutoPlayPoints), point_) != std::end(kAutoPlayPoints);
}

int32_t CommentaryTracker::FindRoomRow(const TrackerSnapshot& snapshot) {
  const int32_t room = snapshot.Room();
  // Conditional rows are tried first, so that a special state of the game beats a room's plain row
  // wherever that row stands in the table.
  for (int32_t i = 0; i < kRoomRows; ++i) {
    if (kRooms[i].room == room && kRooms[i].condition != nullptr && kRooms[i].condition(snapshot)) return i;
  }
  for (int32_t i = 0; i < kRoomRows; ++i) {
    if (kRooms[i].room == room && kRooms[i].condition == nullptr) return i;
  }
  return -1;
}

// --- Start, stop, ducking ---

void CommentaryTracker::Start() {
  // Only switches the mode on and lowers the volumes; the first part is chosen and played by the
  // next Update.
  playing_ = 1;
  ApplyDucking(true);
}

void CommentaryTracker::Stop() {
  // With node_ back at -1, a later Start begins the room's row at part 0. A sequence that had run
  // on into a room without a row of its own, such as node 61 in room 63, cannot be picked up again
  // there, since NextPart continues it only while node_ is 61.
  node_ = variant_ = part_ = -1;
  length_ = 0;
  subtitle_ = "";
  playing_ = 0;
  if (ShellAudio* audio = Audio()) audio->StopCommentary();
  ApplyDucking(false);
}

void CommentaryTracker::ApplyDucking(bool playing) {
  ShellAudio* audio = Audio();
  if (audio == nullptr) return;
  // Audio() returns null without a host, so host_ is valid from here on.
  const GameOptions* options = host_->GetOptions();
  float music = options != nullptr ? options->GetMusicVolume() : 100.0f;
  float effects = options != nullptr ? options->GetEffectsVolume() : 100.0f;
  if (playing) {
    // The lower value wins, so ducking never raises a volume: music at 80 drops to 10, while
    // effects at 0 stay at 0.
    music = std::min(music, static_cast<float>(kDuckedPercent));
    effects = std::min(effects, static_cast<float>(kDuckedPercent));
  }
  // Speech takes no value from the options: it is either the ducked level or full volume.
  const float speech = playing ? static_cast<float>(kDuckedPercent) : 100.0f;
  // Each volume goes to the client only when it changes.
  if (audio->GetStoredMusicVolume() != music) {
    audio->StoreMusicVolume(music);
    audio->SetMusicVolume(music);
  }
  if (audio->GetStoredSfxVolume() != effects) {
    audio->StoreSfxVolume(effects);
    audio->SetSfxVolume(effects);
  }
  if (audio->GetStoredSpeechVolume() != speech) {
    audio->StoreSpeechVolume(speech);
    audio->SetSpeechVolume(speech);
  }
}

bool CommentaryTracker::IsPaused() {
  ShellAudio* audio = Audio();
  return audio != nullptr && audio->IsCommentaryPaused();
}

float CommentaryTracker::GetProgress(bool* playing) {
  ShellAudio* audio = Audio();
  if (playing != nullptr) *playing = audio != nullptr && audio->IsCommentaryPlaying();
  // Length 0 means no part is loaded or the part has no audio event; returning here also avoids
  // dividing by zero.
  if (length_ == 0 || audio == nullptr) return 0.0f;
  return static_cast<float>(audio->GetCommentaryPosition()) / static_cast<float>(length_);
}

// --- The frame ---

void CommentaryTracker::NextPart(Candidate* c, bool* autoStart, bool* holdPaused, const TrackerSnapshot& s) const {
  // The steps run in order and a later one overwrites the candidate of an earlier one or of the
  // room's row. In room 31, with part 2 of node 34 variant 1 just played, step 2 replaces whatever
  // row 31 offers with part 3. Step 10 comes last and tests no room, so node 17 runs on wherever
  // the player goes.
  const int32_t R = s.Room();
  const int32_t next = part_ == -1 ? 0 : part_ + 1;
  // 1. The opening sequence: variant 0, then variant 1 with parts that wait for their rooms.
  if (((R >= 1 && R <= 6) || (R >= 77 && R <= 86)) && node_ == 1) {
    *c = Candidate{1, 0, next};
    // Variant 0 has parts 0 to 13. After part 13, next is 14 and the sequence goes on with variant
    // 1 at part 0; after part 49 of that variant the candidate becomes -1, which ends it.
    if (variant_ == 1 || next > 13) {
      if (variant_ == 0) {
        *c = Candidate{1, 1, 0};
      } else if (variant_ == 1) {
        *c = part_ + 1 > 49 ? Candidate{-1, -1, -1} : Candidate{1, 1, part_ + 1};
      } else {
        c->variant = 1;
      }
    }
    if (c->variant == 1) {
      // Each room lets the story run up to a certain part: rooms 1 to 3 up to part 10, rooms 4 to
      // 6 and 77 up to 25, rooms 78 to 82 up to 40 and room 83 up to 44. From room 84 on nothing
      // is held.
      const int32_t p = c->part;
      *holdPaused = (R < 4 && p > 10) || (R < 78 && p > 25) || (R < 83 && p > 40) || (R < 84 && p > 44);
    }
  }
  // 2. Node 34, variant 1, across its rooms.
  if (IsOneOf(R, {34, 31, 29, 69, 37}) && node_ == 34 && variant_ == 1) *c = Candidate{34, 1, next >= 7 ? -1 : next};
  // 3. Node 61.
  if (((R >= 61 && R <= 64) || IsOneOf(R, {69, 11, 91, 57, 92})) && node_ == 61) {
    *c = Candidate{61, 1, next >= 23 ? -1 : next};
    const int32_t p = c->part;
    if (((R == 61 || R == 69) && (p == 14 || p == 15)) || ((R == 63 || R == 64) && (p == 16 || p == 17))) {
      *holdPaused = true;
    }
  }
  // 4. Node 34, variant 2 starts by itself.
  if (c->node == 34 && c->variant == 2 && playing_ == 0) *autoStart = true;
  // 5. ... and runs on, into the end room.
  if (node_ == 34 && variant_ == 2) {
    *c = Candidate{34, 2, next >= 10 ? -1 : next};
    // The end room cuts the sequence short, but a part that is still playing finishes first,
    // because Update starts nothing before that. Once node_ is 88, the row of room 88 carries on
    // from part 1.
    if (R == 88) *c = Candidate{88, 0, 0};
  }
  // 6. The earlier game's room after it was played; then 7 and 8 are not looked at.
  const bool zindleRoom = zindlePlayed_ != 0 && R == 42;
  // Replaces the three parts of variant 0 in the table with the ten parts of variant 1.
  if (zindleRoom) *c = Candidate{42, 1, next >= 10 ? -1 : next};
  // 7. Node 71.
  if (!zindleRoom && IsOneOf(R, {71, 67, 49, 51}) && node_ == 71) *c = Candidate{71, 0, next >= 4 ? -1 : next};
  // 8. Node 72.
  if (!zindleRoom && IsOneOf(R, {72, 45}) && node_ == 72) *c = Candidate{72, 0, next >= 7 ? -1 : next};
  // 9. Node 17 starts only from room 9's trigger.
  if (node_ != 17 && R == 9 && s.CurrentScript() == 20 && s.IsWaiting()) {
    *c = Candidate{17, 1, 0};
    *autoStart = true;
  }
  // 10. Node 17 runs on.
  if (node_ == 17) *c = Candidate{17, 1, next >= 14 ? -1 : next};
}

void CommentaryTracker::FindCandidate(const TrackerSnapshot& snapshot, Candidate* candidate, bool* autoStart,
                                      bool* holdPaused) const {
  *candidate = Candidate{};
  *autoStart = false;
  *holdPaused = false;
  // Without a row the candidate stays at -1, yet NextPart may still fill it in, as it does for
  // node 61 in room 63.
  const int32_t row = FindRoomRow(snapshot);
  if (row >= 0) {
    candidate->node = kRooms[row].room;
    candidate->variant = kRooms[row].variant;
    if (kRooms[row].room != node_) {
      candidate->part = 0;
    } else {
      // Room 33 has four parts, so after part 3 the candidate part is -1, which makes Update stop.
      candidate->part = part_ == kRooms[row].parts - 1 ? -1 : part_ + 1;
    }
  }
  NextPart(candidate, autoStart, holdPaused, snapshot);
}

void CommentaryTracker::Update() {
  // Repeated every frame so that a volume changed in the options reaches the client.
  ApplyDucking(playing_ != 0);
  const TrackerSnapshot& snapshot = Snapshot();
  // The flag lasts only as long as the player stays in room 42.
  if (snapshot.Room() != 42) zindlePlayed_ = 0;
  Candidate candidate;
  bool autoStart = false;
  bool holdPaused = false;
  FindCandidate(snapshot, &candidate, &autoStart, &holdPaused);
  // Set before the test of playing_, so that a point can be offered while commentary is off.
  point_ = candidate.node;
  const GameOptions* options = host_ != nullptr ? host_->GetOptions() : nullptr;
  if (autoStart && options != nullptr && options->GetCommentary() != 0 && playing_ == 0) {
    playing_ = 1;
    ApplyDucking(true);
  }
  if (playing_ == 0) return;
  ShellAudio* audio = Audio();
  if (audio == nullptr) return;
  // The hold was worked out for the candidate, which is the part after the one now loaded. With
  // part 11 paused in room 1 the candidate is part 12, also held there; in room 4 neither is, and
  // playback resumes.
  if (!holdPaused && audio->IsCommentaryPaused()) audio->ResumeCommentary();
  if (audio->IsCommentaryPlaying()) return;  // a paused one counts
  // Parts the speech table lacks are passed over in this frame: no empty
  // band for them and no wait in a room they would wait for. Every sequence
  // runs out, so the walk ends; the bound only guards it.
  CommentaryPart part;
  for (int32_t skipped = 0;; ++skipped) {
    if (candidate.node == -1 || candidate.variant == -1 || candidate.part == -1 || skipped > kMaxSkippedParts) {
      Stop();  // the sequence is over, or the room offers nothing
      return;
    }
    if (host_->FindPart(static_cast<int16_t>(1000 + candidate.node), static_cast<int16_t>(candidate.variant),
                        static_cast<int16_t>(candidate.part), &part)) {
      break;
    }
    // FindCandidate counts on from these fields, so a missing part is recorded as if it had
    // played. In room 33 without part 1, part_ becomes 1 and the next candidate is part 2.
    node_ = candidate.node;
    variant_ = candidate.variant;
    part_ = candidate.part;
    // The mode is already on here, so autoStart no longer matters; holdPaused does, as it must fit
    // the part that is finally played.
    bool ignored = false;
    FindCandidate(snapshot, &candidate, &ignored, &holdPaused);
  }
  subtitle_ = part.text != nullptr ? part.text : "";
  // A part without an event name still shows its subtitle, but its length is 0 and GetProgress
  // reports 0 for it.
  length_ = part.eventName != nullptr ? audio->PlayCommentary(part.eventName) : 0;
  node_ = candidate.node;
  variant_ = candidate.variant;
  part_ = candidate.part;
  if (holdPaused) audio->PauseCommentary();  // the part waits for the player to reach its room
}
