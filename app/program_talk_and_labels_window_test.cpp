// The words a player reads over the room, in a real window (under Xvfb): the
// talk text over its speaker, the dialogue list's choices, and the labels
// that name what is under the pointer, in every text language. The suite's
// fixture: app/program_window_suite_for_tests.h. ctest gives every test its
// own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_window_suite_for_tests.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/shell/game_test_support.h"
#include "game/shell/sdl_host.h"
#include "twodee/ui/button.h"
#include "ui/overlay/dialog_task.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/vrask_overlay.h"

// What the tests read of the dialogue list.
namespace dialog_probe {

// The window point in the middle of choice line i and its text; false when the
// list is not UI::Dialog, did not start or the line is hidden.
bool ChoiceLine(DialogTask* task, int i, int* x, int* y, std::string* text) {
  auto* dialog = dynamic_cast<UI::Dialog*>(task);
  if (dialog == nullptr || dialog->GetRoot() == nullptr || i < 0 || i >= UI::Dialog::kLines) return false;
  TwoDee::UI::Button* line = dialog->GetChoiceButton(i);
  if (!line->IsVisible()) return false;
  const auto rect = line->GetAbsoluteRect();
  *x = static_cast<int>(rect.x + rect.width / 2);
  *y = static_cast<int>(rect.y + rect.height / 2);
  *text = line->GetText().CStr();
  return true;
}

bool Started(DialogTask* task) {
  auto* dialog = dynamic_cast<UI::Dialog*>(task);
  return dialog != nullptr && dialog->GetRoot() != nullptr;
}

}  // namespace dialog_probe

