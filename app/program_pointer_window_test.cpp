// The pointer and the verbs, as a player uses them in a real window (under
// Xvfb): a click where the key is drawn in either look and size, the verb
// wheel under the drawn pointer, the same by pad, a click after the pad where
// the cursor is, a press right after a move, and the verb bar's captions. The
// player's keys, clicks and pad buttons go in through SDL's queue. The
// suite's fixture: app/program_window_suite_for_tests.h. ctest gives every
// test its own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_window_suite_for_tests.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "game/input/host_input_events.h"
#include "game/input/window_settings.h"
#include "game/shell/game_test_support.h"
#include "game/shell/sdl_host.h"
#include "platform/sweep_cases_for_tests.h"
#include "render/render_device.h"
#include "twodee/ui/button.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/vrask_overlay.h"

// What the tests read of the verb bar.
namespace verb_bar_probe {

// The window rectangle (x, y, width, height) of the caption cell of classic
// verb `verb`; false when the bar or that caption is not shown.
bool CaptionCell(UI::VraskOverlay* overlay, int verb, float cell[4]) {
  UI::ClassicUIWidget* bar = overlay != nullptr ? overlay->GetVerbBarWidget() : nullptr;
  if (bar == nullptr || !bar->IsVisible()) return false;
  for (int i = 0; i < UI::ClassicUIWidget::kVerbs; ++i) {
    UI::ClassicUIVerbButton* button = bar->GetVerbButton(i);
    if (button->verbId != verb) continue;
    if (!button->IsVisible()) return false;
    const TwoDee::Rect rect = button->GetAbsoluteRect();
    cell[0] = rect.x, cell[1] = rect.y, cell[2] = rect.width, cell[3] = rect.height;
    return true;
  }
  return false;
}

}  // namespace verb_bar_probe

