// The settings menu on a real menu stack with its pictures: what each row
// changes in the options, the live settings block and the audio client; the
// rows' wrapping; the pages; leaving; a text-language change rebuilding the
// menu in place.
#include "ui/menus/settings_menu_task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/input/game_input_controller.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/dial_slider.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/options_menu_task.h"
#include "ui/menus/options_test_world_for_tests.h"

namespace {

using menus_testing::OptionsWorld;
using UI::SettingsMenuTask;
using S = UI::SettingsMenuTask;

// The kPad values are bit numbers, not masks: Press and the input's held and pressed fields take
// one bit per action, so a number n goes in as 1u << n. The tests below do the same with plain
// action numbers.
constexpr uint32_t kActivate = 1u << TwoDee::UI::kPadActivate;
constexpr uint32_t kRight = 1u << TwoDee::UI::kPadRight;
constexpr uint32_t kLeft = 1u << TwoDee::UI::kPadLeft;

// Pushed alone, faded in and waiting.
SettingsMenuTask* OpenSettings(OptionsWorld* world) {
  // Made by hand but given to the menu stack by Push; the destructor is protected, so a test
  // cannot delete it. A test that needs the menu beyond its time on the stack takes its own
  // reference.
  auto* menu = new SettingsMenuTask(nullptr);
  world->bundles.Pump();
  if (world->Menus()->Push(menu) != 0) return nullptr;
  // Forty frames are enough for the fade in. The input check proves it: a menu still fading comes
  // back as null, so callers must test the result before using it.
  world->Frames(40);
  return menu->IsInputEnabled() ? menu : nullptr;
}

// Opened from the options menu, as the player does.
SettingsMenuTask* OpenFromOptions(OptionsWorld* world, UI::OptionsMenuTask** options) {
  *options = new UI::OptionsMenuTask(nullptr);
  world->bundles.Pump();
  if (world->Menus()->Push(*options) != 0) return nullptr;
  world->Frames(40);
  (*options)->RunAction(UI::OptionsMenuTask::kSettings);
  // Twice the frames of a plain push, as the options menu has to react before the settings menu
  // can fade in over it.
  world->Frames(80);
  // The options menu builds the settings menu itself, so no pointer to it exists here and it is
  // looked up on top of the stack. If another menu is still on top the cast gives null, which
  // callers see as a failed opening.
  auto* menu = dynamic_cast<SettingsMenuTask*>(world->Menus()->GetTop());
  return menu != nullptr && menu->IsInputEnabled() ? menu : nullptr;
}

// Rests on the order of ChoiceRow: the rows from kArtRow to kVerbRow come before kSubtitlesRow and
// give page 1, the rest give page 2. A row moved or added in the enum must stay on the right side
// of kSubtitlesRow. The volume page has no choice rows, so 3 is never returned.
int32_t PageOf(int32_t row) { return row < S::kSubtitlesRow ? S::kFeaturesPage : S::kSettingsPage; }

// Steps a row by its arrows as the pad does: focus the arrow, press activate.
void StepRow(OptionsWorld* world, SettingsMenuTask* menu, int32_t row, bool right) {
  // The page has to be shown first: arrows on a hidden page are not focusable, and the activate
  // press goes to whatever has the focus.
  menu->SelectPage(PageOf(row));
  TwoDee::UI::Button* arrow = right ? menu->GetRow(row).GetRight() : menu->GetRow(row).GetLeft();
  arrow->SetFocus(true);
  world->Press(kActivate);
}

// Returns a copy as a std::string, so that comparing it with a literal compares the characters and
// not two pointers. The test texts are the keys themselves, and with "de:" in front once German is
// loaded.
std::string Shown(SettingsMenuTask* menu, int32_t row) { return menu->GetRow(row).GetValueText()->GetText().CStr(); }

// Each choice row, stepped right from its opening choice: what it shows and
// what it changed.
TEST(SettingsMenu, EachRowChangesTheOptionsTheBlockAndTheAudio) {
  // One press of the right arrow: the text the row must show after it, then a check of what the
  // press changed.
  struct Step {
    const char* shown;
    std::function<void(OptionsWorld&)> check;
  };
  // The steps of a case run on one menu, each from where the last one ended, so their order is the
  // order of the row's choices. A null setup leaves the world as it starts.
  struct Case {
    const char* name;
    int32_t row;
    std::function<void(OptionsWorld&)> setup;
    const char* opening;
    std::vector<Step> steps;
  };
  // The text-language row is not in this table: changing it rebuilds the menu, which has a test of
  // its own further down.
  const Case cases[] = {
      {"art", S::kArtRow, nullptr, "MENU_REMASTERED",
       {{"MENU_CLASSIC",
         [](OptionsWorld& w) {
           // The host's log grows through the whole case. A count of exactly 1 here, and for "art
           // remastered" after the next step, also shows that opening the row on its current
           // choice did not run the callback.
           EXPECT_EQ(w.host.Count("art classic"), 1);
           EXPECT_EQ(w.host.options.GetRemasteredArt(), 0);
         }},
        {"MENU_REMASTERED", [](OptionsWorld& w) { EXPECT_EQ(w.host.Count("art remastered"), 1); }}}},
      {"music in the remastered look", S::kMusicRow, nullptr, "MENU_AUTO",
       {{"MENU_REMASTERED",
         [](OptionsWorld& w) {
           // The stored mode is the ChoiceValue: 0 auto, 1 classic, 2 remastered. The row shows
           // them in the order 0, 2, 1, so the index of a choice is not its value. The audio
           // quality is a third scale: mode 2 gives quality 1 and mode 1 gives quality 0.
           EXPECT_EQ(w.host.options.GetMusicMode(), 2);
           EXPECT_EQ(w.host.saves.settings.musicMode, 2);
           EXPECT_EQ(w.host.audio.GetMusicQuality(), 1);
         }},
        {"MENU_CLASSIC",
         [](OptionsWorld& w) {
           EXPECT_EQ(w.host.options.GetMusicMode(), 1);
           EXPECT_EQ(w.host.saves.settings.musicMode, 1);
           EXPECT_EQ(w.host.audio.GetMusicQuality(), 0);
         }},
        {"MENU_AUTO",
         [](OptionsWorld& w) {
           EXPECT_EQ(w.host.options.GetMusicMode(), 0);
           EXPECT_EQ(w.host.audio.GetMusicQuality(), 1) << "auto follows the remastered look";
         }}}},
      {"music in the classic look", S::kMusicRow,
       [](OptionsWorld& w) {
         w.host.ShowClassicLook();
         // Starts on classic, the last choice, so a single step right wraps to auto. The quality
         // is then 0 because of the classic look, where the case above gets 1 from auto in the
         // remastered look.
         w.host.options.SetMusicMode(1);
       },
       "MENU_CLASSIC",
       {{"MENU_AUTO", [](OptionsWorld& w) { EXPECT_EQ(w.host.audio.GetMusicQuality(), 0) << "auto: classic music"; }}}},
      {"effects", S::kSfxRow, [](OptionsWorld& w) { w.host.ShowClassicLook(); }, "MENU_AUTO",
       {{"MENU_REMASTERED",
         [](OptionsWorld& w) {
           EXPECT_EQ(w.host.options.GetSfxMode(), 2);
           EXPECT_EQ(w.host.saves.settings.effectsMode, 2);
           // The look is classic in this case, yet the quality is 1: a version picked by hand wins
           // over the look, which counts only for auto.
           EXPECT_EQ(w.host.audio.GetSfxQuality(), 1);
         }},
        {"MENU_CLASSIC", [](OptionsWorld& w) { EXPECT_EQ(w.host.audio.GetSfxQuality(), 0); }},
        {"MENU_AUTO",
         [](OptionsWorld& w) { EXPECT_EQ(w.host.audio.GetSfxQuality(), 0) << "auto in the classic look"; }}}},
      {"verbs", S::kVerbRow, nullptr, "MENU_AUTO",
       {{"MENU_DIAL",
         [](OptionsWorld& w) {
           // One choice is stored as a pair of flags: dial is 0 and 0, bar is 1 and 1, auto is 0
           // and 1. Flag A goes with verbBarRemastered and flag B with verbBarClassic, so both
           // flags must be written on every change.
           EXPECT_EQ(w.host.options.GetInterfaceFlagA(), 0);
           EXPECT_EQ(w.host.options.GetInterfaceFlagB(), 0);
           EXPECT_EQ(w.host.saves.settings.verbBarRemastered, 0);
           EXPECT_EQ(w.host.saves.settings.verbBarClassic, 0);
         }},
        {"MENU_BAR",
         [](OptionsWorld& w) {
           EXPECT_EQ(w.host.options.GetInterfaceFlagA(), 1);
           EXPECT_EQ(w.host.options.GetInterfaceFlagB(), 1);
           EXPECT_EQ(w.host.saves.settings.verbBarClassic, 1);
         }},
        {"MENU_AUTO",
         [](OptionsWorld& w) {
           EXPECT_EQ(w.host.options.GetInterfaceFlagA(), 0);
           EXPECT_EQ(w.host.options.GetInterfaceFlagB(), 1);
           EXPECT_EQ(w.host.saves.settings.verbBarRemastered, 0);
         }}}},
      {"subtitles", S::kSubtitlesRow, nullptr, "MENU_OFF",
       {{"MENU_ON",
         [](OptionsWorld& w) {
           EXPECT_EQ(w.host.options.GetSubtitles(), 1);
           EXPECT_EQ(w.host.saves.settings.subtitles, 1);
         }},
        {"MENU_OFF", [](OptionsWorld& w) { EXPECT_EQ(w.host.saves.settings.subtitles, 0); }}}},
      {"voice language", S::kVoiceLanguageRow, nullptr, "MENU_ENGLISH",
       {{"MENU_GERMAN",
         [](OptionsWorld& w) {
           // Language numbers are the ChoiceValue less kEnglish: German is 10 - 7 = 3, English 7 -
           // 7 = 0. This row goes from German straight back to English, as it offers just those
           // two.
           EXPECT_EQ(w.host.options.GetVoiceLanguage(), 3);
           EXPECT_EQ(w.host.saves.settings.voiceLanguage, 3);
           EXPECT_TRUE(w.host.audio.IsGermanVoice());
         }},
        {"MENU_ENGLISH", [](OptionsWorld& w) { EXPECT_EQ(w.host.saves.settings.voiceLanguage, 0); }}}},
      {"full screen", S::kFullscreenRow, nullptr, "MENU_OFF",
       {{"MENU_ON",
         [](OptionsWorld& w) {
           EXPECT_TRUE(Renderer::IsFullscreen());
           EXPECT_EQ(w.host.Count("toggle fullscreen"), 1);
         }},
        {"MENU_OFF", [](OptionsWorld& w) {
           EXPECT_FALSE(Renderer::IsFullscreen());
           // Two in total, one for each press, since the log still holds the entry from the first
           // step.
           EXPECT_EQ(w.host.Count("toggle fullscreen"), 2);
         }}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that the log, the options and the write count start afresh.
    OptionsWorld world;
    if (c.setup) c.setup(world);
    // Taken after the setup and before the menu opens, so the comparison below covers the opening
    // as well as the steps.
    const saves::SaveSettingsBlock before = world.host.saves.settings;
    SettingsMenuTask* menu = OpenSettings(&world);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Shown(menu, c.row), c.opening);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.shown);
      StepRow(&world, menu, c.row, true);
      EXPECT_EQ(Shown(menu, c.row), step.shown);
      step.check(world);
    }
    // The window mode is the one setting here that is not kept in the block. Comparing the whole
    // block catches a stray write to any of its fields.
    if (c.row == S::kFullscreenRow) {
      EXPECT_EQ(std::memcmp(&before, &world.host.saves.settings, sizeof(before)), 0) << "the block was touched";
    }
    EXPECT_EQ(world.host.saves.settingsWrites, 0) << "written only on leaving";
  }
}

