// The program's saves end to end: the whole shell in a real window on the test
// clock, playing the demo with the real save manager over the per-user folder
// of the test. The settings file appears at the first start, the autosave
// writes slot 0 after 300 s of play, and the chosen look comes back at the
// next start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "game/saves/platform_services_block.h"
#include "game/saves/save_manager_host.h"
#include "game/saves/save_records.h"
#include "game/screen/game_task.h"
#include "game/screen/stand_in_tasks.h"
#include "game/shell/game_test_support.h"
#include "game/shell/save_manager_game_host.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/message_box.h"
#include "game/tasks/task.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/text/localization_service.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Environment variables set (or, given null, unset) for a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ~ScopedEnvironment() {
    for (const Saved& s : saved_) {
      if (s.present) {
        setenv(s.name.c_str(), s.value.c_str(), 1);
      } else {
        unsetenv(s.name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    bool present;
    std::string value;
  };
  std::vector<Saved> saved_;
};

class GameSaves : public GameWindowTest {
 protected:
  ::testing::AssertionResult StartWithSaves(const std::function<void(TestGame*)>& beforeInit = nullptr) {
    ShellSubsystems subsystems;
    auto platform = std::make_unique<PlatformServicesBlock>();
    subsystems.saves = MakeGameSaveManager(platform.get());
    subsystems.platform = std::move(platform);
    return Start(std::move(subsystems), beforeInit);
  }
  std::string File(const char* name) const { return userRoot_ + "/Fallowmere/Zembrolia/" + name; }
  Bytes Read(const char* name) const {
    std::ifstream in(File(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The save worker runs on its own clock: frames go on, with a little real
  // time between them, until the file has the size wanted or 10 s passed.
  bool FramesUntilFile(const char* name, size_t size) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      std::error_code error;
      if (fs::exists(File(name)) && fs::file_size(File(name), error) == size) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void PlayIntoTheHall() {
    ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 1; }, 3000))
        << "state " << game_->GetState() << " room " << game_->GetCurrentRoom();
  }
};

TEST_F(GameSaves, TheFirstStartWritesTheSettingsAndTheAutosaveFollowsSaveablePlay) {
  ASSERT_TRUE(StartWithSaves());
  PlayIntoTheHall();
  ASSERT_TRUE(FramesUntilFile("global.gsv", saves::kSettingsBlockSize)) << "no settings file after the first start";
  EXPECT_FALSE(fs::exists(File("savegame.000")));

  // The player picks the classic look (F1), then plays on in the hall.
  game_->SetArtMode(true);
  for (int i = 0; i < 60 && !game_->IsSaveAllowed(); ++i) Frame();
  ASSERT_TRUE(game_->IsSaveAllowed()) << "the hall should allow saving";
  const double start = game_->GetTaskRootRef().GetAutosaveSeconds();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_GT(game_->GetTaskRootRef().GetAutosaveSeconds(), start + 0.9) << "saveable play counts";
  EXPECT_FALSE(fs::exists(File("savegame.000")));

  // The rest of the 300 s of play.
  game_->GetTaskRootRef().AdvanceAutosaveTimer(GameTask::kAutosaveSeconds - game_->GetTaskRootRef().GetAutosaveSeconds());
  ASSERT_TRUE(FramesUntilFile("savegame.000", saves::kGameSlotSize)) << "no autosave";
  EXPECT_LT(game_->GetTaskRootRef().GetAutosaveSeconds(), 1.0) << "the timer starts again";

  auto slot = std::make_unique<saves::GameSlotRecord>();
  const Bytes bytes = Read("savegame.000");
  ASSERT_EQ(bytes.size(), saves::kGameSlotSize);
  saves::DecodeGameSlot(bytes.data(), slot.get());
  EXPECT_EQ(slot->version, saves::kCurrentVersion);
  EXPECT_EQ(slot->info.valid, 1);
  EXPECT_EQ(slot->info.room, 1);
  EXPECT_GT(slot->info.saveTime, 0);
  bool imageWritten = false;
  for (uint8_t b : slot->engineImage) imageWritten = imageWritten || b != 0;
  EXPECT_TRUE(imageWritten) << "the classic engine saved its state into the slot";

  // The settings went first, with the chosen look in them.
  saves::SaveSettingsBlock settings;
  const Bytes global = Read("global.gsv");
  ASSERT_EQ(global.size(), saves::kSettingsBlockSize);
  saves::DecodeSettings(global.data(), &settings);
  EXPECT_EQ(settings.remasteredArt, 0);
  EXPECT_EQ(settings.currentSlot, 0);
}

// A second start of the program: the look chosen before comes back.
TEST_F(GameSaves, TheChosenLookComesBackAtTheNextStart) {
  saves::SaveSettingsBlock settings;
  saves::ResetSettings(&settings, 0);
  settings.remasteredArt = 0;
  Bytes bytes(saves::kSettingsBlockSize);
  saves::EncodeSettings(settings, bytes.data());
  fs::create_directories(File(""));
  std::ofstream(File("global.gsv"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  ASSERT_TRUE(StartWithSaves());
  PlayIntoTheHall();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(game_->GetOptions().GetRemasteredArt(), 0);
  EXPECT_TRUE(game_->IsClassicShown());
  EXPECT_EQ(Read("global.gsv"), bytes) << "reading the settings does not rewrite them";
}

// The settings' text language (French here, for a user whose system speaks
// English) reaches the interface texts once the title applies the settings,
// as it reaches the classic engine.
TEST_F(GameSaves, TheSavedTextLanguageReachesTheInterfaceTexts) {
  const ScopedEnvironment english({{"LANG", "en_GB.UTF-8"}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}});
  saves::SaveSettingsBlock settings;
  saves::ResetSettings(&settings, 0);
  settings.textLanguage = 1;
  Bytes bytes(saves::kSettingsBlockSize);
  saves::EncodeSettings(settings, bytes.data());
  fs::create_directories(File(""));
  std::ofstream(File("global.gsv"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  ShellSubsystems subsystems;
  auto platform = std::make_unique<PlatformServicesBlock>();
  subsystems.saves = MakeGameSaveManager(platform.get());
  subsystems.platform = std::move(platform);
  subsystems.localization = std::make_unique<LocalizationShellService>();
  ASSERT_TRUE(Start(std::move(subsystems)));
  ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameMenus; }));
  EXPECT_STREQ(game_->LookupText("MENU_YES"), "Yes") << "the start reads the system's language";
  PlayIntoTheHall();
  EXPECT_EQ(game_->Subsystems().saves->GetTextLanguage(), 1);
  EXPECT_STREQ(game_->LookupText("MENU_YES"), "Oui");
  EXPECT_FALSE(game_->HasFailedStartup());
}

// A menu that lists the save slots, counting its refreshes.
class SlotMenuProbe : public MenuTask, public SlotListMenu {
 public:
  explicit SlotMenuProbe(const char* name) : MenuTask(name) {}
  void RefreshSlots() override { ++refreshes; }
  int refreshes = 0;
};

// The save manager's host finds a slot menu on the Game's menu stack by its
// name and has it refresh at once; a task of that name that lists no slots,
// or no such task, is left alone.
TEST_F(GameSaves, TheSaveManagerHostRefreshesAnOpenSlotMenu) {
  ASSERT_TRUE(StartWithSaves());
  ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameMenus; }));
  TaskStack* menus = game_->GetTaskRoot()->GetMenuStack();
  ASSERT_NE(menus, nullptr);
  GameSaveManagerHost host;
  EXPECT_FALSE(host.IsSaveLoadMenuOpen());
  host.OnSlotsChanged();

  auto* probe = new SlotMenuProbe("Save Load Menu");
  probe->AddRef();
  ASSERT_EQ(menus->Push(probe), 0);
  EXPECT_TRUE(host.IsSaveLoadMenuOpen());
  host.OnSlotsChanged();
  EXPECT_EQ(probe->refreshes, 1);
  menus->Remove(probe);
  ASSERT_FALSE(menus->Contains(probe));
  EXPECT_FALSE(host.IsSaveLoadMenuOpen());
  host.OnSlotsChanged();
  EXPECT_EQ(probe->refreshes, 1);
  probe->Release();

  auto* other = new Task("Save Load Menu");
  ASSERT_EQ(menus->Push(other), 0);
  host.OnSlotsChanged();  // nothing to refresh: no crash, nothing called
  menus->Remove(other);
}

