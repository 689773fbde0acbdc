// The sound system on a real 3 ms timer thread while the engine starts, fades
// and stops sounds, and a deferred command shuts the system down from inside a
// timer step: nothing deadlocks, and the timer is stopped from the engine's
// side. Run under the sanitizers by the sanitizer build.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/scripts.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/headless_host.h"
#include "classic/host/vrask_job_driver.h"
#include "classic/sound/sound_ops.h"
#include "classic/sound/sound_system.h"
#include "classic/sound/sound_test_fixture.h"
#include "platform/clock.h"
#include "platform/periodic_timer.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// A shell whose multimedia timer is a real periodic thread.
class ThreadedTimerShell : public HeadlessClassicShell {
 public:
  void* StartMultimediaTimer(int, void (*callback)()) override {
    callback_ = callback;
    return timer_.Start(3, &Tick, this, "ClassicSound") ? &timer_ : nullptr;
  }
  void StopMultimediaTimer(void* handle) override {
    if (!handle) return;
    ++stops_;
    timer_.Stop();
  }
  bool Running() const { return timer_.IsRunning(); }
  int Stops() const { return stops_; }
  int Ticks() const { return ticks_; }

 private:
  static void Tick(void* data) {
    auto* self = static_cast<ThreadedTimerShell*>(data);
    ++self->ticks_;
    self->callback_();
  }
  platform::PeriodicTimer timer_;
  void (*callback_)() = nullptr;
  std::atomic<int> ticks_{0};
  std::atomic<int> stops_{0};
};

const char kSource[] = R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=120 sounds=8 charsets=4 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
charset 1 room=1 size=300
sound 5 room=1 effect-hex=80a0c0a0806040 rate=0xA5 priority=3
)";

// Script 2: start the looping tune 1 and tune 2, fade tune 1; script 3: stop
// tune 2 and start the effect; script 4: defer a shut-down to tune 1's marker.
const char kScripts[] = R"(
script 1 room=1
  push 1
  set v19
  end_script
end
script 2 room=1
  push 1
  start_sound
  push 2
  start_sound
  push 269
  push 1
  push 20
  push 30
  push 4
  sound_queue
  end_script
end
script 3 room=1
  push 2
  stop_sound
  push 5
  start_sound
  end_script
end
script 4 room=1
  push 270
  push 1
  push 7
  push 3
  sound_queue
  push 271
  push 1
  push 2
  sound_queue
  push 271
  push -1
  push 2
  sound_queue
  end_script
end
)";

// Dense tunes: a note every 20 ticks on three channels, a marker 7 every beat,
// and a jump back to the start at beat 5.
std::string DenseTune() {
  std::string text = "track\n0 program ch=0 value=3\n0 program ch=1 value=4\n";
  for (int tick = 0; tick < 4 * 480; tick += 20) {
    for (int ch = 0; ch < 3; ++ch) {
      text += std::to_string(tick) + " note ch=" + std::to_string(ch) + " key=" + std::to_string(40 + ch * 7 + tick % 12) +
              " vel=90 len=30\n";
    }
    if (tick % 480 == 0) text += std::to_string(tick) + " marker ids=7\n";
  }
  text += "5:0 jump-hook id=0 track=0 beat=1 tick=0\n";
  return text;
}

class SoundTimerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    SetClassicHostServices({&shell_, nullptr, &audio_});
  }
  void TearDown() override {
    driver_.reset();
    ClassicMessageRing::DestroyAll();
    ClassicCommandRing::Destroy();
    resetWholeEngine();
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
    for (int number : {1, 2}) {
      classic_builder::SourceResource sound;
      sound.type = kResSound;
      sound.number = number;
      sound.room = 1;
      sound.tag = qon::MakeTag('S', 'O', 'U', 'N');
      sound.contents = sound_test::BuildMusic(DenseTune());
      source.resources.push_back(sound);
    }
    ASSERT_TRUE(classic_builder::BuildClassicData(source, &data, &error)) << error;
    folder_.Write(data);
    driver_ = std::make_unique<VraskJobDriver>();
    ASSERT_TRUE(driver_->Start(512));
  }
  // Frames at about the shell's pace while the timer thread runs beside them.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      driver_->Frame(4);
      platform::SleepMilliseconds(2);
    }
    ASSERT_FALSE(driver_->Finished()) << lastEngineExit().message;
  }

  ThreadedTimerShell shell_;
  HeadlessClassicAudio audio_;
  classic_builder::ScopedDataFolder folder_;
  std::unique_ptr<VraskJobDriver> driver_;
};

TEST_F(SoundTimerThreadTest, TheEngineStartsFadesAndStopsSoundsWhileTheTimerRuns) {
  Start();
  Frames(2);
  ASSERT_TRUE(shell_.Running());
  startScript(2, 0, 0, nullptr);
  Frames(60);
  EXPECT_TRUE(isSoundRunning(1));
  EXPECT_TRUE(isSoundRunning(2));
  startScript(3, 0, 0, nullptr);
  Frames(60);
  EXPECT_FALSE(isSoundRunning(2));
  EXPECT_GT(shell_.Ticks(), 20);
  // The fade (30 steps of 1/60 s) has brought tune 1 down towards 20 meanwhile.
  EXPECT_LT(SoundCommand(256, 1, 1), 127);
  driver_->Stop();  // the engine quits: its shut-down stops the timer from the engine's thread
  EXPECT_FALSE(shell_.Running());
  EXPECT_EQ(shell_.Stops(), 1);
}

TEST_F(SoundTimerThreadTest, AShutDownDeferredToAMarkerStopsTheTimerFromTheEngineSide) {
  Start();
  Frames(2);
  startScript(2, 0, 0, nullptr);
  startScript(4, 0, 0, nullptr);
  // Tune 1 passes marker 7 in its first period.
  auto started = [] {
    SoundLockGuard guard;
    return soundSystem().manager.started;
  };
  for (int i = 0; i < 400 && started(); ++i) Frames(1);
  EXPECT_FALSE(started());
  Frames(2);  // the engine's next frames stop the timer the step could not stop itself
  EXPECT_FALSE(shell_.Running());
  EXPECT_EQ(shell_.Stops(), 1);
  EXPECT_EQ(SoundCommand(7), -1);
  driver_->Stop();
}

}  // namespace
}  // namespace vrask
