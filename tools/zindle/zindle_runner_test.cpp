#include "tools/zindle/zindle_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/zindle/zindle_test_data.h"

namespace {

// A game that enters its one room and waits there, with the scripts that save and load.
zindle_builder::ZindleData OneRoomGameThatSaves() {
  return zindle_test::BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  enter-room 1
loop:
  yield
  jump @loop
end
)");
}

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
  const char* saves[] = {"zindle_runner", "data", "--save", "9:2", "--load", "12:2", "--wav", "t.wav"};
  zindle_runner::RunnerOptions withSaves;
  ASSERT_TRUE(zindle_runner::ParseRunnerArguments(8, saves, &withSaves, &error)) << error;
  ASSERT_EQ(withSaves.injections.size(), 2u);
  EXPECT_EQ(withSaves.injections[1].kind, zindle_runner::Injection::kLoad);
  EXPECT_EQ(withSaves.injections[1].a, 2);
  EXPECT_EQ(withSaves.wavPath, "t.wav");
  for (const char* bad : {"--frames", "--key", "--bogus", "--save", "--load"}) {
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

TEST(ZindleRunner, PlaysTheDemoToItsEndWithVerbsASaveALoadAndTheTune) {
  zindle_test::ScopedFolder folder;
  folder.Write(demoData());
  zindle_runner::RunnerOptions options;
  options.dataFolder = folder.Path("");
  options.frames = 700;
  options.variables = {4, 26, 32, 250};
  options.wavPath = folder.Path("tones.wav");
  using zindle_runner::Injection;
  options.injections = {
      {Injection::kKey, 380, 'e', 0, ""},   {Injection::kClick, 390, 220, 114, ""}, {Injection::kSave, 470, 2, 0, ""},
      {Injection::kKey, 480, 'r', 0, ""},   {Injection::kClick, 490, 20, 170, ""},  {Injection::kLoad, 540, 2, 0, ""},
      {Injection::kKey, 550, 'q', 0, ""},   {Injection::kClick, 560, 20, 170, ""},
  };
  std::ostringstream out;
  EXPECT_EQ(zindle_runner::RunZindle(options, out), 0);
  const std::string report = out.str();
  EXPECT_NE(report.find("frame 381 vars v4=2 v26=2 v32=1"), std::string::npos) << report;  // Pick up, by its key
  EXPECT_NE(report.find("line \"A flower for the table.\""), std::string::npos) << report;
  EXPECT_NE(report.find("frame 470 save into slot 2: its game is"), std::string::npos) << report;
  EXPECT_NE(report.find("line \"A yellow flower.\""), std::string::npos) << report;  // Look at, in the inventory
  EXPECT_NE(report.find("frame 540 vars v4=2 v26=0 v32=2 v250=3"), std::string::npos) << report;
  EXPECT_NE(report.find("line \"The flower opens in your hand.\""), std::string::npos) << report;
  EXPECT_NE(report.find(" game over"), std::string::npos) << report;
  EXPECT_EQ(report.find("debug"), std::string::npos) << report;
  const std::string wav = readFile(folder.Path("tones.wav"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  size_t loud = 0;
  for (size_t i = 44; i < wav.size(); ++i) loud += static_cast<uint8_t>(wav[i]) != 128 ? 1 : 0;
  EXPECT_GT(loud, 10000u) << "the door's tune is heard";
}

TEST(ZindleRunner, ARelativeSavesFolderCountsFromWhereTheRunnerStarted) {
  zindle_test::ScopedFolder data;
  data.Write(OneRoomGameThatSaves());
  zindle_test::ScopedFolder started;  // the working folder from here on
  std::filesystem::create_directory(started.Path("saves"));
  zindle_runner::RunnerOptions options;
  options.dataFolder = data.Path("");
  options.savesFolder = "saves";
  options.frames = 3;
  std::ostringstream first;
  EXPECT_EQ(zindle_runner::RunZindle(options, first), 0);
  EXPECT_NE(first.str().find("autosave requested written"), std::string::npos) << first.str();
  const std::string slot = readFile(started.Path("saves/savegame.100"));
  ASSERT_EQ(slot.size(), 8192u) << "the room's autosave is in the saves folder";
  // A second run reads the slot back from there.
  options.injections.push_back({zindle_runner::Injection::kLoad, 2, 0, 0, ""});
  options.variables = {250};
  std::ostringstream second;
  EXPECT_EQ(zindle_runner::RunZindle(options, second), 0);
  EXPECT_NE(second.str().find("frame 2 vars v250=3"), std::string::npos) << "loaded: " << second.str();
}

// A named pipe in a slot's place reads as an empty slot at once: the run,
// in a child that an alarm ends should it wait, has its load refused and
// goes on (it waited on the pipe for good).
TEST(ZindleRunner, ANamedPipeInASlotsPlaceIsNeverWaitedOn) {
  zindle_test::ScopedFolder data;
  data.Write(OneRoomGameThatSaves());
  zindle_test::ScopedFolder saves;
  ASSERT_EQ(mkfifo(saves.Path("savegame.102").c_str(), 0600), 0);
  zindle_runner::RunnerOptions options;
  options.dataFolder = data.Path("");
  options.savesFolder = saves.Path("");
  options.frames = 3;
  options.injections.push_back({zindle_runner::Injection::kLoad, 2, 2, 0, ""});
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);
    std::ostringstream out;
    const int status = zindle_runner::RunZindle(options, out);
    _exit(status == 0 && out.str().find("debug load 2: refused, nothing changed") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the run waited on the pipe";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the slot was not read as empty and refused";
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