namespace {

// A player picks the key up with "p" and a click where the key is drawn, in
// either look, fullscreen at 1920 x 1080 and in a 1280 x 720 window. The
// pointer goes there as a mouse moves it, a motion for every step of the
// way, all before the program's next frame (MovePointer). The key is
// found in the picture itself: the remastered key's gold, the classic key's
// brass (nothing else on that stretch of floor is either).
struct KeyClickCase {
  const char* name;
  bool fullscreen;
  bool classicLook;
};
void PrintTo(const KeyClickCase& look, std::ostream* out) { *out << look.name; }

class ProgramKeyClick : public ProgramWindow, public ::testing::WithParamInterface<KeyClickCase> {
 protected:
  // The bounding box of the key's pixels, looked for on the floor about the
  // key's place (classic 80..129, 100..135); {0, 0, 0, 0} when none is drawn.
  SDL_Rect DrawnKey(const std::vector<uint8_t>& pixels, int width, int height, bool classicLook) const {
    const SDL_Point from = WindowPointOver(80, 100), to = WindowPointOver(129, 135);
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = from.y; y <= to.y; ++y) {
      for (int x = from.x; x <= to.x; ++x) {
        const Rgb c = ::PixelAt(pixels, width, height, x, y);
        const bool key = classicLook ? c.r >= 200 && c.g >= 160 && c.b <= 110 : c.r >= 170 && c.g >= 120 && c.b <= 100;
        if (!key) continue;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // The ego's x in the latest classic frame; -1 before he is there.
  static int EgoX() {
    const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
    return ego != nullptr ? static_cast<int>(ego->x) : -1;
  }

  // Starts the program in the case's window and look and plays into the hall
  // until the ego has walked in (to (150, 138), past the key); the pointer then
  // rests in the picture's top-left corner (the classic cursor with it). Skips
  // a full-screen case on a display that is not 1920 x 1080.
  void IntoTheHallInTheLook(const KeyClickCase& look, int* width, int* height) {
    ASSERT_TRUE(HostWriteSettings({1280, 720, WindowSettings::kCentred, WindowSettings::kCentred, 0,
                                   static_cast<uint8_t>(look.fullscreen ? 1 : 0)}));
    ASSERT_TRUE(StartProgram());
    *width = static_cast<int>(Renderer::GetViewportWidth());
    *height = static_cast<int>(Renderer::GetViewportHeight());
    const std::string size = std::to_string(*width) + "x" + std::to_string(*height);
    if (look.fullscreen && size != "1920x1080") {
      GTEST_SKIP() << "the display is " << size << ", not 1920x1080";
    }
    if (!look.fullscreen) {
      ASSERT_EQ(size, "1280x720");
    }
    PlayIntoTheHall();
    ASSERT_EQ(game_->GetCurrentRoom(), 1) << "the hall's remastered data did not load";
    ASSERT_TRUE(PlayUntil([] { return EgoX() == 150; }, 600)) << "the ego is at x " << EgoX();
    if (look.classicLook) {
      ASSERT_TRUE(SwitchToTheClassicLook());
    }
    const SDL_Point corner = WindowPointOver(0, 0);
    MovePointer(corner, corner, 1);
    Play(5);
  }
};

TEST_P(ProgramKeyClick, AClickWhereTheKeyIsDrawnPicksItUp) {
  const KeyClickCase& look = GetParam();
  int width = 0, height = 0;
  IntoTheHallInTheLook(look, &width, &height);
  if (IsSkipped() || HasFatalFailure()) return;
  const SDL_Point corner = WindowPointOver(0, 0);

  const SDL_Rect key = DrawnKey(PlayAndRead(width, height), width, height, look.classicLook);
  // The classic key is 16 x 8 classic pixels; the drawn one about as large.
  const SDL_Point keyFrom = WindowPointOver(96, 112), keyTo = WindowPointOver(112, 120);
  ASSERT_GT(key.w, (keyTo.x - keyFrom.x) / 2) << "no key drawn on the floor: " << key.w << "x" << key.h;
  ASSERT_LT(key.w, (keyTo.x - keyFrom.x) * 3 / 2) << "that is not the key: " << key.w << "x" << key.h;
  const SDL_Point centre{key.x + key.w / 2, key.y + key.h / 2};

  Press('p');
  MovePointer(corner, centre, 40);
  Play(3);
  ClickAt(centre);
  const vrask::HostState& engine = vrask::vraskState().host;
  EXPECT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300))
      << "the key drawn at " << Text({key.x, key.y}) << " size " << key.w << "x" << key.h
      << " was clicked at window point " << Text(centre) << "; the engine's mouse is at "
      << Text({engine.mouseX, engine.mouseY});
}

// The key a player picks up leaves the room in either look: the ego first
// walks to it (he stands at x 150 when the player clicks, the key's approach
// point is x 104), then it is no longer drawn on the floor, and in the classic
// look the classic inventory beside its arrows shows the key's item picture
// (brass, at classic (192, 152), 16 x 8). His line on taking it shows over
// him with the first start's settings (subtitles off): white letters where
// the line begins, which were not there before he spoke.
TEST_P(ProgramKeyClick, APickedUpKeyLeavesTheFloorForTheInventory) {
  const KeyClickCase& look = GetParam();
  int width = 0, height = 0;
  IntoTheHallInTheLook(look, &width, &height);
  if (IsSkipped() || HasFatalFailure()) return;
  const SDL_Point corner = WindowPointOver(0, 0);
  const std::vector<uint8_t> before = PlayAndRead(width, height);
  ASSERT_GT(DrawnKey(before, width, height, look.classicLook).w, 0) << "no key on the floor";

  Press('p');
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(corner, key, 20);
  Play(3);
  ClickAt(key);
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  EXPECT_NEAR(EgoX(), 104, 4) << "the ego took the key from where he stood";
  const auto line = [] {
    vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
    return latest.TalkTextCount() > 0 ? std::string(latest.TalkText(0).text) : std::string();
  };
  ASSERT_TRUE(PlayUntil([&] { return line() == "A brass key!"; }, 60))
      << "the ego says nothing: " << Variables({25, 60}) << " \"" << line() << "\"";
  const vrask::ClassicTalkText& said = vrask::ClassicFrameSnapshot::Latest().TalkText(0);
  // The band the line's first row takes, 40 classic columns each side of its anchor.
  const SDL_Point from = WindowPointOver(said.x - 40, said.y), to = WindowPointOver(said.x + 40, said.y + 8);
  const auto white = [&](const std::vector<uint8_t>& pixels) {
    int count = 0;
    for (int y = std::max(from.y, 0); y <= std::min(to.y, height - 1); ++y) {
      for (int x = std::max(from.x, 0); x <= std::min(to.x, width - 1); ++x) {
        const Rgb c = ::PixelAt(pixels, width, height, x, y);
        if (c.r >= 220 && c.g >= 220 && c.b >= 220) ++count;
      }
    }
    return count;
  };
  const int shown = white(PlayAndRead(width, height)), earlier = white(before);
  EXPECT_GT(shown, earlier + (to.x - from.x) / 4)
      << "no letters drawn from " << Text(from) << " to " << Text(to) << ": " << shown << " white pixels, "
      << earlier << " before the line";
  MovePointer(key, corner, 5);
  Play(10);
  const std::vector<uint8_t> pixels = PlayAndRead(width, height);
  const SDL_Rect left = DrawnKey(pixels, width, height, look.classicLook);
  EXPECT_EQ(left.w, 0) << "a key is still drawn at " << Text({left.x, left.y}) << " size " << left.w << "x" << left.h;
  if (look.classicLook) {
    int brass = 0, all = 0;
    for (int y = 152; y < 160; ++y) {
      for (int x = 192; x < 208; ++x, ++all) {
        const Rgb c = PixelAt(pixels, width, height, WindowPointOver(x, y));
        if (c.r >= 200 && c.g >= 160 && c.b <= 110) ++brass;
      }
    }
    EXPECT_GT(brass, all / 8) << "no item picture in the classic inventory: "
                              << Colour(PixelAt(pixels, width, height, WindowPointOver(199, 155)));
  }
}

const KeyClickCase kKeyClickCases[] = {
    {"RemasteredFullscreen1920x1080", true, false},
    {"ClassicFullscreen1920x1080", true, true},
    {"RemasteredWindow1280x720", false, false},
    {"ClassicWindow1280x720", false, true},
};

INSTANTIATE_TEST_SUITE_P(BothLooksAndSizes, ProgramKeyClick, SweepCases(kKeyClickCases),
                         [](const ::testing::TestParamInfo<KeyClickCase>& info) {
                           return std::string(info.param.name);
                         });

// The middle of the arc of the wheel's ring that the hit test gives `slot`;
// {-1, -1} when the wheel offers no such verb.
SDL_Point WheelIcon(UI::VraskOverlay* overlay, int slot) {
  const qon::Vector2 centre = overlay->GetWheelCentre();
  const float radius = overlay->GetWheelRadius() * overlay->GetUiScale();
  std::vector<SDL_Point> arc;
  for (int step = 0; step < 360; ++step) {
    const float angle = static_cast<float>(step) * 3.14159265f / 180.0f;
    const qon::Vector2 at(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
    if (overlay->VerbWheelHitTest(at) == slot) arc.push_back({static_cast<int>(at.x), static_cast<int>(at.y)});
  }
  return arc.empty() ? SDL_Point{-1, -1} : arc[arc.size() / 2];
}

// The remastered look's own interface: the overlay draws its pointer with its
// tip where the cursor acts and its body below and to the right (orange over
// a hotspot, yellow elsewhere), a right click on the key opens the verb wheel with the
// objects table's verbs, and a click on "pick up" takes the key, which then
// fills the inventory's first entry by its item picture (700). In the open
// inventory the wheel on the key holds the verbs that fit it, use and look at,
// "use" first, and a click on it waits for the object to use the key with.
TEST_F(ProgramWindow, TheVerbWheelPicksUpTheKeyUnderTheDrawnCrosshair) {
  ASSERT_TRUE(StartProgram());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  ASSERT_FALSE(game_->IsClassicShown());

  const SDL_Point floor = WindowPointOver(40, 130);
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(floor, floor, 1);
  Play(3);
  float x = 0, y = 0;
  overlay->GetCursorPosition(&x, &y);
  ASSERT_NEAR(x, floor.x, 1.0f);
  ASSERT_NEAR(y, floor.y, 1.0f);
  // Pixels of the pointer's body in the square below and right of its tip.
  const auto body = [&](const std::vector<uint8_t>& pixels, SDL_Point tip, bool (*is)(Rgb)) {
    int count = 0;
    for (int dy = 0; dy < 24; ++dy) {
      for (int dx = 0; dx < 24; ++dx) count += is(PixelAt(pixels, width, height, {tip.x + dx, tip.y + dy})) ? 1 : 0;
    }
    return count;
  };
  const auto yellow = [](Rgb c) { return c.r > 240 && c.g > 240 && c.b < 20; };
  const auto orange = [](Rgb c) { return c.r > 240 && c.g > 100 && c.g < 160 && c.b < 20; };
  EXPECT_GE(body(PlayAndRead(width, height), floor, yellow), 20) << "no yellow pointer";

  MovePointer(floor, key, 10);
  PlayUntil([&] { return overlay->GetHoveredObject() != 0; }, 60);
  const vrask::HostState& engine = vrask::vraskState().host;
  ASSERT_EQ(overlay->GetHoveredObject(), 100) << "the engine's mouse is at " << Text({engine.mouseX, engine.mouseY})
                                              << " " << Variables({20, 21});
  const std::vector<uint8_t> over = PlayAndRead(width, height);
  EXPECT_GE(body(over, key, orange), 20) << "no orange pointer";
  EXPECT_EQ(body(over, key, yellow), 0) << "the pointer over the key is still yellow";

  ClickAt(key, SDL_BUTTON_RIGHT);
  Play(2);
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 100);
  // The key's row: look at (slot 6) always, pick up (slot 7) while it lies there.
  EXPECT_EQ(overlay->GetWheelSlotMask(), (1u << 6) | (1u << 7));
  Play(15);  // the wheel has grown

  const SDL_Point pickUp = WheelIcon(overlay, 7);
  ASSERT_GE(pickUp.x, 0) << "no pick-up icon on the wheel";
  MovePointer(key, pickUp, 5);
  Play(2);
  ASSERT_EQ(overlay->GetWheelHighlight(), 7);
  // The demo's pick-up icon is a skin-coloured hand on a navy disc.
  const std::vector<uint8_t> wheel = PlayAndRead(width, height);
  int hand = 0;
  for (int dy = -40; dy <= 40; ++dy) {
    for (int dx = -40; dx <= 40; ++dx) {
      const Rgb c = PixelAt(wheel, width, height, {pickUp.x + dx, pickUp.y + dy});
      if (c.r > 200 && c.g > 160 && c.b > 130 && c.r > c.b + 40) ++hand;
    }
  }
  EXPECT_GT(hand, 20) << "no pick-up icon drawn about " << Text({pickUp.x, pickUp.y});
  ClickAt(pickUp);
  Play(2);
  EXPECT_FALSE(overlay->IsWheelOpen());
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1; }, 30));
  EXPECT_EQ(overlay->GetInventoryEntries()[0].object, 100);
  EXPECT_EQ(overlay->GetInventoryEntries()[0].itemKey, 700);

  ASSERT_TRUE(PlayUntil([&] { return overlay->IsInteractionAllowed(); }, 300));
  UI::InventoryUIWidget* panel = overlay->GetInventoryWidget();
  ASSERT_NE(panel, nullptr);
  Press('i');
  ASSERT_TRUE(PlayUntil([&] { return overlay->IsInventoryOpen() && !panel->IsOpenTimerRunning(); }, 30));
  const TwoDee::Rect slot = panel->GetSlot(0)->GetAbsoluteRect();
  const SDL_Point item{static_cast<int>(slot.x + slot.width / 2), static_cast<int>(slot.y + slot.height / 2)};
  MovePointer(pickUp, item, 5);
  ASSERT_TRUE(PlayUntil([&] { return panel->GetHoveredItemIndex() == 0; }, 30));
  ClickAt(item, SDL_BUTTON_RIGHT);
  Play(2);
  ASSERT_TRUE(overlay->IsWheelOpen()) << "no wheel on the key in the inventory";
  EXPECT_EQ(overlay->GetWheelObject(), 700);
  EXPECT_EQ(overlay->GetWheelSlotMask(), (1u << 5) | (1u << 6)) << "use (slot 5) and look at (slot 6)";
  EXPECT_EQ(overlay->GetWheelHighlight(), 5) << "use first";
  Play(15);
  overlay->GetCursorPosition(&x, &y);
  ClickAt({static_cast<int>(x), static_cast<int>(y)});  // the pointer stands on the first verb
  EXPECT_TRUE(PlayUntil([] { return vrask::readVariable(139) == 7 && vrask::readVariable(142) == 29; }, 30))
      << "no \"use key with\": " << Variables({139, 140, 142});
}

