/*
 * Drives the music driver through numbered sound commands and checks what it answers, what its
 * state holds and which calls reach the audio client. Every test starts from a started system with
 * nine long sounds loaded, and some replace a sound with a track that has markers. Starting a
 * sound takes a player, and later commands name the sound while the assertions often look at the
 * player's index. Time moves on only through Step, so parts, markers and fades show their effect
 * only after enough periods have been stepped.
 */
#include "classic/sound/music_driver.h"

#include <gtest/gtest.h>

#include "classic/sound/sound_format.h"
#include "classic/sound/sound_test_fixture.h"

namespace vrask {
namespace {

using sound_test::Cue;
using sound_test::SoundFixture;
using Calls = std::vector<std::string>;

// General sound commands, passed as they are; the music driver's own are offsets from kMusic and
// go through M.
constexpr int kStart = 8, kStop = 9, kStopAll = 11, kStatus = 13, kSetGroup = 16, kGroupLimit = 18;
constexpr int kMusic = 256;
enum MusicCommand {
  kParameter = 0, kPriority = 1, kVolume = 2, kPan = 3, kTranspose = 4, kDetune = 5, kSpeed = 6, kJump = 7,
  kPartOn = 11, kHook = 12, kFade = 13, kTrigger = 14, kDefer = 15, kClearQueue = 16, kQueueQuery = 23, kHandOver = 25,
};

// A long note: the track plays for 100 beats.
constexpr char kLong[] = "track\n0 note ch=0 key=60 vel=90 len=48000\n";

// Loads one sound more than there are players, so a test can fill all eight and still have a
// newcomer. The calls recorded during start-up are dropped, so the exact call lists below hold
// only what a test caused.
class MusicDriverTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    for (int sound = 1; sound <= 9; ++sound) Music(sound, kLong);
    ASSERT_NE(StartUp(), -1);
    TakeCalls();
  }
  // Takes a player index, not a sound number: in a fresh test the first sound started sits on
  // player 0, the second on player 1. The reference shows live state, so a value needed after a
  // later command must be copied first.
  const SequencePlayer& Player(int p) { return soundSystem().music.players[p]; }
  int M(int command, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, int a5 = 0, int a6 = 0, int a7 = 0) {
    return SoundCommand(kMusic + command, a1, a2, a3, a4, a5, a6, a7);
  }
};

TEST_F(MusicDriverTest, ANinthStartTakesTheLastPlayerOfTheLowestPriorityNotAbove128) {
  for (int sound = 1; sound <= 8; ++sound) ASSERT_EQ(SoundCommand(kStart, sound), 0);
  ASSERT_EQ(SoundCommand(kStart, 9), 0);
  // All eight stand at the default priority 128, and the tie goes to the highest index.
  EXPECT_EQ(Player(7).sound, 9);
  EXPECT_EQ(SoundCommand(kStatus, 8), 0);
  for (int sound = 1; sound <= 7; ++sound) EXPECT_EQ(SoundCommand(kStatus, sound), 1);
  for (int sound = 1; sound <= 7; ++sound) ASSERT_EQ(M(kPriority, sound, 129), 0);
  ASSERT_EQ(M(kPriority, 9, 129), 0);
  EXPECT_EQ(SoundCommand(kStart, 8), -1);  // all eight above 128
  ASSERT_EQ(M(kPriority, 3, 10), 0);
  ASSERT_EQ(SoundCommand(kStart, 8), 0);  // takes sound 3's player
  EXPECT_EQ(Player(2).sound, 8);
}

TEST_F(MusicDriverTest, PlayerCommandsNeedExactlyOnePlayerOfTheSound) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  EXPECT_EQ(M(kVolume, 1, 100), 0);
  ASSERT_EQ(SoundCommand(kStart, 1), 0);  // a second player of sound 1
  // Commands name their player by sound number, so two players of one sound are as much a failure
  // as none. Stop differs: it takes every player of the sound.
  for (int command : {kParameter, kPriority, kVolume, kPan, kTranspose, kDetune, kSpeed, kJump, kPartOn, kHook, kFade}) {
    EXPECT_EQ(M(command, 1, 1, 0, 1, 0), -1) << command;
  }
  EXPECT_EQ(M(kVolume, 2, 100), -1);  // none
  EXPECT_EQ(SoundCommand(kStop, 1), 0);  // stops both
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
  EXPECT_EQ(SoundCommand(kStop, 1), -1);
  for (int command = 17; command <= 21; ++command) EXPECT_EQ(M(command, 1), -1);
  EXPECT_EQ(M(24), 0);
  // 256 + 26 is 282, one past the driver's last command, 281.
  EXPECT_EQ(M(26), -1);
}

