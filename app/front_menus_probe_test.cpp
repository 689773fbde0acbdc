// What the program window tests read of the save and load, bonus and
// concept-art menus, for the same reason as the message box's probe: the
// toolkit's control headers and the Game's header each define the toolkit's
// event types.
#include <string>

#include "twodee/ui/button.h"
#include "ui/menus/bonus_menu_task.h"
#include "ui/menus/concept_art_menu_task.h"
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

}  // namespace front_menus_probe
