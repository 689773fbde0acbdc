// The earlier game's two menus in the program's window (under Xvfb), in the
// demo's pictures and font: the Game with everything ProgramWiring hands it,
// but with an earlier game that only says whether it runs, is over or plays a
// cut-scene. Frames are read back before they are presented.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/program_window_fixture_for_tests.h"
#include "app/zindle_menus_probe_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "game/saves/save_manager.h"
#include "game/saves/save_records.h"
#include "game/shell/game_test_support.h"
#include "game/shell/save_manager_game_host.h"
#include "game/tasks/task_stack.h"
#include "platform/sweep_cases_for_tests.h"
#include "runtime/countdown_timer.h"

namespace {

using zindle_probe::Box;

// The Zindle menu's rows and actions.
constexpr int kStartRow = 0, kResumeRow = 1, kSaveRow = 2, kLoadRow = 3, kExitRow = 4, kRowCount = 5;
constexpr int kSaveAction = 3, kLoadAction = 4;

// An earlier game that runs from Start to Stop and draws nothing.
class ScriptedZindle : public ZindleService {
 public:
  bool IsRunning() override { return running; }
  bool IsGameOver() override { return over; }
  void Start() override { running = true, ++starts; }
  void Stop() override { running = false, over = false, ++stops; }
  void (*GetTickCallback())() override { return nullptr; }
  int32_t GetTickRate() override { return 0; }
  int16_t GetSpeed() override { return 4; }
  void StepAndCopyFrame(ZindleFrame*) override {}
  void ClearPendingRequests() override {}

  bool running = false, over = false;
  int starts = 0, stops = 0;
};

struct Size {
  int width, height;
};

bool IsPaleYellow(Rgb c) { return c.r >= 230 && c.g >= 230 && c.b >= 140 && c.b <= 200; }
int Brightness(Rgb c) { return c.r + c.g + c.b; }

class ZindleMenusWindow : public ProgramWindowTest, public ::testing::WithParamInterface<Size> {
 protected:
  ZindleMenusWindow() : ProgramWindowTest(GetParam().width, GetParam().height), size_(GetParam()) {}

  // A Zindle slot file as the save manager writes it, in the per-user folder.
  void WriteZindleSlot(int32_t slot, int64_t saveTime) {
    saves::ZindleSlotRecord record;
    saves::ResetZindleSlot(&record);
    record.saveTime = saveTime;
    record.image[0] = 0x5A;
    uint8_t bytes[saves::kZindleSlotSize];
    saves::EncodeZindleSlot(record, bytes);
    const std::filesystem::path folder = std::filesystem::path(userRoot_) / "Fallowmere" / "Zembrolia";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / ("savegame." + std::to_string(saves::kZindleSlotBase + slot)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  }

  ::testing::AssertionResult StartProgram() {
    ProgramSetup setup = wiring_.MakeSetup();
    auto zindle = std::make_unique<ScriptedZindle>();
    zindle_ = zindle.get();
    setup.subsystems.zindle = std::move(zindle);
    return ProgramWindowTest::StartProgram(std::move(setup));
  }

  void PressKey(SDL_Keycode key) {
    PushKey(key);
    Play(3);
  }

  TaskStack* Menus() { return game_->GetTaskRootRef().GetMenuStack(); }
  Task* ZindleMenu() { return Menus()->FindByName("Zindle Menu"); }
  Task* SaveLoadMenu() { return Menus()->FindByName("Zindle Save Load Menu"); }

  // Opens the Zindle menu as the game task does and waits until it has faded in.
  Task* OpenZindleMenu(int32_t mode) {
    game_->GetTaskRootRef().OpenZindleMenu(mode);
    if (!PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300)) return nullptr;
    return ZindleMenu();
  }

