/*
 * Checks the headless runner from its argument parser to its report text and exit status. A
 * typical test assembles a small script into classic data files in a scoped folder, fills
 * RunnerOptions by parsing arguments or by hand, calls RunVrask on a string stream and searches
 * the text. The helpers share these steps: optionsFor parses, run expects status 0,
 * expectFailureLine expects status 1 and a given last line, and runInChild puts the run in a child
 * process so that one that blocks can be ended. The tests with --saves keep a temporary folder
 * across runs, where one run's file can be the next run's input.
 */
#include "tools/vrask_runner/vrask_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/child_run_for_tests.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask_runner {
namespace {

// A game that enters room 1 and counts its passes in v80: what a save holds
// and a load brings back shows in the count.
constexpr char kCountingScript[] = R"(
script 1 room=1
  push 1
  set v19
  push 1
  load_room
loop:
  inc v80
  break
  jmp loop
end
)";

// The exit script of room 1 writes 4 to v82 and the entry script of room 2 copies it to v83, so
// v83=4 comes out only if the exit code ran before the entry code. The positions of the three
// messages then show that first room, pickup and second room were published in script order.
TEST(VraskRunner, RoomChangesAndAPickupReachTheHostAtOnce) {
  const char scripts[] = R"(
script 1 room=1
  push 1
  load_room
  push 60
  push 0
  pickup
  push 1
  delay
  push 2
  load_room
  end_script
end
exit room=1
  push 4
  set v82
  end_script
end
entry room=2
  push v82
  set v83
  end_script
end
)";
  // The stock test source is extended with object 60 in room 1, the object that the script picks
  // up.
  const std::string source = std::string(classic_asm::ScriptTestSource()) +
                             "object 60 owner=15\nroom-object 60 room=1 x=8 y=8 width=8 height=8 name=\"key\"\n";
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(scripts, source));
  RunnerOptions options;
  const char* argv[] = {"vrask_runner", folder.path().c_str(), "--frames", "5", "--heap", "512", "--vars", "4,83"};
  std::string error;
  // The count must agree with the array: eight entries, program name included. A count one too
  // small would leave --vars without its value.
  ASSERT_TRUE(ParseRunnerArguments(8, argv, &options, &error)) << error;
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 0);
  const std::string text = out.str();
  // The space after the number is part of the search, so room 1 is not mistaken for room 10 or
  // higher.
  const size_t enterFirst = text.find("message 4 1 ");
  const size_t pickup = text.find("message 9 60 ");
  const size_t enterSecond = text.find("message 4 2 ");
  ASSERT_NE(enterFirst, std::string::npos) << text;
  ASSERT_NE(pickup, std::string::npos) << text;
  ASSERT_NE(enterSecond, std::string::npos) << text;
  EXPECT_LT(enterFirst, pickup);
  EXPECT_LT(pickup, enterSecond);
  EXPECT_NE(text.find("v4=2 v83=4"), std::string::npos) << text;  // exit code, then entry code
}

// The loop at body adds one to v112 per pass until key 27, the value put in v24, arrives at frame
// 4. With 2 at pass 1, a loop still running would show 4 at pass 3; the expected 3 beside v111=99
// shows that the key had moved the script to the escaped branch by then.
TEST(VraskRunner, PrintsMessagesAndVariablesAndInjectsTheEscapeKey) {
  const char scripts[] = R"(
script 1 room=1
  push 1
  cursor 156        ; the skipped text prints in charset 1
  push 27
  set v24
  push 1
  set v19
  push 0
  begin_cutscene
  begin_override
  jmp escaped
body:
  inc v112
  break
  jmp body
escaped:
  print_text 75 "Skipped"
  push 99
  set v111
  end_override
  end_cutscene
  end_script
end
)";
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(scripts));
  RunnerOptions options;
  const char* argv[] = {"vrask_runner", folder.path().c_str(), "--frames", "6", "--heap", "512", "--vars", "112,111",
                        "--key", "4:27"};
  std::string error;
  ASSERT_TRUE(ParseRunnerArguments(10, argv, &options, &error)) << error;
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 0);
  const std::string text = out.str();
  EXPECT_NE(text.find("frame 2 message 6 script 1 args 0"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 2 pass 1 v112=2 v111=0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 4 message 11 actor 255 kind 1 \"Skipped\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 4 pass 3 v112=3 v111=99\n"), std::string::npos) << text;
}