// Right on the last choice shows the first, left on the first the last; each
// press calls the row's callback once and plays the select sound once.
TEST(SettingsMenu, ArrowsWrapWithOneCallbackAndOneSoundPerPress) {
  OptionsWorld world;
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  const struct {
    bool right;
    const char* shown;
    const char* logged;
  } presses[] = {
      {false, "MENU_CLASSIC", "art classic"},      // left on the first: the last
      {true, "MENU_REMASTERED", "art remastered"},  // right on the last: the first
      {true, "MENU_CLASSIC", "art classic"},
  };
  int n = 0;
  for (const auto& p : presses) {
    ++n;
    // Counted just before the press, because opening the menu and earlier presses may have added
    // sounds and log entries of their own.
    const int sounds = world.Sounds("UI_Select_Default");
    const size_t logged = world.host.log.size();
    StepRow(&world, menu, S::kArtRow, p.right);
    EXPECT_EQ(Shown(menu, S::kArtRow), p.shown) << n;
    EXPECT_EQ(world.Sounds("UI_Select_Default"), sounds + 1) << n;
    // An assert, because the next line reads the last entry and needs one to be there. Growth by
    // exactly one also rules out a second callback from the same press.
    ASSERT_EQ(world.host.log.size(), logged + 1) << n;
    EXPECT_EQ(world.host.log.back(), p.logged) << n;
  }
}