  Rgb At(const std::vector<uint8_t>& pixels, float x, float y) const {
    const int px = std::clamp(static_cast<int>(x), 0, size_.width - 1);
    const int py = std::clamp(static_cast<int>(y), 0, size_.height - 1);
    return PixelAt(pixels, size_.width, size_.height, px, py);
  }
  // The brightest pixel inside a box.
  Rgb Brightest(const std::vector<uint8_t>& pixels, const Box& r) const {
    Rgb best{0, 0, 0};
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y) {
      for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x) {
        const Rgb c = At(pixels, static_cast<float>(x), static_cast<float>(y));
        if (Brightness(c) > Brightness(best)) best = c;
      }
    }
    return best;
  }
  // A caption's middle: its text is centred in the full width of the frame.
  static Box Middle(const Box& caption) {
    Box middle = caption;
    middle.x = caption.x + caption.width * 0.35f;
    middle.width = caption.width * 0.3f;
    return middle;
  }
  Rgb Centre(const std::vector<uint8_t>& pixels, const Box& r) const {
    return At(pixels, r.x + r.width / 2.0f, r.y + r.height / 2.0f);
  }

  ScriptedZindle* zindle_ = nullptr;
  const Size size_;
};

std::string Colour(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Not running: three rows; the arrow shows before the focused start row
// only, left of its caption; the logo and the background are the bundle's.
TEST_P(ZindleMenusWindow, ThreeRowsWithTheArrowOnTheFocusedRow) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  Task* menu = OpenZindleMenu(0);
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(zindle_probe::Row(menu, kResumeRow).exists);
  ASSERT_FALSE(zindle_probe::Row(menu, kSaveRow).exists);
  EXPECT_TRUE(zindle_probe::RowFocused(menu, kStartRow));
  const std::vector<uint8_t> pixels = Read();
  const Box startArrow = zindle_probe::RowItem(menu, kStartRow, 1);
  const Box loadArrow = zindle_probe::RowItem(menu, kLoadRow, 1);
  EXPECT_TRUE(IsPaleYellow(Centre(pixels, startArrow))) << Colour(Centre(pixels, startArrow));
  EXPECT_FALSE(IsPaleYellow(Centre(pixels, loadArrow))) << "an arrow on an unfocused row";
  EXPECT_LT(startArrow.x + startArrow.width, size_.width / 2.0f);
  // The captions are pale yellow; the logo's frame orange, the sky navy.
  EXPECT_TRUE(IsPaleYellow(Brightest(pixels, Middle(zindle_probe::RowItem(menu, kExitRow, 0)))));
  const Box logo = zindle_probe::Logo(menu);
  const Rgb frame = At(pixels, logo.x + logo.width / 60.0f, logo.y + logo.height / 2.0f);
  EXPECT_TRUE(frame.r >= 180 && frame.g >= 100 && frame.b <= 90) << "logo " << Colour(frame);
  const float s = std::min(size_.width / 1920.0f, size_.height / 1080.0f);
  const float left = (size_.width - 1920.0f * s) / 2.0f, top = (size_.height - 1080.0f * s) / 2.0f;
  const Rgb sky = At(pixels, left + 100.0f * s, top + 60.0f * s);
  EXPECT_TRUE(sky.b >= 40 && sky.b > sky.r && sky.r <= 40) << "sky " << Colour(sky);
  // The rows at 450 + 60 k of the reference frame.
  EXPECT_NEAR(zindle_probe::Row(menu, kStartRow).y, top + 450.0f * s, 1.0f);
  EXPECT_NEAR(zindle_probe::Row(menu, kLoadRow).y, top + 510.0f * s, 1.0f);
  EXPECT_NEAR(zindle_probe::Row(menu, kExitRow).y, top + 570.0f * s, 1.0f);
}