// The same by pad, on SDL's virtual game controller plugged in while the
// program runs: with the cursor on the key, X opens the wheel there (and the
// pad takes over the input), the d-pad steps the highlight to "pick up" and
// A chooses it. SDL drops a joystick's changes while none of the program's
// windows has the keyboard focus; on the display the window tests share (no
// window manager) another test's window may have it, so the test lets the
// pad through in the background.
TEST_F(ProgramWindow, TheVirtualPadOpensTheWheelOnTheKeyAndPicksItUp) {
  LetThePadThroughInTheBackground();
  ASSERT_TRUE(StartProgram());
  VirtualPad pad;
  ASSERT_TRUE(pad.PlugIn());
  const auto press = [&](int button) { PressPadButton(pad, button, 2); };  // a 0, x 2, d-pad right 14
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  ASSERT_FALSE(game_->IsClassicShown());
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(key, key, 1);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 100; }, 60));

  press(2);
  ASSERT_NE(overlay->GetInputMode() & 0x20u, 0u) << "the pad did not take over the input";
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 100);
  EXPECT_EQ(overlay->GetWheelSlotMask(), (1u << 6) | (1u << 7));
  for (int step = 0; step < 4 && overlay->GetWheelHighlight() != 7; ++step) {
    press(14);
    Play(10);  // held steps come a third of a second apart
  }
  ASSERT_EQ(overlay->GetWheelHighlight(), 7);
  press(0);
  EXPECT_FALSE(overlay->IsWheelOpen());
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1; }, 30));
  EXPECT_EQ(overlay->GetInventoryEntries()[0].itemKey, 700);
}