namespace {

// The label the overlay shows beside the pointer, "(none)" when it shows none.
std::string SentenceLabel(UI::VraskOverlay* overlay) {
  const char* text = overlay->BuildSentenceLine(false);
  return std::string(text != nullptr ? text : "(none)");
}

// The garden's welcome line as a player reads it at 1920 x 1080: in the
// demo's font at the size the Game asks for (lines of 50 pixels there), over
// the ego's head (his figure is 24 classic rows tall) and across him. The
// engine places a line once, where its speaker stands as it begins, and the
// ego walks on up the path while it shows; so the line is measured against
// its own anchor, not against where he has got to by the frame read: the
// line begins at the anchor, which the demo puts 48 rows over his feet (his
// talk offset; he is at full size on the garden's front path), so his head
// was 24 rows under it. Across, he stood where the first frame with the line
// shows him.
TEST_F(ProgramWindow, TheTalkTextIsLargeAndJustOverTheSpeaker) {
  StartFullScreenAt1920x1080();
  if (IsSkipped() || HasFatalFailure()) return;
  const int width = 1920, height = 1080;
  PlayIntoTheHall();
  ASSERT_TRUE(TakeTheHallsKey());
  GoThroughTheHallsDoor();
  ASSERT_TRUE(PlayUntil(
      [] {
        vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
        return vrask::readVariable(4) == 2 && latest.TalkTextCount() > 0 &&
               std::string(latest.TalkText(0).text) == "What a lovely garden!";
      },
      600))
      << Variables({4});
  vrask::ClassicFrameSnapshot& placed = vrask::ClassicFrameSnapshot::Latest();
  const vrask::ClassicActorEntry* speaker = placed.FindEgoActor();
  ASSERT_NE(speaker, nullptr) << "no ego in the garden";
  const SDL_Point anchor{placed.TalkText(0).x, placed.TalkText(0).y};
  const int speakerX = speaker->x;
  Play(10);
  const std::vector<uint8_t> pixels = PlayAndRead(width, height);
  ASSERT_GT(vrask::ClassicFrameSnapshot::Latest().TalkTextCount(), 0) << "the line ended too soon";
  const vrask::ClassicTalkText& shown = vrask::ClassicFrameSnapshot::Latest().TalkText(0);
  ASSERT_EQ(Text({shown.x, shown.y}), Text(anchor)) << "the line moved";

  // The text is the only white in the garden.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      if (c.r < 220 || c.g < 220 || c.b < 220) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no talk text drawn";
  const SDL_Point head = WindowPointOver(speakerX, anchor.y + 32);  // the ego is 48 rows tall, his lines begin at 80
  const int lineTop = WindowPointOver(anchor.x, anchor.y).y;
  const int twoRows = WindowPointOver(0, 2).y - WindowPointOver(0, 0).y;
  const std::string where = "text " + Text({left, top}) + " to " + Text({right, bottom}) + ", its anchor at " +
                            Text(anchor) + " (window row " + std::to_string(lineTop) + "), the ego's head at " +
                            Text(head);
  EXPECT_GE(bottom - top + 1, 30) << "letters of at least 30 pixels (5 x 7 glyphs 5 times as large): " << where;
  EXPECT_NEAR(top, lineTop, twoRows) << "the line does not begin at its anchor: " << where;
  EXPECT_LE(bottom, head.y) << "the text covers the head: " << where;
  EXPECT_TRUE(left <= head.x && head.x <= right) << "the text is not over the ego: " << where;
}

// In the classic look the engine draws the garden's welcome line on its own
// screen, white over the garden and then over the dark: on the first visit
// too it stays for its reading time (21 letters, well over a second), not one
// picture. The first visit's autosave, whose engine save redraws the whole
// screen without the line, waits for the welcome's end: the welcome takes the
// pointer, and the program saves only while the pointer shows.
TEST_F(ProgramWindow, TheGardensWelcomeLineStaysOnTheClassicScreenOnTheFirstVisit) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(TakeTheHallsKey());
  ASSERT_TRUE(SwitchToTheClassicLook());
  GoThroughTheHallsDoor();
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 139});
  // The line's white letters (some 500 window pixels), in the rows over the
  // ego at the gate; the flowers' white lies lower, the sky is not this white.
  const SDL_Point from = WindowPointOver(0, 40), to = WindowPointOver(200, 85);
  int frames = 0, shown = 0;
  for (; frames < 180 && vrask::readVariable(85) == 0; ++frames) {
    const std::vector<uint8_t> pixels = Read();
    int white = 0;
    for (int y = from.y; y <= to.y; ++y) {
      for (int x = from.x; x <= to.x; ++x) {
        const Rgb c = ::PixelAt(pixels, kWidth, kHeight, x, y);
        if (c.r >= 240 && c.g >= 240 && c.b >= 240) ++white;
      }
    }
    if (white >= 200) ++shown;
  }
  EXPECT_GE(shown, 45) << "the line showed in " << shown << " of the welcome's " << frames << " frames";
}

