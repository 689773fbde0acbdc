#pragma once
// The options menu's way to the credits: a new credits menu on the options
// menu's UI context (null would make the options menu simply come back).

class Task;

namespace TwoDee::UI {
class Context;
}

namespace UI {

::Task* MakeCreditsMenu(TwoDee::UI::Context* parentContext);

}  // namespace UI
