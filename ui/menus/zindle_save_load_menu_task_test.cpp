// The Zindle save and load menu on a real menu stack over the Zindle menu,
// without pictures or font: its lines' texts, scrolling, choosing, the load
// question (accept answers yes, back no) and leaving.
#include "ui/menus/zindle_save_load_menu_task.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "twodee/ui/button.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/zindle_menus_test_world_for_tests.h"

namespace {

using menus_testing::ZindleWorld;
using SaveLoad = UI::ZindleSaveLoadMenuTask;

// Dates show in local time: the tests pin it to UTC.
class UtcClock {
 public:
  UtcClock() {
    const char* old = getenv("TZ");
    if (old != nullptr) old_ = old, had_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcClock() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

constexpr int64_t kKnownTime = 1700000000;  // 14 November 2023, 22:13:20 UTC

struct OpenMenus {
  UI::ZindleMenuTask* zindle = nullptr;
  SaveLoad* menu = nullptr;
};

// The Zindle menu, then its save (row 2) or load (row 3) menu over it.
OpenMenus Open(ZindleWorld& world, int32_t mode) {
  OpenMenus open;
  open.zindle = world.OpenZindleMenu();
  if (open.zindle == nullptr) return open;
  open.zindle->RunAction(mode == SaveLoad::kSaveMode ? UI::ZindleMenuTask::kSave : UI::ZindleMenuTask::kLoad);
  open.menu = world.PushNextMenu(open.zindle);
  return open;
}

std::vector<std::string> Labels(const SaveLoad* menu) {
  std::vector<std::string> labels;
  for (int32_t i = 0; i < SaveLoad::kRowCount; ++i) labels.push_back(menu->GetRowLabel(i)->GetText().CStr());
  return labels;
}

// Every form of a line: the autosave's drive is the localized name, the
// others a letter; a used slot shows its file and its date (month first), an
// empty one "[Empty]"; a label longer than 22 characters (letters, however
// many bytes each takes) is cut to 19 and "...". Localized texts of any
// length are cut, never written past.
TEST(ZindleSaveLoadLines, EveryFormOfALine) {
  UtcClock utc;
  ZindleWorld world;
  world.host.texts["MENU_AUTOSAVE"] = "Autosave";
  world.host.texts["MENU_EMPTY"] = "Empty";
  const std::string longText(300, 'W');
  const auto accented = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xc3\xa9";  // e acute
    return text;
  };
  const struct {
    const char* name;
    int32_t slot;
    bool used;
    std::map<std::string, std::string> texts;
    std::string label, date;
    bool damaged = false;
  } cases[] = {
      {"empty slot 3", 3, false, {}, "c:\\> [Empty]", ""},
      {"used slot 3", 3, true, {}, "c:\\> SAVEGAME._C_", "11/14/2023 22:13"},
      {"used slot 1", 1, true, {}, "a:\\> SAVEGAME._A_", "11/14/2023 22:13"},
      {"used slot 10", 10, true, {}, "j:\\> SAVEGAME._J_", "11/14/2023 22:13"},
      {"empty autosave", 0, false, {}, "Autosave:\\>", ""},
      {"used autosave", 0, true, {}, "Autosave:\\> AUTO.SAV", "11/14/2023 22:13"},
      {"a 22-character label stays whole", 2, true, {{"SAVEGAME._B_", "ABCDEFGHIJKLMNOPQ"}}, "b:\\> ABCDEFGHIJKLMNOPQ",
       "11/14/2023 22:13"},
      {"a 23-character label is cut", 2, true, {{"SAVEGAME._B_", "ABCDEFGHIJKLMNOPQR"}}, "b:\\> ABCDEFGHIJKLMN...",
       "11/14/2023 22:13"},
      {"a long file name", 4, true, {{"SAVEGAME._D_", longText}}, "d:\\> WWWWWWWWWWWWWW...", "11/14/2023 22:13"},
      {"an accented letter counts once", 0, true, {{"MENU_AUTOSAVE", "Automática"}}, "Automática:\\> AUTO.SAV",
       "11/14/2023 22:13"},
      {"a cut counts accented letters once", 2, true, {{"SAVEGAME._B_", "éééééééééééééééééé"}},
       "b:\\> éééééééééééééé...", "11/14/2023 22:13"},
      {"a long autosave name, used", 0, true, {{"MENU_AUTOSAVE", longText}}, std::string(19, 'W') + "...",
       "11/14/2023 22:13"},
      {"a long autosave name of accented letters: characters counted, none split", 0, true,
       {{"MENU_AUTOSAVE", accented(20)}}, accented(19) + "...", "11/14/2023 22:13"},
      {"a long autosave name, empty", 0, false, {{"MENU_AUTOSAVE", longText}}, std::string(49, 'W') + ":\\>", ""},
      {"a long empty text", 5, false, {{"MENU_EMPTY", longText}}, "e:\\> [" + std::string(93, 'W'), ""},
      {"a damaged slot", 3, false, {}, "c:\\> 0xDEADC0DE", "99/99/9999 99:99", true},
      {"a damaged autosave", 0, true, {}, "Autosave:\\> 0xDEADC0DE", "99/99/9999 99:99", true},
      {"a damaged autosave with a long name", 0, false, {{"MENU_AUTOSAVE", longText}}, std::string(19, 'W') + "...",
       "99/99/9999 99:99", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [key, text] : c.texts) world.host.texts[key] = text;
    const SaveLoad::SlotLine line = SaveLoad::FormatSlotLine(c.slot, c.used, kKnownTime, c.damaged);
    EXPECT_EQ(line.label, c.label);
    EXPECT_EQ(line.date, c.date);
    world.host.texts["MENU_AUTOSAVE"] = "Autosave";
    world.host.texts["MENU_EMPTY"] = "Empty";
    world.host.texts.erase("SAVEGAME._B_");
    world.host.texts.erase("SAVEGAME._D_");
  }
}

// The menu's lines come from the save manager's slots: save mode starts at
// slot 1 (drive a), load mode at the autosave; the dates are the slots' own.
TEST(ZindleSaveLoadMenu, ShowsTheSlotsOfItsMode) {
  UtcClock utc;
  ZindleWorld world;
  world.host.zindleActive = true;
  world.host.texts["MENU_AUTOSAVE"] = "Autosave";
  world.host.texts["MENU_EMPTY"] = "Empty";
  world.host.slots.used[0] = world.host.slots.used[2] = true;
  world.host.slots.times[0] = kKnownTime;
  world.host.slots.times[2] = kKnownTime + 86400 * 40;  // 24 December 2023
  for (const int32_t mode : {SaveLoad::kSaveMode, SaveLoad::kLoadMode}) {
    SCOPED_TRACE(mode == SaveLoad::kSaveMode ? "save" : "load");
    const OpenMenus open = Open(world, mode);
    ASSERT_NE(open.menu, nullptr);
    const std::vector<std::string> expected =
        mode == SaveLoad::kSaveMode
            ? std::vector<std::string>{"a:\\> [Empty]", "b:\\> SAVEGAME._B_", "c:\\> [Empty]", "d:\\> [Empty]"}
            : std::vector<std::string>{"Autosave:\\> AUTO.SAV", "a:\\> [Empty]", "b:\\> SAVEGAME._B_", "c:\\> [Empty]"};
    EXPECT_EQ(Labels(open.menu), expected);
    const std::vector<std::string> dates =
        mode == SaveLoad::kSaveMode ? std::vector<std::string>{"", "12/24/2023 22:13", "", ""}
                                    : std::vector<std::string>{"11/14/2023 22:13", "", "12/24/2023 22:13", ""};
    for (int32_t i = 0; i < SaveLoad::kRowCount; ++i) {
      EXPECT_EQ(std::string(open.menu->GetRowDate(i)->GetText().CStr()), dates[i]) << "row " << i;
    }
    EXPECT_STREQ(open.menu->GetTitle()->GetText().CStr(), mode == SaveLoad::kSaveMode ? "MENU_SAVE_GAME" : "MENU_LOAD_GAME");
    // Rows at (601, 311 + 105 i), the first focused.
    for (int32_t i = 0; i < SaveLoad::kRowCount; ++i) {
      EXPECT_FLOAT_EQ(open.menu->GetRowButton(i)->GetRect().x, 601.0f);
      EXPECT_FLOAT_EQ(open.menu->GetRowButton(i)->GetRect().y, 311.0f + 105.0f * static_cast<float>(i));
    }
    EXPECT_TRUE(open.menu->GetRowButton(0)->IsFocused());
    // Load mode: a half-transparent bar on the empty lines.
    for (int32_t i = 0; i < SaveLoad::kRowCount; ++i) {
      const float alpha = mode == SaveLoad::kLoadMode && !open.menu->IsRowInUse(i) ? 0.5f : 1.0f;
      EXPECT_FLOAT_EQ(open.menu->GetRowButton(i)->GetFocusedImageColor().a, alpha) << "row " << i;
    }
    open.menu->Back();
    world.Frames(60);
  }
}

// Down on the last line scrolls until slot 10 is the last line, then moves
// the focus to back; up on the first line scrolls back to the lowest slot.
// Each scroll plays the select sound; the arrows' bars are dim at the ends.
TEST(ZindleSaveLoadMenu, ScrollsWithinItsBounds) {
  for (const int32_t mode : {SaveLoad::kSaveMode, SaveLoad::kLoadMode}) {
    SCOPED_TRACE(mode == SaveLoad::kSaveMode ? "save" : "load");
    ZindleWorld world;
    world.host.zindleActive = true;
    const OpenMenus open = Open(world, mode);
    ASSERT_NE(open.menu, nullptr);
    SaveLoad* menu = open.menu;
    const int32_t lowest = mode == SaveLoad::kSaveMode ? 1 : 0;
    EXPECT_EQ(menu->GetFirstVisibleSlot(), lowest);
    EXPECT_FLOAT_EQ(menu->GetUpArrow()->GetFocusedImageColor().a, 0.5f);
    EXPECT_FLOAT_EQ(menu->GetDownArrow()->GetFocusedImageColor().a, 1.0f);
    const int before = world.Sounds("UI_Highlight_LoadGame_Select");

    for (int i = 0; i < 3; ++i) world.PressPad(TwoDee::UI::kPadDown);
    world.Frames(1);
    ASSERT_TRUE(menu->GetRowButton(3)->IsFocused());
    for (int i = 0; i < 7 - lowest; ++i) world.PressPad(TwoDee::UI::kPadDown);
    EXPECT_EQ(menu->GetFirstVisibleSlot(), 7);
    EXPECT_EQ(menu->GetRowSlot(3), 10);
    EXPECT_TRUE(menu->GetRowButton(3)->IsFocused());
    EXPECT_FLOAT_EQ(menu->GetDownArrow()->GetFocusedImageColor().a, 0.5f);
    EXPECT_FLOAT_EQ(menu->GetUpArrow()->GetFocusedImageColor().a, 1.0f);
    world.PressPad(TwoDee::UI::kPadDown);
    world.Frames(1);
    EXPECT_EQ(menu->GetFirstVisibleSlot(), 7);
    EXPECT_TRUE(menu->GetBackButton()->IsFocused());
    EXPECT_EQ(world.Sounds("UI_Highlight_LoadGame_Select") - before, 7 - lowest);

    world.PressPad(TwoDee::UI::kPadUp);  // back to the last line
    world.Frames(1);
    ASSERT_TRUE(menu->GetRowButton(3)->IsFocused());
    for (int i = 0; i < 3; ++i) world.PressPad(TwoDee::UI::kPadUp);
    world.Frames(1);
    ASSERT_TRUE(menu->GetRowButton(0)->IsFocused());
    for (int i = 0; i < 10; ++i) world.PressPad(TwoDee::UI::kPadUp);
    EXPECT_EQ(menu->GetFirstVisibleSlot(), lowest);
    EXPECT_EQ(menu->GetRowSlot(0), lowest);
    EXPECT_EQ(world.Sounds("UI_Highlight_LoadGame_Select") - before, 2 * (7 - lowest));
    // The arrows' own clicks stay within the bounds too.
    for (int i = 0; i < 10; ++i) menu->ScrollDown();
    EXPECT_EQ(menu->GetFirstVisibleSlot(), 7);
    for (int i = 0; i < 10; ++i) menu->ScrollUp();
    EXPECT_EQ(menu->GetFirstVisibleSlot(), lowest);
  }
}

// Back fades the menu out and pops it; the Zindle menu below fades in again
// and waits.
TEST(ZindleSaveLoadMenu, BackReturnsToTheZindleMenu) {
  ZindleWorld world;
  world.host.zindleActive = true;
  const OpenMenus open = Open(world, SaveLoad::kLoadMode);
  ASSERT_NE(open.menu, nullptr);
  world.Frames(1);
  world.input.pressed = 1u << 5;  // back
  world.Frames(1);
  world.input.Clear();
  world.Frames(100);
  EXPECT_EQ(world.TopName(), "Zindle Menu");
  EXPECT_TRUE(open.zindle->IsInputEnabled());
  EXPECT_FLOAT_EQ(open.zindle->GetRoot()->GetOpacity(), 1.0f);
  EXPECT_TRUE(world.host.log.empty());
}

// Keys pressed while the save screen opens (the Zindle menu fading out, the
// screen fading in) act once screens take input, in the order pressed: back
// leaves the screen, then down, down and accept act on the Zindle menu it
// returns to (from resume, where its focus starts again: load). Nothing is
// saved.
TEST(ZindleSaveLoadMenu, KeysPressedWhileItOpensActInOrderOnceScreensTakeInput) {
  ZindleWorld world;
  world.host.zindleActive = true;
  UI::ZindleMenuTask* zindle = world.OpenZindleMenu();
  ASSERT_NE(zindle, nullptr);
  zindle->AddRef();  // kept for the checks, whatever the stack does with it
  zindle->GetRowButton(UI::ZindleMenuTask::kSaveRow)->SetFocus(true);
  world.PressPad(TwoDee::UI::kPadActivate);
  world.PressPad(5);  // back, as the Zindle menu fades out
  for (int i = 0; i < 100 && !zindle->IsFadedOut(); ++i) world.Frames(1);
  auto* next = dynamic_cast<SaveLoad*>(zindle->GetNextTask());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetMode(), SaveLoad::kSaveMode);
  next->AddRef();  // the stack takes this reference over
  zindle->SetNextTask(nullptr);
  ASSERT_EQ(world.Menus()->Push(next), 0);
  world.Frames(2);
  ASSERT_FALSE(next->IsInputEnabled()) << "the save screen has faded in already";
  world.PressPad(TwoDee::UI::kPadDown);
  world.Frames(2);
  world.PressPad(TwoDee::UI::kPadDown);
  world.Frames(2);
  world.PressPad(TwoDee::UI::kPadActivate);
  for (int i = 0; i < 200 && !(world.TopName() == "Zindle Menu" && zindle->IsInputEnabled()); ++i) world.Frames(1);
  ASSERT_TRUE(zindle->GetRowButton(UI::ZindleMenuTask::kResumeRow)->IsFocused()) << "not back on its first row";
  for (int i = 0; i < 100 && !zindle->IsFadedOut(); ++i) world.Frames(1);
  EXPECT_EQ(world.TopName(), "Zindle Menu");
  EXPECT_TRUE(world.host.log.empty()) << world.host.log.front();
  auto* load = dynamic_cast<SaveLoad*>(zindle->GetNextTask());
  ASSERT_NE(load, nullptr) << "down and accept did not choose load on the Zindle menu";
  EXPECT_EQ(load->GetMode(), SaveLoad::kLoadMode);
  zindle->Release();
}

// Saving hands the slot to the save manager (which asks before overwriting)
// and the menu stays open; when the save manager reports the new contents
// the line shows them.
TEST(ZindleSaveLoadMenu, SavingGoesThroughTheSaveManagerAndTheMenuStays) {
  ZindleWorld world;
  world.host.zindleActive = true;
  const OpenMenus open = Open(world, SaveLoad::kSaveMode);
  ASSERT_NE(open.menu, nullptr);
  SaveLoad* menu = open.menu;
  menu->GetRowButton(2)->SetFocus(true);
  world.PressPad(TwoDee::UI::kPadActivate);
  world.Frames(40);
  EXPECT_EQ(world.host.log, std::vector<std::string>{"save 3"});
  EXPECT_EQ(world.TopName(), "Zindle Save Load Menu");
  EXPECT_EQ(menu->GetState(), SaveLoad::kIdle);
  EXPECT_EQ(menu->GetPendingSlot(), -1);
  EXPECT_TRUE(menu->IsInputEnabled());
  EXPECT_STREQ(menu->GetRowLabel(2)->GetText().CStr(), "c:\\> [MENU_EMPTY]");
  world.host.slots.used[3] = true;
  menu->RefreshSlots();
  EXPECT_STREQ(menu->GetRowLabel(2)->GetText().CStr(), "c:\\> SAVEGAME._C_");
}

// In load mode an empty line does nothing when chosen.
TEST(ZindleSaveLoadMenu, AnEmptyLineCannotBeLoaded) {
  ZindleWorld world;
  const OpenMenus open = Open(world, SaveLoad::kLoadMode);
  ASSERT_NE(open.menu, nullptr);
  const int before = world.Sounds("UI_Highlight_LoadGame_Select");
  open.menu->GetRowButton(1)->SetFocus(true);
  world.PressPad(TwoDee::UI::kPadActivate);
  world.Frames(40);
  EXPECT_EQ(world.TopName(), "Zindle Save Load Menu");
  EXPECT_EQ(open.menu->GetPendingSlot(), -1);
  EXPECT_EQ(open.menu->GetState(), SaveLoad::kIdle);
  EXPECT_EQ(world.Sounds("UI_Highlight_LoadGame_Select"), before);
  EXPECT_TRUE(world.host.log.empty());
}

// A damaged line shows as damaged and is chosen like a used one, but nothing
// is loaded and the earlier game is not started: the box says the saved game
// is damaged, and after it the menu waits for another choice.
TEST(ZindleSaveLoadMenu, ADamagedLineSaysSoAndLoadsNothing) {
  ZindleWorld world;
  world.host.slots.damaged[0] = true;
  const OpenMenus open = Open(world, SaveLoad::kLoadMode);
  ASSERT_NE(open.menu, nullptr);
  EXPECT_TRUE(open.menu->IsRowDamaged(0));
  EXPECT_STREQ(open.menu->GetRowDate(0)->GetText().CStr(), "99/99/9999 99:99");
  open.menu->GetRowButton(0)->SetFocus(true);
  world.PressPad(TwoDee::UI::kPadActivate);
  world.Frames(2);
  ASSERT_EQ(world.TopName(), "Message Box");
  auto* box = dynamic_cast<UI::MessageBoxTask*>(world.Menus()->GetTop());
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetTextKey(), "MENU_SAVESLOT_DAMAGED");
  world.Answer(true);
  world.Frames(40);
  EXPECT_EQ(world.TopName(), "Zindle Save Load Menu");
  EXPECT_TRUE(open.menu->IsInputEnabled());
  EXPECT_EQ(open.menu->GetPendingSlot(), -1);
  EXPECT_TRUE(world.host.log.empty()) << world.host.log.front();
}

