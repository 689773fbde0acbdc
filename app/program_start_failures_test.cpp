// The program's start in a data folder a new user may have: empty, without
// "quorb.ant" or with one of garbage, without a shader or texture every frame
// needs, with a classic file missing, cut short or damaged, or in a language
// the data has no tables for. Each time the program says what failed: the
// fatal box shows its words (in the interface font, or in the program's own
// face when the folder has none), the pointer is the player's again, the box
// and stderr's first line name the file and why, and answering the box (Return,
// Escape, Space or a click) ends the program with status 255. The runs go
// through the program's own entry sequence (RunGame) on the test clock, in a
// real window under Xvfb.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_wiring.h"
#include "app/title_keys_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "classic/engine/classic_data_format.h"
#include "game/saves/no_descriptors_left_for_tests.h"
#include "game/screen/start_game_task.h"
#include "game/shell/game_test_support.h"
#include "game/shell/program_entry.h"
#include "game/tasks/task_stack.h"
#include "runtime/byte_order.h"
#include "runtime/countdown_timer.h"
#include "runtime/hash_name.h"
#include "runtime/io/packed_archive_format.h"
#include "tools/packer/packed_archive_writer.h"
#include "ui/menus/message_box_task.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrameLimit = 1200;  // splash, title and the hall's load take about 300

uint32_t g_nowMs = 1000;
uint32_t TestNowMs() { return g_nowMs; }

// The program's Game whose run loop is the test's script.
class ScriptedRun : public TestGame {
 public:
  ScriptedRun(ShellSubsystems subsystems, std::function<void(ScriptedRun&)> script)
      : TestGame(std::move(subsystems)), script_(std::move(script)) {}
  void Run() override {
    UseManualClock();
    script_(*this);
  }
  // One frame of the program's loop, 1/30 s on the test clock. On the title
  // Return is pressed every tenth frame while it waits for one: it chooses
  // "new game" and answers the questions.
  void Play() {
    TaskStack* menus = GetTaskRoot() != nullptr ? GetTaskRoot()->GetMenuStack() : nullptr;
    if (menus != nullptr && menus->HasTaskNamed(UI::StartGameTask::kName)) titleSeen = true;
    const bool routed = GetFatalText()[0] == 0 && route && route(*this);
    if (!routed && IsTitleWaitingForReturn(GetTaskRoot(), GetFatalText()[0] != 0) && ++titleFrames_ % 10 == 0) {
      PushKey(SDLK_RETURN);
    }
    AdvanceClock(kFrameSeconds);
    g_nowMs += 33;
    RunFrame();
  }
  bool PlayUntil(const std::function<bool()>& done, int limit = kFrameLimit) {
    for (int i = 0; i < limit && !done() && !IsQuitRequested(); ++i) Play();
    return done();
  }
  bool IsFatalBoxShown() {
    GameTask* root = GetTaskRoot();
    return GetFatalText()[0] != 0 && root != nullptr && root->IsMessageBoxOpen();
  }
  bool titleSeen = false;  // the title screen was on the menu stack
  // The keys a test presses on its way to a menu, asked every frame before
  // the title's Return: true when it pressed some (the Return then waits).
  std::function<bool(ScriptedRun&)> route;

 private:
  std::function<void(ScriptedRun&)> script_;
  int titleFrames_ = 0;
};

// What a run showed and how it ended.
struct Outcome {
  bool boxShown = false;
  std::string boxText;
  int brightPixels = 0;  // the box's words
  int buttonPixels = 0;  // its focused button's blue
  bool buttonInsidePanel = false;  // the panel goes on under the button's blue
  int splashGold = 0;              // pixels of the splash's gold (its logo's ring and the maker's name)
  bool boxAlone = false;           // the box tops the menus and has nothing under it drawn
  bool fullscreen = true, grabbed = true, relative = true;
  int cursor = SDL_DISABLE;
  bool quitOnAccept = false;
  uint8_t result = 1;  // RunGame's: 0 makes the exit status 255
  std::string errors;  // stderr
  bool titleSeen = false;
};

// How the test answers the fatal box.
enum class Answer { kReturn, kEscape, kSpace, kClick };

void PushAnswer(Answer answer) {
  switch (answer) {
    case Answer::kReturn:
      PushKey(SDLK_RETURN);
      break;
    case Answer::kEscape:
      PushKey(SDLK_ESCAPE);
      break;
    case Answer::kSpace:
      PushKey(SDLK_SPACE);
      break;
    case Answer::kClick: {
      int width = 0, height = 0;
      SDL_GetWindowSize(HostGetWindow(), &width, &height);
      SDL_Event event{};
      event.button.windowID = SDL_GetWindowID(HostGetWindow());
      event.button.which = kTestMouse;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = width / 5;  // anywhere: away from where a button would be
      event.button.y = height / 5;
      for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event.type = type;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
      }
      break;
    }
  }
}

// Pixels of the middle third of a read-back in a colour of the box's words:
// near white (the built-in box's) or the message box's blue, above its
// button row (a focused button is a box of that blue).
int CountBrightPixels(const std::vector<uint8_t>& pixels, int width, int height) {
  int bright = 0;
  for (int y = height / 3; y < height * 2 / 3; ++y) {
    for (int x = width / 10; x < width * 9 / 10; ++x) {
      const Rgb c = PixelAt(pixels, width, height, x, y);
      const bool white = c.r >= 200 && c.g >= 200 && c.b >= 200;
      const bool blue = y < height * 13 / 20 && c.b >= 200 && c.r <= 60 && c.g >= 90 && c.g <= 150;
      if (white || blue) ++bright;
    }
  }
  return bright;
}

