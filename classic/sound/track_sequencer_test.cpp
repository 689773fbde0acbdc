/*
 * Exercises the sequencer through sound commands, with tracks written as short text sources or,
 * for broken ones, as raw bytes. A test plays a track, steps the timer, and compares the recorded
 * MIDI bytes, the host calls and the sequencer's state with values worked out by hand. Play
 * discards what starting the sound recorded, so each check sees what came after it. Positions in
 * the sources are plain ticks or beat:tick with beats from 1, so 2:0 is tick 480.
 */
#include "classic/sound/track_sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "classic/sound/sound_format.h"
#include "classic/sound/sound_test_fixture.h"
#include "tools/classic/sound_source.h"

namespace vrask {
namespace {

using sound_test::Cue;
using sound_test::SoundFixture;
using Bytes = std::vector<uint8_t>;
namespace sf = sound_format;

constexpr int kStart = 8, kStatus = 13;
constexpr int kMusic = 256;

// Adds to the fixture a way to start a track, to step to a tick, and to pick struck notes out of
// the MIDI bytes.
class TrackSequencerTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ASSERT_NE(StartUp(), -1);
  }
  void Play(const std::string& source, int sound = 1) {
    Music(sound, source);
    ASSERT_EQ(SoundCommand(kStart, sound), 0);
    TakeMidi();
    TakeCalls();
  }
  const TrackSequencer& Seq(int s = 0) { return soundSystem().sequencer.sequencers[s]; }
  // Steps until the sequencer's position passes the tick (an event there is then dispatched).
  void StepPast(int64_t tick) {
    // The guard ends the loop when the position no longer moves, as after a stop or at speed 0.
    // The position may overshoot the tick, because a period at the default tempo moves 2 or 3
    // ticks.
    for (int guard = 0; Seq().totalTicks <= tick && guard < 100000; ++guard) Step();
  }
  int M(int command, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, int a5 = 0, int a6 = 0) {
    return SoundCommand(kMusic + command, a1, a2, a3, a4, a5, a6);
  }
  // Notes struck on the percussion channel in the recorded bytes.
  static std::vector<int> PercussionNotes(const Bytes& bytes) {
    // Data bytes stay below 0x80, so 0x99 can only be a status byte. In these tests, notes on a
    // channel without a program event come out under it.
    std::vector<int> notes;
    for (size_t i = 0; i + 2 < bytes.size(); ++i) {
      if (bytes[i] == 0x99) notes.push_back(bytes[i + 1]);
    }
    return notes;
  }
};

TEST_F(TrackSequencerTest, ATempoOf500000Moves288TicksAPeriodAndSpeedScalesIt) {
  Play("track\n0 on ch=0 key=1 vel=1\n20:0 end\n");
  EXPECT_EQ(Seq().baseIncrement, 188743);  // 45,000 x 65,536 / 15,625
  EXPECT_EQ(Seq().increment, 188743);
  // After 166 periods the position is tick 478, still in beat 1; the next one brings it to 480,
  // which is beat 2, tick 0.
  Step(166);  // 166 x 2.88 = 478 ticks
  EXPECT_EQ(M(0, 1, 7), 1);
  Step();
  EXPECT_EQ(M(0, 1, 7), 2);  // one beat about every 500 ms
  EXPECT_EQ(M(0, 1, 8), 0);
  // Half speed gives 188743 x 64 / 128 = 94371 with the half dropped, and that loss is why the cue
  // reports 0.499997 instead of 0.5.
  ASSERT_EQ(M(6, 1, 64), 0);
  EXPECT_EQ(Seq().increment, 94371);
  ASSERT_EQ(M(6, 1, 0), 0);  // speed 0 freezes the position
  const int64_t frozen = Seq().totalTicks;
  Step(50);
  EXPECT_EQ(Seq().totalTicks, frozen);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Cue("SetMusicCueSpeed", 0, 1, "0.499997"),
                                                   Cue("SetMusicCueSpeed", 0, 1, "0.000000")}));
}

