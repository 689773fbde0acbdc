// The pause menu and the saved games, in a real window (under Xvfb): Escape
// pauses and resumes, a click on a choice acts without a move first, a save
// from the pause menu names its room in its row (and one the disk refuses
// says so, as an autosave it refuses does), and a game saved in the garden
// loads back with its play time, its progress and the garden's theme. The suite's fixture:
// app/program_window_suite_for_tests.h. ctest gives every test its own
// process.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_suite_for_tests.h"
#include "audio/orvel_client.h"
#include "audio/orvel_client_impl.h"
#include "classic/engine/variables.h"
#include "game/saves/save_records.h"
#include "game/shell/game_test_support.h"
#include "game/tasks/task_stack.h"
#include "platform/atomic_file.h"
#include "runtime/critical_section.h"
#include "twodee/ui/button.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/message_box_task.h"

namespace {

// The words of the message box the game shows next, once it takes input;
// empty when none shows within a minute. The save worker runs on its own
// clock: the frames go with a little real time between them. The bound is
// only a limit: on a loaded machine the frames before the box (the garden's
// welcome before its autosave) took more than ten seconds.
std::string NextMessageBoxWords(TaskStack* menus, const std::function<void()>& play) {
  std::string words;
  PlayInRealTimeUntil(play,
                      [&] {
                        auto* box = dynamic_cast<UI::MessageBoxTask*>(menus->GetTop());
                        if (box == nullptr || !box->IsInputEnabled() || box->GetText() == nullptr) return false;
                        words = box->GetText()->GetText().CStr();
                        return !words.empty();
                      },
                      60);
  return words;
}

// On a disk that takes nothing the settings, written before every save, are
// not kept either: that is told once a session too.
constexpr const char* kSettingsNotKept =
    "The settings could not be saved.\nThe changes made in this session will not be kept.";

// The words of the next `count` boxes, each answered with Return.
std::vector<std::string> NextBoxesWords(TaskStack* menus, const std::function<void()>& play,
                                        const std::function<void()>& answer, int count) {
  std::vector<std::string> told;
  for (int i = 0; i < count; ++i) {
    const std::string words = NextMessageBoxWords(menus, play);
    if (words.empty()) break;
    told.push_back(words);
    answer();
  }
  return told;
}

// Escape in the game opens the pause menu over it; Escape again resumes,
// also when pressed while the room still fades in: that key is not lost, it
// acts once the room takes input.
TEST_F(ProgramWindow, EscapeOpensThePauseMenuAndEscapeAgainResumesEvenAsItFadesIn) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaits, 100));
  EXPECT_EQ(menus->GetTop(), static_cast<Task*>(UI::MainMenuTask::GetActive()));
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([] { return UI::MainMenuTask::GetActive() == nullptr; }, 100));
  ASSERT_NE(menus->GetTop(), nullptr);
  EXPECT_STREQ(menus->GetTop()->GetName().CStr(), "VraskGameTask");

  Press(SDLK_ESCAPE);
  ASSERT_NE(UI::MainMenuTask::GetActive(), nullptr);
  ASSERT_FALSE(PauseMenuWaits()) << "the room has faded in already";
  Press(SDLK_ESCAPE);
  EXPECT_TRUE(PlayUntil([] { return UI::MainMenuTask::GetActive() == nullptr; }, 100))
      << "the Escape pressed as the room faded in was lost";
}