// Whether the box's panel (not the black screen) lies under the focused
// button's blue: the rows just below the blue's lowest row, across its middle.
bool IsButtonInsidePanel(const std::vector<uint8_t>& pixels, int width, int height) {
  int left = width, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = PixelAt(pixels, width, height, x, y);
      if (c.r <= 30 && c.g >= 100 && c.g <= 140 && c.b >= 210) {
        left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0 || bottom + 3 >= height) return false;
  for (int y = bottom + 1; y <= bottom + 3; ++y) {
    for (int x = left; x <= right; ++x) {
      const Rgb c = PixelAt(pixels, width, height, x, y);
      if (c.r + c.g + c.b < 30) return false;  // the darkened screen: the panel ended
    }
  }
  return true;
}

// Pixels of the splash's gold anywhere (no box draws in it, darkened or not).
int CountSplashGold(const std::vector<uint8_t>& pixels, int width, int height) {
  int gold = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = PixelAt(pixels, width, height, x, y);
      if (c.r >= 80 && c.g * 10 >= c.r * 6 && c.g * 10 <= c.r * 9 && c.b * 10 <= c.r * 6) ++gold;
    }
  }
  return gold;
}

// Pixels of the focused button's blue anywhere in a read-back.
int CountButtonPixels(const std::vector<uint8_t>& pixels, int width, int height) {
  int blue = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = PixelAt(pixels, width, height, x, y);
      if (c.r <= 30 && c.g >= 100 && c.g <= 140 && c.b >= 210) ++blue;
    }
  }
  return blue;
}

class ProgramStartFailures : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(HostWriteSettings({kWidth, kHeight, WindowSettings::kCentred, WindowSettings::kCentred, 0, 0}));
    qon::CountdownTimer::SetClockForTesting(&TestNowMs);
    if (const char* language = std::getenv("LANG")) language_ = language;
    char pattern[] = "/tmp/zem_data_folder_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    GameWindowTest::TearDown();
    qon::CountdownTimer::SetClockForTesting(nullptr);
    if (language_.empty()) {
      unsetenv("LANG");
    } else {
      setenv("LANG", language_.c_str(), 1);
    }
    if (!folder_.empty()) {
      if (chdir(ZEM_DEMO_DATA_DIR) != 0) ADD_FAILURE() << "cannot leave the test's data folder";
      fs::remove_all(folder_);
    }
  }


 public:
  // The demo's data folder, copied for the test to damage.
  void CopyTheDemo() { fs::copy(ZEM_DEMO_DATA_DIR, folder_, fs::copy_options::recursive); }
  // The copy's archive packed again from the demo's members after `change`
  // (given the folder they are in).
  void RepackTheArchive(const std::function<void(const std::string& members)>& change) {
    const std::string members = folder_ + "/archive";
    fs::copy(ZEM_DEMO_ARCHIVE_DIR, members, fs::copy_options::recursive);
    change(members);
    packer::PackedArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFolder(members, packer::Storage::kAuto, &error)) << error;
    ASSERT_TRUE(writer.WriteFile(In("quorb.ant"), &error)) << error;
    fs::remove_all(members);
  }
  void RepackTheArchiveWithout(const std::vector<std::string>& left) {
    RepackTheArchive([&](const std::string& members) {
      for (const std::string& member : left) ASSERT_TRUE(fs::remove(members + "/" + member)) << member;
    });
  }
  // The demo's members as loose files in place of the archive, for a program
  // that does not need one.
  void UnpackTheArchive() {
    fs::remove(In("quorb.ant"));
    fs::copy(ZEM_DEMO_ARCHIVE_DIR, folder_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    needsArchive_ = false;
  }
  std::string In(const char* name) const { return folder_ + "/" + name; }
  std::string In(const std::string& name) const { return folder_ + "/" + name; }

 protected:

  // The program in the test's folder until its fatal box shows; then the
  // box's pixels and the pointer are looked at and the box is accepted.
  Outcome RunUntilTheFatalBox(Answer answer = Answer::kReturn, std::function<bool(ScriptedRun&)> route = nullptr) {
    Outcome outcome;
    EXPECT_EQ(chdir(folder_.c_str()), 0);
    testing::internal::CaptureStderr();
    {
      ProgramSetup setup = wiring_.MakeSetup();
      setup.subsystems.needsArchive = needsArchive_;
      ScriptedRun run(std::move(setup.subsystems), [&](ScriptedRun& game) {
        game.route = route;
        outcome.boxShown = game.PlayUntil([&] { return game.IsFatalBoxShown(); });
        if (!outcome.boxShown) return;
        outcome.boxText = game.GetFatalText();
        for (int i = 0; i < 15; ++i) game.Play();  // the box on top of the menu stack, faded in
        TaskStack* menus = game.GetTaskRoot()->GetMenuStack();
        Task* top = menus != nullptr ? menus->GetTop() : nullptr;
        outcome.boxAlone = top != nullptr && top->GetName().GetHash() == qon::HashName("Message Box") &&
                           !top->IsSeeThrough();
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(HostGetWindow(), &width, &height);
        std::vector<uint8_t> pixels;
        game.beforePresent = [&] { pixels = ReadBackBuffer(width, height); };
        game.Play();
        game.beforePresent = nullptr;
        if (!pixels.empty()) outcome.brightPixels = CountBrightPixels(pixels, width, height);
        if (!pixels.empty()) outcome.buttonPixels = CountButtonPixels(pixels, width, height);
        if (!pixels.empty()) outcome.buttonInsidePanel = IsButtonInsidePanel(pixels, width, height);
        if (!pixels.empty()) outcome.splashGold = CountSplashGold(pixels, width, height);
        outcome.fullscreen = HostIsFullscreen();
        outcome.grabbed = SDL_GetWindowGrab(HostGetWindow()) == SDL_TRUE;
        outcome.relative = SDL_GetRelativeMouseMode() == SDL_TRUE;
        outcome.cursor = SDL_ShowCursor(SDL_QUERY);
        PushAnswer(answer);
        outcome.quitOnAccept = game.PlayUntil([&] { return game.IsQuitRequested(); }, 30);
        outcome.titleSeen = game.titleSeen;
      });
      RunGame(run, outcome.result);
    }
    outcome.errors = testing::internal::GetCapturedStderr();
    return outcome;
  }

  // words: what the box says of the file, in a player's words (missing, cut
  // short, damaged); why: what stderr says after the file's name, in detail.
  static void ExpectTheFatalBox(const Outcome& outcome, const char* file, const char* words, const char* why) {
    ASSERT_TRUE(outcome.boxShown) << "no fatal box; stderr:\n" << outcome.errors;
    EXPECT_NE(outcome.boxText.find("A game data file is missing or damaged."), std::string::npos) << outcome.boxText;
    EXPECT_NE(outcome.boxText.find("The program will now close."), std::string::npos) << outcome.boxText;
    EXPECT_NE(outcome.boxText.find(std::string("(") + file + ": " + words + ")\n"), std::string::npos)
        << "the box does not name " << file << " and what is wrong with it:\n" << outcome.boxText;
    EXPECT_GT(outcome.brightPixels, 200) << "the box shows no words";
    EXPECT_GT(outcome.buttonPixels, 100) << "the box shows no button";
    EXPECT_FALSE(outcome.fullscreen);
    EXPECT_FALSE(outcome.grabbed);
    EXPECT_FALSE(outcome.relative);
    EXPECT_EQ(outcome.cursor, SDL_ENABLE) << "the pointer is hidden";
    EXPECT_TRUE(outcome.quitOnAccept) << "accepting the box did not end the program";
    EXPECT_EQ(outcome.result, 0) << "the exit status would be 0";
    const size_t first = outcome.errors.find("zembrolia: ");
    EXPECT_EQ(outcome.errors.find(std::string("zembrolia: ") + file + ": " + why), first)
        << "the program's first line on stderr does not name " << file << " and why:\n" << outcome.errors;
  }

  ProgramWiring wiring_;
  std::string folder_;
  std::string language_;
  bool needsArchive_ = true;  // as the program: false for loose data without an archive
};

