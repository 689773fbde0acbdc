// The demo game as a player would see it headless: its boot tour enters the
// hall, picks up the key, opens the door and arrives in the garden.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/classic_asm/engine_test_data.h"
#include "tools/vrask_runner/vrask_runner.h"

namespace vrask_runner {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DemoTour, EntersTheHallTakesTheKeyAndArrivesInTheGarden) {
  const std::string source = readFile(std::string(ZEM_DEMO_DIR) + "/demo.source");
  const std::string scripts = readFile(std::string(ZEM_DEMO_DIR) + "/demo.asm");
  ASSERT_FALSE(source.empty());
  ASSERT_FALSE(scripts.empty());
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(scripts, source));
  RunnerOptions options;
  const char* argv[] = {"vrask_runner", folder.path().c_str(), "--frames", "8", "--vars", "4,80,81,82,83,1"};
  std::string error;
  ASSERT_TRUE(ParseRunnerArguments(6, argv, &options, &error)) << error;
  std::ostringstream out;
  ASSERT_EQ(RunVrask(options, out), 0) << out.str();
  const std::string text = out.str();
  // In order: the hall is entered, the key is picked up, the door opens, the garden is entered.
  const char* const steps[] = {"message 4 1 ", "message 9 100 ", "message 12 101 1 ", "message 4 2 "};
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << " missing or out of order in\n" << text;
    at = found;
  }
  // The sentence script ran both sentences: its first argument is the verb.
  EXPECT_NE(text.find("script 3 args 1 100 "), std::string::npos) << text;
  EXPECT_NE(text.find("script 3 args 2 101 "), std::string::npos) << text;
  // End state: in the garden, the ego holds the key, every room code ran once.
  EXPECT_NE(text.find("v4=2 v80=1 v81=1 v82=1 v83=1 v1=1"), std::string::npos) << text;
}

// After the tour the player's keys reach the input script: "g" selects the
// verb "Go through" (variable 139).
TEST(DemoTour, AVerbKeySelectsItsVerb) {
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(readFile(std::string(ZEM_DEMO_DIR) + "/demo.asm"),
                                            readFile(std::string(ZEM_DEMO_DIR) + "/demo.source")));
  RunnerOptions options;
  const char* argv[] = {"vrask_runner", folder.path().c_str(), "--frames", "10", "--key", "8:103", "--vars", "139"};
  std::string error;
  ASSERT_TRUE(ParseRunnerArguments(8, argv, &options, &error)) << error;
  std::ostringstream out;
  ASSERT_EQ(RunVrask(options, out), 0) << out.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("script 2 args 1 2 1 "), std::string::npos) << text;  // a verb, id 2, first button
  EXPECT_NE(text.find("frame 10 pass 8 v139=2"), std::string::npos) << text;
}

}  // namespace
}  // namespace vrask_runner