// A setting no choice matches leaves its row on the first choice.
TEST(SettingsMenu, RowsOpenOnTheCurrentSettings) {
  // ShowValue leaves a row as it is when no choice has the value, and a row starts at index 0.
  // That is why French voice opens as English, and why the flag pair 1 and 0, which stands for no
  // choice, opens as auto.
  const struct {
    const char* name;
    std::function<void(OptionsWorld&)> setup;
    int32_t row;
    const char* shown;
  } cases[] = {
      {"voice French: not offered, English", [](OptionsWorld& w) { w.host.options.SetVoiceLanguage(1); },
       S::kVoiceLanguageRow, "MENU_ENGLISH"},
      {"voice German", [](OptionsWorld& w) { w.host.options.SetVoiceLanguage(3); }, S::kVoiceLanguageRow,
       "MENU_GERMAN"},
      {"verb flags 1 and 0: auto",
       [](OptionsWorld& w) {
         w.host.options.SetInterfaceFlagA(1);
         w.host.options.SetInterfaceFlagB(0);
       },
       S::kVerbRow, "MENU_AUTO"},
      {"text Spanish", [](OptionsWorld&) { GetLocalization()->SetTextLanguage(4); }, S::kTextLanguageRow,
       "MENU_SPANISH"},
      {"classic art", [](OptionsWorld& w) { w.host.options.SetRemasteredArt(0); }, S::kArtRow, "MENU_CLASSIC"},
      {"effects classic", [](OptionsWorld& w) { w.host.options.SetSfxMode(1); }, S::kSfxRow, "MENU_CLASSIC"},
      {"subtitles on", [](OptionsWorld& w) { w.host.options.SetSubtitles(1); }, S::kSubtitlesRow, "MENU_ON"},
      {"full screen", [](OptionsWorld&) { Renderer::SetFullscreen(true); }, S::kFullscreenRow, "MENU_ON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsWorld world;
    // Has to come before the menu is built, when the rows pick their opening choice. The text
    // language and full screen are set on the localization and the renderer, not on the options,
    // so those two setups ignore the world they are given.
    c.setup(world);
    SettingsMenuTask* menu = OpenSettings(&world);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Shown(menu, c.row), c.shown);
  }
}