// Nothing at all in the folder: no archive, texts, fonts, shaders or classic
// files. The first failure is the archive's. The first run is fullscreen; the
// box takes the program out of it. Its words are drawn in the program's own face.
TEST_F(ProgramStartFailures, AnEmptyDataFolderShowsTheFatalBoxInBuiltInEnglish) {
  fs::remove(SettingsFilePath());
  ExpectTheFatalBox(RunUntilTheFatalBox(), "quorb.ant", "the file is missing", "the file is missing");
}

// The demo without its archive: stderr's first line and the box name it (not
// the root index or the texts inside it), and the box answers every key a
// player may try, and a click. One program run a test: SDL starts once.
class MissingArchiveAnswered : public ProgramStartFailures, public ::testing::WithParamInterface<Answer> {};

TEST_P(MissingArchiveAnswered, TheBoxNamesTheArchiveAndEnds) {
  CopyTheDemo();
  fs::remove(In("quorb.ant"));
  const Outcome outcome = RunUntilTheFatalBox(GetParam());
  ExpectTheFatalBox(outcome, "quorb.ant", "the file is missing", "the file is missing");
  EXPECT_EQ(outcome.errors.rfind("zembrolia: quorb.ant: the file is missing\n", 0), 0u) << outcome.errors;
  EXPECT_EQ(outcome.errors.find("root.vrask.xml"), std::string::npos) << outcome.errors;
}

