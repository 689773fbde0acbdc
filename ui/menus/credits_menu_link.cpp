#include "ui/menus/credits_menu_link.h"

namespace UI {

// No credits menu yet.
::Task* MakeCreditsMenu(TwoDee::UI::Context*) { return nullptr; }

}  // namespace UI