// The pad's stick moves the overlay's cursor and leaves the hidden system
// pointer where the mouse put it. A left click without a mouse move then acts
// where the cursor is: with walk to in force the ego walks to the cursor's
// place, and the cursor stays; the mouse's old place is not where it acts.
TEST_F(ProgramWindow, AfterThePadAClickWithoutAMouseMoveActsWhereTheCursorIs) {
  LetThePadThroughInTheBackground();
  ASSERT_TRUE(StartProgram());
  VirtualPad pad;
  ASSERT_TRUE(pad.PlugIn());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  const auto ego = [] {
    const vrask::ClassicActorEntry* e = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
    return e != nullptr && e->animationBit1 == 0 ? SDL_Point{e->x, e->y} : SDL_Point{-1, -1};
  };

  const SDL_Point mouse = WindowPointOver(40, 130);  // the floor left of the key
  MovePointer(mouse, mouse, 1);
  Play(3);
  float x = 0.0f, y = 0.0f;
  overlay->GetCursorPosition(&x, &y);
  ASSERT_NEAR(x, mouse.x, 1.0f);
  // The left stick to the right for a few frames.
  pad.SetAxis(0, 32767);
  Play(6);
  pad.SetAxis(0, 0);
  Play(3);
  ASSERT_NE(overlay->GetInputMode() & GameInputController::kPadMode, 0u) << "the pad did not take over";
  float padX = 0.0f, padY = 0.0f;
  overlay->GetCursorPosition(&padX, &padY);
  ASSERT_GT(padX, mouse.x + 40.0f) << "the stick did not move the cursor";
  const vrask::HostState& engine = vrask::vraskState().host;
  const SDL_Point under{engine.mouseX, engine.mouseY};

  ClickAt(mouse);
  Play(3);
  overlay->GetCursorPosition(&x, &y);
  EXPECT_NEAR(x, padX, 1.0f) << "the cursor jumped to the mouse's old place";
  EXPECT_NEAR(y, padY, 1.0f);
  EXPECT_NE(overlay->GetInputMode() & GameInputController::kMouseMode, 0u);
  EXPECT_TRUE(PlayUntil([&] { return ego().x >= 0 && std::abs(ego().x - under.x) <= 3; }, 300))
      << "the ego stands at " << Text(ego()) << ", the cursor was over " << Text(under) << " "
      << Variables({139, 140});
}