std::string AnswerName(const ::testing::TestParamInfo<Answer>& info) {
  static const char* const kNames[] = {"Return", "Escape", "Space", "Click"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(ProgramStartFailures, MissingArchiveAnswered,
                         ::testing::Values(Answer::kEscape, Answer::kSpace, Answer::kClick), AnswerName);

// The disk file of the classic game cut in half: found when the game starts
// up, before the title, not when the hall is entered.
TEST_F(ProgramStartFailures, AClassicFileCutShortShowsTheFatalBox) {
  CopyTheDemo();
  const std::string disk = In("classic/en/quorbant.001");
  fs::resize_file(disk, fs::file_size(disk) / 2);
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, "classic/en/quorbant.001", "the file is cut short", "the file is cut short");
  EXPECT_FALSE(outcome.titleSeen) << "the title showed before the box";
}

// The archive is refused while the Game is set up, before its texts could be
// read: the box comes once they were tried. A first run, fullscreen.
TEST_F(ProgramStartFailures, AGarbageArchiveShowsTheFatalBox) {
  fs::remove(SettingsFilePath());
  CopyTheDemo();
  std::vector<char> garbage(5000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
  FILE* file = std::fopen(In("quorb.ant").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(garbage.data(), 1, garbage.size(), file);
  std::fclose(file);
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, "quorb.ant", "the file is damaged", "not a packed archive: ");
  // Its texts were in the archive: the missing table is named too.
  EXPECT_NE(outcome.errors.find("zembrolia: localization/en.uitext.info"), std::string::npos) << outcome.errors;
}

TEST_F(ProgramStartFailures, AMissingClassicIndexShowsTheFatalBox) {
  CopyTheDemo();
  fs::remove(In("classic/en/quorbant.000"));
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, "classic/en/quorbant.000", "the file is missing", "the classic game's file is missing");
  EXPECT_FALSE(outcome.titleSeen) << "the title showed before the box";
}

// The classic index cut short: the check at start-up finds the block that
// runs past its end, before the title and before the engine ever reads it.
TEST_F(ProgramStartFailures, AClassicIndexCutShortShowsTheFatalBox) {
  CopyTheDemo();
  fs::resize_file(In("classic/en/quorbant.000"), 100);
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, "classic/en/quorbant.000", "the file is cut short",
                    "block DOBJ runs past the end of the file");
  EXPECT_FALSE(outcome.titleSeen) << "the title showed before the box";
}

// Every frame is drawn with the default sprite and render-target effects and
// the white texture: without one the program cannot show anything (it showed
// black for ever), so the start fails naming it, the box's words in the
// program's own face when the effects are what is missing.
struct FrameResourceCase {
  const char* file;
  bool garbage;  // else removed
  const char* words;
  const char* why;
};

class FrameResourceMissing : public ProgramStartFailures, public ::testing::WithParamInterface<FrameResourceCase> {};

TEST_P(FrameResourceMissing, ShowsTheFatalBox) {
  const FrameResourceCase& c = GetParam();
  CopyTheDemo();
  fs::remove(In(c.file));
  if (c.garbage) {
    FILE* file = std::fopen(In(c.file).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an effect at all, only words", file);
    std::fclose(file);
  }
  ExpectTheFatalBox(RunUntilTheFatalBox(Answer::kClick), c.file, c.words, c.why);
}

const FrameResourceCase kFrameResourceCases[] = {
    {"shaders/sprite2d.fx.gl", false, "the file is missing", "the file is missing"},
    {"shaders/rendertarget_point.fx.gl", true, "the file is damaged", "not an effect file: "},
    {"textures/white4x4.png", false, "the file is missing", "the file is missing"},
};

std::string FrameResourceName(const ::testing::TestParamInfo<FrameResourceCase>& info) {
  static const char* const kNames[] = {"SpriteEffectMissing", "PointRenderTargetEffectDamaged", "WhiteTextureMissing"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(ProgramStartFailures, FrameResourceMissing, ::testing::ValuesIn(kFrameResourceCases),
                         FrameResourceName);

// A German user with data that has no German tables: the box comes in the
// program's own English, drawn in the interface font. It names the archive
// the tables belong in (the file the player has); stderr's first line names
// the same file, and the table that is missing from it.
TEST_F(ProgramStartFailures, ALanguageWithoutTablesShowsTheFatalBoxInBuiltInEnglish) {
  CopyTheDemo();
  RepackTheArchiveWithout({"localization/de.uitext.info", "localization/de.speech.info"});
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  const Outcome outcome = RunUntilTheFatalBox();
  // The archive is whole: it lacks the table, and the box says so as stderr does.
  ExpectTheFatalBox(outcome, "quorb.ant: localization/de.uitext.info", "the file is missing", "the file is missing");
  EXPECT_EQ(outcome.boxText,
            "Zembrolia cannot run on this computer.\nReason: A game data file is missing or damaged.\n"
            "(quorb.ant: localization/de.uitext.info: the file is missing)\nThe program will now close.");
  EXPECT_EQ(outcome.errors.rfind("zembrolia: quorb.ant: localization/de.uitext.info: the file is missing\n", 0), 0u)
      << outcome.errors;
}

// The archive cut in half: its tables are whole, its members' bytes are not.
// The box names the archive and that it is cut short, not a member of it.
TEST_F(ProgramStartFailures, AnArchiveCutShortShowsTheFatalBoxNamingIt) {
  CopyTheDemo();
  fs::resize_file(In("quorb.ant"), fs::file_size(In("quorb.ant")) / 2);
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, "quorb.ant", "the file is cut short", "the file is cut short: ");
  EXPECT_EQ(outcome.boxText.find("localization/"), std::string::npos) << outcome.boxText;
}

// Random bytes for the archive: the box says it is damaged in those words
// only (the reader's detail goes to stderr) and shows its whole OK button
// inside its panel.
TEST_F(ProgramStartFailures, ARandomArchiveShowsAWholeBoxInAPlayersWords) {
  CopyTheDemo();
  std::vector<char> noise(100000);
  uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  FILE* file = std::fopen(In("quorb.ant").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(noise.data(), 1, noise.size(), file);
  std::fclose(file);
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, "quorb.ant", "the file is damaged", "not a packed archive: magic is not KAPQ");
  EXPECT_EQ(outcome.boxText,
            "Zembrolia cannot run on this computer.\nReason: A game data file is missing or damaged.\n"
            "(quorb.ant: the file is damaged)\nThe program will now close.");
  EXPECT_TRUE(outcome.buttonInsidePanel) << "the OK button runs past the box's panel";
}

// A classic file the start cannot use, found while the splash shows: the box
// is drawn alone over the darkened screen, whole; nothing of the splash shows
// around or over it.
TEST_F(ProgramStartFailures, TheFatalBoxOverTheSplashIsDrawnAlone) {
  CopyTheDemo();
  const std::string index = In("classic/en/quorbant.000");
  std::vector<char> zeros(fs::file_size(index), 0);
  FILE* file = std::fopen(index.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(zeros.data(), 1, zeros.size(), file);
  std::fclose(file);
  const Outcome outcome = RunUntilTheFatalBox();
  // All its bytes are there, garbled: damaged, not cut short.
  ExpectTheFatalBox(outcome, "classic/en/quorbant.000", "the file is damaged", "unknown block ");
  EXPECT_FALSE(outcome.titleSeen);
  EXPECT_EQ(outcome.splashGold, 0) << "the splash is drawn with the box";
  // However far the splash had come (its own frames stop under the box), it
  // is not drawn: the box hides what is under it.
  EXPECT_TRUE(outcome.boxAlone) << "the splash under the box is still drawn";
}

// Without the interface's bundles the game would start with no cursor, no
// verb icons and no dialogue list: the start fails naming the archive that
// holds them, and stderr names the bundle.
class InterfaceBundleMissing : public ProgramStartFailures, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterfaceBundleMissing, ShowsTheFatalBox) {
  const std::string bundle = GetParam();
  std::string member = "ui/" + bundle + ".bundle";
  std::transform(member.begin(), member.end(), member.begin(), [](unsigned char c) { return std::tolower(c); });
  CopyTheDemo();
  RepackTheArchiveWithout({member});
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, ("quorb.ant: " + member).c_str(), "the file is missing",
                    ("the game interface's bundle " + bundle).c_str());
  EXPECT_FALSE(outcome.titleSeen) << "the title showed before the box";
}

INSTANTIATE_TEST_SUITE_P(ProgramStartFailures, InterfaceBundleMissing,
                         ::testing::Values("Cursors", "Icons", "Inventory"));

// Damaged data of every kind a player may have: the box names the file the
// player has (the archive for a member of it, the loose file otherwise) and
// says missing, cut short or damaged as it is; stderr's first line names the
// same file and, for a member of the archive, the member.
struct DamagedDataCase {
  const char* name;
  void (*damage)(ProgramStartFailures& test);
  const char* file;   // in the box and first on stderr
  const char* words;  // the box's
  const char* why;    // stderr's, after the file
};

void PrintTo(const DamagedDataCase& c, std::ostream* out) { *out << c.name; }

class DamagedData : public ProgramStartFailures, public ::testing::WithParamInterface<DamagedDataCase> {};

// Writes `count` bytes of `byte` over the file from `offset`.
void Overwrite(const std::string& path, long offset, size_t count, char byte = 0x5A) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fseek(file, offset, SEEK_SET), 0);
  const std::vector<char> bytes(count, byte);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, count, file), count);
  std::fclose(file);
}

