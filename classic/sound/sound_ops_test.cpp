/*
 * Drives the engine's sound operations through headless host services and checks the calls that
 * reach a recording audio client. The usual path builds a small game from source text and
 * assembled scripts, writes it to a scoped folder and runs it frame by frame through
 * VraskJobDriver. A script started between frames runs at once, but the sounds it starts wait for
 * the end of the engine's pass. Tests of starts therefore run the script, step one frame and only
 * then look for the cues, while stops and volume changes show immediately.
 */
#include "classic/sound/sound_ops.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/scripts.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_test_fixture.h"
#include "tools/classic/sound_source.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using sound_test::Cue;
using Calls = std::vector<std::string>;

// Twelve short tunes (sounds 1-12), a digital effect (13) and two records in
// the effects file.
const char kSource[] = R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=120 sounds=16 charsets=4 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
charset 1 room=1 size=300
costume 1 room=1 figure=8x24 colour=1
walk-box room=1 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0
walk-box room=1 box=1 ul=10,100 ur=300,100 lr=300,140 ll=10,140
sound 13 room=1 effect-hex=80a0c0a08060 rate=0xA5 priority=3
digital-fx rate=0xA5 hex=8090a0
digital-fx rate=0x80 hex=80
)";

// The boot script: one unit a pass, text and voice, the room with actor 1 in it.
const char kBoot[] = R"(
script 1 room=1
  push 1
  set v19
  push 1
  set v60
  push 1
  load_room
  push 1
  actor 197
  push 1
  actor 76
  push 1
  push 60
  push 120
  push 1
  put_actor
  end_script
end
)";

// The host services hold the addresses of shell_ and audio_ from SetUp until TearDown clears them,
// so both must live as long as the engine can call out.
class SoundOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    SetClassicHostServices({&shell_, nullptr, &audio_});
  }
  // The driver goes first, because an engine that is still running shuts down through the shell
  // and the audio client. The host services are cleared last for the same reason.
  void TearDown() override {
    driver_.reset();
    ClassicMessageRing::DestroyAll();
    ClassicCommandRing::Destroy();
    resetWholeEngine();
    SetClassicHostServices({});
  }
  static classic_builder::ClassicData Data(const std::string& scripts) {
    classic_builder::ClassicSource source;
    classic_builder::ClassicData data;
    std::vector<classic_asm::AssembledUnit> units;
    std::string error;
    // The && chain stops at the first step that fails, so error holds that step's message. EXPECT
    // is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(classic_builder::ParseClassicSource(kSource, "", &source, &error) &&
                classic_asm::AssembleUnits(std::string(kBoot) + scripts, &units, &error) &&
                classic_asm::AddUnitsToSource(units, &source, &error))
        << error;
    for (int sound = 1; sound <= 12; ++sound) {
      classic_builder::SourceResource resource;
      resource.type = kResSound;
      resource.number = sound;
      resource.room = 1;
      resource.tag = qon::MakeTag('S', 'O', 'U', 'N');
      // One long note per tune keeps the sound playing while a test looks at it, so no tune ends
      // by itself between two checks.
      resource.contents = sound_test::BuildMusic("track\n0 note ch=0 key=60 vel=90 len=9600\n");
      source.resources.push_back(resource);
    }
    EXPECT_TRUE(classic_builder::BuildClassicData(source, &data, &error)) << error;
    return data;
  }
  void Start(const std::string& scripts = "") {
    folder_.Write(Data(scripts));
    driver_ = std::make_unique<VraskJobDriver>();
    ASSERT_TRUE(driver_->Start(512));
  }
  // Also asserts that the engine is still alive, so a fatal error shows its own message here and
  // not as a puzzling mismatch later.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) driver_->Frame(4);
    ASSERT_FALSE(driver_->Finished()) << lastEngineExit().message;
  }
  // The audio client's cue starts and stops, in order.
  Calls CueStartsAndStops() {
    Calls picked;
    for (const std::string& call : audio_.client.calls) {
      // rfind with position 0 is a prefix test. "StopAllMusicCues" does not begin with
      // "StopMusicCue", so the client-wide stops are left out.
      if (call.rfind("StartMusicCue", 0) == 0 || call.rfind("StopMusicCue", 0) == 0) picked.push_back(call);
    }
    // Emptying the list makes the next call report only what happened after this one.
    audio_.client.calls.clear();
    return picked;
  }

  HeadlessClassicShell shell_;
  HeadlessClassicAudio audio_;
  classic_builder::ScopedDataFolder folder_;
  std::unique_ptr<VraskJobDriver> driver_;
};