TEST_F(TrackSequencerTest, TempoEventsChangeTheIncrementUnlessTheyCannotBeUsed) {
  struct Case {
    const char* name;
    const char* event;
    int tempo;
  } cases[] = {
      {"a tempo of 250,000", "1 tempo value=250000", 250000},
      {"a tempo that would halve to 0", "1 tempo value=31", 500000},
      {"a tempo event of length 2", "1 meta type=0x51 hex=0102", 500000},
  };
  // The first event sits at tick 1, where the start places the position, so two periods are enough
  // to dispatch it. The later note keeps the track from ending before the status check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(std::string("track\n") + c.event + "\n5:0 on ch=0 key=1 vel=1\n");
    Step(2);
    EXPECT_EQ(Seq().tempo, c.tempo);
    EXPECT_EQ(SoundCommand(kStatus, 1), 1);  // still playing
    SoundCommand(9, 1);
  }
  // setTempo is called here directly and not through SoundCommand, so the test takes the lock
  // itself.
  SoundLockGuard guard;
  EXPECT_EQ(setTempo(0, 31), -1);
  EXPECT_EQ(setTempo(0, 32), 0);  // 1,440,000 / 32 halves to 45,000 / 1
  EXPECT_EQ(Seq().baseIncrement, 45000LL * 65536);
}

TEST_F(TrackSequencerTest, AnEventAtTheJumpTargetIsDispatchedInTheFollowingPeriod) {
  Play("track\n0 on ch=0 key=1 vel=1\n2:0 on ch=0 key=2 vel=1\n3:0 on ch=0 key=3 vel=1\n");
  // The jump comes before any step, so note 1 at tick 0 is never struck. The target is tick 480,
  // exactly the time of note 2, which therefore waits for the next period.
  ASSERT_EQ(M(7, 1, 0, 2, 0), 0);
  EXPECT_TRUE(TakeMidi().empty());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Cue("JumpMusicCue", 0, 1, "0 499.999969")}));
  Step();
  EXPECT_EQ(PercussionNotes(TakeMidi()), (std::vector<int>{2}));
}

TEST_F(TrackSequencerTest, JumpsForwardSkipAndJumpsBackReplay) {
  Play("track\n0 on ch=0 key=1 vel=1\n2:0 on ch=0 key=2 vel=1\n3:0 on ch=0 key=3 vel=1\n4:0 on ch=0 key=4 vel=1\n"
       "5:0 on ch=0 key=5 vel=1\n6:0 on ch=0 key=6 vel=1\n");
  StepPast(480);
  EXPECT_EQ(PercussionNotes(TakeMidi()), (std::vector<int>{1, 2}));
  // Beat 4, tick 100 is tick 1540: past notes 3 and 4 at 960 and 1440, and before note 5 at 1920.
  ASSERT_EQ(M(7, 1, 0, 4, 100), 0);  // forward in the track: 3 and 4 are skipped
  StepPast(1920);
  EXPECT_EQ(PercussionNotes(TakeMidi()), (std::vector<int>{5}));
  ASSERT_EQ(M(7, 1, 0, 2, 0), 0);  // back: the track is read again from its start
  StepPast(960);
  EXPECT_EQ(PercussionNotes(TakeMidi()), (std::vector<int>{2, 3}));
  EXPECT_EQ(M(7, 1, 1, 1, 0), -1);  // no second track
  EXPECT_EQ(M(7, 1, 0, 9, 0), -1);  // past the end of the track
  EXPECT_EQ(M(0, 1, 7), 3);          // the refused jumps left the position alone
}

TEST_F(TrackSequencerTest, ALoopJumpsBackItsCountAndThenPlaysOn) {
  Play("track\n0 on ch=0 key=1 vel=1\n2:0 on ch=0 key=2 vel=1\n6:0 on ch=0 key=6 vel=1\n9:0 end\n");
  EXPECT_EQ(M(9, 1, 2, 3, 0, 3, 0), -1);  // the end must lie two beats past the start
  // Beat 5 begins at tick 1920, before note 6 at 2400, so that note is heard once the two jumps
  // are spent.
  ASSERT_EQ(M(9, 1, 2, 1, 0, 5, 0), 0);
  EXPECT_EQ(M(0, 1, 9), 2);
  Step(2250);  // two passes of four beats, then 6,480 - 3,840 ticks into the third: past beat 6
  EXPECT_EQ(PercussionNotes(TakeMidi()), (std::vector<int>{1, 2, 1, 2, 1, 2, 6}));
  EXPECT_EQ(M(0, 1, 9), 0);
}

