#include "game/progress/commentary_tracker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/progress/tracker_fakes_for_tests.h"
#include "game/saves/game_options.h"
#include "game/services/shell_audio.h"

namespace {

// Commentary that plays until the test ends it; every volume written is logged.
class CommentaryAudio : public SilentShellAudio {
 public:
  uint32_t PlayCommentary(const char* name) override {
    played.push_back(name);
    playing = true;
    return 4000;
  }
  bool IsCommentaryPlaying() override { return playing; }
  void StopCommentary() override { playing = false; }
  void PauseCommentary() override { paused = true; }
  void ResumeCommentary() override { paused = false; }
  bool IsCommentaryPaused() override { return paused; }
  void SetMusicVolume(float percent) override { writes.push_back("music " + std::to_string(int(percent))); }
  void SetSfxVolume(float percent) override { writes.push_back("sfx " + std::to_string(int(percent))); }
  void SetSpeechVolume(float percent) override { writes.push_back("speech " + std::to_string(int(percent))); }

  std::vector<std::string> played;
  std::vector<std::string> writes;
  bool playing = false;
  bool paused = false;
};

class Host : public CommentaryHost {
 public:
  ShellAudio* GetAudio() override { return &audio; }
  const GameOptions* GetOptions() override { return &options; }
  bool FindPart(int16_t group, int16_t variant, int16_t part, CommentaryPart* out) override {
    const auto it = parts.find({group, variant, part});
    if (it == parts.end()) return false;
    out->eventName = it->second.c_str();
    out->text = it->second.c_str();
    return true;
  }
  CommentaryAudio audio;
  GameOptions options{nullptr};
  std::map<std::tuple<int, int, int>, std::string> parts;
};

struct TrackerFixture : ::testing::Test {
  TrackerFixture() {
    tracker.Reset();
    tracker.SetHost(&host);
    tracker.SetSnapshot(&snapshot);
  }
  ~TrackerFixture() override {
    tracker.SetHost(nullptr);
    tracker.SetSnapshot(nullptr);
    tracker.Reset();
  }
  CommentaryTracker& tracker = CommentaryTracker::Get();
  Host host;
  ScriptedTrackerSnapshot snapshot;
};

// Rooms 34 and 29 offer a sequence only in some states of the game; the
// first row whose condition holds wins over a row without one.
TEST_F(TrackerFixture, RoomsThirtyFourAndTwentyNineOfferTheirPointByTheGamesState) {
  const struct {
    const char* name;
    int32_t room;
    int32_t script;
    bool bit198;
    int32_t costume;  // of the one actor; 0: no actor
    int32_t variant;  // -1: no row
  } cases[] = {
      {"34, script 55", 34, 55, false, 0, 1},
      {"34, actor in costume 176", 34, 0, false, 176, 2},
      {"34, both", 34, 55, false, 176, 1},
      {"34, neither", 34, 0, false, 5, -1},
      {"29, script 41", 29, 41, false, 0, 1},
      {"29, bit 198", 29, 0, true, 0, 2},
      {"29, neither", 29, 7, false, 0, -1},
      {"1, always", 1, 0, false, 0, 0},
      {"2, no commentary", 2, 0, false, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTrackerSnapshot s;
    s.room = c.room;
    s.currentScript = c.script;
    if (c.bit198) s.bitVariables.insert(198);
    if (c.costume != 0) s.costumes.push_back(c.costume);
    const int32_t row = CommentaryTracker::FindRoomRow(s);
    if (c.variant < 0) {
      EXPECT_EQ(row, -1);
    } else {
      ASSERT_GE(row, 0);
      EXPECT_EQ(CommentaryTracker::RowRoom(row), c.room);
      EXPECT_EQ(CommentaryTracker::RowVariant(row), c.variant);
    }
  }
}

// Room 9's trigger (its script 20 waiting) starts node 17 by itself when the
// player chose commentary; otherwise it is only offered.
TEST_F(TrackerFixture, RoomNinesTriggerStartsNodeSeventeenWhenCommentaryIsOn) {
  for (const uint8_t on : {0, 1}) {
    SCOPED_TRACE(on ? "on" : "off");
    tracker.Reset();
    host.audio = CommentaryAudio();
    host.options.SetCommentary(on);
    host.parts[{1017, 1, 0}] = "seventeen";
    snapshot.room = 9;
    snapshot.currentScript = 20;
    snapshot.waiting = true;
    tracker.Update();
    EXPECT_EQ(tracker.GetPoint(), 17);
    EXPECT_EQ(tracker.IsPlaying(), on != 0);
    EXPECT_EQ(host.audio.played, on ? std::vector<std::string>{"seventeen"} : std::vector<std::string>{});
  }
}

// The parts of a point play one after another, each from the speech table
// entry 1000 + node; one the table lacks is passed over in the same frame, so
// no frame shows an empty band for it; after the last the commentary stops.
TEST_F(TrackerFixture, PartsPlayInTurnAndAMissingOneIsSkipped) {
  snapshot.room = 33;  // four parts
  host.parts[{1033, 0, 0}] = "a";
  host.parts[{1033, 0, 2}] = "c";
  host.parts[{1033, 0, 3}] = "d";
  tracker.Start();
  tracker.Update();
  EXPECT_EQ(tracker.GetPart(), 0);
  EXPECT_EQ(tracker.GetLength(), 4000u);
  EXPECT_STREQ(tracker.GetSubtitle().CStr(), "a");
  tracker.Update();  // still playing: nothing new
  EXPECT_EQ(host.audio.played.size(), 1u);

  host.audio.playing = false;
  tracker.Update();
  EXPECT_EQ(tracker.GetPart(), 2);
  EXPECT_STREQ(tracker.GetSubtitle().CStr(), "c");
  EXPECT_EQ(host.audio.played, (std::vector<std::string>{"a", "c"}));
  host.audio.playing = false;
  tracker.Update();
  host.audio.playing = false;
  tracker.Update();
  EXPECT_FALSE(tracker.IsPlaying()) << "the sequence is over";
  EXPECT_EQ(tracker.GetPart(), -1);
}

// The hall's opening sequence runs on for 64 parts, most of which wait for
// later rooms; where the speech table ends early, the frame after its last
// part ends the commentary: no empty band, no part waiting paused, and the
// music back up at once.
TEST_F(TrackerFixture, ASequenceTheSpeechTableEndsEarlyStopsAfterItsLastPart) {
  host.options.SetMusicVolume(80.0f);
  host.options.SetEffectsVolume(0.0f);
  snapshot.room = 1;
  host.parts[{1001, 0, 0}] = "a";
  host.parts[{1001, 0, 1}] = "b";
  host.parts[{1001, 0, 2}] = "c";
  tracker.Start();
  for (const char* part : {"a", "b", "c"}) {
    host.audio.playing = false;
    tracker.Update();
    ASSERT_STREQ(tracker.GetSubtitle().CStr(), part);
  }
  host.audio.writes.clear();
  host.audio.playing = false;
  tracker.Update();
  EXPECT_FALSE(tracker.IsPlaying()) << "part " << tracker.GetPart() << " of variant " << tracker.GetVariant();
  EXPECT_FALSE(host.audio.paused) << "a part the table lacks waits paused";
  EXPECT_EQ(host.audio.writes, (std::vector<std::string>{"music 80", "speech 100"}));
  EXPECT_EQ(host.audio.played, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(tracker.GetPoint(), 1) << "the hall still offers its point";
}

// The opening sequence's later parts wait paused until the player reaches
// their room.
TEST_F(TrackerFixture, APartBeyondThePlayersRoomWaitsPaused) {
  snapshot.room = 1;
  host.parts[{1001, 1, 11}] = "later";
  tracker.Start();
  // The parts before it are missing: each frame moves on by one.
  tracker.Update();
  for (int i = 0; i < 40 && !(tracker.GetVariant() == 1 && tracker.GetPart() == 11); ++i) {
    host.audio.playing = false;
    tracker.Update();
  }
  ASSERT_EQ(tracker.GetVariant(), 1);
  ASSERT_EQ(tracker.GetPart(), 11);
  EXPECT_TRUE(host.audio.paused) << "played before its room";
  snapshot.room = 4;
  tracker.Update();
  EXPECT_FALSE(host.audio.paused);
}

// While commentary mode is on the music and effects drop to 10 percent (at
// most) and the speech too; off they come back. The client hears of each
// volume only when it changes.
TEST_F(TrackerFixture, DuckingWritesEachVolumeOnlyWhenItChanges) {
  host.options.SetMusicVolume(80.0f);
  host.options.SetEffectsVolume(0.0f);
  snapshot.room = 33;
  host.parts[{1033, 0, 0}] = "a";
  tracker.Update();
  // The client's speech volume starts at 1, not at the 100 of no ducking.
  EXPECT_EQ(host.audio.writes, (std::vector<std::string>{"music 80", "sfx 0", "speech 100"}));
  host.audio.writes.clear();
  tracker.Start();
  tracker.Update();
  tracker.Update();
  EXPECT_EQ(host.audio.writes, (std::vector<std::string>{"music 10", "speech 10"}));
  host.audio.writes.clear();
  tracker.Stop();
  tracker.Update();
  EXPECT_EQ(host.audio.writes, (std::vector<std::string>{"music 80", "speech 100"}));
}

}  // namespace