TEST_F(SoundOpsTest, StartUpSetsTheVolumesAndTheTimer) {
  Start();
  Frames(2);
  EXPECT_EQ(SoundCommand(7), 127);
  EXPECT_EQ(getSoundVolume(0), 127);
  EXPECT_EQ(getSoundVolume(3), 96);
  EXPECT_EQ(getSoundVolume(2), 96);
  EXPECT_EQ(getSoundVolume(1), 127);
  EXPECT_TRUE(soundMusicAvailable());
  EXPECT_TRUE(soundVoiceAvailable());
  EXPECT_NE(shell_.timerCallback, nullptr);
  setSoundVolume(1, 40);
  EXPECT_EQ(getSoundVolume(1), 40);
}

// The queue of pending starts holds ten and is issued from its end. Sound 11 finds it full and is
// dropped, although variable 23 still reads 11 afterwards.
TEST_F(SoundOpsTest, ElevenStartsInAFrameIssueTheFirstTenLastFirst) {
  Start(R"(
script 2 room=1
  push 1
  start_sound
  push 2
  start_sound
  push 3
  start_sound
  push 4
  start_sound
  push 5
  start_sound
  push 6
  start_sound
  push 7
  start_music
  push 8
  start_sound
  push 9
  start_sound
  push 10
  start_sound
  push 11
  start_sound
  end_script
end
)");
  Frames(2);
  audio_.client.calls.clear();
  startScript(2, 0, 0, nullptr);  // the engine is parked in its wait: the script runs now, the starts at the pass end
  EXPECT_EQ(readVariable(23), 11);
  Frames(1);
  // Ten starts, 10 down to 1, on eight players: 2 and then 1 take the last player.
  Calls expected;
  // Sound 10 goes to player 0, sound 9 to player 1, and so on until sound 3 takes player 7, the
  // last one. Sounds 2 and 1 then each have to push out what plays there.
  for (int sound = 10; sound >= 3; --sound) expected.push_back(Cue("StartMusicCue", 10 - sound, sound));
  expected.insert(expected.end(), {Cue("StopMusicCue", 7, 3), Cue("StartMusicCue", 7, 2), Cue("StopMusicCue", 7, 2),
                                   Cue("StartMusicCue", 7, 1)});
  EXPECT_EQ(CueStartsAndStops(), expected);
  EXPECT_FALSE(isSoundRunning(11));
  EXPECT_TRUE(isSoundRunning(1));
}

TEST_F(SoundOpsTest, IsSoundRunningAnswersForSpeechPendingDeferredAndPlayingSounds) {
  // The last number pushed before sound_queue is the count of words before it, so 3 here covers
  // 271, 8 and 7.
  Start(R"(
script 2 room=1
  push 6
  start_sound
  push 6
  is_sound_running
  set v100
  push 271
  push 8
  push 7
  push 3
  sound_queue
  push 7
  is_sound_running
  set v101
  push 5
  is_sound_running
  set v102
  end_script
end
)");
  Frames(2);
  EXPECT_FALSE(isSoundRunning(0));
  audio_.client.speechPlaying = true;
  EXPECT_TRUE(isSoundRunning(0));  // sound 0: the talk voice
  audio_.client.speechPlaying = false;
  startScript(2, 0, 0, nullptr);
  EXPECT_EQ(readVariable(100), 1);  // pending this frame
  EXPECT_EQ(readVariable(101), 1);  // its start is deferred to a marker
  EXPECT_EQ(readVariable(102), 0);
  Frames(1);
  EXPECT_TRUE(isSoundRunning(6));   // playing
  EXPECT_FALSE(isSoundRunning(7));  // the deferral ran (and was refused: no trigger)
  EXPECT_EQ(readVariable(56), -1);
}

