#include "ui/menus/credits_menu_link.h"

#include "ui/menus/credits_menu_task.h"

namespace UI {

::Task* MakeCreditsMenu(TwoDee::UI::Context* parentContext) { return new CreditsMenuTask(parentContext); }

}  // namespace UI
