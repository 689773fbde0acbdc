#pragma once
// The title menu starts nothing by itself: the program's window tests choose
// "new game" and answer its questions with Return, as a player would. They
// skip the maker's logo with Return too, as a player may: a test then draws
// its frames for the title and the game instead of five seconds of logo.

#include "game/screen/game_task.h"
#include "game/screen/start_game_task.h"
#include "game/tasks/task_stack.h"
#include "runtime/hash_name.h"
#include "ui/menus/main_menu_task.h"

// Whether the title menu, or the pause menu over the game, is the menu shown
// and takes input.
inline bool TitleMenuWaits() {
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  return menu != nullptr && !menu->IsPauseMenu() && menu->IsInputEnabled();
}
inline bool PauseMenuWaits() {
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  return menu != nullptr && menu->IsPauseMenu() && menu->IsInputEnabled();
}
// The pause menu waits and offers its save computer.
inline bool PauseMenuWaitsWithSaving() { return PauseMenuWaits() && UI::MainMenuTask::GetActive()->IsSaveAllowed(); }

// Whether the title picture (between the maker's logo and the title menu) is
// the menu shown.
inline bool IsTitlePictureShowing(GameTask* root) {
  TaskStack* menus = root != nullptr ? root->GetMenuStack() : nullptr;
  Task* top = menus != nullptr ? menus->GetTop() : nullptr;
  return top != nullptr && top->GetName().GetHash() == qon::HashName(UI::StartGameTask::kName);
}

// Whether Return now moves the title on towards a new game: the splash shows,
// the title menu waits for a choice, or one of its questions shows. Never once
// the classic game task exists or a fatal text waits (Return would answer the
// fatal box).
inline bool IsTitleWaitingForReturn(GameTask* root, bool fatal) {
  TaskStack* menus = root != nullptr ? root->GetMenuStack() : nullptr;
  if (menus == nullptr || fatal || menus->HasTaskNamed("VraskGameTask")) return false;
  Task* top = menus->GetTop();
  if (top == nullptr) return false;
  if (top->GetName().GetHash() == qon::HashName("Splash")) return true;
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  if (menu != nullptr && static_cast<const Task*>(menu) == top) {
    return menu->IsInputEnabled() && menu->GetAction() == UI::MainMenuTask::kNone;
  }
  return top->GetName().GetHash() == qon::HashName("Message Box");
}