// A quick player moves and presses before the program's next frame: the press
// acts on what is under the pointer where it went down. From the middle of
// the hall the pointer goes onto the door and right-presses there at once:
// the wheel opens on the door, and the ego does not walk. With "go through"
// (its default) highlighted, the pointer goes onto the eye and presses there
// at once: the ego looks ("Nothing special.") and stays in the hall. Then
// "p", and the pointer goes onto the key, a motion for every step of the way,
// and presses there at once: he picks the key up.
TEST_F(ProgramWindow, APressRightAfterAMoveActsWhereThePointerWent) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  const SDL_Point middle = WindowPointOver(160, 100), door = WindowPointOver(296, 90);
  MovePointer(middle, middle, 1);
  Play(3);
  ASSERT_EQ(overlay->GetHoveredObject(), 0);
  const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
  ASSERT_NE(ego, nullptr);
  const int egoX = ego->x;
  MovePointer(middle, door, 10);
  ClickAt(door, SDL_BUTTON_RIGHT);
  // The engine looks under the pointer's new place first (a pass or two).
  PlayUntil([&] { return overlay->IsWheelOpen(); }, 15);
  ASSERT_TRUE(overlay->IsWheelOpen()) << "no wheel; the ego walks from x " << egoX << " to "
                                      << vrask::ClassicFrameSnapshot::Latest().FindEgoActor()->x;
  ASSERT_EQ(overlay->GetWheelObject(), 101);
  Play(15);  // the wheel has grown
  EXPECT_EQ(vrask::ClassicFrameSnapshot::Latest().FindEgoActor()->x, egoX) << "the ego walked";
  ASSERT_EQ(overlay->GetWheelHighlight(), 0) << "not \"go through\"";
  // The eye: the wheel's "look at" icon (slot 6).
  const SDL_Point eye = WheelIcon(overlay, 6);
  ASSERT_GE(eye.x, 0) << "no eye on the wheel";
  float x = 0.0f, y = 0.0f;
  overlay->GetCursorPosition(&x, &y);
  MovePointer({static_cast<int>(x), static_cast<int>(y)}, eye, 6);
  ClickAt(eye);
  Play(2);
  EXPECT_FALSE(overlay->IsWheelOpen());
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 300))
      << Variables({4, 139});
  EXPECT_NE(std::string(vrask::ClassicFrameSnapshot::Latest().TalkText(0).text).find("Nothing special."),
            std::string::npos)
      << "the ego says \"" << vrask::ClassicFrameSnapshot::Latest().TalkText(0).text << "\"";
  EXPECT_EQ(vrask::readVariable(4), 1) << "the ego went through the door";
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() == 0; }, 300));
  ASSERT_TRUE(PlayUntilTheEgoStands());

  Press('p');
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(eye, key, 10);
  ClickAt(key);
  EXPECT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
}

