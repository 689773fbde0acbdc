#pragma once
// Test helper: what the program's window tests read of the front-end menus
// (app/front_menus_probe_test.cpp).

#include <string>

class Task;

namespace front_menus_probe {

// The task is a save and load menu waiting for a choice: its mode, the first
// row's first line and its layout scale.
bool SlotMenuWaits(Task* task, int* mode, std::string* firstLine, float* scale);
int SlotMenuTopSlot(Task* task);  // the slot in the first row; -1 for another task
// One of the six texts of a row of a save and load menu (by its RowText); ""
// for another task or an empty text.
std::string SlotMenuRowText(Task* task, int row, int text);
// How wide a save and load menu draws a row's first line, as the menu itself
// measures it (its 1920 x 1080 units): the left text, the date on the right
// and a blank; false for another task or while the menu has no font.
bool SlotMenuFirstLineWidths(Task* task, int row, float* left, float* right, float* blank);
bool BonusMenuWaits(Task* task);
// The task is the concept-art viewer waiting: whether it shows real art, and
// whether its picture has an image.
bool ViewerWaits(Task* task, bool* unlocked, bool* picture);
// The viewer's page counter as it reads, "page / total"; "" for another task.
std::string ViewerCounter(Task* task);
// A choice of the title or pause menu (by its action) or of the bonus menu
// (by its action) in window pixels {x, y, width, height}, and whether it has
// the focus; false when the task has no such choice.
bool ChoiceOnScreen(Task* task, int choice, int rect[4], bool* focused);

}  // namespace front_menus_probe