// The full-screen row does nothing when the window already is as asked.
TEST(SettingsMenu, FullScreenAlreadyAsAskedDoesNothing) {
  OptionsWorld world;
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  Renderer::SetFullscreen(true);  // changed behind the row's back
  StepRow(&world, menu, S::kFullscreenRow, true);  // off -> on
  EXPECT_EQ(Shown(menu, S::kFullscreenRow), "MENU_ON");
  // The host's action is a toggle, so running it here would take the window out of full screen.
  // The callback has to compare the window's state with the wanted one first, while the row moves
  // on to its next choice either way.
  EXPECT_EQ(world.host.Count("toggle fullscreen"), 0);
  EXPECT_TRUE(Renderer::IsFullscreen());
}

// A slider step sets the options through their setters (0 at 5 or less) and
// the block to the slider's value.
TEST(SettingsMenu, VolumeSlidersKeepTheirValueInTheBlock) {
  for (const int32_t sliderRow : {S::kMusicVolumeRow, S::kEffectsVolumeRow, S::kVoiceVolumeRow}) {
    SCOPED_TRACE(sliderRow);
    OptionsWorld world;
    // All three volumes are zeroed before opening, so that the slider starts from a known 0 and
    // the steps below give exact values.
    world.host.options.SetMusicVolume(0);
    world.host.options.SetEffectsVolume(0);
    world.host.options.SetVoiceVolume(0);
    SettingsMenuTask* menu = OpenSettings(&world);
    ASSERT_NE(menu, nullptr);
    menu->SelectPage(S::kVolumePage);
    TwoDee::UI::DialSlider* slider = menu->GetSliderRow(sliderRow).GetSlider();
    EXPECT_EQ(slider->GetValue(), 0.0f);
    ASSERT_TRUE(slider->SetFocus(true));
    // Indexed by the slider row, so the order must match SliderRow; the same holds for the heard
    // array below. These are pointers into the live block, so each check reads the value of that
    // moment.
    const float* block[] = {&world.host.saves.settings.musicVolume, &world.host.saves.settings.effectsVolume,
                            &world.host.saves.settings.voiceVolume};
    auto option = [&] {
      const GameOptions& o = world.host.options;
      return sliderRow == S::kMusicVolumeRow ? o.GetMusicVolume()
             : sliderRow == S::kEffectsVolumeRow ? o.GetEffectsVolume()
                                             : o.GetVoiceVolume();
    };
    const int sounds = world.Sounds("UI_Select_Default");
    // One press moves the slider 5 units: 0, 5, 10, then back to 5. At 5 the block and the option
    // differ: the block keeps the slider's 5, while the option's setter turns it into 0.
    world.Press(kRight);
    EXPECT_EQ(slider->GetValue(), 5.0f);
    EXPECT_EQ(*block[sliderRow], 5.0f);
    EXPECT_EQ(option(), 0.0f) << "5 or less is silence";
    EXPECT_EQ(world.Sounds("UI_Select_Default"), sounds + 1);
    world.Press(kRight);
    EXPECT_EQ(*block[sliderRow], 10.0f);
    EXPECT_EQ(option(), 10.0f);
    // Copied here, after the second press, since an array filled earlier would still hold the old
    // volumes.
    const float heard[] = {world.host.audio.musicVolume, world.host.audio.sfxVolume, world.host.audio.voiceVolume};
    EXPECT_EQ(heard[sliderRow], 10.0f) << "the audio client hears the new volume";
    world.Press(kLeft);
    EXPECT_EQ(*block[sliderRow], 5.0f);
  }
}

