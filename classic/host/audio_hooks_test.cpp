// The audio hooks' conversions of the classic sound system's integers into the
// audio client's floats, checked against an exact recording client.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"

namespace vrask {
namespace {

// One call as the client received it. The integer between the sound and the value in the layer and
// jump calls is not kept, so no test here checks it.
struct Forwarded {
  std::string operation;
  const void* player;
  int sound;
  float value;
};

class RecordingClient : public HeadlessClassicAudioClient {
 public:
  void SetMusicCueVolume(const void* p, int s, float v) override { seen.push_back({"volume", p, s, v}); }
  void SetMusicCueLayerVolume(const void* p, int s, int, float v) override { seen.push_back({"layer", p, s, v}); }
  void SetMusicCueSpeed(const void* p, int s, float v) override { seen.push_back({"speed", p, s, v}); }
  void SetMusicCueTranspose(const void* p, int s, float v) override { seen.push_back({"transpose", p, s, v}); }
  void SetMusicCueDetune(const void* p, int s, float v) override { seen.push_back({"detune", p, s, v}); }
  void JumpMusicCue(const void* p, int s, int, float v) override { seen.push_back({"jump", p, s, v}); }
  std::vector<Forwarded> seen;
};

class RecordingAudio : public IClassicAudioServices {
 public:
  IClassicAudioClient* GetAudioClient() override { return &client; }
  qon::CriticalSection& AudioLock() override { return lock; }
  RecordingClient client;
  qon::CriticalSection lock;
};

// The services hold a bare pointer to audio_, so TearDown puts the empty services back before the
// fixture and its client are destroyed.
class AudioHooksTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClassicHostServices({nullptr, nullptr, &audio_}); }
  void TearDown() override { SetClassicHostServices({}); }
  RecordingAudio audio_;
};

TEST_F(AudioHooksTest, ConvertsTheSequencerValues) {
  const float step = std::pow(2.0f, 1.0f / 12.0f);
  const int player = 0;
  struct Case {
    // A plain function pointer, so the lambdas below can capture nothing and get the player as an
    // argument.
    void (*call)(const void*);
    const char* operation;
    float expected;
    float tolerance;  // 0: the exact single-precision value
  };
  // Worked values: 64 over 128 is half speed. -2 over -1 is expected as the ratio of the unsigned
  // values 4294967294 and 4294967295, about 1, not as 2. 12 semitones double the factor and -12
  // halve it; 384 detune units are 384 / 32 = 12 semitones, hence 2 again. The jump gives 500 for
  // 480 with 500000, and 0 when 0 takes the place of the 480.
  const Case cases[] = {
      {[](const void* p) { hostSetMusicCueVolume(p, 7, 127); }, "volume", 1.0f, 0},
      {[](const void* p) { hostSetMusicCueVolume(p, 7, 0); }, "volume", 0.0f, 0},
      {[](const void* p) { hostSetMusicCueLayerVolume(p, 7, 16, 127); }, "layer", 1.0f, 0},
      {[](const void* p) { hostSetMusicCueSpeed(p, 7, 64, 128); }, "speed", 0.5f, 0},
      {[](const void* p) { hostSetMusicCueSpeed(p, 7, 3, 0); }, "speed", 1.0f, 0},  // zero base: normal speed
      {[](const void* p) { hostSetMusicCueSpeed(p, 7, -2, -1); }, "speed", 4294967294.0f / 4294967295.0f, 1e-6f},
      {[](const void* p) { hostSetMusicCueTranspose(p, 7, 9, 12); }, "transpose", 2.0f, 2e-6f},
      {[](const void* p) { hostSetMusicCueTranspose(p, 7, 9, -12); }, "transpose", 0.5f, 1e-6f},
      {[](const void* p) { hostSetMusicCueTranspose(p, 7, 9, 0); }, "transpose", 1.0f, 0},
      {[](const void* p) { hostSetMusicCueDetune(p, 7, 9, 384); }, "detune", 2.0f, 2e-6f},
      {[](const void* p) { hostJumpMusicCue(p, 7, 1, 99, 480, 500000); }, "jump", 500.0f, 1e-3f},
      {[](const void* p) { hostJumpMusicCue(p, 7, 1, 99, 0, 500000); }, "jump", 0.0f, 0},
  };
  for (const Case& c : cases) {
    audio_.client.seen.clear();
    c.call(&player);
    // Exactly one call shows that the hook neither drops nor repeats it; the assertion also guards
    // the read of seen[0] below.
    ASSERT_EQ(audio_.client.seen.size(), 1u) << c.operation;
    const Forwarded& f = audio_.client.seen[0];
    EXPECT_EQ(f.operation, c.operation);
    // The address is the identity: the hook must pass the caller's pointer through unchanged.
    EXPECT_EQ(f.player, &player);
    EXPECT_EQ(f.sound, 7);
    if (c.tolerance == 0) {
      EXPECT_EQ(f.value, c.expected) << c.operation;
    } else {
      EXPECT_NEAR(f.value, c.expected, c.tolerance) << c.operation;
    }
  }

  // One semitone of transpose is the step itself; 32 detune units are one semitone.
  audio_.client.seen.clear();
  // These three are compared without a tolerance: the results must be the same floats as 2^(1/12),
  // about 1.0595, and its reciprocal, about 0.9439. The clear above makes indexes 0 to 2 follow
  // the order of the calls.
  hostSetMusicCueTranspose(&player, 7, 0, 1);
  hostSetMusicCueDetune(&player, 7, 0, 32);
  hostSetMusicCueDetune(&player, 7, 0, -32);
  ASSERT_EQ(audio_.client.seen.size(), 3u);
  EXPECT_EQ(audio_.client.seen[0].value, step);
  EXPECT_EQ(audio_.client.seen[1].value, step);
  EXPECT_EQ(audio_.client.seen[2].value, 1.0f / step);
}

}  // namespace
}  // namespace vrask
