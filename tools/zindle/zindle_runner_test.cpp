#include "tools/zindle/zindle_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/child_run_for_tests.h"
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
  for (const char* help : {"--help", "-h"}) {
    const char* args[] = {"zindle_runner", help};
    zindle_runner::RunnerOptions o;
    EXPECT_TRUE(zindle_runner::ParseRunnerArguments(2, args, &o, &error)) << help << ": " << error;
    EXPECT_TRUE(o.help) << help;
    EXPECT_TRUE(o.dataFolder.empty()) << help << " is no data folder";
  }
  for (const char* bad : {"--frames", "--key", "--bogus", "--save", "--load", "-x"}) {
    const char* args[] = {"zindle_runner", "data", bad, "x"};
    zindle_runner::RunnerOptions o;
    EXPECT_FALSE(zindle_runner::ParseRunnerArguments(4, args, &o, &error)) << bad;
  }
  // The slots are 0-10.
  const struct {
    const char* value;
    bool taken;
  } slots[] = {{"9:0", true}, {"9:10", true}, {"9:11", false}, {"9:-1", false}};
  for (const auto& c : slots) {
    const char* args[] = {"zindle_runner", "data", "--save", c.value};
    zindle_runner::RunnerOptions o;
    EXPECT_EQ(zindle_runner::ParseRunnerArguments(4, args, &o, &error), c.taken) << c.value;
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

// The report's last line.
std::string lastLine(const std::string& report) {
  const size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
  return report.substr(last == std::string::npos ? 0 : last + 1);
}

// A run in a child that an alarm ends should it wait (on a named pipe in a slot's place).
child_run::ChildRun runInChild(const zindle_runner::RunnerOptions& options) {
  return child_run::RunInChild([&options](std::ostream& out) { return zindle_runner::RunZindle(options, out); });
}

// A save asked for with a saves folder is its file savegame.1NN there, and a
// load in the next run takes it; a load of a slot whose file is damaged, or
// is no file at all, and a save into a saves folder that is a file, end the
// run with status 1, its last line naming the file and why (each ended with 0;
// only the autosave was written; an empty slot was told as a game of 23130 bytes).
TEST(ZindleRunner, ASaveOrLoadThatFailsEndsTheRunNamingTheFile) {
  zindle_test::ScopedFolder data;
  data.Write(OneRoomGameThatSaves());
  zindle_test::ScopedFolder saves;
  const std::string slot = saves.Path("savegame.102");
  zindle_runner::RunnerOptions options;
  options.dataFolder = data.Path("");
  options.savesFolder = saves.Path("");
  options.frames = 3;
  options.injections.push_back({zindle_runner::Injection::kSave, 2, 2, 0, ""});
  std::ostringstream saved;
  ASSERT_EQ(zindle_runner::RunZindle(options, saved), 0) << saved.str();
  EXPECT_NE(saved.str().find("frame 2 save into slot 2: its game is"), std::string::npos) << saved.str();
  EXPECT_NE(saved.str().find(" written " + slot), std::string::npos) << saved.str();
  const std::string good = readFile(slot);
  ASSERT_EQ(good.size(), 8192u) << "the save is in its slot's file";

  options.injections = {{zindle_runner::Injection::kLoad, 2, 2, 0, ""}};
  options.variables = {250};
  std::ostringstream loaded;
  EXPECT_EQ(zindle_runner::RunZindle(options, loaded), 0) << loaded.str();
  EXPECT_NE(loaded.str().find("frame 2 vars v250=3"), std::string::npos) << loaded.str();

  const auto put = [&](const std::string& bytes) {
    std::filesystem::remove_all(slot);
    std::ofstream(slot, std::ios::binary) << bytes;
  };
  std::string flipped = good;
  for (size_t i = 2; i < 40; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5C);
  std::string random = good;
  uint32_t seed = 12345;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::string refused = slot + ": the saved game cannot be loaded: the earlier game refused it: ";
  const std::string notAFile = slot + ": the saved game cannot be loaded: it is not a file (a folder, a named pipe or a device)";
  const struct {
    const char* what;
    std::function<void()> damage;
    std::string line;  // the report's last line begins with it
  } cases[] = {
      {"cut short", [&] { put(good.substr(0, 20)); }, refused},
      {"flipped", [&] { put(flipped); }, refused},
      {"zeroed", [&] { put(std::string(good.size(), '\0')); }, refused},
      {"random", [&] { put(random); }, refused},
      {"empty", [&] { put(""); }, refused},
      {"missing", [&] { std::filesystem::remove_all(slot); }, slot + ": the saved game cannot be loaded: the file is missing"},
      {"the program's own slot file", [&] { put(std::string(21, '\x01') + good + std::string(3, '\0')); },
       slot + ": the saved game cannot be loaded: it is a slot file of the program's own form (8216 bytes"},
      {"a named pipe", [&] { std::filesystem::remove_all(slot); mkfifo(slot.c_str(), 0600); }, notAFile},
      {"a folder", [&] { std::filesystem::remove_all(slot); std::filesystem::create_directory(slot); }, notAFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    const child_run::ChildRun result = runInChild(options);
    ASSERT_NE(result.status, -1) << "the run waited\n" << result.report;
    EXPECT_EQ(result.status, 1) << result.report;
    EXPECT_EQ(lastLine(result.report).rfind(c.line, 0), 0u) << result.report;
    EXPECT_EQ(result.report.find("its game is 23130"), std::string::npos) << "an empty slot told as a game\n"
                                                                          << result.report;
  }

  // A save into a slot whose file is the program's own leaves that file alone.
  const std::string programs = std::string(21, '\x01') + good + std::string(3, '\0');
  put(programs);
  zindle_runner::RunnerOptions overProgram = options;
  overProgram.injections = {{zindle_runner::Injection::kSave, 2, 2, 0, ""}};
  std::ostringstream notOver;
  EXPECT_EQ(zindle_runner::RunZindle(overProgram, notOver), 1) << notOver.str();
  EXPECT_EQ(lastLine(notOver.str()).rfind(slot + ": the saved game cannot be written: it is a slot file of the "
                                                 "program's own form (8216 bytes", 0),
            0u)
      << notOver.str();
  EXPECT_EQ(readFile(slot), programs);

  // Kept in memory, a slot never saved holds no game.
  zindle_runner::RunnerOptions inMemory = options;
  inMemory.savesFolder.clear();
  std::ostringstream unsaved;
  EXPECT_EQ(zindle_runner::RunZindle(inMemory, unsaved), 1) << unsaved.str();
  EXPECT_EQ(lastLine(unsaved.str()).rfind("slot 2 (kept in memory): the saved game cannot be loaded: ", 0), 0u)
      << unsaved.str();

  // A saves folder that is a file: the first save (the room's autosave) cannot be written.
  const std::string file = saves.Path("file");
  std::ofstream(file) << "x";
  zindle_runner::RunnerOptions intoAFile = options;
  intoAFile.savesFolder = file;
  intoAFile.injections = {{zindle_runner::Injection::kSave, 2, 2, 0, ""}};
  std::ostringstream notWritten;
  EXPECT_EQ(zindle_runner::RunZindle(intoAFile, notWritten), 1) << notWritten.str();
  const std::string line = lastLine(notWritten.str());
  EXPECT_EQ(line.rfind(file + "/savegame.1", 0), 0u) << notWritten.str();
  EXPECT_NE(line.find(": the saved game cannot be written: Not a directory"), std::string::npos) << notWritten.str();
}

// The interpreter holds one save or load request at a time: two asked for
// in one frame are made one after the other, each into its own slot, and a
// load asked for with a save loads the game just saved (the second save took
// the first's place, both were told as written and slot 1's file held zeros;
// the load found no file). A missing saves folder is made.
TEST(ZindleRunner, SavesAndLoadsAskedForInOneFrameAreMadeOneAfterTheOther) {
  zindle_test::ScopedFolder data;
  data.Write(OneRoomGameThatSaves());
  zindle_test::ScopedFolder started;
  using zindle_runner::Injection;
  zindle_runner::RunnerOptions options;
  options.dataFolder = data.Path("");
  options.savesFolder = started.Path("made/here");
  options.frames = 6;
  options.variables = {250};
  options.injections = {{Injection::kSave, 2, 1, 0, ""}, {Injection::kSave, 2, 10, 0, ""}, {Injection::kLoad, 2, 1, 0, ""}};
  std::ostringstream out;
  ASSERT_EQ(zindle_runner::RunZindle(options, out), 0) << out.str();
  const std::string report = out.str();
  EXPECT_NE(report.find("frame 2 save into slot 1: its game is"), std::string::npos) << report;
  EXPECT_NE(report.find("frame 3 save into slot 10: its game is"), std::string::npos) << report;
  EXPECT_NE(report.find("frame 4 load from slot 1: its game is"), std::string::npos) << report;
  EXPECT_EQ(report.find("its game is 0 bytes"), std::string::npos) << report;
  for (const char* file : {"made/here/savegame.101", "made/here/savegame.110"}) {
    const std::string bytes = readFile(started.Path(file));
    ASSERT_EQ(bytes.size(), 8192u) << file;
    EXPECT_NE(bytes[0], 0) << file << " holds a game";
  }
}

// A save or load asked for that the run ends before the game made it ends
// the run with status 1 naming the slot (it ended with 0, saying nothing).
TEST(ZindleRunner, ASaveOrLoadNeverMadeEndsTheRunNamingTheSlot) {
  zindle_test::ScopedFolder data;
  data.Write(OneRoomGameThatSaves());
  using zindle_runner::Injection;
  const struct {
    const char* what;
    std::vector<Injection> asked;
    std::string line;
  } cases[] = {
      {"a save past the last frame", {{Injection::kSave, 41, 1, 0, ""}},
       "slot 1 (kept in memory): the save asked for at frame 41 was never made: the run ended at frame 3 first"},
      {"a load past the last frame", {{Injection::kSave, 2, 4, 0, ""}, {Injection::kLoad, 9, 4, 0, ""}},
       "slot 4 (kept in memory): the load asked for at frame 9 was never made: the run ended at frame 3 first"},
      {"a save behind one on the last frame", {{Injection::kSave, 3, 1, 0, ""}, {Injection::kSave, 3, 2, 0, ""}},
       "slot 2 (kept in memory): the save asked for at frame 3 was never made: the run ended at frame 3 while an "
       "earlier save or load ran"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zindle_runner::RunnerOptions options;
    options.dataFolder = data.Path("");
    options.frames = 3;
    options.injections = c.asked;
    std::ostringstream out;
    EXPECT_EQ(zindle_runner::RunZindle(options, out), 1) << out.str();
    EXPECT_EQ(lastLine(out.str()), c.line + "\n") << out.str();
  }
}

// A save the interpreter refuses (a game too large for its slot) ends the run
// with status 1 naming the slot and why, and writes nothing.
TEST(ZindleRunner, ASaveTheGameRefusesEndsTheRunNamingTheSlot) {
  std::string names;
  for (int actor = 1; actor < 29; ++actor) names += "  actor-name " + std::to_string(actor) + ", \"" + std::string(250, 'n') + "\"\n";
  zindle_test::ScopedFolder data;
  data.Write(zindle_test::BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
)" + names + R"(  enter-room 1
loop:
  yield
  jump @loop
end
)"));
  zindle_test::ScopedFolder saves;
  zindle_runner::RunnerOptions options;
  options.dataFolder = data.Path("");
  options.frames = 3;
  options.injections = {{zindle_runner::Injection::kSave, 2, 1, 0, ""}};
  for (const std::string& folder : {saves.Path(""), std::string()}) {
    SCOPED_TRACE(folder);
    options.savesFolder = folder;
    std::ostringstream out;
    EXPECT_EQ(zindle_runner::RunZindle(options, out), 1) << out.str();
    const std::string place = folder.empty() ? "slot 1 (kept in memory)" : saves.Path("savegame.101");
    EXPECT_EQ(lastLine(out.str()).rfind(place + ": the earlier game did not save (result 2): save 1: the game needs ", 0), 0u)
        << out.str();
    EXPECT_EQ(out.str().find("save into slot 1"), std::string::npos) << out.str();
  }
  EXPECT_FALSE(std::filesystem::exists(saves.Path("savegame.101")));
}

// Data files the game cannot read end the run with status 1, its last line
// naming the file (it waited on "ERROR READING FILE" and ended 0; a missing
// file was told as "file 01"; a room whose record was read but whose bytes
// are wrong was told as the data folder).
TEST(ZindleRunner, ADataFileTheGameCannotReadEndsTheRunNamingIt) {
  enum Damage { kZeroed, kRemoved, kSixteenFlipped, kSixteenZeroed };
  const struct {
    const char* what;
    int file;
    Damage damage;
    std::string line;
  } cases[] = {
      {"zeroed", 2, kZeroed, "zindle/02.lfl: a record in it is damaged (the game shows \"ERROR READING FILE\""},
      {"missing", 1, kRemoved, "zindle/01.lfl: the file is missing"},
      {"the index missing", 0, kRemoved, "zindle/00.lfl: the file is missing"},
      {"room 1's lists flipped", 1, kSixteenFlipped, "zindle/01.lfl: the earlier game stopped with ERROR #14: room 1: "},
      {"room 2's objects zeroed", 2, kSixteenZeroed, "zindle/02.lfl: the earlier game stopped with ERROR #14: room 2: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zindle_test::ScopedFolder folder;
    folder.Write(demoData());
    const std::string path = folder.Path(zindle_builder::ZindleFileName(c.file));
    ASSERT_TRUE(std::filesystem::exists(path));
    if (c.damage == kRemoved) {
      std::filesystem::remove(path);
    } else {
      std::string bytes = readFile(path);
      const size_t from = c.damage == kZeroed ? 0 : 16, to = c.damage == kZeroed ? bytes.size() : 32;
      for (size_t i = from; i < to; ++i) bytes[i] = c.damage == kSixteenFlipped ? static_cast<char>(~bytes[i]) : '\0';
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    zindle_runner::RunnerOptions options;
    options.dataFolder = folder.Path("");
    options.frames = 300;
    options.injections.push_back({zindle_runner::Injection::kKey, 40, 'w', 0, ""});
    const child_run::ChildRun result = runInChild(options);
    ASSERT_NE(result.status, -1) << "the run waited\n" << result.report;
    EXPECT_EQ(result.status, 1) << result.report;
    EXPECT_EQ(lastLine(result.report).rfind(c.line, 0), 0u) << result.report;
  }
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