// A click on a pause-menu choice acts where it happens, whether or not the
// pointer moved since the menu opened, in either look: the pointer rests in
// the game where the pause menu's save computer will be, Escape opens the
// menu ("resume" has the focus), and a click without a move opens the save
// menu.
class PauseMenuClick : public ProgramWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(PauseMenuClick, AClickWithoutAMoveChoosesTheChoiceUnderThePointer) {
  const bool classicLook = GetParam();
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayUntil([&] { return game_->IsSaveAllowed(); }, 100)) << "the hall should allow saving";
  if (classicLook) {
    ASSERT_TRUE(SwitchToTheClassicLook());
  }
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  // Where the save computer is drawn, and the menu closed again.
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaitsWithSaving, 100));
  int rect[4] = {};
  bool focused = false;
  ASSERT_TRUE(front_menus_probe::ChoiceOnScreen(menus->GetTop(), UI::MainMenuTask::kSave, rect, &focused));
  const SDL_Point save{rect[0] + rect[2] / 2, rect[1] + rect[3] / 2};
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([] { return UI::MainMenuTask::GetActive() == nullptr; }, 100));

  MovePointer({kWidth / 2, kHeight / 2}, save, 5);
  Play(10);
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaitsWithSaving, 100));
  ASSERT_TRUE(front_menus_probe::ChoiceOnScreen(menus->GetTop(), UI::MainMenuTask::kResume, rect, &focused));
  ASSERT_TRUE(focused) << "the menu opens on \"resume\"";
  ClickAt(save);
  SlotMenu seen;
  EXPECT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen); }, 300)) << "the click at " << Text(save) << " opened no save menu";
  EXPECT_EQ(seen.mode, 0) << "not the save mode";
}

INSTANTIATE_TEST_SUITE_P(BothLooks, PauseMenuClick, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Classic" : "Remastered");
                         });

// Saving from the pause menu in the hall: right twice from "resume" to the
// computer, Return; the save menu starts at slot "a", Return saves there. The
// menu stays open, the slot file is written by the save worker, and the shell
// refreshes the row, which then names the hall. A first try on a disk that
// takes nothing says so in a box (and another says the settings were not
// kept); the row and the folder stay as they were.
TEST_F(ProgramWindow, APauseMenuSaveShowsTheHallInItsRow) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayUntil([&] { return game_->IsSaveAllowed(); }, 100)) << "the hall should allow saving";
  SlotMenu seen;
  ASSERT_TRUE(OpenTheSaveMenu(&seen));
  EXPECT_EQ(seen.mode, 0) << "not the save mode";
  EXPECT_EQ(seen.firstLine, "a:\\> [Empty]");
  const std::string slotFile = userRoot_ + "/Fallowmere/Zembrolia/savegame.001";

  std::vector<std::string> told;
  {
    const platform::ScopedAtomicWriteFaultForTesting refusing(platform::AtomicWriteStep::kWrite);
    Press(SDLK_RETURN);
    told = NextBoxesWords(game_->GetTaskRootRef().GetMenuStack(), [&] { Play(); }, [&] { Press(SDLK_RETURN); }, 2);
  }
  EXPECT_THAT(told, ::testing::UnorderedElementsAre("The game could not be saved.\nThis slot was left as it was.",
                                                    kSettingsNotKept));
  EXPECT_FALSE(std::filesystem::exists(slotFile));
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen); }, 300)) << "no save menu after the box";
  EXPECT_EQ(seen.firstLine, "a:\\> [Empty]");

  Press(SDLK_RETURN);
  // The save worker runs on its own clock: frames with a little real time between them.
  const bool shown = PlayInRealTimeUntil(
      [&] { Play(); }, [&] { return SlotMenuWaits(&seen) && seen.firstLine != "a:\\> [Empty]"; }, 10);
  EXPECT_TRUE(shown) << "the row was not refreshed: " << seen.firstLine;
  EXPECT_EQ(seen.firstLine, "a:\\> The hall");
  EXPECT_TRUE(std::filesystem::exists(slotFile));
}

// The autosave that entering the garden asks for, on a disk that takes
// nothing: the first autosave of the session that fails says so in a box, in
// the words of its own (the settings written before it are told apart), and
// there is no autosave file after it.
TEST_F(ProgramWindow, AnAutosaveTheDiskRefusesSaysSo) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  std::vector<std::string> told;
  {
    const platform::ScopedAtomicWriteFaultForTesting refusing(platform::AtomicWriteStep::kWrite);
    ASSERT_TRUE(TakeTheHallsKey());
    GoThroughTheHallsDoor();
    ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << "not in the garden";
    told = NextBoxesWords(game_->GetTaskRootRef().GetMenuStack(), [&] { Play(); }, [&] { Press(SDLK_RETURN); }, 2);
  }
  EXPECT_THAT(told, ::testing::UnorderedElementsAre(
                        "The game could not be saved automatically.\nThe autosave slot was left as it was.",
                        kSettingsNotKept));
  EXPECT_FALSE(std::filesystem::exists(userRoot_ + "/Fallowmere/Zembrolia/savegame.000"));
}

