#include "classic/engine/main_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using classic_asm::BuildRawScriptData;
using classic_asm::BuildScriptData;
using classic_builder::ScopedDataFolder;

struct Posted {
  int type;
  std::vector<uint8_t> payload;
};

void collect(int type, const uint8_t* payload, void* context) {
  static_cast<std::vector<Posted>*>(context)->push_back(Posted{type, std::vector<uint8_t>(payload, payload + 272)});
}

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override {
    driver_.reset();
    ClassicMessageRing::DestroyAll();
    ClassicCommandRing::Destroy();
    resetWholeEngine();
  }
  void Start(const classic_builder::ClassicData& data) {
    folder_.Write(data);
    driver_ = std::make_unique<VraskJobDriver>();
    ASSERT_TRUE(driver_->Start(512));
  }
  // Variables are read between frames, while the engine job is parked in a wait.
  int Var(int n) { return readVariable(n); }
  std::vector<Posted> Drain() {
    std::vector<Posted> messages;
    ClassicMessageRing::Drain(collect, &messages);
    return messages;
  }

  ScopedDataFolder folder_;
  std::unique_ptr<VraskJobDriver> driver_;
};

// The boot script sets a pass of two units and starts a delay loop, a pause
// loop and a script that starts another nested one.
const char kBootScripts[] = R"(
script 1 room=1
  push 2
  set v19
  push 0
  push 2
  push 0
  start_script
  push 0
  push 3
  push 0
  start_script
  push 0
  push 4
  push 0
  start_script
  end_script
end
script 2 room=1          ; delay loop: one step every 3 units
loop:
  inc v100
  push 3
  delay
  jmp loop
end
script 3 room=1          ; pause loop: one step every 2 passes
loop:
  inc v101
  push 2
  wait_passes
  jmp loop
end
script 4 room=1
  push 7
  set v102
  push 0
  push 5
  push 0
  start_script
  push v103              ; script 5 already ran, nested, before this push
  set v104
  end_script
end
script 5 room=1
  push 42
  set v103
  end_script
end
)";

TEST_F(MainLoopTest, BootScriptRunsDelayPauseAndNestedStartsToExactValues) {
  Start(BuildScriptData(kBootScripts));
  // The first frame starts the job (no timer yet, so no ticks); each later
  // frame pumps one unit (4 ticks) and a pass lasts two units: 20 frames
  // complete 9 passes.
  for (int frame = 0; frame < 20; ++frame) driver_->Frame(4);
  ASSERT_FALSE(driver_->Finished()) << lastEngineExit().message;
  EXPECT_EQ(Var(19), 2);
  EXPECT_EQ(Var(102), 7);
  EXPECT_EQ(Var(103), 42);
  EXPECT_EQ(Var(104), 42);
  // Delay loop: a step at boot, then one on every pass where the delay drops
  // below 0: 3 units, 2 per pass -> passes 2, 4, 6 and 8.
  EXPECT_EQ(Var(100), 1 + 4);
  // Pause loop: a step at boot; the boot turn and the next pass yield on the
  // instruction, the pass after goes on -> passes 2, 4, 6 and 8.
  EXPECT_EQ(Var(101), 1 + 4);
  EXPECT_EQ(Var(47), 18);  // total units
}