// In held mode (the pad is the active input) a held direction moves the
// value 75 units a second.
TEST(SettingsMenu, AHeldSliderMovesSeventyFiveUnitsASecond) {
  OptionsWorld world;
  UI::MenuEnvironment environment = UI::GetMenuEnvironment();
  // Changed on a copy of the current environment, so its other fields stay as the world set them,
  // and put in place before the menu opens.
  environment.inputMode = GameInputController::kPadMode;
  UI::SetMenuEnvironment(environment);
  world.host.options.SetMusicVolume(0);
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  menu->SelectPage(S::kVolumePage);
  TwoDee::UI::DialSlider* slider = menu->GetSliderRow(S::kMusicVolumeRow).GetSlider();
  ASSERT_TRUE(slider->SetFocus(true));
  world.input.held = kRight;
  // 25 frames of 20 ms make 500 ms, and 0.5 s at 75 units a second is 37.5. Each frame adds 1.5,
  // so the first one must count too: a delay before the movement starts would fall short.
  world.Frames(25, 20);  // half a second
  world.input.Clear();
  EXPECT_NEAR(slider->GetValue(), 37.5f, 0.01f);
  EXPECT_NEAR(world.host.saves.settings.musicVolume, 37.5f, 0.01f);
}

// Back while a direction is still held: the write is queued with the volume
// of that moment, and the slider moves no more while the menu fades out.
TEST(SettingsMenu, ASliderHeldThroughBackStopsWhenTheWriteIsQueued) {
  OptionsWorld world;
  UI::MenuEnvironment environment = UI::GetMenuEnvironment();
  environment.inputMode = GameInputController::kPadMode;
  UI::SetMenuEnvironment(environment);
  world.host.options.SetMusicVolume(0);
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  menu->AddRef();  // read after the stack lets it go
  menu->SelectPage(S::kVolumePage);
  TwoDee::UI::DialSlider* slider = menu->GetSliderRow(S::kMusicVolumeRow).GetSlider();
  ASSERT_TRUE(slider->SetFocus(true));
  world.input.held = kRight;
  world.Frames(10, 25);
  // Bit 5 is the back action. It is set for a single frame and then cleared, so that the frames of
  // the fade carry the held direction but no second back.
  world.input.pressed = 1u << 5;  // back, the direction still held
  world.Frames(1, 25);
  world.input.pressed = 0;
  ASSERT_EQ(world.host.saves.settingsWrites, 1);
  const float written = world.host.saves.written.musicVolume;
  // Guards the comparisons below, which would hold at 0 even if the slider had never moved.
  EXPECT_GT(written, 0.0f);
  // Another 250 ms with the direction held, worth 18.75 units if the slider were still being
  // updated.
  world.Frames(10, 25);  // still held while the menu fades out
  world.input.Clear();
  EXPECT_EQ(world.host.saves.settings.musicVolume, written) << "the volume moved after the write was queued";
  // Option and block agree here because the volume is well above 5, the point up to which the
  // option would be 0.
  EXPECT_EQ(world.host.options.GetMusicVolume(), written);
  menu->Release();
}

