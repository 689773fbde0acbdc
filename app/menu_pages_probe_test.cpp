// What the menu pages' window tests read of the options screen and the
// how-to-play and controls menus, apart from the test for the same reason as the message box's probe:
// the toolkit's control headers and the Game's header each define the
// toolkit's event types.
#include "app/menu_pages_probe_for_tests.h"

#include "twodee/ui/button.h"
#include "ui/menus/controls_menu_task.h"
#include "ui/menus/how_to_play_menu_task.h"
#include "ui/menus/options_menu_task.h"

namespace menu_pages_probe {
namespace {

Box BoxOf(const TwoDee::UI::Control* control) {
  if (control == nullptr) return Box{};
  const TwoDee::Rect r = control->GetAbsoluteRect();
  return Box{r.x, r.y, r.width, r.height};
}

}  // namespace

int OptionsFocus(Task* task) {
  auto* menu = dynamic_cast<UI::OptionsMenuTask*>(task);
  if (menu == nullptr) return -1;
  for (int32_t action = UI::OptionsMenuTask::kHowToPlay; action <= UI::OptionsMenuTask::kBack; ++action) {
    const TwoDee::UI::RotatedButton* button = menu->GetButton(action);
    if (button != nullptr && button->IsFocused()) return action;
  }
  return 0;
}

bool HowToPlayWaits(Task* task, int* page) {
  auto* menu = dynamic_cast<UI::HowToPlayMenuTask*>(task);
  if (menu == nullptr || !menu->IsInputEnabled()) return false;
  *page = menu->GetPage();
  return true;
}

bool HowToPlayBackFocused(Task* task) {
  auto* menu = dynamic_cast<UI::HowToPlayMenuTask*>(task);
  return menu != nullptr && menu->GetBackHotspot() != nullptr && menu->GetBackHotspot()->IsFocused();
}

bool ControlsWait(Task* task, int* page, Box* picture, Box* left, Box* right) {
  auto* menu = dynamic_cast<UI::ControlsMenuTask*>(task);
  if (menu == nullptr || !menu->IsInputEnabled()) return false;
  *page = menu->GetPage();
  *picture = BoxOf(menu->GetPageButton(menu->GetPage()));
  *left = BoxOf(menu->GetLeftArrow().GetBackground());
  *right = BoxOf(menu->GetRightArrow().GetBackground());
  return true;
}

void TurnControlsPage(Task* task, int page) {
  if (auto* menu = dynamic_cast<UI::ControlsMenuTask*>(task)) menu->SetPage(page);
}

}  // namespace menu_pages_probe
