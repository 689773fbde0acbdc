// What the Zindle menus' window tests read of the two menus and do to them,
// for the same reason as the dialogue list's probe: the toolkit's control
// headers and the Game's header each define the toolkit's event types.
#include "app/zindle_menus_probe_for_tests.h"

#include "twodee/ui/button.h"
#include "twodee/ui/control.h"
#include "ui/menus/zindle_menu_task.h"
#include "ui/menus/zindle_save_load_menu_task.h"

namespace zindle_probe {
namespace {

// dynamic_cast gives null for a null task as well as for another type, so one test in the callers
// covers both.
UI::ZindleMenuTask* Menu(Task* task) { return dynamic_cast<UI::ZindleMenuTask*>(task); }
UI::ZindleSaveLoadMenuTask* SaveLoad(Task* task) { return dynamic_cast<UI::ZindleSaveLoadMenuTask*>(task); }

Box BoxOf(const TwoDee::UI::Control* control) {
  if (control == nullptr) return Box{};
  const auto r = control->GetAbsoluteRect();
  return Box{r.x, r.y, r.width, r.height, true};
}

}  // namespace

// Asks whichever of the two menus the task is; null reads as not waiting, so a FindByName result
// can be passed straight in.
bool IsWaiting(Task* task) {
  if (UI::ZindleMenuTask* menu = Menu(task)) return menu->IsInputEnabled();
  if (UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task)) return menu->IsInputEnabled();
  return false;
}

float Opacity(Task* task) {
  auto* menu = dynamic_cast<UI::MenuTask*>(task);
  return menu != nullptr && menu->GetRoot() != nullptr ? menu->GetRoot()->GetOpacity() : 0.0f;
}

// A row that has no button gives exists false, which is how the tests tell the three-row form from
// the five-row one.
Box Row(Task* task, int row) {
  UI::ZindleMenuTask* menu = Menu(task);
  return menu != nullptr ? BoxOf(menu->GetRowButton(row)) : Box{};
}

Box RowItem(Task* task, int row, int item) {
  UI::ZindleMenuTask* menu = Menu(task);
  if (menu == nullptr || menu->GetRowButton(row) == nullptr) return Box{};
  return BoxOf(menu->GetRow(row).GetItem(static_cast<uint32_t>(item)).control);
}

// False for a missing row as well as an unfocused one; Row tells them apart.
bool RowFocused(Task* task, int row) {
  UI::ZindleMenuTask* menu = Menu(task);
  return menu != nullptr && menu->GetRowButton(row) != nullptr && menu->GetRowButton(row)->IsFocused();
}

bool RowFocusable(Task* task, int row) {
  UI::ZindleMenuTask* menu = Menu(task);
  return menu != nullptr && menu->GetRowButton(row) != nullptr && menu->GetRowButton(row)->IsFocusable();
}

Box Logo(Task* task) {
  UI::ZindleMenuTask* menu = Menu(task);
  return menu != nullptr ? BoxOf(menu->GetLogo()) : Box{};
}

void RunAction(Task* task, int action) {
  if (UI::ZindleMenuTask* menu = Menu(task)) menu->RunAction(action);
}

// Raises the button's own clicked event with the button as its argument, so the menu's handlers
// run without a mouse position or a hit test.
void ClickRow(Task* task, int row) {
  UI::ZindleMenuTask* menu = Menu(task);
  TwoDee::UI::Button* button = menu != nullptr ? menu->GetRowButton(row) : nullptr;
  if (button == nullptr) return;
  TwoDee::UI::ControlEventArgs click{button};
  button->GetClickedEvent().Raise(click);
}

std::string Label(Task* task, int row) {
  UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task);
  return menu != nullptr ? menu->GetRowLabel(row)->GetText().CStr() : "";
}

// An empty string can mean a line without a date or a task that is not the save/load menu.
std::string Date(Task* task, int row) {
  UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task);
  return menu != nullptr ? menu->GetRowDate(row)->GetText().CStr() : "";
}

// Rows count from the screen's first line: row 0 is the autosave when loading but slot a when
// saving.
Box Line(Task* task, int row) {
  UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task);
  return menu != nullptr ? BoxOf(menu->GetRowButton(row)) : Box{};
}

void FocusLine(Task* task, int row) {
  if (UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task)) menu->GetRowButton(row)->SetFocus(true);
}

// Hands the row straight to the menu, with no key press or click event in between.
void ChooseLine(Task* task, int row) {
  if (UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task)) menu->ChooseRow(row);
}

bool HasAutosaveBundle(Task* task) {
  UI::ZindleSaveLoadMenuTask* menu = SaveLoad(task);
  return menu != nullptr && menu->HasAutosaveBundle();
}

}  // namespace zindle_probe