// "Talk to" the butler brings the engine's three questions; the overlay's
// dialogue list shows them as lines under the room, and a click on the first
// line chooses it: the engine's choices go, the ego asks the question and the
// butler answers, his line over his head (he is a figure of the room, not an
// actor: none talks).
TEST_F(ProgramWindow, TheDialogueListShowsTheButlersQuestionsAndAClickChoosesOne) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  DialogTask* dialog = game_->GetTaskRootRef().GetDialog();
  ASSERT_TRUE(dialog_probe::Started(dialog));
  EXPECT_FALSE(dialog->IsShowing());

  Press('t');
  ClickOn(236, 100);  // the butler
  const auto verbs = [] {
    std::string text;
    namespace r = vrask::verb_record;
    for (int slot = 1; slot < vrask::verbSlotCount(); ++slot) {
      const uint8_t* v = vrask::verbRecord(slot);
      if (v[r::kId] == 0) continue;
      text += " [" + std::to_string(v[r::kId]) + " mode " + std::to_string(v[r::kMode]) + " kind " +
              std::to_string(v[r::kKind]) + " save " + std::to_string(v[r::kSaveId]) + " c " +
              std::to_string(v[r::kCentred]) + " x " + std::to_string(static_cast<int16_t>(v[r::kX] | v[r::kX + 1] << 8)) +
              " b " + std::to_string(static_cast<int16_t>(v[r::kBottom] | v[r::kBottom + 1] << 8)) + "]";
    }
    return text;
  };
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().DialogChoiceCount() == 3; }, 100))
      << Variables({139, 140}) << verbs();
  Play(2);
  ASSERT_TRUE(dialog->IsShowing());
  EXPECT_TRUE(game_->GetTaskRootRef().IsDialogShowing());
  SDL_Point lines[3];
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(dialog_probe::ChoiceLine(dialog, i, &lines[i].x, &lines[i].y, &texts[i])) << i;
  }
  SDL_Point hidden;
  std::string none;
  EXPECT_FALSE(dialog_probe::ChoiceLine(dialog, 3, &hidden.x, &hidden.y, &none));
  EXPECT_EQ(texts[0], "Who are you?");
  EXPECT_EQ(texts[2], "Goodbye.");
  EXPECT_LT(lines[0].y, lines[1].y);
  EXPECT_LT(lines[1].y, lines[2].y);

  MovePointer(lines[0], lines[0], 1);
  Play(2);
  ClickAt(lines[0]);
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().DialogChoiceCount() == 0; }, 300));
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 300));
  Play(2);
  EXPECT_FALSE(dialog->IsShowing());
  const auto talk = [] {
    vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
    return latest.TalkTextCount() > 0 ? std::string(latest.TalkText(0).text) : std::string();
  };
  EXPECT_EQ(talk(), "Who are you?");
  ASSERT_TRUE(PlayUntil([&] { return talk() == "I am the butler, sir."; }, 300)) << "no answer: " << talk();
  const vrask::ClassicTalkText& answer = vrask::ClassicFrameSnapshot::Latest().TalkText(0);
  EXPECT_EQ(answer.talkingActor, 255);
  EXPECT_EQ(Text({answer.x, answer.y}), "236,48") << "not over the butler (224-248, 72-128)";
}

// The bounding box on the window of the label bubbles' background (the demo's
// sentence background 0x202040, drawn over the room at 0.8 for the wheel's
// label) in the rows above `bottom` and the columns from `from` to `to`;
// {0, 0, 0, 0} when none shows there.
SDL_Rect NavyBubble(const std::vector<uint8_t>& pixels, int width, int height, int bottom, int from = 0,
                    int to = 1 << 30) {
  int left = width, top = height, right = -1, lowest = -1;
  for (int y = 0; y < std::min(bottom, height); ++y) {
    for (int x = std::max(from, 0); x < std::min(to, width); ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      if (!(c.b > c.r && c.b >= c.g + 10 && c.r < 70 && c.b > 40 && c.b < 100)) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), lowest = std::max(lowest, y);
    }
  }
  if (right < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, lowest - top + 1};
}