TEST_F(TrackSequencerTest, HookMessagesFireByTheirIdAndShortIdsOnlyOnce) {
  Play("track\n"
       "1:0 transpose-hook id=0 relative=0 semitones=1\n"
       "2:0 transpose-hook id=5 relative=0 semitones=2\n"
       "3:0 transpose-hook id=5 relative=0 semitones=3\n"
       "4:0 transpose-hook id=200 relative=0 semitones=4\n"
       "5:0 transpose-hook id=200 relative=0 semitones=-5\n"
       "9:0 end\n");
  // Stores 5 as the id for the transpose hook; parameter 19 reads it back below. The hook with id
  // 5 in beat 3 then finds 0 stored and changes nothing.
  ASSERT_EQ(M(12, 1, 1, 5), 0);
  StepPast(0);
  EXPECT_EQ(M(0, 1, 3), 1);  // id 0 always fires
  StepPast(480);
  EXPECT_EQ(M(0, 1, 3), 2);  // id 5 matches the stored 5 and clears it
  EXPECT_EQ(M(0, 1, 19), 0);
  StepPast(960);
  EXPECT_EQ(M(0, 1, 3), 2);
  ASSERT_EQ(M(12, 1, 1, 200), 0);
  StepPast(1440);
  StepPast(1920);
  // The transposition of -5 is read back as an unsigned byte, 256 - 5 = 251.
  EXPECT_EQ(M(0, 1, 3), 251);  // ids from 128 up stay: both fired
  EXPECT_EQ(M(0, 1, 19), 200);
}

TEST_F(TrackSequencerTest, AJumpHookIsIgnoredWhileScanning) {
  // Id 0 fires whatever is stored, so scan mode alone can hold this hook back.
  const std::string track = "track\n10 jump-hook id=0 track=0 beat=9 tick=0\n100 on ch=0 key=2 vel=1\n9:0 on ch=0 key=9 vel=1\n";
  Play(track);
  StepPast(10);
  EXPECT_EQ(M(0, 1, 7), 9);  // played: the hook jumps
  SoundCommand(9, 1);
  Play(track);
  ASSERT_EQ(M(8, 1, 0, 1, 50), 0);  // scanning over the hook to tick 50
  EXPECT_EQ(M(0, 1, 7), 1);
  StepPast(100);
  EXPECT_EQ(PercussionNotes(TakeMidi()), (std::vector<int>{2}));
}

TEST_F(TrackSequencerTest, MessagesOf256BytesOrMoreAreIgnored) {
  auto markers = [](int count) {
    std::string hex = "7D4000";
    for (int i = 0; i < count; ++i) hex += "01";
    return "track\n0 sysex hex=" + hex + "F7\n1:0 end\n";
  };
  // Three leading bytes, the markers and the closing byte make 251 + 4 = 255 and 252 + 4 = 256.
  for (int count : {251, 252}) {  // message sizes 255 and 256
    SCOPED_TRACE(count);
    // These commands tie marker 1 of sound 1 to starting sound 2, so the status of sound 2 shows
    // whether the message was read.
    ASSERT_EQ(M(14, 1, 1), 0);
    ASSERT_EQ(M(15, kStart, 2), 0);
    ASSERT_EQ(M(15, -1), 0);
    Music(2, "track\n0 on ch=0 key=1 vel=1\n5:0 end\n");
    Play(markers(count));
    Step();
    EXPECT_EQ(SoundCommand(kStatus, 2), count == 251 ? 1 : 2);
    SoundCommand(11);
  }
}

