// Texts a player reads at the same moment, in a real window (under Xvfb; at
// 1920 x 1080 over the room), in every text language: none covers another,
// and none is cut while there is room for it. Each text's box is the one the
// program lays it out in: the overlay's label bubble as drawn, the ego's line
// as the frame composer places it, the load menu's row as the menu measures
// it. The suite's fixture: app/program_window_suite_for_tests.h.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program_window_suite_for_tests.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/screen/game_rendering.h"
#include "ui/menus/menu_task.h"
#include "ui/menus/save_load_menu_task.h"
#include "ui/overlay/vrask_overlay.h"

namespace {

struct Language {
  int number;
  const char* name;
};
constexpr Language kLanguages[] = {{0, "English"}, {1, "French"}, {2, "Italian"}, {3, "German"}, {4, "Spanish"}};

std::string Where(const UI::OverlayRect& r) {
  return Text({static_cast<int>(r.x), static_cast<int>(r.y)}) + " size " + std::to_string(static_cast<int>(r.width)) +
         "x" + std::to_string(static_cast<int>(r.height));
}

bool Overlap(const UI::OverlayRect& a, const DisplayRect& b) {
  return a.width > 0 && a.x < b.Right() && b.left < a.x + a.width && a.y < b.Bottom() && b.top < a.y + a.height;
}

class TextsApart : public ProgramWindow {
 protected:
  void SwitchLanguage(int language) {
    ASSERT_TRUE(game_->ReloadLocalization(language));
    game_->SetTextLanguage(language);
    Play(5);
  }

  // Escape in the game and "load" beside the pause menu's "resume": plays
  // until the load menu waits; the top task then is that menu.
  ::testing::AssertionResult OpenTheLoadMenu() {
    Press(SDLK_ESCAPE);
    if (!PlayUntil(PauseMenuWaits, 100)) return ::testing::AssertionFailure() << "no pause menu";
    Press(SDLK_RIGHT);
    Press(SDLK_RETURN);
    SlotMenu seen;
    if (!PlayUntil([&] { return SlotMenuWaits(&seen) && seen.mode == 1; }, 300)) {
      return ::testing::AssertionFailure() << "no load menu";
    }
    return ::testing::AssertionSuccess();
  }

  // Back out of the load menu and the pause menu into the game.
  void BackToTheGame() {
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(PlayUntil(PauseMenuWaits, 300)) << "the load menu did not close";
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(PlayUntil([&] { return UI::MainMenuTask::GetActive() == nullptr && Overlay()->IsInteractionAllowed(); },
                          300))
        << "the pause menu did not close";
  }

  Task* TopMenu() { return game_->GetTaskRootRef().GetMenuStack()->GetTop(); }

  // The autosave row's first line: whole while it fits beside the date and a
  // blank, cut with "..." only where the whole line would not; either way
  // clear of the date.
  void ExpectTheAutosaveRowWholeBesideItsDate(const std::string& room) {
    const std::string line = front_menus_probe::SlotMenuRowText(TopMenu(), 0, UI::SaveLoadMenuTask::kNameLeft);
    const std::string whole = std::string(UI::MenuTask::Translate("MENU_AUTOSAVE")) + ":\\> " + room;
    float left = 0, date = 0, blank = 0;
    ASSERT_TRUE(front_menus_probe::SlotMenuFirstLineWidths(TopMenu(), 0, &left, &date, &blank));
    EXPECT_LE(left + blank + date, UI::SaveLoadMenuTask::kRowWidth) << "\"" << line << "\" runs into the date";
    if (line != whole) {
      const UI::SaveLoadMenuTask::TextWidth width = UI::SaveLoadMenuTask::MeasureSlotText();
      EXPECT_GT(width(whole.c_str()) + blank + date, UI::SaveLoadMenuTask::kRowWidth)
          << "\"" << line << "\" is cut, but \"" << whole << "\" fits beside the date";
    }
  }
};

// "Go through" on the locked door walks the ego there and he says so over
// his head, at 1920 x 1080 as a player sees it. While his line shows, the
// pointer rests on the door, high and low in turn: the door's label beside
// it keeps off his line wherever it rests.
TEST_F(TextsApart, TheLabelKeepsOffTheEgosLineInEveryLanguage) {
  StartFullScreenAt1920x1080();
  if (IsSkipped() || HasFatalFailure()) return;
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.name);
    SwitchLanguage(l.number);
    GoThroughTheHallsDoor();
    ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 300))
        << "the ego said nothing at the locked door";
    const std::string line = vrask::ClassicFrameSnapshot::Latest().TalkText(0).text;
    int both = 0;
    for (int frame = 0; frame < 300 && vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; ++frame) {
      // Down the door from its top panel to its foot, three frames a step.
      const SDL_Point on = WindowPointOver(296, 44 + (frame / 3 % 13) * 6);
      MovePointer(on, on, 1);
      Play();
      DisplayRect talk[4];
      const int count = game_->GetRendering().GetTalkTextBoxes(talk, 4);
      const UI::OverlayRect label = overlay->GetDrawnSentenceLabel();
      if (count == 0 || label.width <= 0) continue;
      ++both;
      for (int i = 0; i < count; ++i) {
        ASSERT_FALSE(Overlap(label, talk[i]))
            << "the label " << Where(label) << " with the pointer at " << Text(on) << " covers \"" << line
            << "\" at " << Where({talk[i].left, talk[i].top, talk[i].width, talk[i].height});
      }
    }
    EXPECT_GT(both, 0) << "the label never showed while \"" << line << "\" did";
    ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() == 0; }, 300));
  }
}

// The load menu's autosave row: in the hall, before the game has autosaved,
// it says it is empty as the empty slots do; after the garden's autosave it
// names the garden whole beside its date. The rows are laid out in the
// menu's 1920 x 1080 units whatever the window's size.
TEST_F(TextsApart, TheAutosaveRowSaysEmptyAndNamesTheGardenWholeInEveryLanguage) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.name);
    SwitchLanguage(l.number);
    ASSERT_TRUE(OpenTheLoadMenu());
    const std::string empty = std::string(UI::MenuTask::Translate("MENU_AUTOSAVE")) + ":\\> [" +
                              UI::MenuTask::Translate("MENU_EMPTY") + "]";
    EXPECT_EQ(front_menus_probe::SlotMenuRowText(TopMenu(), 0, UI::SaveLoadMenuTask::kNameLeft), empty);
    BackToTheGame();
    if (HasFatalFailure()) return;
  }

  SwitchLanguage(0);
  ASSERT_TRUE(PlayIntoTheGarden());
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); },
                                  [&] {
                                    return std::filesystem::exists(userRoot_ + "/Fallowmere/Zembrolia/savegame.000");
                                  },
                                  10))
      << "no autosave in the garden";
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.name);
    SwitchLanguage(l.number);
    ASSERT_TRUE(OpenTheLoadMenu());
    ExpectTheAutosaveRowWholeBesideItsDate(UI::MenuTask::Translate("ROOM_NAME_2"));
    BackToTheGame();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