// A game played into the garden and saved there from the pause menu: the
// slot keeps the play time the game task counted and the progress the
// tracker computed (the garden is worth 2 of the 100), and its row shows
// both. Loaded back over the running game, the garden's theme plays again
// as entering the garden starts it: the audio client is told the garden's
// cue, and the mixer, pulled frame by frame, is not silent.
TEST_F(ProgramWindow, AGameSavedInTheGardenLoadsWithItsThemeItsPlayTimeAndItsProgress) {
  constexpr int kGardenTheme = 21;
  listenToTheMixer_ = true;
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayIntoTheGarden());
  loudest_ = 0.0f;
  Play(60);
  EXPECT_GT(loudest_, 0.05f) << "the garden's theme is not heard on entering it";

  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  SlotMenu seen;
  ASSERT_TRUE(OpenTheSaveMenu(&seen));
  ASSERT_EQ(seen.firstLine, "a:\\> [Empty]");
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); },
                                  [&] { return SlotMenuWaits(&seen) && seen.firstLine == "a:\\> The garden"; }, 10))
      << "the row was not refreshed: " << seen.firstLine;

  // The slot file, and what its row shows.
  std::vector<uint8_t> bytes(saves::kGameSlotSize);
  FILE* file = std::fopen((userRoot_ + "/Fallowmere/Zembrolia/savegame.001").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  auto slot = std::make_unique<saves::GameSlotRecord>();
  saves::DecodeGameSlot(bytes.data(), slot.get());
  EXPECT_GT(slot->info.playSeconds, 5.0f) << "the play time was not kept";
  EXPECT_EQ(slot->info.percent, 0.02f) << "the tracker's progress was not kept";
  const int played = static_cast<int>(slot->info.playSeconds);
  char playTime[16];
  std::snprintf(playTime, sizeof(playTime), "%02d:%02d:%02d", played / 3600, played / 60 % 60, played % 60);
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 0, 4), "2%");
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 0, 5), playTime);

  // Back to the pause menu, its load menu, slot a (under the autosave the
  // progress asked for), and yes to the question a running game asks.
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaits, 300));
  Press(SDLK_LEFT);  // load
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen) && seen.mode == 1; }, 300)) << "no load menu";
  Press(SDLK_DOWN);
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 1, 0), "a:\\> The garden");
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 1, 4), "2%");
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 1, 5), playTime);
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return menus->HasTaskNamed("Message Box"); }, 60)) << "no question";
  Play(20);
  Press(SDLK_LEFT);  // yes
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); },
                                  [&] {
                                    return vrask::readVariable(71) == 203 && vrask::readVariable(4) == 2 &&
                                           game_->GetState() == kGameRunning && !menus->HasTaskNamed("Save Load Menu");
                                  },
                                  20))
      << "the game did not load: " << Variables({4, 71});

  // The client is told the garden's cue, and the theme is heard again. The
  // classic sound timer changes the cue tables on its thread: read them under
  // the audio lock, as the client's own operations do.
  auto* client = static_cast<OrvelClientImpl*>(GetAudioClient());
  const auto gardenCuePlays = [&] {
    qon::ScopedLock lock(OrvelAudioLock());
    for (int i = 0; i < kMusicPlayers; ++i) {
      const MusicPlayer& entry = client->PlayerEntry(i);
      if (entry.player == 0 || entry.cue != kGardenTheme) continue;
      const MusicCue& row = client->CueRow(kGardenTheme);
      const size_t part = static_cast<size_t>(entry.part);
      if (part < row.parts.size() && (row.parts[part].channels[0].IsPlaying() || row.parts[part].channels[1].IsPlaying())) {
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); }, gardenCuePlays, 10)) << "the garden's cue was not started after the load";
  Play(30);
  loudest_ = 0.0f;
  Play(60);
  EXPECT_GT(loudest_, 0.05f) << "silence after the load";
}

}  // namespace