// Page actions 12 and 14 go a page left, 13 and 15 a page right, without
// wrapping, with input on or off.
TEST(SettingsMenu, PageActionsMoveBetweenPagesWithoutWrapping) {
  const struct {
    int32_t from;
    uint32_t action;
    int32_t to;
  } cases[] = {
      {1, 12, 1}, {1, 14, 1}, {1, 13, 2}, {1, 15, 2}, {2, 12, 1}, {2, 15, 3},
      {3, 13, 3}, {3, 15, 3}, {3, 14, 2}, {3, 12, 2},
  };
  OptionsWorld world;
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  for (const bool input : {true, false}) {
    menu->SetInputEnabled(input);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.from) + " action " + std::to_string(c.action) + (input ? "" : " input off"));
      // Sets the starting page anew, so no case depends on where the one before it ended.
      menu->SelectPage(c.from);
      world.Press(1u << c.action);
      EXPECT_EQ(menu->GetCurrentPage(), c.to);
    }
  }
}

// A shown page's controls are visible and its arrows focusable; the others'
// are hidden and unfocusable.
TEST(SettingsMenu, SelectingAPageShowsOnlyItsRows) {
  OptionsWorld world;
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  for (int32_t page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    menu->SelectPage(page);
    for (int32_t row = 0; row < S::kChoiceRowCount; ++row) {
      // PageOf never gives 3, so on the volume page every choice row is expected to be hidden.
      const bool shown = PageOf(row) == page;
      EXPECT_EQ(menu->GetRow(row).GetLeft()->IsVisible(), shown) << row;
      EXPECT_EQ(menu->GetRow(row).GetLeft()->IsFocusable(), shown) << row;
      EXPECT_EQ(menu->GetRow(row).GetLabel()->IsFocusable(), false) << row;
    }
    for (int32_t row = 0; row < S::kSliderRowCount; ++row) {
      EXPECT_EQ(menu->GetSliderRow(row).GetSlider()->IsFocusable(), page == S::kVolumePage) << row;
    }
    // Selecting a page also moves the focus to its tab, which is where the pad starts from.
    EXPECT_TRUE(menu->GetTab(page).GetBackground()->IsFocused());
  }
}

// Leaving queues the block's writing once (a second back during the fade is
// ignored) and brings the options menu back.
TEST(SettingsMenu, LeavingWritesTheSettingsOnceAndActivatesTheOptions) {
  OptionsWorld world;
  UI::OptionsMenuTask* options = nullptr;
  SettingsMenuTask* menu = OpenFromOptions(&world, &options);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(options->GetRoot()->GetOpacity(), 0.5f);
  world.Press(1u << 5);
  EXPECT_EQ(world.host.saves.settingsWrites, 1);
  // Few enough frames that the settings menu is still on the stack, but enough for the options
  // menu's opacity to have risen from 0.5.
  world.Frames(4);
  EXPECT_GT(options->GetRoot()->GetOpacity(), 0.5f) << "the options fade back in at once";
  EXPECT_TRUE(world.Menus()->HasTaskNamed("Settings Menu")) << "while this one fades out";
  // Both ways of leaving a second time, the direct call and the back press. Each must be ignored
  // because an action is already set; otherwise the block would be written twice.
  menu->Leave(1);
  world.Press(1u << 5);
  world.Frames(40);
  EXPECT_EQ(world.host.saves.settingsWrites, 1);
  // Looked up by name, as the stack has let the menu go by now and the pointer must not be used
  // any more.
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Settings Menu"));
  EXPECT_EQ(world.Menus()->GetTop(), options);
  EXPECT_EQ(options->GetRoot()->GetOpacity(), 1.0f);
}

