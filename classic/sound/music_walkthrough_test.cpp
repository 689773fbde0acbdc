// A built two-track tune played through the engine and the sound system, the
// timer stepped by hand: every MIDI byte and every audio-client call is
// compared with values worked out by hand from the tune.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/headless_host.h"
#include "classic/host/vrask_job_driver.h"
#include "classic/sound/sound_ops.h"
#include "classic/sound/sound_outputs.h"
#include "classic/sound/sound_test_fixture.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using sound_test::Cue;
using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;

// Sound 1. Track 0: a melodic part on channel 0 (program 10) and a percussion
// part on channel 1; markers 1 and 2 release the deferred start and stop of
// sound 2; a transpose hook (id 3) and, at beat 2, a jump hook to track 1.
// Track 1: a loop from (1, 10) to (3, 0) played once more, a melodic part on
// channel 2 (program 20), marker 3 (nothing waits for it), the end at beat 4.
const char kTune[] = R"(track
0 program ch=0 value=10
0 marker ids=1
0 on ch=0 key=60 vel=100
0 on ch=1 key=36 vel=90
100 off ch=1 key=36
200 transpose-hook id=3 relative=0 semitones=2
300 marker ids=2
400 off ch=0 key=60
2:0 jump-hook id=0 track=1 beat=1 tick=0
track
0 loop count=1 start=1:10 end=3:0
0 program ch=2 value=20
10 on ch=2 key=64 vel=80
240 off ch=2 key=64
250 marker ids=3
4:0 end
)";

// Sound 2: a MIDI effect, one percussion note.
const char kEffect[] = "track\n0 on ch=3 key=50 vel=70\n100 off ch=3 key=50\n2:0 end\n";

const char kSource[] = R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
charset 1 room=1 size=300
)";

// Script 2 loads sound 2, starts sound 1 and defers its commands: the transpose hook 3, a
// trigger on marker 1 with the start of sound 2, a trigger on marker 2 with
// its stop, and last the number of closed triggers (variable 56).
const char kScripts[] = R"(
script 1 room=1
  push 1
  set v19
  end_script
end
script 2 room=1
  push 2
  resource 101            ; sound 2 is loaded: its deferred start finds it in memory
  push 1
  start_sound
  push 268
  push 1
  push 1
  push 3
  push 4
  sound_queue
  push 270
  push 1
  push 1
  push 3
  sound_queue
  push 271
  push 8
  push 2
  push 3
  sound_queue
  push 271
  push -1
  push 2
  sound_queue
  push 270
  push 1
  push 2
  push 3
  sound_queue
  push 271
  push 9
  push 2
  push 3
  sound_queue
  push 271
  push -1
  push 2
  sound_queue
  push 279
  push 0
  push 2
  sound_queue
  end_script
end
)";

class MusicWalkthroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    SetClassicHostServices({&shell_, nullptr, &audio_});
    setSoundOutputs(&midi_, nullptr);
  }
  void TearDown() override {
    driver_.reset();
    ClassicMessageRing::DestroyAll();
    ClassicCommandRing::Destroy();
    resetWholeEngine();
    setSoundOutputs(nullptr, nullptr);
    SetClassicHostServices({});
  }
  void Start() {
    classic_builder::ClassicSource source;
    classic_builder::ClassicData data;
    std::vector<classic_asm::AssembledUnit> units;
    std::string error;
    ASSERT_TRUE(classic_builder::ParseClassicSource(kSource, "", &source, &error) &&
                classic_asm::AssembleUnits(kScripts, &units, &error) &&
                classic_asm::AddUnitsToSource(units, &source, &error))
        << error;
    for (auto [number, text] : {std::pair<int, const char*>{1, kTune}, {2, kEffect}}) {
      classic_builder::SourceResource sound;
      sound.type = kResSound;
      sound.number = number;
      sound.room = 1;
      sound.tag = qon::MakeTag('S', 'O', 'U', 'N');
      sound.contents = sound_test::BuildMusic(text);
      source.resources.push_back(sound);
    }
    ASSERT_TRUE(classic_builder::BuildClassicData(source, &data, &error)) << error;
    folder_.Write(data);
    driver_ = std::make_unique<VraskJobDriver>();
    ASSERT_TRUE(driver_->Start(512));
    for (int i = 0; i < 2; ++i) driver_->Frame(4);
    ASSERT_FALSE(driver_->Finished()) << lastEngineExit().message;
  }
  void Step(int times) {
    for (int i = 0; i < times; ++i) shell_.timerCallback();
  }
  Bytes TakeMidi() {
    Bytes bytes;
    bytes.swap(midi_.bytes);
    return bytes;
  }
  Calls TakeCalls() {
    Calls calls;
    calls.swap(audio_.client.calls);
    return calls;
  }

  HeadlessClassicShell shell_;
  HeadlessClassicAudio audio_;
  RecordingMidiOutput midi_;
  classic_builder::ScopedDataFolder folder_;
  std::unique_ptr<VraskJobDriver> driver_;
};