TEST_F(MusicDriverTest, ParametersReadBackAsTheyAreKept) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(M(kTranspose, 1, 0, -3), 0);
  ASSERT_EQ(M(kPan, 1, -5), 0);
  ASSERT_EQ(M(kDetune, 1, -2), 0);
  ASSERT_EQ(M(kPriority, 1, 90), 0);
  ASSERT_EQ(M(kVolume, 1, 80), 0);
  ASSERT_EQ(M(kHook, 1, 0, 7), 0);
  ASSERT_EQ(M(kHook, 1, 3, 9, 16), 0);  // part-volume hooks of every channel
  ASSERT_EQ(M(kHook, 1, 4, 11, 2), 0);
  EXPECT_EQ(M(kHook, 1, 6, 1, 0), -1);
  ASSERT_EQ(M(kSpeed, 1, 64), 0);
  Step();  // the note on channel 0 makes a part
  // Signed settings read back as unsigned bytes: pan -5 gives 251, transpose -3 gives 253, detune
  // -2 gives 254. Hooks of kind 0 to 4 read back at parameters 18 to 22. Part parameters answer
  // 129 where the channel has no part, and channel 16 or an unknown parameter gives -1.
  struct Case {
    int parameter, channel, value;
  } cases[] = {
      {0, 0, 90},  {1, 0, 80},  {2, 0, 251}, {3, 0, 253}, {4, 0, 254}, {5, 0, 64}, {6, 0, 0},  {7, 0, 1},
      {9, 0, 0},   {10, 0, 1},  {12, 0, 1},  {14, 0, 1},  {15, 0, 127}, {16, 0, 255}, {17, 0, 0},
      {14, 5, 129}, {15, 5, 129}, {16, 5, 129}, {17, 5, 129},  // no part on channel 5
      {18, 0, 7},  {19, 0, 0},  {21, 4, 9},  {22, 2, 11}, {22, 3, 0},
      {14, 16, -1}, {21, 16, -1}, {24, 0, -1}, {-1, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(M(kParameter, 1, c.parameter, c.channel), c.value) << c.parameter << " " << c.channel;
  EXPECT_EQ(M(kTranspose, 1, 0, 25), -1);
  EXPECT_EQ(M(kTranspose, 1, 2, 1), -1);
  EXPECT_EQ(M(kVolume, 1, 128), -1);
  // The sum 9 lies outside the range, so an octave comes off: 9 - 12 = -3, which reads as 253. The
  // next step, -3 + 5 = 2, fits and is kept.
  ASSERT_EQ(M(kTranspose, 1, 1, 12), 0);  // relative: -3 + 12 wraps into -7..7
  EXPECT_EQ(M(kParameter, 1, 3, 0), 253);
  ASSERT_EQ(M(kTranspose, 1, 1, 5), 0);
  EXPECT_EQ(M(kParameter, 1, 3, 0), 2);
}

TEST_F(MusicDriverTest, AGroupAtItsLimitLosesItsLowestPlayerToTheNewcomer) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(SoundCommand(kStart, 2), 0);
  ASSERT_EQ(SoundCommand(kGroupLimit, 3, 1), 0);
  ASSERT_EQ(SoundCommand(kSetGroup, 1, 3), 0);
  EXPECT_EQ(Player(0).group, 3);
  // The group already holds its one allowed player, so sound 1 has to go before sound 2 can enter.
  ASSERT_EQ(SoundCommand(kSetGroup, 2, 3), 0);
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);  // stopped before sound 2 joined
  EXPECT_EQ(Player(1).group, 3);
  EXPECT_EQ(SoundCommand(kSetGroup, 2, 3), -1);  // no player of it outside the group
  // Without a limit below 8 a player just changes group, and its volume follows the group's.
  ASSERT_EQ(SoundCommand(17, 4, 63), 63);
  ASSERT_EQ(SoundCommand(kSetGroup, 2, 4), 0);
  EXPECT_EQ(Player(1).effectiveVolume, 63 * 128 / 128);  // group volume (63 + 1) x 127 / 128 = 63
  // A full group under a full master leaves a full player full.
  ASSERT_EQ(SoundCommand(17, 5, 127), 127);
  ASSERT_EQ(SoundCommand(kSetGroup, 2, 5), 0);
  EXPECT_EQ(Player(1).effectiveVolume, 127);
  ASSERT_EQ(M(kVolume, 2, 126), 0);
  EXPECT_EQ(Player(1).effectiveVolume, 126);  // 127 x (126 + 1) / 128
}

