#pragma once
// UI::MenuEnvironment: what every menu reaches of the game shell, set once by
// the menus' task factory for its life (tests set their own): the Game through
// its task-tree host, the task-tree root with its menu stack, and the frame's
// input (the input controller's InputState, which the menus' UI contexts
// read). Main thread only.

#include <cstdint>

struct DisplayRect;
class GameInputController;
class GameTask;
class GameTaskHost;
class ShellAudio;
class TaskStack;

namespace TwoDee::UI {
class InputSource;
}

namespace UI {

struct MenuEnvironment {
  GameTaskHost* host = nullptr;
  GameTask* root = nullptr;
  GameInputController* controller = nullptr;  // its InputState, pads and input mode; null in tests
  TwoDee::UI::InputSource* input = nullptr;   // the frame's input without a controller (tests)
  uint32_t inputMode = 0;                     // the input-mode word without a controller (tests)

  // The controller's InputState (it exists from the controller's Init on),
  // else input; null: the contexts read no input.
  TwoDee::UI::InputSource* GetInput() const;
  uint32_t GetInputMode() const;              // the controller's mode word, else inputMode
  uint32_t GetPressedButtons() const;         // the frame's pressed set, 0 without input
  ShellAudio* GetAudio() const;               // never null: a silent client at least
  TaskStack* GetMenuStack() const;            // the root's menu stack; null without a root
  DisplayRect GetDisplayRect() const;         // the root's display rectangle, else the whole viewport
};

const MenuEnvironment& GetMenuEnvironment();
void SetMenuEnvironment(const MenuEnvironment& environment);
void ClearMenuEnvironment();

}  // namespace UI