// Script 1 puts 2 in v32 to name the input script and gives verb 7 the key 112. The two injected
// keys therefore come out differently: 112 as a choice of verb 7 (kind 1), 113 as kind 4 with the
// key code as its id. The first click names no button and gets the default 1 of Injection::c,
// while the second asks for button 2, seen as the third argument.
TEST(VraskRunner, ClicksAndVerbKeysReachTheInputScript) {
  const char scripts[] = R"(
script 1 room=1
  push 1
  set v19
  push 2
  set v32
  cursor 146
  push 7
  verb 196
  verb 132
  push 112
  verb 135
  verb 129
  end_script
end
script 2 room=1
  end_script
end
)";
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(scripts));
  RunnerOptions options;
  const char* argv[] = {"vrask_runner", folder.path().c_str(), "--frames", "12",   "--heap",
                        "512",         "--click",              "3:100,170", "--click", "5:100,60,2",
                        "--key",       "7:112",                "--key",     "9:113"};
  std::string error;
  ASSERT_TRUE(ParseRunnerArguments(14, argv, &options, &error)) << error;
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 0);
  const std::string text = out.str();
  // The input script's first three arguments: kind, id, button.
  const char* const calls[] = {
      "frame 3 message 6 script 2 args 1 0 1 0 ",  // below the main screen, on no verb
      "frame 5 message 6 script 2 args 2 0 2 0 ",  // inside it, second button
      "frame 7 message 6 script 2 args 1 7 1 0 ",  // 'p' is verb 7's key
      "frame 9 message 6 script 2 args 4 113 1 0 ",  // 'q' is a plain key
  };
  for (const char* call : calls) EXPECT_NE(text.find(call), std::string::npos) << call << " missing in\n" << text;
}

// The engine's message names what it stopped on; the line names the files too.
TEST(VraskRunner, ReportsAFatalEngineErrorWithExitCodeOne) {
  classic_builder::ScopedDataFolder folder;
  // Dividing 1 by 0 stops the engine in its first script. RunVrask has to turn that stop into
  // status 1 and a line of the report, without ending the test process.
  folder.Write(classic_asm::BuildScriptData("script 1 room=1\n  push 1\n  push 0\n  div\nend\n"));
  RunnerOptions options;
  options.dataFolder = folder.path();
  options.heapKb = 512;
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 1);
  EXPECT_NE(out.str().find("classic/en/quorbant.000, classic/en/quorbant.001: the classic game stopped: "
                           "Division by zero in script 1\n"),
            std::string::npos)
      << out.str();
}

