#pragma once
// Test helper: what the Zindle menus' window tests read of the two menus and
// do to them (app/zindle_menus_probe_test.cpp), in types free of the UI
// toolkit. Rectangles are in window pixels; rows and actions are the menus'
// own numbers.

#include <string>

class Task;

namespace zindle_probe {

struct Box {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool exists = false;
};

bool IsWaiting(Task* menu);  // faded in, input on
float Opacity(Task* menu);   // the menu's root; 0 without one

// The Zindle menu.
Box Row(Task* menu, int row);
Box RowItem(Task* menu, int row, int item);  // 0 the caption, 1 the arrow
bool RowFocused(Task* menu, int row);
bool RowFocusable(Task* menu, int row);
Box Logo(Task* menu);
void RunAction(Task* menu, int action);
void ClickRow(Task* menu, int row);  // as the pointer's click on it

// The Zindle save and load menu.
std::string Label(Task* menu, int row);
std::string Date(Task* menu, int row);
Box Line(Task* menu, int row);
void FocusLine(Task* menu, int row);
void ChooseLine(Task* menu, int row);
bool HasAutosaveBundle(Task* menu);

}  // namespace zindle_probe