TEST_F(MusicDriverTest, AFadeToZeroStopsThePlayerAtItsLastStep) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(M(kVolume, 1, 100), 0);
  ASSERT_EQ(M(kFade, 1, 0, 60), 0);
  // 60 steps of 16,667 us need 334 periods of 3,000 us; after 333 there were 59:
  // 100 - 59 - floor(59 x 40 / 60) = 2.
  Step(333);
  EXPECT_EQ(Player(0).volume, 2);
  EXPECT_EQ(SoundCommand(kStatus, 1), 1);
  // The delta of -100 over 60 steps is -1 a step with remainder 40. Before the last step the
  // volume is 2 and the accumulator 20; adding 40 reaches 60, so the step takes 2 and lands on 0,
  // which stops the player.
  Step();
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
}

TEST_F(MusicDriverTest, AFadeToTheCurrentVolumeOnlyCountsDown) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(M(kFade, 1, 127, 3), 0);
  TakeCalls();
  // 20 periods are 60,000 us and three steps need 50,001. With a delta of 0 no step changes the
  // volume, so the fade runs out without setting it.
  Step(20);  // more than 3 fade steps
  EXPECT_FALSE(soundSystem().music.fades[0].active);
  for (const std::string& call : TakeCalls()) EXPECT_EQ(call.find("SetMusicCueVolume"), std::string::npos) << call;
  EXPECT_EQ(M(kFade, 1, 50, -1), -1);
  ASSERT_EQ(M(kFade, 1, 300, 0), 0);  // a target above 127 is the full volume, at once
  EXPECT_EQ(Player(0).volume, 127);
  ASSERT_EQ(M(kFade, 1, 20, 0), 0);
  EXPECT_EQ(Player(0).volume, 20);
  // A duration of 0 skips the fade slots and sets the volume directly, so even 127 on top of 127
  // is reported. The second value is 20 / 127.
  EXPECT_EQ(TakeCalls(), (Calls{Cue("SetMusicCueVolume", 0, 1, "1.000000"), Cue("SetMusicCueVolume", 0, 1, "0.157480")}));
}

TEST_F(MusicDriverTest, DeferredCommandsRunInOrderWhenTheTrackReachesTheirMarker) {
  // Two markers with the same number, so the first can pass while the trigger is open and the
  // second can fire it.
  Music(1, "track\n0 marker ids=4\n5 marker ids=4\n1:0 note ch=0 key=60 vel=90 len=48000\n");
  ASSERT_EQ(SoundCommand(kStart, 3), 0);
  ASSERT_EQ(M(kDefer, 8, 2), -1);  // a command needs a trigger first
  ASSERT_EQ(M(kTrigger, 1, 4), 0);
  ASSERT_EQ(M(kDefer, kStart, 2), 0);
  ASSERT_EQ(M(kDefer, kStop, 3), 0);
  EXPECT_EQ(SoundCommand(kStatus, 2), 2);  // its start waits for the marker
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  Step();  // tick 0: marker 4 while the trigger is still open does nothing
  EXPECT_EQ(SoundCommand(kStatus, 2), 2);
  // Command -1 adds no item: it closes the trigger and counts it as pending.
  ASSERT_EQ(M(kDefer, -1), 0);
  EXPECT_EQ(M(kQueueQuery, 0), 1);
  EXPECT_EQ(M(kQueueQuery, 1), 1);
  EXPECT_EQ(M(kQueueQuery, 2), 4);
  Step(2);  // tick 5: marker 4 again
  EXPECT_EQ(SoundCommand(kStatus, 2), 1);
  EXPECT_EQ(SoundCommand(kStatus, 3), 0);
  EXPECT_EQ(M(kQueueQuery, 0), 0);
  EXPECT_EQ(M(kQueueQuery, 1), -1);
  EXPECT_EQ(M(kQueueQuery, 2), 255);
  EXPECT_EQ(M(kQueueQuery, 3), -1);
}