TEST_F(MainLoopTest, MessagesArePublishedAtPassEndInPostingOrder) {
  // The texts print in charset 1.
  const char scripts[] = R"(
script 1 room=1
  push 1
  cursor 156
  push 4
  set v19
  push 0
  push 6
  push 11
  push 1
  start_script
  print_text 75 "Hello"
  push 3
  print_actor 254
  print_talk 75 "A"
  push 0
  push 7
  push 0
  start_script
  end_script
end
script 6 room=1
  end_script
end
script 7 room=1
  end_script
end
)";
  Start(BuildScriptData(scripts));
  driver_->Frame(0);  // boot ran; the first pass is waiting for its 4 units
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(ClassicMessageRing::Staging()->Pending(), 5);
  for (int frame = 0; frame < 4; ++frame) driver_->Frame(4);
  const std::vector<Posted> messages = Drain();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].type, kMsgScriptStarted);
  EXPECT_EQ(qon::LoadLE16(messages[0].payload.data()), 1);
  EXPECT_EQ(messages[1].type, kMsgScriptStarted);
  EXPECT_EQ(qon::LoadLE16(messages[1].payload.data()), 6);
  EXPECT_EQ(qon::LoadLE16(messages[1].payload.data() + 2), 11);  // local 0
  EXPECT_EQ(messages[2].type, kMsgTalkText);
  EXPECT_EQ(messages[2].payload[1], 1);                          // print kind: string slot 1
  EXPECT_STREQ(reinterpret_cast<const char*>(messages[2].payload.data() + 4), "Hello");
  EXPECT_EQ(messages[3].type, kMsgTalkText);
  EXPECT_EQ(messages[3].payload[0], 255);  // the plain slot-0 print talks as no actor
  EXPECT_EQ(messages[4].type, kMsgScriptStarted);
  EXPECT_EQ(qon::LoadLE16(messages[4].payload.data()), 7);
}

int g_commandCalls = 0;
bool g_commandInJob = false;
void countCommand(int, int) {
  ++g_commandCalls;
  g_commandInJob = static_cast<bool>(qon::Job::GetCurrent());
}

const char kWaitingScript[] = R"(
script 1 room=1
  push 100
  set v19
  end_script
end
)";

TEST_F(MainLoopTest, GateOfThreeLetsExactlyThreeWaitsThrough) {
  Start(BuildScriptData(kWaitingScript));
  driver_->Frame(0);
  vraskState().host.runGate = 3;
  g_commandCalls = 0;
  for (int frame = 0; frame < 10; ++frame) {
    ClassicCommandRing::Post(99, 0, countCommand);
    driver_->Frame(0);
  }
  EXPECT_EQ(g_commandCalls, 3);
  EXPECT_EQ(vraskState().host.runGate, 0);
  vraskState().host.runGate = -1;
  driver_->Frame(0);
  EXPECT_EQ(g_commandCalls, 10);  // the seven still queued ran at the next wait
}

TEST_F(MainLoopTest, HostCommandRunsInsideTheTickWait) {
  Start(BuildScriptData(kWaitingScript));
  driver_->Frame(0);
  g_commandCalls = 0;
  g_commandInJob = false;
  ClassicCommandRing::Post(kCmdSetSubtitles, 1, countCommand);
  EXPECT_EQ(Var(60), 0);
  driver_->Frame(0);
  EXPECT_EQ(g_commandCalls, 1);
  EXPECT_TRUE(g_commandInJob);
  EXPECT_EQ(Var(60), 1);
}

TEST_F(MainLoopTest, EscapeKeyResumesTheOverrideAndSetsVariableFive) {
  const char scripts[] = R"(
script 1 room=1
  push 27
  set v24
  push 1
  set v19
  push 0
  push 8
  push 0
  start_script
  end_script
end
script 8 room=1
  push 0
  begin_cutscene
  begin_override
  jmp escaped
body:
  inc v110
  break
  jmp body
escaped:
  push v5
  set v112
  push 99
  set v111
  end_override
  end_cutscene
  end_script
end
)";
  Start(BuildScriptData(scripts));
  for (int frame = 0; frame < 5; ++frame) driver_->Frame(4);
  const int before = Var(110);
  EXPECT_GE(before, 4);
  EXPECT_EQ(Var(111), 0);
  hostPostKey(27);
  for (int frame = 0; frame < 5; ++frame) driver_->Frame(4);
  ASSERT_FALSE(driver_->Finished()) << lastEngineExit().message;
  EXPECT_EQ(Var(111), 99);
  EXPECT_EQ(Var(112), 1);       // variable 5 as the override code saw it
  EXPECT_EQ(Var(5), 0);         // cleared again by the cutscene's end
  EXPECT_EQ(Var(110), before);  // the body ran no more
  EXPECT_EQ(scriptState().cutsceneIndex, 0);
}