// What the audio client is told of a jump: tempo / 480 x target ticks / 1000 ms.
std::string JumpTo(int track, int ticks) {
  const float ms = 500000.0f / 480.0f * static_cast<float>(ticks) / 1000.0f;
  return std::to_string(track) + " " + std::to_string(ms);
}

TEST_F(MusicWalkthroughTest, TheBuiltTuneSendsExactlyTheHandDerivedBytesAndCalls) {
  Start();
  ASSERT_NE(shell_.timerCallback, nullptr);
  TakeMidi();  // the port's start-up stream
  TakeCalls();
  startScript(2, 0, 0, nullptr);
  driver_->Frame(4);  // the frame's end starts sound 1, then runs the deferred list
  EXPECT_EQ(readVariable(23), 1);
  EXPECT_EQ(readVariable(56), 2);  // the last deferred command: two closed triggers wait
  const std::string normal = "1.000000";
  EXPECT_EQ(TakeCalls(), (Calls{Cue("StartMusicCue", 0, 1), Cue("SetMusicCueSpeed", 0, 1, normal),
                                Cue("SetMusicCueSpeed", 0, 1, normal)}));
  EXPECT_TRUE(TakeMidi().empty());

  // Tempo 500,000: 188,743 / 65,536 ticks a period, so after n periods the
  // position is n x 188,743 >> 16 ticks, and an event goes out in the first
  // period whose position has passed its time.
  struct Stage {
    const char* what;
    int periods;  // periods to step from the previous stage
    Bytes midi;
    Calls calls;
  } stages[] = {
      {"period 1, tick 2: program 10 gives channel 0 to the part; marker 1 starts sound 2 on player 1, "
       "which plays its first period at once; note 60; the percussion notes",
       1,
       {0xC0, 10, 0x90, 60, 100, 0x99, 36, 90, 0x99, 50, 70},
       {Cue("StartMusicCue", 1, 2), Cue("SetMusicCueSpeed", 1, 2, normal), Cue("SetMusicCueSpeed", 1, 2, normal)}},
      {"period 36, tick 103: both percussion notes end", 35, {0x89, 36, 64, 0x89, 50, 64}, {}},
      {"period 70, tick 201: the transpose hook matches 3: +2 semitones, pitch 256", 34, {0xE0, 0x00, 0x48},
       {Cue("SetMusicCueTranspose", 0, 1, "1.122462")}},
      {"period 105, tick 302: marker 2 stops sound 2", 35, {}, {Cue("StopMusicCue", 1, 2)}},
      {"period 140, tick 403: note 60 ends", 35, {0x80, 60, 64}, {}},
      {"period 168, tick 483: the jump hook moves to track 1, tick 0", 28, {}, {Cue("JumpMusicCue", 0, 1, JumpTo(1, 0))}},
      {"1 period into track 1: the loop is set; program 20 gives channel 1 to the new part, "
       "whose pitch carries the transpose",
       1,
       {0xE1, 0x00, 0x48, 0xC1, 20},
       {}},
      {"tick 11: note 64", 3, {0x91, 64, 80}, {}},
      {"tick 241: note 64 ends", 80, {0x81, 64, 64}, {}},
      {"tick 253: marker 3, nothing waits for it", 4, {}, {}},
      {"tick 961, beat 3: the loop jumps back to (1, 10)", 246, {}, {Cue("JumpMusicCue", 0, 1, JumpTo(1, 10))}},
      {"tick 12: note 64 again", 1, {0x91, 64, 80}, {}},
      {"tick 243: note 64 ends", 80, {0x81, 64, 64}, {}},
      {"tick 1438: still playing, the loop is spent", 415, {}, {}},
      {"tick 1441: the end of the track stops the player and silences its channels", 1,
       {0xB1, 64, 0, 0xB1, 123, 0, 0xB0, 64, 0, 0xB0, 123, 0},
       {Cue("StopMusicCue", 0, 1)}},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.what);
    Step(stage.periods);
    EXPECT_EQ(TakeMidi(), stage.midi);
    EXPECT_EQ(TakeCalls(), stage.calls);
  }
  EXPECT_FALSE(isSoundRunning(1));
  EXPECT_FALSE(isSoundRunning(2));
}

}  // namespace
}  // namespace vrask