// The labels a new player reads in the remastered look name what is under the
// pointer: over an object its name; on the wheel the verb under the pointer
// and the object the wheel was opened on (after looking at the butler, the
// wheel on the door names the door, not the butler); over a bare spot, once
// the last sentence has run (in the garden, after going through the door),
// nothing. Every bubble stays inside the window, the wheel's by the door at
// the window's right edge too.
TEST_F(ProgramWindow, TheLabelsNameWhatIsUnderThePointerAndStayInsideTheWindow) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  const auto label = [&] { return SentenceLabel(overlay); };
  const auto wheelLabel = [&] {
    char text[256];
    overlay->BuildWheelLabel(text, sizeof(text));
    return std::string(text);
  };
  const auto inside = [](SDL_Rect r) { return r.w > 0 && r.x > 0 && r.y > 0 && r.x + r.w < kWidth && r.y + r.h < kHeight; };
  const auto where = [](SDL_Rect r) { return Text({r.x, r.y}) + " size " + std::to_string(r.w) + "x" + std::to_string(r.h); };
  const auto cursor = [&] {
    float x = 0, y = 0;
    overlay->GetCursorPosition(&x, &y);
    return SDL_Point{static_cast<int>(x), static_cast<int>(y)};
  };

  const SDL_Point floor = WindowPointOver(40, 130), key = WindowPointOver(104, 116);
  const SDL_Point butler = WindowPointOver(236, 100), door = WindowPointOver(296, 90);
  MovePointer(floor, floor, 1);
  Play(3);
  EXPECT_EQ(label(), "(none)") << "nothing under the pointer";
  MovePointer(floor, key, 10);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 100; }, 60));
  Play(2);
  EXPECT_EQ(label(), "Key");
  const SDL_Rect name = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, key.y - 2);
  EXPECT_TRUE(inside(name)) << "the key's name: " << where(name);

  // Look at the butler through the wheel: its first verb lies under the cursor once it opens.
  MovePointer(key, butler, 10);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 104; }, 60));
  ClickAt(butler, SDL_BUTTON_RIGHT);
  Play(15);
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 104);
  EXPECT_EQ(wheelLabel(), "Look at butler");
  ClickAt(cursor());
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 100))
      << "no answer to looking at the butler";
  ASSERT_TRUE(TakeTheHallsKey());  // the door opens to it alone

  // The wheel on the door, by the window's right edge, names the door.
  MovePointer(cursor(), door, 10);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 101; }, 60));
  ClickAt(door, SDL_BUTTON_RIGHT);
  Play(15);
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 101);
  EXPECT_EQ(wheelLabel(), "Go through door");
  const qon::Vector2 centre = overlay->GetWheelCentre();
  const SDL_Rect bubble = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, static_cast<int>(centre.y));
  EXPECT_TRUE(inside(bubble)) << "the wheel's label: " << where(bubble);

  // Through the door: in the garden nothing follows the pointer over a bare spot.
  ClickAt(cursor());
  ASSERT_TRUE(PlayUntil([&] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return game_->GetState() == kGameRunning && overlay->IsInteractionAllowed() &&
                                     vrask::ClassicFrameSnapshot::Latest().flags[vrask::kFlagCutsceneActive] == 0; },
                        900))
      << "the garden's welcome did not end";
  const SDL_Point path = WindowPointOver(160, 130);
  MovePointer(cursor(), path, 10);
  Play(5);
  EXPECT_EQ(label(), "(none)") << Variables({139, 140});
  const SDL_Rect stray = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, path.y, path.x - kWidth / 4,
                                    path.x + kWidth / 4);
  EXPECT_EQ(stray.w, 0) << "a label follows the pointer: " << where(stray);
}