// A text-language change reloads the texts, tells the Game, and rebuilds the
// menu in place in the new language on the Settings page, at full opacity,
// with the focus on the arrow used; the options menu below is translated too.
TEST(SettingsMenu, ATextLanguageChangeRebuildsTheMenuInPlace) {
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "the right arrow" : "the left arrow");
    OptionsWorld world;
    // German is 3, so a step right from 2 and a step left from 4 both end on it, and the same
    // checks serve either arrow.
    GetLocalization()->SetTextLanguage(right ? 2 : 4);  // Italian, Spanish: one step from German
    UI::OptionsMenuTask* options = nullptr;
    SettingsMenuTask* menu = OpenFromOptions(&world, &options);
    ASSERT_NE(menu, nullptr);
    const qon::ResourceHandle optionsBundle = options->GetBundle();
    EXPECT_EQ(std::string(menu->GetRow(S::kTextLanguageRow).GetLabel()->GetText().CStr()),
              "MENU_SETTINGS_TEXT_LANGUAGE");
    StepRow(&world, menu, S::kTextLanguageRow, right);
    world.Frames(2);
    EXPECT_EQ(world.host.Count("reload localization 3"), 1);
    EXPECT_EQ(world.host.Count("text language 3"), 1);
    EXPECT_EQ(world.host.saves.settings.textLanguage, 3);
    ASSERT_EQ(world.Menus()->GetTop(), menu) << "rebuilt in place";
    EXPECT_EQ(menu->GetCurrentPage(), S::kSettingsPage);
    EXPECT_EQ(menu->GetRoot()->GetOpacity(), 1.0f);
    EXPECT_TRUE(menu->IsInputEnabled());
    // The row object belongs to the task and outlives the rebuild, but the controls it points to
    // are new. Label and arrows are therefore fetched again through it, never kept from before the
    // step.
    const auto& row = menu->GetRow(S::kTextLanguageRow);
    EXPECT_EQ(std::string(row.GetLabel()->GetText().CStr()), "de:MENU_SETTINGS_TEXT_LANGUAGE");
    EXPECT_EQ(Shown(menu, S::kTextLanguageRow), "de:MENU_GERMAN");
    EXPECT_EQ(std::string(menu->GetTab(1).GetItem(0).control->GetText().CStr()), "de:MENU_FEATURES");
    EXPECT_TRUE((right ? row.GetRight() : row.GetLeft())->IsFocused()) << "the focus stays on the arrow used";
    EXPECT_NE(options->GetBundle().GetEntry(), optionsBundle.GetEntry()) << "the options menu took its German pictures";
    // More frames, to show that the rebuilt row does not set off another reload and that nothing
    // takes the focus away later.
    world.Frames(20);
    EXPECT_EQ(world.host.Count("reload localization 3"), 1) << "once";
    EXPECT_TRUE((right ? row.GetRight() : row.GetLeft())->IsFocused());
  }
}