// Running, in a cut-scene: five rows, resume focused, the save row drawn at
// half strength and out of the focus's reach.
TEST_P(ZindleMenusWindow, FiveRowsWithTheSaveRowDimInACutScene) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  game_->StartZindleGame();
  ASSERT_TRUE(zindle_->running);
  game_->zindleCutScene = true;
  Task* menu = OpenZindleMenu(0);
  ASSERT_NE(menu, nullptr);
  const float s = std::min(size_.width / 1920.0f, size_.height / 1080.0f);
  const float top = (size_.height - 1080.0f * s) / 2.0f;
  for (int row = 0; row < kRowCount; ++row) {
    ASSERT_TRUE(zindle_probe::Row(menu, row).exists) << "row " << row;
    EXPECT_NEAR(zindle_probe::Row(menu, row).y, top + (450.0f + 60.0f * static_cast<float>(row)) * s, 1.0f);
  }
  EXPECT_TRUE(zindle_probe::RowFocused(menu, kResumeRow));
  EXPECT_FALSE(zindle_probe::RowFocusable(menu, kSaveRow));
  const std::vector<uint8_t> pixels = Read();
  const Rgb resume = Brightest(pixels, Middle(zindle_probe::RowItem(menu, kResumeRow, 0)));
  const Rgb save = Brightest(pixels, Middle(zindle_probe::RowItem(menu, kSaveRow, 0)));
  const Rgb load = Brightest(pixels, Middle(zindle_probe::RowItem(menu, kLoadRow, 0)));
  EXPECT_TRUE(IsPaleYellow(resume)) << Colour(resume);
  EXPECT_TRUE(IsPaleYellow(load)) << Colour(load);
  EXPECT_LT(Brightness(save), Brightness(load) * 3 / 4) << "save " << Colour(save) << ", load " << Colour(load);
  EXPECT_GT(Brightness(save), Brightness(load) / 4) << "the save row is not drawn at all";
  EXPECT_TRUE(IsPaleYellow(Centre(pixels, zindle_probe::RowItem(menu, kResumeRow, 1))));
  EXPECT_FALSE(IsPaleYellow(Centre(pixels, zindle_probe::RowItem(menu, kSaveRow, 1))));
}

// The load screen over the Zindle menu: the lines of the slots on disk (a
// known date, month first, in UTC), the focused used line as a pale-yellow
// bar; a load of it starts the earlier game and closes both menus without
// the Zindle menu showing again.
TEST_P(ZindleMenusWindow, TheLoadScreenListsTheSlotsAndALoadClosesBothMenus) {
  setenv("TZ", "UTC", 1);
  tzset();
  WriteZindleSlot(3, 1700000000);  // 11/14/2023 22:13
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  Task* zindle = OpenZindleMenu(0);
  ASSERT_NE(zindle, nullptr);
  GameSaveManagerHost saveHost;  // the save manager's host over the running Game
  EXPECT_FALSE(saveHost.IsSaveLoadMenuOpen());
  zindle_probe::RunAction(zindle, kLoadAction);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(SaveLoadMenu()); }, 300));
  Task* menu = SaveLoadMenu();
  EXPECT_TRUE(saveHost.IsSaveLoadMenuOpen());
  EXPECT_TRUE(zindle_probe::HasAutosaveBundle(menu));
  const char* expected[] = {"Autosave:\\>", "a:\\> [Empty]", "b:\\> [Empty]", "c:\\> SAVEGAME._C_"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zindle_probe::Label(menu, i), expected[i]) << "row " << i;
  EXPECT_EQ(zindle_probe::Date(menu, 3), "11/14/2023 22:13");
  EXPECT_EQ(zindle_probe::Date(menu, 2), "");
  // New slot contents reach the lines when the save manager says so.
  WriteZindleSlot(1, 1700000000 + 3600);
  ASSERT_NE(SaveManager::Get(), nullptr);
  SaveManager::Get()->LoadAllZindleSlots(false);
  saveHost.OnSlotsChanged();
  EXPECT_EQ(zindle_probe::Label(menu, 1), "a:\\> SAVEGAME._A_");
  EXPECT_EQ(zindle_probe::Date(menu, 1), "11/14/2023 23:13");

  // The used line, focused: a pale-yellow bar behind its text; no bar on the others.
  zindle_probe::FocusLine(menu, 3);
  Play();
  const std::vector<uint8_t> pixels = Read();
  const Box bar = zindle_probe::Line(menu, 3);
  const Rgb barCorner = At(pixels, bar.x + 3.0f, bar.y + 3.0f);
  EXPECT_TRUE(IsPaleYellow(barCorner)) << "the focused line's bar " << Colour(barCorner);
  const Box other = zindle_probe::Line(menu, 2);
  const Rgb unfocused = At(pixels, other.x + 3.0f, other.y + 3.0f);
  EXPECT_LT(Brightness(unfocused), 100) << "an unfocused line has a bar " << Colour(unfocused);

  // Choose it: no question, as the earlier game is not running.
  ASSERT_EQ(zindle_->starts, 0);
  zindle->AddRef();
  float zindleOpacity = 0.0f;
  zindle_probe::ChooseLine(menu, 3);
  for (int i = 0; i < 120; ++i) {
    Play();
    zindleOpacity = std::max(zindleOpacity, zindle_probe::Opacity(zindle));
  }
  EXPECT_EQ(zindle_->starts, 1);
  EXPECT_EQ(SaveLoadMenu(), nullptr);
  EXPECT_EQ(ZindleMenu(), nullptr);
  EXPECT_FLOAT_EQ(zindleOpacity, 0.0f) << "the Zindle menu faded in again";
  zindle->Release();
  unsetenv("TZ");
  tzset();
}

