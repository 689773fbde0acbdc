#pragma once
// Test helper: what the menu pages' window tests read of the options screen
// and the how-to-play and controls menus (app/menu_pages_probe_test.cpp), in
// types free of the UI toolkit. Rectangles are in window pixels.

class Task;

namespace menu_pages_probe {

struct Box {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// The options screen's entry with the focus (its action: 1 how to play, 2
// controls, 3 settings, 4 credits, 5 back), 0 for none, -1 for another task.
int OptionsFocus(Task* task);
// The task is the how-to-play menu waiting for input; its page (0-5).
bool HowToPlayWaits(Task* task, int* page);
// The task is the how-to-play menu and its back button has the focus.
bool HowToPlayBackFocused(Task* task);
// The task is the controls menu waiting for input; its page (0-2), the
// shown page's picture and the two page arrows' backgrounds.
bool ControlsWait(Task* task, int* page, Box* picture, Box* left, Box* right);
// Turns the controls menu's page as its arrows do.
void TurnControlsPage(Task* task, int page);

}  // namespace menu_pages_probe