TEST_F(TrackSequencerTest, ABrokenTrackStopsItsPlayer) {
  // Builds the sound from raw bytes, so that a track can break off or hold an invalid event.
  auto raw = [](Bytes track) {
    Bytes list = classic_builder::MakeSoundChunk(sf::kTagMDhd, {0, 1, 1, 0xE0});
    const Bytes chunk = classic_builder::MakeSoundChunk(sf::kTagMTrk, track);
    list.insert(list.end(), chunk.begin(), chunk.end());
    return classic_builder::MakeSoundContents(list);
  };
  struct Case {
    const char* name;
    Bytes track;
  } cases[] = {
      {"no end", {0, 0x99, 1, 1}},
      {"a delta of five bytes", {0, 0x99, 1, 1, 0x81, 0x80, 0x80, 0x80, 0x00, 0x99, 2, 2}},
      {"a system-exclusive event past the track", {0, 0xF0, 0x20, 0x7D, 0x40}},
      {"a meta event past the track", {0, 0xFF, 0x01, 0x10, 'a'}},
      {"a data byte for a status", {0, 0x40, 0x10}},
      {"status 0xF4", {0, 0xF4}},
      {"a note cut by the end", {0, 0x99, 0x3C}},
      {"an empty track", {}},
  };
  // The empty track has no first delta and already fails to start. The others start and must stop
  // within three periods.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.Set(1, raw(c.track));
    const int started = SoundCommand(kStart, 1);
    if (started == 0) Step(3);
    EXPECT_EQ(SoundCommand(kStatus, 1), 0);
    SoundCommand(9, 1);
  }
}

TEST_F(TrackSequencerTest, NotesSoundingAtAJumpAreReleasedWhenTheOldPositionWouldHaveReleasedThem) {
  // Track 0: a melodic note 60 from tick 0 to tick 960. Track 1: nothing for 60.
  Play("track\n0 program ch=0 value=1\n0 on ch=0 key=60 vel=100\n960 off ch=0 key=60\n5:0 end\n"
       "track\n0 on ch=1 key=1 vel=1\n20:0 end\n");
  // Goes past tick 99 so that note 60 is sounding and its release still lies ahead.
  StepPast(99);
  TakeMidi();
  const int64_t at = Seq().totalTicks;
  ASSERT_EQ(M(7, 1, 1, 1, 0), 0);
  const HeldNoteList active = soundSystem().sequencer.activeNotes;
  ASSERT_GE(active.head, 0);
  EXPECT_EQ(soundSystem().sequencer.heldNotes[active.head].offTime, 960 - at);
  // The release comes after 960 - at more ticks of the new track.
  const Bytes off = {0x80, 60, 64};
  // The jump set the position to 0, so ticks in the new track equal ticks since the jump. The
  // margin of 3 on both sides allows for a period that moves up to 3 ticks.
  StepPast(960 - at - 3);
  Bytes bytes = TakeMidi();
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), off.begin(), off.end()), bytes.end());
  StepPast(960 - at + 3);
  bytes = TakeMidi();
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), off.begin(), off.end()), bytes.end());
}

TEST_F(TrackSequencerTest, ANoteStruckAgainAfterTheJumpIsNotReleasedByTheOldPosition) {
  Play("track\n0 program ch=0 value=1\n0 on ch=0 key=60 vel=100\n960 off ch=0 key=60\n5:0 end\n"
       "track\n0 program ch=0 value=1\n100 on ch=0 key=60 vel=90\n20:0 end\n");
  StepPast(99);
  ASSERT_EQ(M(7, 1, 1, 1, 0), 0);
  // The release was due about 860 ticks after the jump, but the new track strikes 60 after 100, so
  // no node reaches the active list.
  EXPECT_LT(soundSystem().sequencer.activeNotes.head, 0);  // struck at 100, before its old end
}

TEST_F(TrackSequencerTest, AScanningJumpStrikesTheHeldNotesAgainAtVelocity80) {
  Play("track\n0 program ch=0 value=1\n0 program ch=1 value=2\n"
       "0 on ch=1 key=64 vel=100\n10 on ch=0 key=60 vel=100\n20 on ch=0 key=62 vel=100\n30 off ch=0 key=62\n"
       "5:0 end\n");
  // The target at tick 40 lies after the release of 62 at tick 30, so 60 and 64 are the notes left
  // to strike.
  ASSERT_EQ(M(8, 1, 0, 1, 40), 0);
  const Bytes bytes = TakeMidi();
  // Channels silenced, the programs (they take effect while scanning), then 60 on channel 0 and 64 on channel 1.
  ASSERT_GE(bytes.size(), 6u);
  // Key 60 comes before 64 although 64 was struck first in the track, since the notes go out in
  // key order.
  EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{0x90, 60, 80, 0x91, 64, 80}));
  EXPECT_EQ(Seq().totalTicks, 40);
  EXPECT_EQ(M(8, 1, 3, 1, 0), -1);  // no such track
}

}  // namespace
}  // namespace vrask