void CutToHalf(const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }

// The file's second quarter zeroed.
void ZeroSecondQuarter(const std::string& path) {
  const size_t size = fs::file_size(path);
  Overwrite(path, static_cast<long>(size / 4), size / 4, 0);
}

// Every bit of `count` bytes at `offset` turned over.
void Flip(const std::string& path, long offset, size_t count) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr) << path;
  std::vector<unsigned char> bytes(count);
  ASSERT_EQ(std::fseek(file, offset, SEEK_SET), 0);
  ASSERT_EQ(std::fread(bytes.data(), 1, count, file), count);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(~b);
  ASSERT_EQ(std::fseek(file, offset, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, count, file), count);
  std::fclose(file);
}

// The first two bytes of `text` where the file holds it, turned over: a name
// the file holds, garbled.
void GarbleText(const std::string& path, const std::string& text) {
  std::vector<char> bytes(fs::file_size(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  ASSERT_NE(at, bytes.end()) << path << " holds no " << text;
  Flip(path, static_cast<long>(at - bytes.begin()), 2);
}

// The classic index's block of `tag` given another length (the file keeps its size).
void SetClassicIndexBlockLength(const std::string& path, const char tag[5], uint32_t length) {
  std::vector<uint8_t> bytes(fs::file_size(path));
  FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  for (uint8_t& b : bytes) b ^= vrask::format::kDataFileKey;
  size_t at = 0;
  while (at + 8 <= bytes.size() && std::memcmp(&bytes[at], tag, 4) != 0) at += qon::LoadBE32(&bytes[at + 4]);
  ASSERT_LE(at + 8, bytes.size()) << "no block " << tag;
  qon::StoreBE32(&bytes[at + 4], length);
  for (uint8_t& b : bytes) b ^= vrask::format::kDataFileKey;
  std::rewind(file);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

TEST_P(DamagedData, TheBoxNamesTheFilePlayersHaveAndWhatIsWrong) {
  const DamagedDataCase& c = GetParam();
  CopyTheDemo();
  c.damage(*this);
  if (HasFatalFailure()) return;
  const Outcome outcome = RunUntilTheFatalBox();
  ExpectTheFatalBox(outcome, c.file, c.words, c.why);
}

const DamagedDataCase kDamagedDataCases[] = {
    // A room's data blob that cannot be read safely, found when a new game
    // enters the hall: not a black hall in silence.
    {"HallRoomCutShort",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { fs::resize_file(members + "/rooms/hall.room", 635); });
     },
     "quorb.ant", "the file is damaged", "rooms/hall.room: "},
    {"HallRoomOverwritten",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { Overwrite(members + "/rooms/hall.room", 871, 41); });
     },
     "quorb.ant", "the file is damaged", "rooms/hall.room: FrameRecord.picture at byte "},
    // A member of any kind whose reading fails stops the game as a room's
    // does: the hall's costume, read by the room's asset cache (the hall
    // stayed black for ever), the hall's picture (the hall played on black)
    // and the verb table the interface reads at a new game's start.
    {"EgoCostumeCutShort",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { CutToHalf(members + "/costumes/ego.costume"); });
     },
     "quorb.ant", "the file is damaged", "costumes/ego.costume: TextureDescriptor.image at byte 72: "},
    // Eight bytes of a picture's blocks flipped: the file has all its bytes
    // and its records hold, but the picture does not decode (the ego was
    // drawn as a pale rectangle in both rooms, in silence).
    {"EgoCostumePictureFlipped",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) {
         const std::string costume = members + "/costumes/ego.costume";
         Flip(costume, static_cast<long>(fs::file_size(costume) / 2), 8);
       });
     },
     "quorb.ant", "the file is damaged", "costumes/ego.costume: TextureDescriptor.image at byte "},
    {"HallPictureCutShort",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { CutToHalf(members + "/textures/rooms/hall.png"); });
     },
     "quorb.ant", "the file is damaged", "textures/rooms/hall.png: the picture cannot be decoded"},
    // A picture the hall names, left out of the archive: the box as for a
    // damaged one (the hall played on over black).
    {"HallPictureMissing",
     [](ProgramStartFailures& t) { t.RepackTheArchiveWithout({"textures/rooms/hall.png"}); },
     "quorb.ant", "the file is damaged", "rooms/hall.room: the picture textures/rooms/hall.png it names is missing"},
    // The second quarter of the hall's data zeroed: the room loaded without
    // its cabinet and butler, the door flat and the key a white box. What its
    // reader can see is a texture name zeroed to nothing.
    {"HallRoomQuarterZeroed",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { ZeroSecondQuarter(members + "/rooms/hall.room"); });
     },
     "quorb.ant", "the file is damaged", "rooms/hall.room: a picture it holds names a texture by an empty name"},
    // A picture name the hall's data holds, garbled: the member that was read
    // is named, and the garbled name shown escaped.
    {"HallRoomPictureNameGarbled",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) {
         GarbleText(members + "/rooms/hall.room", "textures/rooms/glow.dxt");
       });
     },
     "quorb.ant", "the file is damaged", "rooms/hall.room: the picture \\x8b\\x9axtures/rooms/glow.dxt it names is missing"},
    // The title menu's bundle with its second quarter zeroed: the title was
    // white, untold. What its reader can see is a texture name zeroed to nothing.
    {"TitleMenuBundleQuarterZeroed",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { ZeroSecondQuarter(members + "/ui/mainmenu.bundle"); });
     },
     "quorb.ant", "the file is damaged", "ui/mainmenu.bundle: a picture it holds names a texture by an empty name"},
    // The message box's own bundle cut short, found while the splash shows:
    // the box comes in its plain form, and the game does not go on under it.
    {"MessageBoxBundleCutShort",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { CutToHalf(members + "/ui/messagebox.bundle"); });
     },
     "quorb.ant", "the file is damaged", "ui/messagebox.bundle: "},
    {"VerbTableCutShort",
     [](ProgramStartFailures& t) {
       t.RepackTheArchive([](const std::string& members) { CutToHalf(members + "/hints/objects.table.csv"); });
     },
     "quorb.ant", "the file is damaged", "hints/objects.table.csv: TableColumn.name at byte "},
    // The fonts are loose files: the one missing is named, not the archive.
    {"FontDirectoryMissing", [](ProgramStartFailures& t) { fs::remove(t.In("fonts/fonts.dir")); }, "fonts/fonts.dir",
     "the file is missing", "the file is missing"},
    // The index has all its bytes: a wrong length is damage, not a cut.
    {"ClassicIndexBlockLengthWrong",
     [](ProgramStartFailures& t) { SetClassicIndexBlockLength(t.In("classic/en/quorbant.000"), "DSCR", 60000); },
     "classic/en/quorbant.000", "the file is damaged", "block DSCR's length 60000 runs past the end"},
    // The index's directories overwritten: the whole disk file is not at fault.
    {"ClassicIndexOverwritten",
     [](ProgramStartFailures& t) { Overwrite(t.In("classic/en/quorbant.000"), 3782, 59); },
     "classic/en/quorbant.000", "the file is damaged", "script 3 is placed at byte "},
    // The disk file that holds the rooms, named by the index, is not there.
    {"ClassicDiskFileMissing", [](ProgramStartFailures& t) { fs::remove(t.In("classic/en/quorbant.001")); },
     "classic/en/quorbant.001", "the file is missing", "the classic game's file is missing"},
    // Entries overwritten in the archive's tables: it has all its bytes.
    {"ArchiveTablesOverwritten",
     [](ProgramStartFailures& t) {
       std::vector<uint8_t> header(qon::packed::kHeaderSize);
       FILE* file = std::fopen(t.In("quorb.ant").c_str(), "rb");
       ASSERT_NE(file, nullptr);
       ASSERT_EQ(std::fread(header.data(), 1, header.size(), file), header.size());
       std::fclose(file);
       const uint32_t entries = qon::packed::LoadHeader(header.data()).entryTableOffset;
       Overwrite(t.In("quorb.ant"), entries + 5 * qon::packed::kEntrySize + 2, 20);
     },
     "quorb.ant", "the file is damaged", "its tables place members past the end of the file"},
    // Loose data without an archive: the piece missing is named as a file.
    {"LooseDataWithoutTheCursorsBundle",
     [](ProgramStartFailures& t) {
       t.UnpackTheArchive();
       fs::remove(t.In("ui/cursors.bundle"));
     },
     "ui/cursors.bundle", "the file is missing", "the game interface's bundle Cursors is missing or damaged"},
    {"LooseDataWithoutTheLanguagesTable",
     [](ProgramStartFailures& t) {
       t.UnpackTheArchive();
       fs::remove(t.In("localization/fr.uitext.info"));
       setenv("LANG", "fr_FR.UTF-8", 1);
       unsetenv("LC_ALL");
       unsetenv("LC_MESSAGES");
     },
     "localization/fr.uitext.info", "the file is missing", "the file is missing"},
};