// The engine's passes come in bursts of ticks, one every few frames; a verb
// chosen on the wheel goes to the engine at its next wait, and in the frame
// of a burst a pass comes first. "Look at" on the key, chosen on the wheel in
// each frame of a burst's cycle: every time the ego looks ("Nothing
// special."), and walk to is the verb again.
TEST_F(ProgramWindow, AVerbChosenOnTheWheelActsInWhicheverFrameOfTheEnginesPasses) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  const SDL_Point key = WindowPointOver(104, 116);
  SDL_Point at = WindowPointOver(160, 100);
  for (int phase = 0; phase < 4; ++phase) {
    SCOPED_TRACE("the click " + std::to_string(phase) + " frame(s) after a pass");
    MovePointer(at, key, 5);
    ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 100; }, 60));
    ClickAt(key, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(PlayUntil([&] { return overlay->IsWheelOpen(); }, 15));
    Play(15);  // the wheel has grown
    const SDL_Point eye = WheelIcon(overlay, 6);
    ASSERT_GE(eye.x, 0) << "no eye on the wheel";
    float x = 0.0f, y = 0.0f;
    overlay->GetCursorPosition(&x, &y);
    MovePointer({static_cast<int>(x), static_cast<int>(y)}, eye, 5);
    Play(2);
    ASSERT_EQ(overlay->GetWheelHighlight(), 6);
    const uint32_t pass = vrask::ClassicFrameSnapshot::Latest().sequence;
    ASSERT_TRUE(PlayUntil([&] { return vrask::ClassicFrameSnapshot::Latest().sequence != pass; }, 30));
    Play(phase);
    ClickAt(eye);
    Play(1);
    EXPECT_FALSE(overlay->IsWheelOpen());
    EXPECT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 60))
        << "the click was lost: " << Variables({139, 140});
    ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() == 0; }, 300));
    EXPECT_EQ(vrask::readVariable(139), 11) << "the verb stays chosen";
    ASSERT_TRUE(PlayUntilTheEgoStands());
    at = eye;
  }
}

