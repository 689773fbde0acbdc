/*
 * Lets the window tests read and drive the two Zindle menus through a plain Task pointer. The
 * calls first cast the task to the menu type they need; a null task or one of another type gives
 * an empty Box, false, zero, an empty string or no action. A test can therefore poll a menu that
 * is still opening or already closed. Positions leave as a Box, so callers need no toolkit control
 * types.
 */
#pragma once
// Test helper (header-only): what the Zindle menus' window tests read of the
// two menus and do to them. Rectangles are in window pixels; rows and actions
// are the menus' own numbers.

#include <string>

#include "twodee/ui/button.h"
#include "twodee/ui/control.h"
#include "ui/menus/zindle_menu_task.h"
#include "ui/menus/zindle_save_load_menu_task.h"

namespace zindle_probe {

// With exists false the zeros mean that no control was found, not that one lies at the window's
// corner with no size.
struct Box {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool exists = false;
};

namespace detail {

inline UI::ZindleMenuTask* Menu(Task* task) { return dynamic_cast<UI::ZindleMenuTask*>(task); }
inline UI::ZindleSaveLoadMenuTask* SaveLoad(Task* task) { return dynamic_cast<UI::ZindleSaveLoadMenuTask*>(task); }

// Copies the rectangle as it is now; a Box taken earlier does not follow a control that moves.
inline Box BoxOf(const TwoDee::UI::Control* control) {
  if (control == nullptr) return Box{};
  const auto r = control->GetAbsoluteRect();
  return Box{r.x, r.y, r.width, r.height, true};
}

}  // namespace detail

inline bool IsWaiting(Task* task) {
  if (UI::ZindleMenuTask* menu = detail::Menu(task)) return menu->IsInputEnabled();
  if (UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task)) return menu->IsInputEnabled();
  return false;
}

// Zero also stands for a null task or a menu without a root, so it does not prove that a menu is
// there but faded out.
inline float Opacity(Task* task) {
  auto* menu = dynamic_cast<UI::MenuTask*>(task);
  return menu != nullptr && menu->GetRoot() != nullptr ? menu->GetRoot()->GetOpacity() : 0.0f;
}

inline Box Row(Task* task, int row) {
  UI::ZindleMenuTask* menu = detail::Menu(task);
  return menu != nullptr ? detail::BoxOf(menu->GetRowButton(row)) : Box{};
}

// The button is checked first, so GetRow is not asked for a row the menu has not built.
inline Box RowItem(Task* task, int row, int item) {
  UI::ZindleMenuTask* menu = detail::Menu(task);
  if (menu == nullptr || menu->GetRowButton(row) == nullptr) return Box{};
  return detail::BoxOf(menu->GetRow(row).GetItem(static_cast<uint32_t>(item)).control);
}

inline bool RowFocused(Task* task, int row) {
  UI::ZindleMenuTask* menu = detail::Menu(task);
  return menu != nullptr && menu->GetRowButton(row) != nullptr && menu->GetRowButton(row)->IsFocused();
}

inline bool RowFocusable(Task* task, int row) {
  UI::ZindleMenuTask* menu = detail::Menu(task);
  return menu != nullptr && menu->GetRowButton(row) != nullptr && menu->GetRowButton(row)->IsFocusable();
}

inline Box Logo(Task* task) {
  UI::ZindleMenuTask* menu = detail::Menu(task);
  return menu != nullptr ? detail::BoxOf(menu->GetLogo()) : Box{};
}

// Takes an action number, not a row: the window tests load with action 4, though the load row is
// 3.
inline void RunAction(Task* task, int action) {
  if (UI::ZindleMenuTask* menu = detail::Menu(task)) menu->RunAction(action);
}

inline void ClickRow(Task* task, int row) {
  UI::ZindleMenuTask* menu = detail::Menu(task);
  TwoDee::UI::Button* button = menu != nullptr ? menu->GetRowButton(row) : nullptr;
  if (button == nullptr) return;
  TwoDee::UI::ControlEventArgs click{button};
  button->GetClickedEvent().Raise(click);
}

// The text is copied into the returned string, so it stays valid after the menu closes.
inline std::string Label(Task* task, int row) {
  UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task);
  return menu != nullptr ? menu->GetRowLabel(row)->GetText().CStr() : "";
}

inline std::string Date(Task* task, int row) {
  UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task);
  return menu != nullptr ? menu->GetRowDate(row)->GetText().CStr() : "";
}

inline Box Line(Task* task, int row) {
  UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task);
  return menu != nullptr ? detail::BoxOf(menu->GetRowButton(row)) : Box{};
}

inline void FocusLine(Task* task, int row) {
  if (UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task)) menu->GetRowButton(row)->SetFocus(true);
}

inline void ChooseLine(Task* task, int row) {
  if (UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task)) menu->ChooseRow(row);
}

inline bool HasAutosaveBundle(Task* task) {
  UI::ZindleSaveLoadMenuTask* menu = detail::SaveLoad(task);
  return menu != nullptr && menu->HasAutosaveBundle();
}

}  // namespace zindle_probe