std::string DamagedDataName(const ::testing::TestParamInfo<DamagedDataCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ProgramStartFailures, DamagedData, ::testing::ValuesIn(kDamagedDataCases), DamagedDataName);

// A menu whose bundle cannot be had, on the way a player opens it: from the
// title (the title menu itself, the bonus door, the load computer, the
// options' settings) or from the game (the pause menu, its save computer).
// The menu is built from nothing, a black or white screen that answers no key
// for good: instead the box names the archive, and stderr the bundle.
struct MenuBundleCase {
  const char* name;
  const char* member;  // left out of the archive
  const char* bundle;  // the name the menu tried: its language's variant where the index has one
  std::vector<SDL_Keycode> titleKeys;  // on the title menu, once it waits (none: a new game)
  std::vector<SDL_Keycode> pauseKeys;  // on the pause menu, once it waits
  bool pause = false;                  // Escape in the game, once it can save
  const char* language = nullptr;      // LANG, when not the test's own
};

void PrintTo(const MenuBundleCase& c, std::ostream* out) { *out << c.name; }

class MenuBundleMissing : public ProgramStartFailures, public ::testing::WithParamInterface<MenuBundleCase> {};

// Presses the keys once `ready` has held, one every tenth frame, as a
// player's presses come (the menus take one step of focus at a time).
std::function<bool(ScriptedRun&)> PressOnceWhen(std::function<bool()> ready, std::vector<SDL_Keycode> keys) {
  return [ready = std::move(ready), keys = std::move(keys), frames = -1](ScriptedRun&) mutable {
    if (frames < 0 && !ready()) return false;
    ++frames;
    const size_t key = static_cast<size_t>(frames / 10);
    if (key >= keys.size()) return false;
    if (frames % 10 == 9) PushKey(keys[key]);
    return true;
  };
}