// Escape closes the wheel, as B does on the pad: the right click on the
// door after it opens the wheel there again.
TEST_F(ProgramWindow, EscapeClosesTheWheelAndTheNextRightClickOpensItAgain) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  const SDL_Point door = WindowPointOver(296, 90);
  MovePointer(WindowPointOver(160, 100), door, 5);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 101; }, 60));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ClickAt(door, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(PlayUntil([&] { return overlay->IsWheelOpen(); }, 15)) << "no wheel on the door";
    EXPECT_EQ(overlay->GetWheelObject(), 101);
    Play(15);
    Press(SDLK_ESCAPE);
    EXPECT_FALSE(overlay->IsWheelOpen()) << "Escape left the wheel open";
    ASSERT_FALSE(game_->GetTaskRootRef().IsPausingMenuOpen()) << "the pause menu opened";
    // The wheel put the pointer on its default verb: back onto the door.
    float x = 0.0f, y = 0.0f;
    overlay->GetCursorPosition(&x, &y);
    MovePointer({static_cast<int>(x), static_cast<int>(y)}, door, 5);
    Play(2);
  }
}

// F1 cross-fades between the looks; the classic one plays with the verb bar,
// and its picture carries the engine's own cursor. In every frame in which
// the classic picture covers the frame more than the room picture does, the
// overlay's pointer (yellow over the wall) is not drawn, and the engine draws
// its own; in the others the overlay's pointer shows. Both ways.
TEST_F(ProgramWindow, OnlyTheClassicCursorShowsOverTheClassicPictureWhileTheLooksCrossFade) {
  ASSERT_TRUE(StartProgram());
  UI::VraskOverlay* overlay = StandInTheHall();
  ASSERT_NE(overlay, nullptr);
  ASSERT_FALSE(game_->IsClassicShown());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  const SDL_Point wall = WindowPointOver(150, 80);
  MovePointer(wall, wall, 1);
  Play(3);
  ASSERT_EQ(overlay->GetHoveredObject(), 0);
  // Pixels of the overlay's pointer: its body in the square below and right of its tip.
  const auto pointer = [&](const std::vector<uint8_t>& pixels) {
    int count = 0;
    for (int dy = 0; dy < 24; ++dy) {
      for (int dx = 0; dx < 24; ++dx) {
        const Rgb c = PixelAt(pixels, width, height, {wall.x + dx, wall.y + dy});
        count += c.r > 240 && c.g > 240 && c.b < 20 ? 1 : 0;
      }
    }
    return count;
  };
  ASSERT_GE(pointer(PlayAndRead(width, height)), 20) << "no overlay pointer in the remastered look";
  for (const bool toClassic : {true, false}) {
    SCOPED_TRACE(toClassic ? "to the classic look" : "back to the remastered look");
    PushKey(SDLK_F1);
    int classicFrames = 0, roomFrames = 0;
    for (int frame = 0; frame < 30; ++frame) {
      const std::vector<uint8_t> pixels = PlayAndRead(width, height);
      const float weight = game_->GetClassicPictureWeight();
      if (weight >= 0.5f) {
        ++classicFrames;
        EXPECT_EQ(pointer(pixels), 0) << "frame " << frame << ": the overlay's pointer over the classic picture ("
                                      << weight << ")";
        EXPECT_EQ(vrask::hostClassicCursorVisible(), 1) << "frame " << frame << ": no classic cursor";
      } else {
        ++roomFrames;
        EXPECT_GE(pointer(pixels), 20) << "frame " << frame << ": no pointer over the room picture (" << weight
                                       << ")";
      }
    }
    EXPECT_GE(classicFrames, 5);
    EXPECT_GE(roomFrames, 5);
    EXPECT_EQ(game_->IsClassicShown(), toClassic);
  }
}