// Every text language plays as English does. The classic localisation lays
// the verb grid out per language (the French and Spanish grids end in the
// left column), and the verbs must still be offered: switched to each
// language in turn, as the settings switch it, the pause menu offers SAVE,
// with "go through" chosen the label over the door names the verb and the
// door in that language, and a right click on the door opens the wheel there.
TEST_F(ProgramWindow, EveryTextLanguageOffersTheSaveTheLabelAndTheWheel) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  const auto label = [&] { return SentenceLabel(overlay); };
  const struct {
    int language;
    const char* name;
    const char* label;
  } languages[] = {{0, "English", "Go through door"},
                   {1, "French", "Traverser porte"},
                   {2, "Italian", "Attraversa porta"},
                   {3, "German", "Gehe durch T\xC3\xBCr"},
                   {4, "Spanish", "Cruzar puerta"}};
  const SDL_Point floor = WindowPointOver(160, 130), door = WindowPointOver(296, 90);
  for (const auto& l : languages) {
    SCOPED_TRACE(l.name);
    ASSERT_TRUE(game_->ReloadLocalization(l.language));
    game_->SetTextLanguage(l.language);
    Play(5);  // the engine lays its verbs out again

    Press('g');
    MovePointer(floor, door, 10);
    ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 101; }, 60));
    Play(2);
    EXPECT_EQ(label(), l.label);
    // Its bubble over the door (the butler's dark suit further left is navy too).
    const SDL_Rect bubble = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, door.y, door.x - kWidth / 10);
    EXPECT_GT(bubble.w, 0) << "no label drawn";

    ClickAt(door, SDL_BUTTON_RIGHT);
    Play(2);
    EXPECT_TRUE(overlay->IsWheelOpen()) << "no wheel on the door";
    EXPECT_EQ(overlay->GetWheelObject(), 101);
    // Closed without a choice: a click in the wheel's middle cancels.
    const qon::Vector2 centre = overlay->GetWheelCentre();
    const SDL_Point middle{static_cast<int>(centre.x), static_cast<int>(centre.y)};
    MovePointer(door, middle, 3);
    Play(2);
    ClickAt(middle);
    ASSERT_TRUE(PlayUntil([&] { return !overlay->IsWheelOpen(); }, 30));
    MovePointer(middle, floor, 5);
    Play(3);

    Press(SDLK_ESCAPE);
    EXPECT_TRUE(PlayUntil(PauseMenuWaitsWithSaving, 100)) << "the pause menu offers no save";
    Press(SDLK_ESCAPE);
    const auto playing = [&] { return UI::MainMenuTask::GetActive() == nullptr && overlay->IsInteractionAllowed(); };
    ASSERT_TRUE(PlayUntil(playing, 100)) << "the pause menu did not close";
  }
}

// With the inventory open the label over the pointer names the item the
// pointer is on, as it names things in the room: white letters just above the
// panel, over the item; on an empty slot there is none.
TEST_F(ProgramWindow, TheOpenInventoryNamesTheItemUnderThePointer) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  UI::InventoryUIWidget* panel = overlay->GetInventoryWidget();
  ASSERT_NE(panel, nullptr);
  const auto label = [&] { return SentenceLabel(overlay); };
  const auto centre = [](TwoDee::UI::Control* control) {
    const auto r = control->GetAbsoluteRect();
    return SDL_Point{static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)};
  };
  Press('p');
  ClickOn(104, 116);  // the key
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1 && overlay->IsInteractionAllowed(); },
                        300))
      << Variables({80, 139, 140});
  Press('i');
  ASSERT_TRUE(PlayUntil([&] { return overlay->IsInventoryOpen() && !panel->IsOpenTimerRunning(); }, 30));
  Play(2);

  const SDL_Point key = centre(panel->GetSlot(0)), empty = centre(panel->GetSlot(1));
  const int panelTop = static_cast<int>(panel->GetAbsoluteRect().y);
  // The label's letters: white in the band of a fifth of the window over the
  // panel, from the window's left edge to the middle of the third slot.
  const auto letters = [&](const std::vector<uint8_t>& pixels) {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = panelTop - kHeight / 5; y < panelTop; ++y) {
      for (int x = 0; x < empty.x + (empty.x - key.x); ++x) {
        const Rgb c = ::PixelAt(pixels, kWidth, kHeight, x, y);
        if (c.r < 220 || c.g < 220 || c.b < 220) continue;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    return right < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
  };
  MovePointer(empty, key, 5);
  EXPECT_TRUE(PlayUntil([&] { return label() == "Key"; }, 30)) << "the label says \"" << label() << "\"";
  const SDL_Rect name = letters(PlayAndRead(kWidth, kHeight));
  EXPECT_GT(name.w, 4) << "no label over the panel";
  EXPECT_NEAR(name.x + name.w / 2, key.x, (empty.x - key.x) / 2) << "the label is not over the key";

  MovePointer(key, empty, 5);
  Play(5);
  EXPECT_EQ(label(), "") << "on an empty slot";
  const SDL_Rect none = letters(PlayAndRead(kWidth, kHeight));
  EXPECT_EQ(none.w, 0) << "a label stays over the panel at " << Text({none.x, none.y});
}

}  // namespace
