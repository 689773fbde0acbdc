#pragma once
// The options menu's way to the credits: a new credits menu on the options
// menu's UI context, or null while there is none (the options menu then
// simply comes back).

class Task;

namespace TwoDee::UI {
class Context;
}

namespace UI {

::Task* MakeCreditsMenu(TwoDee::UI::Context* parentContext);

}  // namespace UI
