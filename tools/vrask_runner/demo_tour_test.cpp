// The demo game as a player drives it headless: "p" and a click on the key
// pick it up, "g" and a click on the door lead into the garden (the door is
// locked without the key), "g" and a click on the gate back into the hall.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/classic_asm/engine_test_data.h"
#include "tools/vrask_runner/vrask_runner.h"

namespace vrask_runner {
namespace {

// The clicks are screen points: the boot script puts the main screen at the
// top of the screen and room 1 is shown from its left edge, so the key
// (room 96..111, 112..119) is under (104, 116) and the door (280..311,
// 40..135) under (296, 116).
std::string playDemo(const std::vector<std::string>& input, int frames, const std::string& vars) {
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  std::vector<std::string> args = {"vrask_runner", folder.path(), "--frames", std::to_string(frames), "--vars", vars};
  args.insert(args.end(), input.begin(), input.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  RunnerOptions options;
  std::string error;
  EXPECT_TRUE(ParseRunnerArguments(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
  std::ostringstream out;
  EXPECT_EQ(RunVrask(options, out), 0) << out.str();
  return out.str();
}

// The variables a frame's pass printed ("v4=2 v85=0"), empty when it printed none.
std::string passVariables(const std::string& text, int frame) {
  const std::string start = "frame " + std::to_string(frame) + " pass ";
  const size_t found = text.find(start);
  if (found == std::string::npos) return "";
  const size_t from = text.find(' ', found + start.size());
  const size_t end = text.find('\n', found);
  return from == std::string::npos || from > end ? "" : text.substr(from + 1, end - from - 1);
}

TEST(DemoTour, KeysAndClicksTakeTheKeyAndLeadIntoTheGarden) {
  const std::string text = playDemo({"--key", "4:112", "--click", "5:104,116", "--key", "14:103", "--click",
                                     "15:296,116"},
                                    40, "4,80,81,82,83,1");
  // In order: the hall is entered, the ego walks to the key and picks it up
  // (it leaves the floor: state 0), the door opens, the garden is entered.
  const char* const steps[] = {"message 4 1 ", "frame 12 message 9 100 ", "message 12 100 0 ", "message 12 101 1 ",
                               "message 4 2 "};
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << " missing or out of order in\n" << text;
    at = found;
  }
  // The input script made the sentences from a verb key and a click on an object.
  EXPECT_NE(text.find("script 3 args 9 100 "), std::string::npos) << text;
  EXPECT_NE(text.find("script 3 args 2 101 "), std::string::npos) << text;
  // The sentence line follows: the verb on its key, then the verb and the object on the click.
  const char* const lines[] = {"frame 4 sentence \"Pick up \"", "frame 5 sentence \"Pick up  Key  \"",
                               "frame 14 sentence \"Go through \"", "sentence \"Go through  Door  \""};
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
  // End state: in the garden, the ego holds the key, every room code ran once.
  EXPECT_NE(text.find("v4=2 v80=1 v81=1 v82=1 v83=1 v1=1"), std::string::npos) << text;
}

// The door is locked until the ego holds the key: "go through" walks him to
// it and he says so. With the key it opens; in the garden the gate he came
// in by leads back into the hall, and the garden's theme ends with the
// garden. Escape skips the garden's welcome, a cutscene that takes no
// clicks; the garden's screen starts at its left edge, so the gate (room
// 16..47, 40..135) is under (32, 100).
TEST(DemoTour, TheDoorIsLockedWithoutTheKeyAndTheGateLeadsBackIntoTheHall) {
  const std::string text = playDemo({"--key", "4:103", "--click", "5:296,116", "--key", "40:112", "--click", "41:104,116",
                                     "--key", "70:103", "--click", "71:296,116", "--key", "110:27", "--key", "115:103",
                                     "--click", "116:32,100"},
                                    140, "4,80");
  const char* const steps[] = {
      "message 6 script 3 args 2 101 ",                       // "go through door" without the key
      "message 11 actor 1 kind 0 \"It's locked.\"",           // said at the door
      "message 9 100 ",                                       // the key taken
      "message 12 101 1 ",                                    // the door opens
      "message 4 2 ",                                         // the garden
      "message 6 script 3 args 2 103 ",                       // "go through gate"
      "message 4 1 ",                                         // the hall again
      "audio StopMusicCue player 0 sound 21",                 // the garden's theme ends
      "audio StartMusicCue player 0 sound 29",                // the hall's begins
  };
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << " missing or out of order in\n" << text;
    at = found;
  }
  EXPECT_NE(text.find("frame 140 pass 138 v4=1 v80=1"), std::string::npos) << text;
}

// The sentence's object is the object under the pointer, as the classic
// games' sentence line shows it: it follows the pointer under walk to, the
// verb in force while no other is chosen, and once a sentence has run its
// verb is gone (walk to again), so the next object never inherits it. A load,
// which clicks the inventory's arrow (verb 103) for the current actor, leaves
// the sentence's verb alone.
TEST(DemoTour, TheSentenceFollowsThePointerAndForgetsADoneVerb) {
  const std::filesystem::path saves = std::filesystem::path(::testing::TempDir()) / "demo_tour_sentence_saves";
  std::filesystem::create_directories(saves);
  const std::string text =
      playDemo({"--click", "4:104,116", "--click", "8:20,60", "--key", "10:108", "--click", "12:236,100", "--click",
                "20:296,116", "--command", "22:0,3", "--command", "26:1,3", "--saves", saves.string()},
               32, "139,140");
  const char* const passes[] = {
      "frame 5 pass 3 v139=11 v140=100",    // the key under the pointer
      "frame 9 pass 7 v139=11 v140=0",      // a bare spot
      "frame 11 pass 9 v139=8 v140=0",      // "l": look at
      "frame 13 pass 11 v139=11 v140=104",  // the butler looked at: walk to again
      "frame 21 pass 19 v139=11 v140=101",  // the door under the pointer, walk to
      "frame 32 pass 28 v139=11 v140=101",  // after the load
  };
  for (const char* pass : passes) EXPECT_NE(text.find(pass), std::string::npos) << pass << " missing in\n" << text;
  EXPECT_NE(text.find("command 1 3 result 203"), std::string::npos) << text;
  EXPECT_EQ(text.find("sentence \"up"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 21 sentence \"Walk to  Door  \""), std::string::npos) << text;
  std::filesystem::remove_all(saves);
}

// Entering the garden plays a short cutscene (four seconds of the ego talking);
// the escape key skips it. It takes the cursor and the player's input
// (variables 52 and 53, the counters) while it runs and gives them back at
// its end, or at once when skipped.
TEST(DemoTour, TheGardensWelcomeIsACutsceneThatEscapeSkips) {
  const std::vector<std::string> intoTheGarden = {"--key", "4:112", "--click", "5:104,116", "--key", "14:103",
                                                  "--click", "15:296,116"};
  std::vector<std::string> skipped = intoTheGarden;
  skipped.insert(skipped.end(), {"--key", "40:27"});
  const std::string watched = playDemo(intoTheGarden, 400, "4,85,52,53");
  EXPECT_NE(watched.find("message 11 actor 1 kind 0 \"What a lovely garden!\""), std::string::npos) << watched;
  EXPECT_NE(watched.find("frame 39 pass 37 v4=2 v85=0 v52=0 v53=0"), std::string::npos) << watched;
  EXPECT_NE(watched.find("frame 400 pass 398 v4=2 v85=1 v52=1 v53=1"), std::string::npos) << watched;
  const std::string text = playDemo(skipped, 400, "4,85,52,53");
  EXPECT_NE(text.find("frame 40 pass 38 v4=2 v85=0 v52=1 v53=1"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 400 pass 398 v4=2 v85=0 v52=1 v53=1"), std::string::npos) << text;
}

// Back through the gate and in again by the door, during the garden's welcome
// and after it, at many moments: the gate waits for the welcome (its clicks are
// not taken while it runs), so the garden's entry never starts the welcome
// again under itself, which stopped the game ("Script 5 stopped with active
// cutscene/override") as if its data were damaged. The garden is entered at
// frame 153 and its welcome ends at frame 397; the gate is under (30, 100) and
// the door, from where the gate brings the ego, under (295, 90).
TEST(DemoTour, GoingBackAndForthDuringAndAfterTheGardensWelcomeNeverStopsTheGame) {
  const std::vector<std::string> intoTheGarden = {"--key", "20:112", "--click", "30:100,115", "--key", "120:103",
                                                  "--click", "130:295,90"};
  const auto at = [](int frame, const char* what) { return std::to_string(frame) + ":" + what; };
  for (const int gate : {160, 181, 220, 260, 300, 340, 380, 400, 420}) {
    SCOPED_TRACE("the gate clicked at frame " + std::to_string(gate));
    std::vector<std::string> input = intoTheGarden;
    for (const int round : {0, 150}) {
      input.insert(input.end(), {"--key", at(gate + round, "103"), "--click", at(gate + round + 1, "30,100"), "--key",
                                 at(gate + round + 30, "103"), "--click", at(gate + round + 31, "295,90")});
    }
    const std::string text = playDemo(input, gate + 450, "4,85");
    if (gate + 29 < 397) {
      EXPECT_EQ(passVariables(text, gate + 29), "v4=2 v85=0") << "the gate took the ego out of the welcome\n" << text;
    }
    EXPECT_EQ(text.find("cutscene/override"), std::string::npos) << text;
  }
}

// A sentence asked for in the hall while the ego walks to the door (the
// queue runs the later one first: the door's) belongs to the hall: once he is
// through, it is dropped. Run in the garden, the cabinet's code stopped the
// game ("Code for object 105 not in room 2") and the butler's questions came
// up in the garden.
TEST(DemoTour, ASentenceAskedForInTheHallIsDroppedWhenTheEgoLeavesIt) {
  const std::vector<std::string> keyThenDoor = {"--key", "20:112", "--click", "30:104,116", "--key", "120:103",
                                                "--click", "121:296,116"};
  const struct {
    const char* what;
    std::vector<std::string> input;
  } cases[] = {
      {"look at the cabinet", {"--key", "125:108", "--click", "126:36,90"}},
      {"use the cabinet", {"--key", "125:117", "--click", "126:36,90"}},
      {"talk to the butler", {"--key", "125:116", "--click", "126:236,100"}},
      {"pick up the butler", {"--key", "125:112", "--click", "126:236,100"}},
      {"walk to the butler", {"--click", "126:236,100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> input = keyThenDoor;
    input.insert(input.end(), c.input.begin(), c.input.end());
    const std::string text = playDemo(input, 330, "4");
    EXPECT_EQ(passVariables(text, 330), "v4=2");
    EXPECT_EQ(text.find("not in room"), std::string::npos) << text;
    EXPECT_EQ(text.find(" choice "), std::string::npos) << "the butler's questions came up\n" << text;
  }
}

// "Talk to" the butler offers three questions (verbs 120-122 under the room,
// at rows 152, 164 and 176); a click on one, and the ego asks it, then the
// butler answers: a line printed over him (he is a figure of the room, not an
// actor, so no actor talks: 255).
TEST(DemoTour, TheButlerAnswersEachQuestion) {
  struct Case {
    const char* click;
    const char* question;
    const char* answer;
  };
  const Case cases[] = {
      {"60:20,155", "Who are you?", "I am the butler, sir."},
      {"60:20,167", "What is behind that door?", "The garden, sir. It is lovely at dusk."},
      {"60:20,179", "Goodbye.", "Good day, sir."},
  };
  for (const Case& c : cases) {
    const std::string text = playDemo({"--key", "4:116", "--click", "5:236,100", "--click", c.click}, 300, "4");
    const size_t asked = text.find("message 11 actor 1 kind 0 \"" + std::string(c.question) + "\"");
    ASSERT_NE(asked, std::string::npos) << c.question << "\n" << text;
    EXPECT_NE(text.find("message 11 actor 255 kind 0 \"" + std::string(c.answer) + "\"", asked), std::string::npos)
        << c.question << ": no answer\n" << text;
  }
}

// A click on the floor with a verb other than walk to makes no sentence.
TEST(DemoTour, AClickOffTheObjectsWithAnotherVerbDoesNothing) {
  const std::string text = playDemo({"--click", "4:104,116", "--key", "5:112", "--click", "6:20,60"}, 8, "4,80,139");
  EXPECT_EQ(text.find("script 3 "), std::string::npos) << text;
  EXPECT_NE(text.find("frame 8 pass 6 v4=1 v80=0 v139=9"), std::string::npos) << text;
}

// Walk to is the verb in force while no other is chosen: a click on the door
// makes the sentence "walk to door", which ends with the walk (the ego stays
// in the hall), and walk to stays in force.
TEST(DemoTour, AClickOnTheDoorWithoutAVerbWalksToIt) {
  const std::string text = playDemo({"--click", "5:296,116"}, 40, "4,139");
  EXPECT_NE(text.find("frame 5 message 6 script 3 args 11 101 "), std::string::npos) << text;
  EXPECT_NE(text.find("frame 5 sentence \"Walk to  Door  \""), std::string::npos) << text;
  EXPECT_NE(text.find("frame 40 pass 38 v4=1 v139=11"), std::string::npos) << text;
}

// Taking the key makes the ego talk once he has walked to it: a first part of
// 12 characters (60 + 4 x 12 units of reading delay), then the second part
// until its own delay has run out.
TEST(DemoTour, TakingTheKeyStartsATwoPartLine) {
  const std::string text = playDemo({"--key", "4:112", "--click", "5:104,116"}, 123, "3,25");
  EXPECT_NE(text.find("frame 12 message 11 actor 1 kind 0 "), std::string::npos) << text;
  EXPECT_NE(text.find("frame 12 pass 10 v3=255 v25=1"), std::string::npos) << text;
  // The second part starts 108 passes later; the text is then done (state 1).
  EXPECT_NE(text.find("frame 120 pass 118 v3=255 v25=1"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 121 pass 119 v3=1 v25=1"), std::string::npos) << text;
}

// "h" shows a system message that waits for a key; F5 opens the options
// screen, which stops the game until Play is clicked and reports 0 to script 4.
TEST(DemoTour, SystemMessageAndTheOptionsScreen) {
  const std::string text = playDemo({"--key", "4:104", "--key", "10:120", "--key", "14:319", "--click", "20:262,85"},
                                    52, "0,84");
  EXPECT_NE(text.find("frame 10 message 11 actor 255 kind 3 \"Keys: p pick up"), std::string::npos) << text;
  EXPECT_EQ(text.find("frame 9 pass"), std::string::npos) << "the game went on behind the message\n" << text;
  EXPECT_NE(text.find("frame 10 pass 3 v0=120 "), std::string::npos) << text;
  // Nothing passes while the options screen shows; Play is held half a second.
  for (int frame = 15; frame < 50; ++frame) {
    EXPECT_EQ(text.find("frame " + std::to_string(frame) + " pass"), std::string::npos) << frame << "\n" << text;
  }
  EXPECT_NE(text.find("frame 50 message 6 script 4 args 0 "), std::string::npos) << text;
}

// The rooms' themes, their markers' deferred commands and the two effects, as
// the audio client and the sound system report them.
// The hall's theme moves from part 0 to part 1 and back by its jump hooks.
TEST(DemoTour, TheHallsThemeJumpsBetweenItsParts) {
  const std::string text = playDemo({}, 400, "4");
  const size_t toPart1 = text.find("audio JumpMusicCue player 0 sound 29 track 1 at 0.000 ms");
  ASSERT_NE(toPart1, std::string::npos) << text;
  EXPECT_NE(text.find("audio JumpMusicCue player 0 sound 29 track 0 at 1.042 ms", toPart1), std::string::npos) << text;
}

TEST(DemoTour, EachRoomPlaysItsThemeAndTheKeyAndTheDoorPlayTheirEffects) {
  const std::string text = playDemo({"--key", "4:112", "--click", "5:104,116", "--key", "20:103", "--click", "21:296,116"},
                                    70, "4");
  const char* const steps[] = {
      "audio StartMusicCue player 0 sound 29",                    // the hall's theme
      "audio JumpMusicCue player 0 sound 29 track 0 at 1.042 ms", // its opening hook opens part 0
      "sound 29 plays (music)",
      "audio SetMusicCueVolume player 0 sound 29 volume 0.709",   // marker 1: volume 90
      "sound 3 plays (digital)",                                  // the key, once the ego is there
      "audio StopMusicCue player 0 sound 29",                     // leaving the hall
      "audio StartMusicCue player 0 sound 21",                    // the garden's theme
      "audio StartMusicCue player 1 sound 26",                    // the door's creak
      "audio JumpMusicCue player 0 sound 21 track 0 at 1.042 ms",
      "audio SetMusicCueSpeed player 0 sound 21 speed 0.750",     // marker 2: speed 96
      "audio StopMusicCue player 1 sound 26",                     // the creak's track ends
  };
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << " missing or out of order in\n" << text;
    at = found;
  }
}

// A load restores no playing music: the demo starts the room's theme again,
// as entering the room does. A game saved after the garden's welcome hears it
// at the load's own input event; one saved inside the welcome (a load then
// sends no event) when the welcome ends, which gives the cursor and the
// input back as it does without a load.
TEST(DemoTour, ALoadInTheGardenStartsTheGardensThemeAgain) {
  struct Case {
    const char* name;
    int saveFrame, loadFrame, frames;
  };
  const Case cases[] = {
      {"saved after the welcome", 420, 440, 460},
      {"saved inside the welcome", 100, 120, 520},
  };
  for (const Case& c : cases) {
    const std::string save = std::to_string(c.saveFrame) + ":0,3", load = std::to_string(c.loadFrame) + ":1,3";
    const std::string text = playDemo({"--key", "4:112", "--click", "5:104,116", "--key", "7:103", "--click",
                                       "8:296,116", "--command", save, "--command", load},
                                      c.frames, "4,85,52,53");
    const size_t loaded = text.find("command 1 3 result 203");
    ASSERT_NE(loaded, std::string::npos) << c.name << "\n" << text;
    const size_t started = text.find("audio StartMusicCue player 0 sound 21", loaded);
    EXPECT_NE(started, std::string::npos) << c.name << ": the garden's theme did not start after the load\n" << text;
    if (started != std::string::npos) {
      EXPECT_NE(text.find("audio JumpMusicCue player 0 sound 21 track 0", started), std::string::npos) << c.name;
    }
    EXPECT_NE(text.find("v4=2 v85=1 v52=1 v53=1", loaded), std::string::npos)
        << c.name << ": the welcome did not end or gave the cursor and the input back\n" << text;
  }
}

}  // namespace
}  // namespace vrask_runner