// A load while the earlier game runs asks first; "no" leaves the menu idle
// with nothing pending. A load (answered yes, or with no game to lose) hands
// the slot to the save manager, starts the game when it does not run, and
// closes both menus without the Zindle menu fading in again.
TEST(ZindleSaveLoadMenu, ALoadAsksWhileTheGameRunsThenClosesBothMenus) {
  const struct {
    const char* name;
    bool running, asked, yes;
    std::vector<std::string> log;
  } cases[] = {
      {"running, no", true, true, false, {}},
      {"running, yes", true, true, true, {"load 2"}},
      {"not running", false, false, true, {"load 2", "start zindle"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZindleWorld world;
    world.host.zindleActive = c.running;
    world.host.slots.used[2] = true;
    const OpenMenus open = Open(world, SaveLoad::kLoadMode);
    ASSERT_NE(open.menu, nullptr);
    open.zindle->AddRef();
    open.menu->AddRef();
    open.menu->GetRowButton(2)->SetFocus(true);
    world.PressPad(TwoDee::UI::kPadActivate);
    world.Frames(2);
    if (c.asked) {
      ASSERT_EQ(world.TopName(), "Message Box");
      EXPECT_EQ(open.menu->GetPendingSlot(), 2);
      world.Answer(c.yes);
    }
    // The Zindle menu never shows again: its opacity stays 0 to the end.
    float zindleOpacity = 0.0f;
    for (int i = 0; i < 60; ++i) {
      world.Frames(1);
      if (open.zindle->GetRoot() != nullptr) zindleOpacity = std::max(zindleOpacity, open.zindle->GetRoot()->GetOpacity());
    }
    EXPECT_EQ(world.host.log, c.log);
    if (c.yes) {
      EXPECT_FALSE(world.Menus()->HasTaskNamed("Zindle Save Load Menu"));
      EXPECT_FALSE(world.Menus()->HasTaskNamed("Zindle Menu"));
      EXPECT_FLOAT_EQ(zindleOpacity, 0.0f) << "the Zindle menu faded in again";
    } else {
      EXPECT_EQ(world.TopName(), "Zindle Save Load Menu");
      EXPECT_EQ(open.menu->GetState(), SaveLoad::kIdle);
      EXPECT_EQ(open.menu->GetPendingSlot(), -1);
      EXPECT_TRUE(open.menu->IsInputEnabled());
    }
    open.menu->Release();
    open.zindle->Release();
  }
}

// A line chosen again while the menu is still coming back from a "no" is
// asked about as the first was, and "yes" loads it: the end of that fade-in
// keeps the slot the open question is about.
TEST(ZindleSaveLoadMenu, ALineChosenAsTheMenuComesBackFromANoLoadsOnYes) {
  ZindleWorld world;
  world.host.zindleActive = true;
  world.host.slots.used[2] = true;
  const OpenMenus open = Open(world, SaveLoad::kLoadMode);
  ASSERT_NE(open.menu, nullptr);
  open.menu->GetRowButton(2)->SetFocus(true);
  world.PressPad(TwoDee::UI::kPadActivate);
  world.Frames(2);
  ASSERT_EQ(world.TopName(), "Message Box");
  world.host.buttons.back = true;  // "no"
  world.Frames(1);
  world.host.buttons = MenuButtons();
  for (int i = 0; i < 40 && world.TopName() != "Zindle Save Load Menu"; ++i) world.Frames(1);
  ASSERT_EQ(world.TopName(), "Zindle Save Load Menu");
  // Chosen with the pad on the next frame, before that frame ends the fade-in.
  world.PressPad(TwoDee::UI::kPadActivate);
  world.Frames(40);
  ASSERT_EQ(world.TopName(), "Message Box");
  EXPECT_EQ(open.menu->GetPendingSlot(), 2);
  world.Answer(true);
  world.Frames(60);
  EXPECT_EQ(world.host.log, std::vector<std::string>{"load 2"});
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Zindle Save Load Menu"));
}

// Every line and button plays the slot highlight sound when it gains focus.
TEST(ZindleSaveLoadMenu, FocusPlaysTheHighlightSound) {
  ZindleWorld world;
  const OpenMenus open = Open(world, SaveLoad::kSaveMode);
  ASSERT_NE(open.menu, nullptr);
  const int before = world.Sounds("UI_Highlight_LoadGameText");
  world.PressPad(TwoDee::UI::kPadDown);
  world.Frames(1);
  open.menu->GetBackButton()->SetFocus(true);
  EXPECT_EQ(world.Sounds("UI_Highlight_LoadGameText") - before, 2);
}

}  // namespace
