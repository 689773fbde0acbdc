#include "classic/host/message_hooks.h"

#include <gtest/gtest.h>

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// A room change waits while speech plays; the host stopping the job ends that wait.
TEST(MessageHooksTest, StoppingTheJobEndsARoomChangesWaitForSpeech) {
  HeadlessClassicAudio audio;
  audio.client.speechPlaying = true;
  SetClassicHostServices({nullptr, nullptr, &audio});
  {
    test_support::RunningEngine engine(
        classic_asm::BuildScriptData("script 1 room=1\n  push 1\n  load_room\n  end_script\nend\n"));
    ASSERT_TRUE(engine.started());
    engine.Frames(5);
    EXPECT_FALSE(engine.finished()) << "still waiting for the speech to end";
    engine.Stop();
    EXPECT_TRUE(engine.finished());
  }
  SetClassicHostServices({});
}

}  // namespace
}  // namespace vrask
