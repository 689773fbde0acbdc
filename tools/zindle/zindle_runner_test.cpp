#include "tools/zindle/zindle_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/zindle/zindle_test_data.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The demo game, built from demo/zindle into a fresh folder.
zindle_builder::ZindleData demoData() {
  const std::string folder = ZEM_ZINDLE_DEMO_DIR;
  zindle_builder::ZindleSource source;
  zindle_builder::ZindleData data;
  std::vector<zindle_asm::AssembledUnit> units;
  std::string error;
  EXPECT_TRUE(zindle_builder::ParseZindleSource(readFile(folder + "/demo.zindle"), folder, &source, &error) &&
              zindle_asm::AssembleUnits(readFile(folder + "/demo.zasm"), &units, &error) &&
              zindle_asm::AddUnitsToSource(units, &source, &error) && zindle_builder::BuildZindleData(source, &data, &error))
      << error;
  return data;
}

TEST(ZindleRunner, ParsesItsSwitches) {
  const char* argv[] = {"zindle_runner", "data", "--frames", "12", "--vars", "4,25", "--key", "3:119", "--click", "5:100,60",
                        "--screenshot", "7:shot.png"};
  zindle_runner::RunnerOptions options;
  std::string error;
  ASSERT_TRUE(zindle_runner::ParseRunnerArguments(12, argv, &options, &error)) << error;
  EXPECT_EQ(options.dataFolder, "data");
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.variables, (std::vector<int>{4, 25}));
  ASSERT_EQ(options.injections.size(), 3u);
  EXPECT_EQ(options.injections[1].a, 100);
  EXPECT_EQ(options.injections[2].path, "shot.png");
  for (const char* bad : {"--frames", "--key", "--bogus"}) {
    const char* args[] = {"zindle_runner", "data", bad, "x"};
    zindle_runner::RunnerOptions o;
    EXPECT_FALSE(zindle_runner::ParseRunnerArguments(4, args, &o, &error)) << bad;
  }
}

TEST(ZindleRunner, PlaysTheDemoFromTheCottageIntoTheMeadow) {
  zindle_test::ScopedFolder folder;
  folder.Write(demoData());
  zindle_runner::RunnerOptions options;
  options.dataFolder = folder.Path("");
  options.frames = 600;
  options.variables = {4, 200, 201, 202};
  options.injections.push_back({zindle_runner::Injection::kKey, 40, 'w', 0, ""});
  options.injections.push_back({zindle_runner::Injection::kScreenshot, 300, 0, 0, folder.Path("meadow.png")});
  std::ostringstream out;
  EXPECT_EQ(zindle_runner::RunZindle(options, out), 0);
  const std::string report = out.str();
  EXPECT_NE(report.find("frame 1 vars v4=1 v200=0 v201=0 v202=0"), std::string::npos) << report;
  EXPECT_NE(report.find("line \"What a quiet morning.\""), std::string::npos) << report;
  EXPECT_NE(report.find("frame 40 line \"You pressed key 119.\""), std::string::npos) << report;
  EXPECT_NE(report.find("message 14 sound 5 room 1"), std::string::npos) << report;
  EXPECT_NE(report.find("vars v4=2 v200=0 v201=1 v202=1"), std::string::npos) << report;
  EXPECT_NE(report.find("vars v4=2 v200=1 v201=1 v202=1"), std::string::npos) << report;
  EXPECT_EQ(report.find("ended"), std::string::npos) << report;
  const std::string png = readFile(folder.Path("meadow.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(ZindleRunner, ReportsAFatalErrorAndExitsWithOne) {
  zindle_test::ScopedFolder folder;
  folder.Write(zindle_test::BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  yield
  start-script 150
  enter-room 9
  end-script
end
)"));
  zindle_runner::RunnerOptions options;
  options.dataFolder = folder.Path("");
  options.frames = 5;
  std::ostringstream out;
  EXPECT_EQ(zindle_runner::RunZindle(options, out), 1);
  EXPECT_NE(out.str().find("frame 1 debug room 9"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("frame 1 line \"ERROR #14\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("frame 1 the interpreter ended with ERROR #14"), std::string::npos) << out.str();
}

}  // namespace