TEST_F(MainLoopTest, FatalErrorsEndTheJobWithTheirTexts) {
  auto push = [](int n) {
    std::vector<uint8_t> code;
    for (int i = 0; i < n; ++i) code.insert(code.end(), {0x00, 1});
    return code;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::vector<uint8_t>>> scripts;
    const char* message;
  };
  const Case cases[] = {
      {"local 17", {{1, {0x03, 0x11, 0x40}}}, "Local variable 17 out of range(w) (min 0, max 16)"},
      // Script 2 starts itself recursively: the boot is depth 1, so the 15th start of 2 is the 16th.
      {"16th nested start", {{1, {0x00, 1, 0x00, 2, 0x00, 0, 0x5E, 0x65}}, {2, {0x00, 1, 0x00, 2, 0x00, 0, 0x5E, 0x65}}},
       "Too many nested scripts"},
      {"50th push", {{1, push(50)}}, "Internal stack overflow"},
      {"list of 17, maximum 16", {{1, {0x00, 17, 0x68}}}, "Too many items in stack list"},
      {"division by zero", {{1, {0x00, 1, 0x00, 0, 0x17}}}, "Division by zero in script 1"},
      {"empty random range", {{1, {0x00, 5, 0x00, 3, 0x88}}}, "Random range of low..high is empty in script 1"},
      {"script out of range", {{1, {0x00, 0, 0x00, 150, 0x00, 0, 0x5E}}}, "Script 150 out of range (min 0, max 119)"},
      {"local script missing", {{1, {0x00, 0, 0x00, 210, 0x00, 0, 0x5E}}}, "Local script 210 is not in room 0"},
      {"actor out of range", {{1, {0x00, 13, 0x8C}}}, "Actor 13 out of range (min 0, max 12)"},
      {"array names none", {{1, {0x00, 0, 0x00, 5, 0x46, 100}}}, "Array variable 100 names no array"},
      {"illegal opcode", {{1, {0x1B}}}, "Vrask Opcode 27 illegal"},
      {"bad stack command", {{1, {0x44}}}, "Bad stack command found 68"},
      {"code runs off its end", {{1, {0x00, 1}}}, "Script 1 ran past the end of its code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    ScopedDataFolder folder;
    folder.Write(BuildRawScriptData(c.scripts));
    VraskJobDriver driver;
    ASSERT_TRUE(driver.Start(512));
    for (int frame = 0; frame < 4 && !driver.Finished(); ++frame) driver.Frame(4);
    // The error screen shows the message until a key is pressed.
    EXPECT_FALSE(driver.Finished());
    hostPostKey(' ');
    driver.Frame(4);
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(lastEngineExit().fatal);
    EXPECT_EQ(lastEngineExit().message, std::string("[TREMK] Error: ") + c.message);
  }
}

// Arrays the index defines survive the start-up: the boot script writes and
// reads an element of each, at the last index of each dimension.
TEST_F(MainLoopTest, ArraysDefinedByTheIndexAreUsableByTheBootScript) {
  const std::string source = std::string(classic_asm::ScriptTestSource()) +
                             "array 150 a=0 b=9 kind=byte\n"
                             "array 151 a=2 b=3 kind=word\n";
  const char scripts[] = R"(
script 1 room=1
  push 9
  push 200
  awrite v150
  push 2
  push 3
  push -5
  awrite2 v151
  push 9
  aread v150
  set v160
  push 2
  push 3
  aread2 v151
  set v161
  end_script
end
)";
  Start(BuildScriptData(scripts, source));
  driver_->Frame(4);
  ASSERT_FALSE(driver_->Finished()) << lastEngineExit().message;
  EXPECT_NE(Var(150), 0);
  EXPECT_NE(Var(151), 0);
  EXPECT_NE(Var(150), Var(151));
  EXPECT_EQ(Var(160), 200);
  EXPECT_EQ(Var(161), -5);
}