// The pad's links: down from a tab into its page, along the same arrows of
// the rows, to back at the bottom and up again; left and right between a
// row's arrows and between the tabs.
TEST(SettingsMenu, PadLinksRunThroughThePages) {
  OptionsWorld world;
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  using Getter = std::function<TwoDee::UI::Control*(SettingsMenuTask*)>;
  // Captures the row by value, because the getter is called long after this lambda has returned.
  // The control itself is looked up when the case runs.
  const auto left = [](int32_t row) -> Getter {
    return [row](SettingsMenuTask* m) { return m->GetRow(row).GetLeft(); };
  };
  const auto right = [](int32_t row) -> Getter {
    return [row](SettingsMenuTask* m) { return m->GetRow(row).GetRight(); };
  };
  const auto tab = [](int32_t page) -> Getter {
    return [page](SettingsMenuTask* m) { return m->GetTab(page).GetBackground(); };
  };
  const auto slider = [](int32_t row) -> Getter {
    return [row](SettingsMenuTask* m) { return m->GetSliderRow(row).GetSlider(); };
  };
  const Getter back = [](SettingsMenuTask* m) { return m->GetBack().GetBackground(); };
  const struct {
    const char* name;
    int32_t page;
    Getter from;
    uint32_t direction;
    Getter to;
  } cases[] = {
      {"features tab down", 1, tab(1), TwoDee::UI::kPadDown, left(S::kArtRow)},
      {"features tab right", 1, tab(1), TwoDee::UI::kPadRight, tab(2)},
      {"art left arrow right", 1, left(S::kArtRow), TwoDee::UI::kPadRight, right(S::kArtRow)},
      {"art right arrow left", 1, right(S::kArtRow), TwoDee::UI::kPadLeft, left(S::kArtRow)},
      {"art right arrow down", 1, right(S::kArtRow), TwoDee::UI::kPadDown, right(S::kMusicRow)},
      {"art left arrow up", 1, left(S::kArtRow), TwoDee::UI::kPadUp, tab(1)},
      {"verb left arrow down", 1, left(S::kVerbRow), TwoDee::UI::kPadDown, back},
      {"back up on the features page", 1, back, TwoDee::UI::kPadUp, left(S::kVerbRow)},
      {"settings tab down", 2, tab(2), TwoDee::UI::kPadDown, left(S::kSubtitlesRow)},
      {"settings tab left", 2, tab(2), TwoDee::UI::kPadLeft, tab(1)},
      {"full screen right arrow down", 2, right(S::kFullscreenRow), TwoDee::UI::kPadDown, back},
      {"back up on the settings page", 2, back, TwoDee::UI::kPadUp, left(S::kFullscreenRow)},
      {"volume tab down", 3, tab(3), TwoDee::UI::kPadDown, slider(S::kMusicVolumeRow)},
      {"music slider down", 3, slider(S::kMusicVolumeRow), TwoDee::UI::kPadDown, slider(S::kEffectsVolumeRow)},
      {"voice slider down", 3, slider(S::kVoiceVolumeRow), TwoDee::UI::kPadDown, back},
      {"back up on the volume page", 3, back, TwoDee::UI::kPadUp, slider(S::kVoiceVolumeRow)},
      {"music slider up", 3, slider(S::kMusicVolumeRow), TwoDee::UI::kPadUp, tab(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed before every case: back has a different control above it on each page, and a case
    // that moves to another tab may have changed the page.
    menu->SelectPage(c.page);
    TwoDee::UI::Control* from = c.from(menu);
    from->SetFocus(true);
    // Without the focus on the starting control the press would set out from somewhere else, and
    // the case would test another link.
    ASSERT_TRUE(from->IsFocused());
    world.Press(1u << c.direction);
    EXPECT_EQ(menu->GetContext()->GetFocusedControl(), c.to(menu));
  }
}

// The pointer: moving over a tab shows its page, a click on a row's arrow
// steps the row.
TEST(SettingsMenu, ThePointerPicksAPageAndStepsARow) {
  OptionsWorld world;
  SettingsMenuTask* menu = OpenSettings(&world);
  ASSERT_NE(menu, nullptr);
  const TwoDee::Rect tab = menu->GetTab(S::kSettingsPage).GetBackground()->GetAbsoluteRect();
  world.input.Move(tab.x + tab.width / 2.0f, tab.y + tab.height / 2.0f);
  world.Frames(1);
  world.input.Clear();
  world.Frames(1);
  EXPECT_EQ(menu->GetCurrentPage(), S::kSettingsPage);
  // Read once the Settings page is shown, then clicked at its centre. Subtitles start off, so one
  // step right turns them on.
  const TwoDee::Rect arrow = menu->GetRow(S::kSubtitlesRow).GetRight()->GetAbsoluteRect();
  world.Click(arrow.x + arrow.width / 2.0f, arrow.y + arrow.height / 2.0f);
  EXPECT_EQ(Shown(menu, S::kSubtitlesRow), "MENU_ON");
  EXPECT_EQ(world.host.saves.settings.subtitles, 1);
}

}  // namespace