// A box without buttons that counts its deletion: it finishes once asked to close.
class CountedBox : public Task, public MessageBoxTask {
 public:
  explicit CountedBox(int* gone) : Task("Message Box"), gone_(gone) {}
  bool IsSeeThrough() override { return true; }
  bool IsFinished() override { return closeRequested_; }
  void RequestClose() override { closeRequested_ = true; }

 private:
  ~CountedBox() override { ++*gone_; }
  int* gone_;
  bool closeRequested_ = false;
};

// The task factory's boxes, each request recorded; while `gone` is set, a
// box without buttons is a CountedBox.
class RecordedBoxes : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  std::vector<MessageBoxRequest> shown;
  int* gone = nullptr;
  Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) override {
    shown.push_back(request);
    if (gone != nullptr && request.kind == MessageBoxRequest::kNoButtons) return new CountedBox(gone);
    return StandInTaskFactory::CreateMessageBox(request, buffer);
  }
};

void Answer() {}

// A box closed before the frame that pushes it (a write quicker than that
// frame) closes all the same, and one already on the stack closes too; the
// host gives each back once it is closed. The overwrite question focuses "No" (its yes loses a saved game), and each
// failure is told with OK and the words of what failed and whether a damaged
// file was kept aside.
TEST_F(GameSaves, TheSaveManagerHostClosesABoxStillWaitingToBePushed) {
  RecordedBoxes* boxes = nullptr;
  ASSERT_TRUE(StartWithSaves([&boxes](TestGame* game) {
    auto factory = std::make_unique<RecordedBoxes>(game, &game->GetTaskRootRef());
    boxes = factory.get();
    game->Subsystems().tasks = std::move(factory);
  }));
  ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameMenus; }));
  TaskStack* menus = game_->GetTaskRoot()->GetMenuStack();
  ASSERT_NE(menus, nullptr);
  GameSaveManagerHost host;
  int gone = 0;
  boxes->gone = &gone;
  const int32_t queued = host.ShowBox("MENU_INGAME_SAVE_GAMESAVINGSHORT", 60.0f, false, nullptr, nullptr);
  ASSERT_NE(queued, 0);
  ASSERT_FALSE(menus->HasTaskNamed("Message Box")) << "the box is still in the queue";
  host.CloseBox(queued);
  Frame(1.0 / 30.0);
  EXPECT_TRUE(RunUntil([&] { return !menus->HasTaskNamed("Message Box") && menus->GetQueuedCount() == 0; }, 100))
      << "the queued box stayed up";

  const int32_t shown = host.ShowBox("MENU_INGAME_SAVE_GAMESAVINGSHORT", 60.0f, false, nullptr, nullptr);
  ASSERT_TRUE(RunUntil([&] { return menus->HasTaskNamed("Message Box"); }, 100));
  host.CloseBox(shown);
  EXPECT_TRUE(RunUntil([&] { return !menus->HasTaskNamed("Message Box"); }, 100));
  EXPECT_EQ(gone, 2) << "a closed box was held on";

  boxes->gone = nullptr;
  boxes->shown.clear();
  EXPECT_NE(host.ShowBox(kOverwriteText, 0.0f, true, &Answer, &Answer), 0);
  host.OnSaveFailed(3, false);
  host.OnSaveFailed(3, true);
  host.OnAutosaveFailed(0, false);
  host.OnAutosaveFailed(0, true);
  const struct {
    const char* text;
    int32_t kind;
    int32_t focused;
  } expected[] = {
      {kOverwriteText, MessageBoxRequest::kYesNo, 1},     {kSaveFailedText, MessageBoxRequest::kOk, 0},
      {kSaveFailedKeptText, MessageBoxRequest::kOk, 0},   {kAutosaveFailedText, MessageBoxRequest::kOk, 0},
      {kAutosaveFailedKeptText, MessageBoxRequest::kOk, 0},
  };
  ASSERT_EQ(boxes->shown.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_STREQ(boxes->shown[i].text, expected[i].text);
    EXPECT_EQ(boxes->shown[i].kind, expected[i].kind);
    EXPECT_EQ(boxes->shown[i].defaultButton, expected[i].focused);
  }
}

// Settings that cannot be kept (here the window's placement, with a folder
// where "Settings.ini" goes) are told in a box, once a session.
TEST_F(GameSaves, SettingsThatCannotBeKeptAreToldOnceASession) {
  ASSERT_TRUE(StartWithSaves());
  ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameMenus; }));
  TaskStack* menus = game_->GetTaskRoot()->GetMenuStack();
  ASSERT_NE(menus, nullptr);
  ASSERT_FALSE(menus->HasTaskNamed("Message Box"));
  fs::remove(File("Settings.ini"));
  fs::create_directories(File("Settings.ini"));
  HostSetFullscreen(false);
  ASSERT_TRUE(RunUntil([&] { return menus->HasTaskNamed("Message Box"); }, 100)) << "the player was not told";
  HostSetFullscreen(false);
  for (int i = 0; i < 10; ++i) Frame();
  uint32_t boxes = menus->GetQueuedCount();
  for (uint32_t i = 0; i < menus->GetCount(); ++i) boxes += std::string(menus->GetAt(i)->GetName().CStr()) == "Message Box" ? 1 : 0;
  EXPECT_EQ(boxes, 1u) << "told more than once";
}

}  // namespace