// The verb bar with the remastered art: the overlay draws the classic verb
// area again under the room, a black band with the nine captions in cells
// over the engine's own verb boxes. The pointer over "pick up" there lights
// its caption (as the engine lights the verb), a click on it is the engine's
// verb click, and a click on the key then takes it.
TEST_F(ProgramWindow, TheVerbBarPicksUpTheKeyWhereItsCaptionIsDrawn) {
  ASSERT_TRUE(StartProgram());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  PlayIntoTheHall();
  ASSERT_FALSE(game_->IsClassicShown());
  game_->GetMutableOptions().SetInterfaceFlagA(1);
  UI::VraskOverlay* overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(PlayUntilTheEgoStands());
  Play(5);  // the play area takes the verb rows in
  ASSERT_NE(overlay->GetControlMode() & UI::VraskOverlay::kVerbBarMode, 0u);
  ASSERT_NE(overlay->GetControlMode() & UI::VraskOverlay::kRemasteredArt, 0u);
  // Where the bar draws "pick up" (verb 9), in window pixels; the engine's box
  // of that verb (classic 72-88, 152-167) lies in it.
  float cellRect[4] = {};
  ASSERT_TRUE(verb_bar_probe::CaptionCell(overlay, 9, cellRect)) << "the verb bar shows no pick-up caption";
  const struct {
    float x, y, width, height;
  } cell{cellRect[0], cellRect[1], cellRect[2], cellRect[3]};
  const SDL_Point verb = WindowPointOver(80, 159);
  const auto inCell = [&](int x, int y) {
    return x >= cell.x && x < cell.x + cell.width && y >= cell.y && y < cell.y + cell.height;
  };
  ASSERT_TRUE(inCell(verb.x, verb.y)) << "the engine's pick-up box at " << Text(verb) << " is outside the cell at "
                                      << cell.x << "," << cell.y << " " << cell.width << "x" << cell.height;
  // The caption's pixels in the cell, by colour: unlit blue, lit orange; the rest black.
  struct Counts {
    int blue = 0, orange = 0, black = 0, other = 0;
  };
  const auto count = [&](const std::vector<uint8_t>& pixels) {
    Counts c;
    for (int y = static_cast<int>(cell.y) + 1; y < static_cast<int>(cell.y + cell.height) - 1; ++y) {
      for (int x = static_cast<int>(cell.x) + 1; x < static_cast<int>(cell.x + cell.width) - 1; ++x) {
        const Rgb p = PixelAt(pixels, width, height, {x, y});
        if (p.r < 30 && p.g > 40 && p.g < 100 && p.b > 110) ++c.blue;
        else if (p.r > 230 && p.g > 100 && p.g < 170 && p.b < 70) ++c.orange;
        else if (p.r < 8 && p.g < 8 && p.b < 8) ++c.black;
        else ++c.other;
      }
    }
    return c;
  };
  const SDL_Point floor = WindowPointOver(40, 130);
  MovePointer(floor, floor, 1);
  Play(3);
  const Counts unlit = count(PlayAndRead(width, height));
  EXPECT_GT(unlit.blue, 20) << "no blue caption in the pick-up cell";
  EXPECT_EQ(unlit.orange, 0);
  EXPECT_GT(unlit.black, unlit.blue) << "the cell's band is not black";

  MovePointer(floor, verb, 5);
  Play(3);
  const Counts lit = count(PlayAndRead(width, height));
  EXPECT_GT(lit.orange, 20) << "the caption under the pointer is not lit";
  EXPECT_EQ(lit.blue, 0);

  ClickAt(verb);
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(139) == 9; }, 30)) << Variables({139, 140});
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(verb, key, 10);
  Play(3);
  ClickAt(key);
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1; }, 30));
  EXPECT_EQ(overlay->GetInventoryEntries()[0].itemKey, 700);
}

}  // namespace