TEST_P(MenuBundleMissing, ShowsTheFatalBoxNamingIt) {
  const MenuBundleCase& c = GetParam();
  CopyTheDemo();
  RepackTheArchiveWithout({c.member});
  if (c.language != nullptr) {
    setenv("LANG", c.language, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }
  std::vector<std::function<bool(ScriptedRun&)>> steps;
  if (!c.titleKeys.empty()) steps.push_back(PressOnceWhen(TitleMenuWaits, c.titleKeys));
  if (c.pause) {
    steps.push_back(PressOnceWhen(
        [] {
          Game* game = Game::Get();
          return game != nullptr && game->GetState() == kGameRunning && game->GetCurrentRoom() == 1 &&
                 game->IsSaveAllowed() && game->GetTaskRootRef().GetMenuStack()->HasTaskNamed("VraskGameTask");
        },
        {SDLK_ESCAPE}));
  }
  if (!c.pauseKeys.empty()) steps.push_back(PressOnceWhen(PauseMenuWaitsWithSaving, c.pauseKeys));
  auto route = [steps](ScriptedRun& game) mutable {
    bool pressed = false;
    for (auto& step : steps) pressed = step(game) || pressed;
    return pressed;
  };
  const Outcome outcome = RunUntilTheFatalBox(Answer::kReturn, route);
  // The archive lacks the member: the box names both and says it is missing.
  const std::string file = std::string("quorb.ant: ") + c.member;
  const std::string why = std::string("the menu's bundle ") + c.bundle + " is missing";
  if (c.language == nullptr) {
    ExpectTheFatalBox(outcome, file.c_str(), "the file is missing", why.c_str());
    return;
  }
  // In the player's language (French here): the box in its words, stderr as ever.
  ASSERT_TRUE(outcome.boxShown) << "no fatal box; stderr:\n" << outcome.errors;
  EXPECT_NE(outcome.boxText.find("(" + file + ": le fichier est absent)\n"), std::string::npos) << outcome.boxText;
  EXPECT_EQ(outcome.errors.find("zembrolia: " + file + ": " + why), outcome.errors.find("zembrolia: "))
      << outcome.errors;
  EXPECT_TRUE(outcome.quitOnAccept) << "accepting the box did not end the program";
}

const MenuBundleCase kMenuBundleCases[] = {
    {"TitleMenu", "ui/mainmenu.bundle", "MainMenu", {}, {}, false},
    {"BonusMenu", "ui/bonusmenu.bundle", "BonusMenu", {SDLK_RIGHT, SDLK_RETURN}, {}, false},
    {"LoadMenu", "ui/saveloadmenu.bundle", "SaveLoadMenu", {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN}, {}, false},
    {"PauseMenu", "ui/pausemenu.bundle", "PauseMenu", {}, {}, true},
    {"SaveMenu", "ui/saveloadmenu.bundle", "SaveLoadMenu", {}, {SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN}, true},
    // A French player without the French title: the French file is named,
    // not the English one the program never tried.
    {"TitleMenuInFrench", "ui/fr.mainmenu.bundle", "fr.MainMenu", {}, {}, false, "fr_FR.UTF-8"},
};

std::string MenuBundleName(const ::testing::TestParamInfo<MenuBundleCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ProgramStartFailures, MenuBundleMissing, ::testing::ValuesIn(kMenuBundleCases), MenuBundleName);

// The bonus menu's bundle is in the archive, but no file can be opened when
// the player opens the menu (no file descriptor left): nothing is damaged, so
// the program does not end (a game in progress would be lost). The menu stays
// closed, the title comes back under a box that says why, and once files open
// again and the box is answered the title takes the player's keys.
TEST_F(ProgramStartFailures, AMenuWhoseBundleCannotBeOpenedStaysClosedAndABoxSaysWhy) {
  CopyTheDemo();
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  bool boxed = false, backOnTitle = false;
  std::string fatal, boxKey;
  bool titleUnder = false;
  uint8_t result = 1;
  testing::internal::CaptureStderr();
  {
    ProgramSetup setup = wiring_.MakeSetup();
    ScriptedRun run(std::move(setup.subsystems), [&](ScriptedRun& game) {
      if (!game.PlayUntil(TitleMenuWaits)) return;
      auto noDescriptors = std::make_unique<FileOpensFail>();
      // The test's own keys only: the title's Return would answer the box.
      auto press = PressOnceWhen([] { return true; }, {SDLK_RIGHT, SDLK_RETURN});
      game.route = [&press](ScriptedRun& g) {
        press(g);
        return true;
      };
      const auto boxOnTop = [&game] {
        TaskStack* menus = game.GetTaskRoot()->GetMenuStack();
        Task* top = menus != nullptr ? menus->GetTop() : nullptr;
        return top != nullptr && top->GetName().GetHash() == qon::HashName("Message Box");
      };
      boxed = game.PlayUntil([&] { return game.GetFatalText()[0] != 0 || boxOnTop(); });
      fatal = game.GetFatalText();
      TaskStack* menus = game.GetTaskRoot()->GetMenuStack();
      if (const auto* box = boxed ? dynamic_cast<const UI::MessageBoxTask*>(menus->GetTop()) : nullptr) {
        boxKey = box->GetTextKey();
        titleUnder = menus->GetCount() >= 2 &&
                     menus->GetAt(menus->GetCount() - 2) == static_cast<const Task*>(UI::MainMenuTask::GetActive());
      }
      noDescriptors.reset();
      auto answer = PressOnceWhen([&game] { return game.GetTaskRoot()->IsMessageBoxOpen(); }, {SDLK_RETURN});
      game.route = [&answer](ScriptedRun& g) {
        answer(g);
        return true;
      };
      backOnTitle = game.PlayUntil([&] { return !boxOnTop() && TitleMenuWaits(); }, 300);
    });
    RunGame(run, result);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(boxed) << "no box came; stderr:\n" << errors;
  EXPECT_EQ(fatal, "") << "the program ends over a whole file";
  EXPECT_EQ(boxKey,
            "This screen cannot be opened now:\na game file could not be read (ui/bonusmenu.bundle).\n"
            "Close other programs and try again.");
  EXPECT_TRUE(titleUnder) << "the title is not under the box";
  EXPECT_TRUE(backOnTitle) << "the title does not take the player's keys again";
  EXPECT_NE(errors.find("zembrolia: ui/bonusmenu.bundle: the menu's bundle BonusMenu: the file could not be opened: "
                        "too many files are open; the menu is not opened\n"),
            std::string::npos)
      << errors;
}

// The demo has tables for every language the program picks: a German user's
// first run reaches the title, in German.
TEST_F(ProgramStartFailures, AGermanUserOfTheDemoReachesTheTitle) {
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  ASSERT_TRUE(Start(std::move(wiring_.MakeSetup().subsystems)));
  ASSERT_TRUE(RunUntil([&] {
    TaskStack* menus = game_->GetTaskRoot() != nullptr ? game_->GetTaskRoot()->GetMenuStack() : nullptr;
    return game_->HasFailedStartup() || (menus != nullptr && menus->HasTaskNamed(UI::StartGameTask::kName));
  }));
  EXPECT_FALSE(game_->HasFailedStartup());
  EXPECT_STREQ(game_->LookupText("MENU_YES"), "Ja");
}

}  // namespace