TEST_F(SoundOpsTest, StoppingAPendingSoundKeepsItFromStarting) {
  // Sound 5 is withdrawn before the pass issues it, so sound 4 gets player 0 and the client sees
  // neither a start nor a stop for sound 5.
  Start(R"(
script 2 room=1
  push 5
  start_sound
  push 4
  start_sound
  push 5
  stop_sound
  end_script
end
)");
  Frames(2);
  audio_.client.calls.clear();
  startScript(2, 0, 0, nullptr);
  Frames(1);
  EXPECT_EQ(CueStartsAndStops(), (Calls{Cue("StartMusicCue", 0, 4)}));
}

TEST_F(SoundOpsTest, TwoPausesAndOneResumeGiveBackTheMasterVolumeOfBeforeTheFirst) {
  // The count 3 covers 122, 6 and 90: sound command 6 sets the master volume to 90, and command 7
  // reads it back.
  Start(R"(
script 2 room=1
  push 122
  push 6
  push 90
  push 3
  kernel
  end_script
end
)");
  Frames(2);
  startScript(2, 0, 0, nullptr);
  EXPECT_EQ(readVariable(56), 90);  // kernel command 122 answers into variable 56
  EXPECT_EQ(SoundCommand(7), 90);
  pauseSound();
  EXPECT_EQ(SoundCommand(7), 0);
  // The volume is already 0 here. If this second pause saved it again, the resume would bring back
  // 0 and not 90.
  pauseSound();
  EXPECT_EQ(SoundCommand(7), 0);
  resumeSound();
  EXPECT_EQ(SoundCommand(7), 90);
  pauseSound();
  Frames(1);  // every pass resumes
  EXPECT_EQ(SoundCommand(7), 90);
}

TEST_F(SoundOpsTest, AVoicedLineOutlivingItsVoiceRestartsTheTalkStopFrameUntilTheReadingDelayRunsOut) {
  Start();
  Frames(3);
  ActorRecord& actor = actorRecord(1);
  ASSERT_EQ(actor.room, vraskState().currentRoom);
  // The talk animation runs only for the actor in variable 25, and only in the current room, hence
  // the assertion above.
  writeVariable(25, 1);
  // The boot script set variable 60 to 1, so text is shown and the talk must outlast the voice
  // until this delay is used up. With 0 there it would end with the voice.
  scriptState().talkTimer = 3;
  audio_.client.speechPlaying = true;
  audio_.client.calls.clear();
  // The client gets only the id, 0x1234 or 4660, and the kind. The 7 stays in the stored request.
  startTalkVoice(0x1234, 7, 2);
  EXPECT_EQ(audio_.client.calls, (Calls{"StartSound 4660 2"}));
  Frames(1);
  EXPECT_EQ(actor.currentAnim, actor.talkStartFrame);  // the mouth opened with the voice
  audio_.client.speechPlaying = false;
  // The delay counts down one unit a pass: 3 -> 2 while the voice played, then
  // 1 and 0 after it ended; each of those passes starts the talk-stop frame
  // again (StartAnim clears the mark counter), and at 0 the talk ends.
  for (int pass = 0; pass < 2; ++pass) {
    // Both fields are overwritten before the frame, so finding the stop frame and a cleared
    // counter proves that the animation was started again in this very pass.
    actor.markCounter = 77;
    actor.currentAnim = 0;
    Frames(1);
    EXPECT_EQ(actor.currentAnim, actor.talkStopFrame) << pass;
    EXPECT_EQ(actor.markCounter, 0) << pass;
  }
  EXPECT_EQ(soundSystem().engine.talkState, 0);
  actor.markCounter = 77;
  Frames(1);
  EXPECT_EQ(actor.markCounter, 77);  // the talk ended with the delay
}