TEST_F(MusicDriverTest, AStopAllFromTheQueueClearsItAndWhatFollowsIsNotRun) {
  Music(1, "track\n0 marker ids=1\n1:0 note ch=0 key=60 vel=90 len=48000\n");
  ASSERT_EQ(M(kTrigger, 1, 1), 0);
  ASSERT_EQ(M(kDefer, kStopAll), 0);
  ASSERT_EQ(M(kDefer, kStart, 2), 0);
  ASSERT_EQ(M(kDefer, -1), 0);
  // The marker sits at tick 0 and comes once, so the trigger must be filled and closed before the
  // track starts.
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  Step();
  // The stop-all empties the queue while it is being run. The loop must then leave without moving
  // the head on, or head 1 and tail 0 would look like a full ring.
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
  EXPECT_EQ(SoundCommand(kStatus, 2), 0);
  EXPECT_EQ(M(kQueueQuery, 1), -1);
}

TEST_F(MusicDriverTest, TheQueueHoldsSixtyThreeItems) {
  ASSERT_EQ(M(kTrigger, 1, 1), 0);
  // One trigger and 62 commands make 63. The 64th slot stays empty because equal head and tail
  // mean an empty queue.
  for (int i = 1; i < 63; ++i) ASSERT_EQ(M(kDefer, kStart, 2), 0) << i;
  EXPECT_EQ(M(kDefer, kStart, 2), -1);
  EXPECT_EQ(M(kTrigger, 5, 5), -1);
  EXPECT_EQ(M(kQueueQuery, 1), 1);  // the refused items left the queue as it was
  EXPECT_EQ(M(kClearQueue), 0);
  EXPECT_EQ(M(kQueueQuery, 1), -1);
}

TEST_F(MusicDriverTest, AHandOverGivesThePartsAndSettingsButKeepsTheJumpAndTransposeHooks) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(SoundCommand(kStart, 2), 0);
  // Parts come into being when a note plays, so without this step there would be nothing to hand
  // over.
  Step();  // each plays its note: a part on channel 0 each
  ASSERT_EQ(M(kVolume, 1, 50), 0);
  ASSERT_EQ(M(kPan, 1, 20), 0);
  ASSERT_EQ(M(kHook, 1, 0, 11), 0);
  ASSERT_EQ(M(kHook, 1, 2, 12, 0), 0);
  ASSERT_EQ(M(kHook, 2, 0, 21), 0);
  // Copied now, because the hand-over leaves player 0 with no parts.
  const int8_t partsOfOne = Player(0).parts;
  EXPECT_EQ(M(kHandOver, 1, 3), -1);  // sound 3 does not play
  ASSERT_EQ(M(kHandOver, 1, 2), 0);
  EXPECT_EQ(Player(1).parts, partsOfOne);
  EXPECT_EQ(soundSystem().port.parts[partsOfOne].owner, 1);
  EXPECT_EQ(Player(1).volume, 50);
  EXPECT_EQ(Player(1).pan, 20);
  // The jump hook keeps sound 2's own 21, while the part-on hook below takes over sound 1's 12.
  EXPECT_EQ(M(kParameter, 2, 18, 0), 21);
  EXPECT_EQ(M(kParameter, 2, 20, 0), 12);
  EXPECT_EQ(Player(0).parts, -1);
  ASSERT_EQ(SoundCommand(kStop, 1), 0);  // the old player has nothing to release
  EXPECT_EQ(soundSystem().port.parts[partsOfOne].owner, 1);
}

TEST_F(MusicDriverTest, StartAndStopAreReportedToTheAudioClient) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(SoundCommand(kStop, 1), 0);
  ASSERT_EQ(SoundCommand(kStart, 2), 0);
  ASSERT_EQ(SoundCommand(kStopAll), 0);
  const std::string speed = "1.000000";
  // The whole list is compared, so order and repeats count: each start reports its speed twice,
  // and stop-all ends the playing cue before the general call.
  EXPECT_EQ(TakeCalls(), (Calls{Cue("StartMusicCue", 0, 1), Cue("SetMusicCueSpeed", 0, 1, speed),
                                Cue("SetMusicCueSpeed", 0, 1, speed), Cue("StopMusicCue", 0, 1),
                                Cue("StartMusicCue", 0, 2), Cue("SetMusicCueSpeed", 0, 2, speed),
                                Cue("SetMusicCueSpeed", 0, 2, speed), Cue("StopMusicCue", 0, 2), "StopAllMusicCues"}));
  table.Set(5, classic_builder::MakeSoundContents(classic_builder::MakeSoundChunk(sound_format::kTagMDhd, {0, 0, 1, 0xE0})));
  EXPECT_EQ(SoundCommand(kStart, 5), -1);  // no track: the cue it began is stopped again
  const Calls calls = TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), Cue("StopMusicCue", 0, 5));
}

}  // namespace
}  // namespace vrask