// The last variable and the last element of each array work; one further
// stops the engine. Arrays 1 and 2 are the index's: 10 bytes, and 3 rows of
// 4 words.
TEST_F(MainLoopTest, VariableAndArrayBoundsStopExactlyOnePastTheLast) {
  const std::string source = std::string(classic_asm::ScriptTestSource()) +
                             "array 150 a=0 b=9 kind=byte\n"
                             "array 151 a=2 b=3 kind=word\n";
  struct Case {
    const char* name;
    const char* code;
    const char* message;  // empty: runs to its end and leaves 1 in v190
  };
  const Case cases[] = {
      {"last variable", "push 1\n set v199\n push v199\n set v190", ""},
      {"variable written past the end", "push 1\n set v200", "Variable 200 out of range(w) (min 0, max 199)"},
      {"variable read past the end", "push v200\n set v190", "Variable 200 out of range(w) (min 0, max 199)"},
      {"last byte element", "push 9\n push 1\n awrite v150\n push 9\n aread v150\n set v190", ""},
      {"byte element written past the end", "push 10\n push 1\n awrite v150", "Array 1 index 10 out of range"},
      {"byte element read past the end", "push 10\n aread v150\n set v190", "Array 1 index 10 out of range"},
      {"last word element", "push 2\n push 3\n push 1\n awrite2 v151\n push 2\n push 3\n aread2 v151\n set v190", ""},
      {"word element past the end", "push 2\n push 4\n push 1\n awrite2 v151", "Array 2 index 12 out of range"},
      {"negative element", "push -1\n aread v150\n set v190", "Array 1 index -1 out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    ScopedDataFolder folder;
    folder.Write(BuildScriptData(std::string("script 1 room=1\n ") + c.code + "\n end_script\nend\n", source));
    VraskJobDriver driver;
    ASSERT_TRUE(driver.Start(512));
    for (int frame = 0; frame < 3 && !driver.Finished(); ++frame) driver.Frame(4);
    if (*c.message) {
      // The error screen shows the message until a key is pressed.
      EXPECT_FALSE(driver.Finished());
      hostPostKey(' ');
      driver.Frame(4);
      EXPECT_TRUE(driver.Finished());
      EXPECT_EQ(lastEngineExit().message, std::string("[TREMK] Error: ") + c.message);
    } else {
      ASSERT_FALSE(driver.Finished()) << lastEngineExit().message;
      EXPECT_EQ(Var(190), 1);
    }
  }
}

TEST_F(MainLoopTest, QuitFlagEndsTheJobWithoutAnError) {
  Start(BuildScriptData(kWaitingScript));
  driver_->Frame(4);
  driver_->Stop();
  EXPECT_TRUE(driver_->Finished());
  EXPECT_FALSE(lastEngineExit().fatal);
}

TEST_F(MainLoopTest, PassLengthZeroStillYieldsOncePerPass) {
  Start(BuildScriptData("script 1 room=1\n  push 0\n  set v19\n  end_script\nend\n"));
  for (int frame = 0; frame < 6; ++frame) driver_->Frame(4);
  EXPECT_FALSE(driver_->Finished());
  EXPECT_EQ(Var(47), 5);  // the first frame starts the job before the timer exists
}

TEST(EngineCommandLine, UnknownFlagIsRefusedAndDigitsSetTheBootParameter) {
  resetWholeEngine();
  const char* good[] = {"game.exe", "k", "42"};
  EXPECT_TRUE(parseCommandLine(3, good));
  EXPECT_EQ(scriptState().inputDevice, 1);
  EXPECT_EQ(scriptState().bootParameter, 42);
  const char* bad[] = {"/bin/game.exe", "x"};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(parseCommandLine(2, bad));
  const std::string usage = testing::internal::GetCapturedStdout();
  EXPECT_NE(usage.find("Unknown flag: 'x'"), std::string::npos);
  EXPECT_NE(usage.find("type: game j\n"), std::string::npos);
  resetWholeEngine();
}

}  // namespace
}  // namespace vrask
