// What the program window tests read of the dialogue list. The list's
// control headers and the Game's header each define the toolkit's event
// types, so the window tests reach the list only through these functions.
#include <string>

#include "ui/overlay/dialog_task.h"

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