TEST_F(SoundOpsTest, StoppingTheTalkVoiceStopsSpeechOnlyWhileALineIsVoiced) {
  Start();
  Frames(2);
  audio_.client.calls.clear();
  stopTalkVoice();
  EXPECT_TRUE(audio_.client.calls.empty());
  audio_.client.speechPlaying = true;
  startTalkVoice(5, 0, 2);
  // startTalkVoice only stores a request. The frame's update turns it into the speaking state, and
  // without that state stopTalkVoice would return before reaching the client.
  Frames(1);
  stopTalkVoice();
  EXPECT_EQ(audio_.client.calls, (Calls{"StartSound 5 2", "StopSpeech"}));
  EXPECT_EQ(soundSystem().engine.talkState, 0);
}

TEST_F(SoundOpsTest, StopAllSoundsStopsTheDriversThenTheClient) {
  Start(R"(
script 2 room=1
  push 3
  start_sound
  end_script
end
script 3 room=1
  stop_music
  end_script
end
)");
  Frames(2);
  startScript(2, 0, 0, nullptr);
  Frames(1);
  audio_.client.calls.clear();
  startScript(3, 0, 0, nullptr);
  // No frame is stepped after script 3, so the stops are immediate. StopSpeech is sent even though
  // no line is voiced, unlike in stopTalkVoice.
  EXPECT_EQ(audio_.client.calls,
            (Calls{Cue("StopMusicCue", 0, 3), "StopAllMusicCues", "StopAllMusicCues", "StopSpeech"}));
  EXPECT_FALSE(isSoundRunning(3));
}

TEST_F(SoundOpsTest, TheDigitalSoundsOwnStatusAndStopAnswerForSoundMinusSeven) {
  Start(R"(
script 2 room=1
  push 13
  start_sound
  end_script
end
)");
  Frames(2);
  startScript(2, 0, 0, nullptr);
  Frames(1);
  // While the effect plays, query 1 answers 1 and query 0 answers 2; query 5 gives 0.
  EXPECT_EQ(getSoundStatus(13, 1), 1);
  EXPECT_EQ(getSoundStatus(13, 0), 2);
  EXPECT_EQ(getSoundStatus(13, 5), 0);
  EXPECT_EQ(getSoundStatus(-7, 1), 0);
  stopSound(13);
  EXPECT_EQ(getSoundStatus(13, 1), 0);
}

TEST_F(SoundOpsTest, DigitalEffectsLoadFromTheirOffsetsIntoSlots) {
  Start();
  Frames(2);
  // The file: "MSOU", count 2, two offsets, then the records of 3 and 1 samples.
  const uint32_t first = 16, second = 16 + 32 + 3 + 2;
  // The tag, the count and two 4-byte offsets fill 16 bytes. The first record takes 32 header
  // bytes, 3 samples and 2 parameters, which puts the second at 53.
  loadDigitalSoundFx(first);
  EXPECT_EQ(digitalFxOffset(1), first);
  EXPECT_GE(getGlobSize(kResDigitalFx, 1), 3u + 2 + 32);
  EXPECT_EQ(getGlob(kResDigitalFx, 1)[sound_format::kEffectLength], 5);  // three samples and the two parameters
  EXPECT_EQ(getGlob(kResDigitalFx, 1)[sound_format::kEffectSamples], 0x80);
  loadDigitalSoundFx(second);
  EXPECT_EQ(digitalFxOffset(2), second);
  // An age of 40 makes the reset to 1 visible. The slot is found by its offset, so the repeated
  // load takes no third slot.
  setGlobFlags(kResDigitalFx, 1, 40);
  loadDigitalSoundFx(first);  // still loaded: only made young again
  EXPECT_EQ(vraskState().resources.types[kResDigitalFx].flags[1], 1);
  EXPECT_EQ(digitalFxOffset(3), 0u);
  freeGlob(kResDigitalFx, 1);
  loadDigitalSoundFx(first);  // gone: its slot is forgotten and it comes back in the first free one
  EXPECT_EQ(digitalFxOffset(1), first);
  loadDigitalSoundFx(90);  // past the end of the file: skipped
  // Adding a 32-byte header to this offset wraps to 16 in 32-bit arithmetic, which would look like
  // a place inside the file.
  loadDigitalSoundFx(0xFFFFFFF0u);
  EXPECT_EQ(digitalFxOffset(3), 0u);
  // Slots run from 1 to 199; numbers outside that range answer 0.
  EXPECT_EQ(digitalFxOffset(0), 0u);
  EXPECT_EQ(digitalFxOffset(200), 0u);
}