// Classic files the program would refuse at its start: the runner checks them
// the same way before the engine starts and ends with status 1, its first
// line naming the file and why (it ended with 0 and printed nothing).
TEST(VraskRunner, DataFilesThatFailTheCheckEndTheRunNamingTheFile) {
  // An empty file and a halved one are separate cases because they fail in different ways: the
  // empty quorbant.001 is too short, the halved one is cut short.
  enum class Damage { kMissing, kEmpty, kHalf };
  const struct {
    const char* file;
    Damage damage;
    const char* line;  // the report's first line begins with it
  } cases[] = {
      {"classic/en/quorbant.000", Damage::kMissing, "classic/en/quorbant.000: the file is missing"},
      {"classic/en/quorbant.000", Damage::kEmpty, "classic/en/quorbant.000: 0 blocks instead of 9"},
      {"classic/en/quorbant.000", Damage::kHalf, "classic/en/quorbant.000: block "},
      {"classic/en/quorbant.001", Damage::kMissing, "classic/en/quorbant.001: the file is missing"},
      {"classic/en/quorbant.001", Damage::kEmpty, "classic/en/quorbant.001: the file is too short"},
      {"classic/en/quorbant.001", Damage::kHalf, "classic/en/quorbant.001: the file is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    classic_builder::ScopedDataFolder folder;
    folder.Write(classic_asm::BuildScriptData("script 1 room=1\n  end_script\nend\n"));
    const std::filesystem::path path = std::filesystem::path(folder.path()) / c.file;
    // std::filesystem::remove does not complain about a path that is not there, so without this
    // check a wrong file name would show up only later, as a puzzling report.
    ASSERT_TRUE(std::filesystem::exists(path));
    if (c.damage == Damage::kMissing) std::filesystem::remove(path);
    if (c.damage != Damage::kMissing) {
      std::filesystem::resize_file(path, c.damage == Damage::kEmpty ? 0 : std::filesystem::file_size(path) / 2);
    }
    RunnerOptions options;
    options.dataFolder = folder.path();
    options.heapKb = 512;
    std::ostringstream out;
    EXPECT_EQ(RunVrask(options, out), 1);
    // rfind from position 0 can match only at the start of the text, which makes this a prefix
    // test. What follows "block " in the halved index case is thus left open.
    EXPECT_EQ(out.str().rfind(c.line, 0), 0u) << out.str();
  }
}

// The runner's options for the data folder and the arguments after it.
RunnerOptions optionsFor(const std::string& folder, std::vector<std::string> args) {
  // The program name, the folder and the heap size go in front of the caller's options, so args
  // may also be empty.
  args.insert(args.begin(), {"vrask_runner", folder, "--heap", "512"});
  // argv borrows the characters of args, so args must not change once the pointers are taken; the
  // insert above has to come first.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  RunnerOptions options;
  std::string error;
  // ASSERT_TRUE would not compile here, since it returns without a value from a function that has
  // a result. After a failed parse the caller still gets the options as they stand.
  EXPECT_TRUE(ParseRunnerArguments(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
  return options;
}

// Runs in this process and expects status 0. The report is returned even when that expectation
// fails, so the caller's own checks still run and show their text.
std::string run(const std::string& folder, std::vector<std::string> args) {
  const RunnerOptions options = optionsFor(folder, std::move(args));
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 0) << out.str();
  return out.str();
}

// A save by command in one run is a file that a load by command in the next
// run reads: the second run goes on counting where the first one saved.
TEST(VraskRunner, SavesKeptAsFilesCarryAGameFromOneRunToTheNext) {
  classic_builder::ScopedDataFolder data;
  data.Write(classic_asm::BuildScriptData(kCountingScript));
  // mkdtemp writes the name it chose over the X's, so the pattern must be a writable array.
  char pattern[] = "/tmp/zem_saves_XXXXXX";
  const std::string saves = mkdtemp(pattern);
  // In "10:0,3" the frame is 10, the command 0 (save) and the value 3 the slot, which gives the
  // file name savegame.003.
  const std::string first = run(data.path(), {"--frames", "12", "--vars", "80", "--command", "10:0,3", "--saves", saves});
  EXPECT_NE(first.find("frame 10 command 0 3 result 201 written " + saves + "/savegame.003"), std::string::npos)
      << first;
  // The count runs one above the pass number, so pass 7 at frame 9, the frame before the save,
  // shows 8.
  EXPECT_NE(first.find("frame 9 pass 7 v80=8\n"), std::string::npos) << "the save holds 8\n" << first;
  ASSERT_TRUE(std::filesystem::exists(saves + "/savegame.003"));
  EXPECT_LT(std::filesystem::file_size(saves + "/savegame.003"), 64u * 1024) << "the savegame, not its whole buffer";

  const std::string second = run(data.path(), {"--frames", "6", "--vars", "80", "--command", "3:1,3", "--saves", saves});
  EXPECT_NE(second.find("command 1 3 result 203"), std::string::npos) << second;
  // Six frames that count from zero cannot reach 9, since the first run stood at 8 only at frame
  // 9. Finding 9 therefore shows that the 8 came out of the file and that the loop took one more
  // step.
  EXPECT_NE(second.find(" v80=9\n"), std::string::npos) << "counting on from the save\n" << second;
  std::filesystem::remove_all(saves);
}

// A run in a child process that an alarm ends should it wait.
child_run::ChildRun runInChild(const std::string& folder, std::vector<std::string> args) {
  const RunnerOptions options = optionsFor(folder, std::move(args));
  // The child's text and exit status come back together; the caller takes status -1 for a run that
  // the alarm ended. options is captured by reference and lives until the call returns.
  return child_run::RunInChild([&options](std::ostream& out) { return RunVrask(options, out); });
}

// A save or load by command that fails ends the run with status 1, its last
// line naming the slot's file and why (the run went on with status 0). A
// named pipe in a slot's place is refused at once: the run waited on it for
// good.
TEST(VraskRunner, ASaveOrLoadThatFailsEndsTheRunNamingTheFile) {
  classic_builder::ScopedDataFolder data;
  data.Write(classic_asm::BuildScriptData(kCountingScript));
  char pattern[] = "/tmp/zem_saves_XXXXXX";
  const std::string saves = mkdtemp(pattern);
  // A run that succeeds leaves a real save in slot 3, from which the damaged and the cut-short
  // cases are made.
  run(data.path(), {"--frames", "6", "--command", "5:0,3", "--saves", saves});
  std::ifstream saved(saves + "/savegame.003", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string good((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // The cases take the middle byte and the first half of the save, which would mean nothing with
  // an empty or tiny file.
  ASSERT_GT(good.size(), 64u);
  // An earlier case may have left a pipe or a folder in the slot's place, and opening a pipe for
  // writing would wait for a reader, so the path is cleared first. The unnamed stream closes at
  // the end of its statement, so the bytes are in the file before the run starts.
  const auto put = [&](const std::string& bytes) {
    std::filesystem::remove_all(saves + "/savegame.003");
    std::ofstream(saves + "/savegame.003", std::ios::binary) << bytes;
  };
  std::string flipped = good;
  // One flipped bit in the middle leaves the length as it was, so this case differs from the save
  // in content alone, while the cut-short one differs in length.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
  // A plain file given as the saves folder: a slot path below it fails with the system's own text,
  // "Not a directory".
  const std::string notAFolder = saves + "/file";
  std::ofstream(notAFolder) << "x";
  // The cases run in this order on one saves folder, so each later one starts with what the one
  // before left in slot 3; the steps that change the slot clear its path first. The last two leave
  // the slot alone, and the size check after the loop relies on that. A new case that changes the
  // slot belongs before "a save over the program's own slot file".
  const struct {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> args;
    std::string line;  // the report's last
  } cases[] = {
      {"a named pipe",
       [&] {
         // Nothing opens the other end of this pipe, so a plain open for reading would block. This
         // is the case that makes the child process necessary.
         std::filesystem::remove_all(saves + "/savegame.003");
         mkfifo((saves + "/savegame.003").c_str(), 0600);
       },
       {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: it is not a file (a folder, a named pipe or a device)"},
      {"a folder",
       [&] {
         std::filesystem::remove_all(saves + "/savegame.003");
         std::filesystem::create_directory(saves + "/savegame.003");
       },
       {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: it is not a file (a folder, a named pipe or a device)"},
      {"damaged", [&] { put(flipped); }, {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: the classic game refused it (damaged, or no saved game)"},
      {"cut short", [&] { put(good.substr(0, good.size() / 2)); }, {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: the classic game refused it (damaged, or no saved game)"},
      {"missing", [&] { std::filesystem::remove_all(saves + "/savegame.003"); }, {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: the file is missing"},
      {"the program's own slot file",
       [&] {
         // Zero bytes with a 7 in front read as version 7 in little-endian order, and there is no
         // saved game behind it. The expected line quotes the size, so the two numbers must be
         // changed together.
         std::string record(82272, '\0');
         record[0] = 7;  // its version word
         put(record);
       },
       {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: it is a slot file of the program's own form (82272 "
               "bytes: a version and the game's description before its save), not the runner's (the classic game's "
               "save alone)"},
      {"the program's own slot file of version 6",
       [&] {
         // This form is 8192 bytes longer than the version 7 one, and the version 4 one below is
         // 4096 longer, so three sizes are tried, each with its own version word.
         std::string record(90464, '\0');
         record[0] = 6;
         put(record);
       },
       {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: it is a slot file of the program's own form (90464 "
               "bytes: a version and the game's description before its save), not the runner's (the classic game's "
               "save alone)"},
      {"the program's own slot file of version 4",
       [&] {
         std::string record(86368, '\0');
         record[0] = 4;
         put(record);
       },
       {"--command", "3:1,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be loaded: it is a slot file of the program's own form (86368 "
               "bytes: a version and the game's description before its save), not the runner's (the classic game's "
               "save alone)"},
      {"a save over the program's own slot file",
       [&] {
         // The command here is 0, a save, aimed at a slot that already holds the other form. The
         // run has to fail and leave the 82272 bytes in place, which the check after the loop
         // confirms.
         std::string record(82272, '\0');
         record[0] = 7;
         put(record);
       },
       {"--command", "5:0,3", "--saves", saves},
       saves + "/savegame.003: the saved game cannot be written: it is a slot file of the program's own form (82272 "
               "bytes: a version and the game's description before its save), not the runner's (the classic game's "
               "save alone), which the runner does not write over"},
      {"kept in memory, never saved", [] {}, {"--command", "3:1,3"},
       "slot 3 (kept in memory): the saved game cannot be loaded: the classic game refused it (damaged, or no saved game)"},
      {"a saves folder that is a file", [] {}, {"--command", "5:0,3", "--saves", notAFolder},
       notAFolder + "/savegame.003: the saved game cannot be written: Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    // Twenty frames go well past the commands at frames 3 and 5. If the run went on after the
    // failure, later output could follow the failure line, and the last-line check would catch it.
    std::vector<std::string> args = {"--frames", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const child_run::ChildRun result = runInChild(data.path(), args);
    // A run that had to be ended has no exit status to compare, so the case is marked as failed
    // and the remaining ones still run.
    if (result.status == -1) {
      ADD_FAILURE() << "the run waited\n" << result.report;
      continue;
    }
    EXPECT_EQ(result.status, 1) << result.report;
    // The search starts at size - 2 to step over the newline that ends the report. For "a\nb\n" it
    // starts at index 2 and finds the newline at 1, so the last line begins at 2 and is "b\n". A
    // report of one line gives npos and is compared from its start.
    const size_t last = result.report.rfind('\n', result.report.size() - 2);
    EXPECT_EQ(result.report.substr(last == std::string::npos ? 0 : last + 1), c.line + "\n") << result.report;
  }
  EXPECT_EQ(std::filesystem::file_size(saves + "/savegame.003"), 82272u) << "the program's slot file is kept";
  std::filesystem::remove_all(saves);
}

// A run that ends with status 1, its report's last line `line`.
std::string expectFailureLine(const std::string& folder, const std::vector<std::string>& args, const std::string& line) {
  // This runs in the test's own process without an alarm, so it suits cases where nothing in the
  // slot's place can make the run wait. The report is returned for further checks by the caller.
  const RunnerOptions options = optionsFor(folder, args);
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 1) << out.str();
  const std::string report = out.str();
  const size_t last = report.rfind('\n', report.size() - 2);
  EXPECT_EQ(report.substr(last == std::string::npos ? 0 : last + 1), line + "\n") << report;
  return report;
}

// A save the engine itself does not make (no room entered yet: it answers
// 202) ends the run with status 1 naming the slot, in a file or in memory
// (the run ended with 0 and wrote nothing).
TEST(VraskRunner, ASaveTheEngineDoesNotMakeEndsTheRunNamingTheSlot) {
  classic_builder::ScopedDataFolder data;
  // The script loops without load_room, so no room is entered and the engine answers the save with
  // 202, where a save that works gives 201.
  data.Write(classic_asm::BuildScriptData("script 1 room=1\nloop:\n  break\n  jmp loop\nend\n"));
  char pattern[] = "/tmp/zem_saves_XXXXXX";
  const std::string saves = mkdtemp(pattern);
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--saves", saves}, saves + "/savegame.003: the classic game did not save (result 202)"},
      {{}, "slot 3 (kept in memory): the classic game did not save (result 202)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--frames", "8", "--command", "3:0,3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string report = expectFailureLine(data.path(), args, c.line);
    // The save fails at frame 3 of the 8 asked for, so a line for frame 4 would mean that the run
    // continued.
    EXPECT_EQ(report.find("frame 4 "), std::string::npos) << "the run went on after the failed save\n" << report;
  }
  // A save that was not made must leave no file behind, not even an empty one that a later load
  // would open.
  EXPECT_FALSE(std::filesystem::exists(saves + "/savegame.003"));
  std::filesystem::remove_all(saves);
}

// A save or load command asked for and never run (the run ended first) ends
// the run with status 1 naming the slot (it ended with 0, saying nothing).
TEST(VraskRunner, ASaveOrLoadCommandNeverRunEndsTheRunNamingTheSlot) {
  classic_builder::ScopedDataFolder data;
  data.Write(classic_asm::BuildScriptData(kCountingScript));
  // The expected lines have two endings. A command whose frame lies beyond the run, such as 41 of
  // 6, gets "the run ended at frame 6 first"; one whose frame was reached but which the engine did
  // not take up gets "the engine had not run it".
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--command", "41:0,3"}, "slot 3 (kept in memory): the save command asked for at frame 41 was never run: the "
                                "run ended at frame 6 first"},
      {{"--command", "2:0,2", "--command", "9:1,2"}, "slot 2 (kept in memory): the load command asked for at frame 9 "
                                                     "was never run: the run ended at frame 6 first"},
      // The save into slot 2 that ran is not taken for the one asked for earlier on the command line.
      {{"--command", "41:0,3", "--command", "2:0,2"}, "slot 3 (kept in memory): the save command asked for at frame 41 "
                                                      "was never run: the run ended at frame 6 first"},
      // Asked for at the last frame, with the run gate shut so that the engine does not run it.
      {{"--gate", "1:0", "--command", "6:0,3"}, "slot 3 (kept in memory): the save command asked for at frame 6 was "
                                                "never run: the engine had not run it when the run ended at frame 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--frames", "6"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expectFailureLine(data.path(), args, c.line);
  }
}

TEST(VraskRunner, RefusesBadArguments) {
  struct Case {
    std::vector<const char*> argv;
    const char* message;
  };
  // "r" stands in the program name's place and "d" in the folder's. These cases go through the
  // parser alone, so no data files are needed. The click "3:1" lacks its y, whereas a missing
  // button is allowed; a command takes exactly a code and a value, so both one and three numbers
  // are refused.
  const Case cases[] = {
      {{"r"}, "no data folder given"},
      {{"r", "d", "--frames"}, "--frames needs a value"},
      {{"r", "d", "--frames", "x"}, "--frames needs a number, not 'x'"},
      {{"r", "d", "--key", "27"}, "--key needs FRAME:VALUES, not '27'"},
      {{"r", "d", "--click", "3:1"}, "--click has the wrong number of values in '3:1'"},
      {{"r", "d", "--bogus"}, "unknown argument '--bogus'"},
      {{"r", "d", "e"}, "unknown argument 'e'"},  // one data folder only
      {{"r", "d", "--command", "3:1"}, "--command has the wrong number of values in '3:1'"},
      {{"r", "d", "--command", "3:0,1,2"}, "--command has the wrong number of values in '3:0,1,2'"},
      {{"r", "d", "--saves"}, "--saves needs a value"},
  };
  for (const Case& c : cases) {
    RunnerOptions options;
    std::string error;
    EXPECT_FALSE(ParseRunnerArguments(static_cast<int>(c.argv.size()), c.argv.data(), &options, &error));
    EXPECT_EQ(error, c.message);
  }
}

// --help and -h ask for the usage, before or after a data folder (both were
// "unknown argument").
TEST(VraskRunner, HelpAsksForTheUsage) {
  // The first two cases have no data folder, which is otherwise an error: a request for help lifts
  // that requirement and makes the parser succeed, so that main can print the usage and return 0.
  const std::vector<const char*> cases[] = {{"r", "--help"}, {"r", "-h"}, {"r", "d", "--help"}};
  for (const std::vector<const char*>& argv : cases) {
    RunnerOptions options;
    std::string error;
    EXPECT_TRUE(ParseRunnerArguments(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
    EXPECT_TRUE(options.help) << argv.back();
  }
  EXPECT_NE(std::string(RunnerUsage()).find("--saves FOLDER"), std::string::npos);
}

}  // namespace
}  // namespace vrask_runner