// "No" to the new-game question (Return on its focused "No") leaves the running game
// and the menu as they were; Escape on the save screen goes back to the menu,
// which fades in again and waits; Escape there resumes the game.
TEST_P(ZindleMenusWindow, NoToTheNewGameQuestionAndBackChangeNothing) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  game_->StartZindleGame();
  Task* menu = OpenZindleMenu(0);
  ASSERT_NE(menu, nullptr);
  zindle_probe::ClickRow(menu, kStartRow);
  ASSERT_TRUE(PlayUntil([&] { return Menus()->GetTop() != nullptr && Menus()->GetTop() != menu; }, 30));
  EXPECT_STREQ(Menus()->GetTop()->GetName().CStr(), "Message Box");
  Play(20);
  PressKey(SDLK_RETURN);  // the box opens with "No" focused
  ASSERT_TRUE(PlayUntil([&] { return Menus()->GetTop() == menu && zindle_probe::IsWaiting(menu); }, 100))
      << "top " << (Menus()->GetTop() ? Menus()->GetTop()->GetName().CStr() : "none") << " count "
      << Menus()->GetCount() << " opacity " << zindle_probe::Opacity(menu);
  EXPECT_EQ(zindle_->starts, 1);
  EXPECT_EQ(zindle_->stops, 0);
  EXPECT_TRUE(zindle_->running);
  EXPECT_FLOAT_EQ(zindle_probe::Opacity(menu), 1.0f);

  zindle_probe::RunAction(menu, kSaveAction);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(SaveLoadMenu()); }, 300));
  EXPECT_EQ(zindle_probe::Label(SaveLoadMenu(), 0), "a:\\> [Empty]") << "the save screen starts at slot 1";
  PressKey(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return Menus()->GetTop() == menu && zindle_probe::IsWaiting(menu); }, 100));
  EXPECT_EQ(SaveLoadMenu(), nullptr);
  const std::vector<uint8_t> pixels = Read();
  EXPECT_TRUE(IsPaleYellow(Centre(pixels, zindle_probe::RowItem(menu, kResumeRow, 1)))) << "the menu is not drawn again";
  PressKey(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return ZindleMenu() == nullptr; }, 100));
  EXPECT_TRUE(zindle_->running);
  EXPECT_EQ(zindle_->stops, 0);
}

// After the game-over box the menu stops the finished game first (the
// classic game stays paused) and shows the three-row form.
TEST_P(ZindleMenusWindow, AfterTheGameOverBoxTheMenuStopsTheGameAndShowsThreeRows) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  game_->StartZindleGame();
  zindle_->over = true;
  Task* menu = OpenZindleMenu(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(zindle_->stops, 1);
  EXPECT_FALSE(zindle_->running);
  EXPECT_FALSE(zindle_probe::Row(menu, kResumeRow).exists);
  EXPECT_TRUE(zindle_probe::Row(menu, kExitRow).exists);
  EXPECT_TRUE(zindle_probe::RowFocused(menu, kStartRow));
  const std::vector<uint8_t> pixels = Read();
  EXPECT_TRUE(IsPaleYellow(Centre(pixels, zindle_probe::RowItem(menu, kStartRow, 1))));
}

const Size kSizes[] = {{640, 360}, {1280, 720}};

INSTANTIATE_TEST_SUITE_P(Sizes, ZindleMenusWindow, SweepCases(kSizes),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
