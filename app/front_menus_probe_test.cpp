// What the program's window tests read of the title and pause menus and the
// save and load, bonus and concept-art menus: one copy for every test file
// that walks them.
#include "app/front_menus_probe_for_tests.h"

#include <string>

#include "twodee/ui/button.h"
#include "ui/menus/bonus_menu_task.h"
#include "ui/menus/concept_art_menu_task.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/save_load_menu_task.h"

namespace front_menus_probe {

// The task is a save and load menu waiting for a choice: its mode, the first
// row's first line and its layout scale.
bool SlotMenuWaits(Task* task, int* mode, std::string* firstLine, float* scale) {
  auto* menu = dynamic_cast<UI::SaveLoadMenuTask*>(task);
  if (menu == nullptr || !menu->IsInputEnabled()) return false;
  *mode = menu->GetMode();
  const TwoDee::UI::Button* line = menu->GetRow(0).texts[UI::SaveLoadMenuTask::kNameLeft];
  *firstLine = line != nullptr ? line->GetText().CStr() : "";
  *scale = std::min(menu->GetScaleX(), menu->GetScaleY());
  return true;
}

// The slot shown in the first row of a save and load menu; -1 for another task.
int SlotMenuTopSlot(Task* task) {
  auto* menu = dynamic_cast<UI::SaveLoadMenuTask*>(task);
  return menu != nullptr ? menu->GetTopSlot() : -1;
}

// One of the six texts of a row of a save and load menu (by its RowText); ""
// for another task or an empty text.
std::string SlotMenuRowText(Task* task, int row, int text) {
  auto* menu = dynamic_cast<UI::SaveLoadMenuTask*>(task);
  if (menu == nullptr || row < 0 || row >= UI::SaveLoadMenuTask::kRowCount || text < 0 || text > 5) return "";
  const TwoDee::UI::Button* line = menu->GetRow(row).texts[text];
  return line != nullptr ? line->GetText().CStr() : "";
}

bool SlotMenuFirstLineWidths(Task* task, int row, float* left, float* right, float* blank) {
  const UI::SaveLoadMenuTask::TextWidth width = UI::SaveLoadMenuTask::MeasureSlotText();
  if (dynamic_cast<UI::SaveLoadMenuTask*>(task) == nullptr || !width) return false;
  using Row = UI::SaveLoadMenuTask;
  *left = width(SlotMenuRowText(task, row, Row::kNameLeft).c_str());
  *right = width(SlotMenuRowText(task, row, Row::kDateRight).c_str());
  *blank = width(" ");
  return true;
}

bool BonusMenuWaits(Task* task) {
  auto* menu = dynamic_cast<UI::BonusMenuTask*>(task);
  return menu != nullptr && menu->IsInputEnabled();
}

// The task is the concept-art viewer waiting: whether it shows real art, and
// whether its picture has an image.
bool ViewerWaits(Task* task, bool* unlocked, bool* picture) {
  auto* viewer = dynamic_cast<UI::ConceptArtMenuTask*>(task);
  if (viewer == nullptr || !viewer->IsInputEnabled()) return false;
  *unlocked = viewer->IsShowingUnlocked();
  *picture = viewer->GetPicture() != nullptr && !viewer->GetPicture()->GetImage().IsNull();
  return true;
}

std::string ViewerCounter(Task* task) {
  auto* viewer = dynamic_cast<UI::ConceptArtMenuTask*>(task);
  if (viewer == nullptr || viewer->GetPageCaption() == nullptr || viewer->GetTotalCaption() == nullptr) return "";
  return std::string(viewer->GetPageCaption()->GetText().CStr()) + " / " + viewer->GetTotalCaption()->GetText().CStr();
}

// A choice of the title or pause menu (by its action) or of the bonus menu
// (by its action: concept art, sticky note, back) as the window shows it:
// its rectangle in window pixels {x, y, width, height} and whether it has
// the focus. False when the task is neither menu or has no such choice.
bool ChoiceOnScreen(Task* task, int choice, int rect[4], bool* focused) {
  const TwoDee::UI::Control* control = nullptr;
  if (auto* room = dynamic_cast<UI::MainMenuTask*>(task)) {
    control = room->GetObject(choice);
  } else if (auto* desk = dynamic_cast<UI::BonusMenuTask*>(task)) {
    if (choice == UI::BonusMenuTask::kConceptArt) control = desk->GetConceptArt();
    if (choice == UI::BonusMenuTask::kCommentary) control = desk->GetStickyNote();
    if (choice == UI::BonusMenuTask::kBack) control = desk->GetBack();
  }
  if (control == nullptr) return false;
  const TwoDee::Rect r = control->GetAbsoluteRect();
  rect[0] = static_cast<int>(r.x), rect[1] = static_cast<int>(r.y);
  rect[2] = static_cast<int>(r.width), rect[3] = static_cast<int>(r.height);
  *focused = control->IsFocused();
  return true;
}

}  // namespace front_menus_probe