TEST_F(SoundOpsTest, AnEffectAbove102400BytesIsSkippedAndAFullSlotTableIsFatal) {
  // Records of 102,368 samples (102,400 bytes) load; one byte more is skipped.
  std::vector<std::vector<uint8_t>> records;
  // A record has 34 bytes besides its samples, so 102,366 samples make exactly 102,400 bytes.
  records.push_back(classic_builder::MakeEffectRecord(std::vector<uint8_t>(102400 - 34, 128), 0xA5));
  records.push_back(classic_builder::MakeEffectRecord(std::vector<uint8_t>(102400 - 33, 128), 0xA5));
  for (int i = 0; i < 200; ++i) records.push_back(classic_builder::MakeEffectRecord({128}, 0xA5));
  std::vector<uint32_t> offsets;
  const std::vector<uint8_t> file = classic_builder::BuildDigitalSoundFile(records, &offsets);
  classic_builder::ClassicData data = Data("");
  data.digitalSoundFile = file;
  folder_.Write(data);
  // The loads run inside runEngineJob, which catches the fatal exit and returns it for the checks
  // below.
  const EngineExit exit = runEngineJob([&] {
    openBuiltData(2048);
    openDigitalSoundFile();
    loadDigitalSoundFx(offsets[0]);
    EXPECT_EQ(digitalFxOffset(1), offsets[0]);
    loadDigitalSoundFx(offsets[1]);
    EXPECT_EQ(digitalFxOffset(2), 0u);
    // The skipped record used no slot, so from here offsets[i] lands in slot i and the last load
    // fills slot 199.
    for (int i = 2; i < 200; ++i) loadDigitalSoundFx(offsets[i]);  // slots 2-199
    EXPECT_EQ(digitalFxOffset(199), offsets[199]);
    loadDigitalSoundFx(offsets[200]);  // no slot is left
    ADD_FAILURE() << "a full slot table must be fatal";
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Unable to load digital sound fx"), std::string::npos) << exit.message;
}

// Start() is not used because the effects file has to be removed between writing the data and
// starting the driver.
TEST_F(SoundOpsTest, AMissingEffectsFileIsFatalAtStartUp) {
  folder_.Write(Data(""));
  std::filesystem::remove(classic_builder::DigitalSoundFileName());
  driver_ = std::make_unique<VraskJobDriver>();
  ASSERT_TRUE(driver_->Start(512));
  for (int i = 0; i < 3 && !driver_->Finished(); ++i) driver_->Frame(4);
  // The error screen waits for a key (charset 1 is not loaded yet: the text goes to the log).
  EXPECT_FALSE(driver_->Finished());
  hostPostKey(' ');
  driver_->Frame(4);
  EXPECT_TRUE(driver_->Finished());
  EXPECT_NE(lastEngineExit().message.find("Can't open 'classic/monster.sou'"), std::string::npos)
      << lastEngineExit().message;
}

}  // namespace
}  // namespace vrask
