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

  // What the menus' contexts read: the frame's input (the controller's
  // InputState, which exists from the controller's Init on, else input) with
  // the menu keys held back while the top menu opens (see GetPressedButtons);
  // null: the contexts read no input.
  TwoDee::UI::InputSource* GetInput() const;
  uint32_t GetInputMode() const;              // the controller's mode word, else inputMode
  // The frame's pressed set as the menus take it, 0 without input. A menu key
  // (directions, accept, back, start) pressed while the top menu opens (it
  // fades in, or it fades out to the menu it opens, or waits for it to load)
  // is held back and given, one press a frame in the order pressed, to the
  // menu that next takes input: no key is lost to a fade, and none acts on a
  // screen the player has not seen. A key pressed while a menu fades out to
  // leave is that menu's (ignored, as before). Held keys go when a frame
  // passes without a menu on top (the game plays): they never reach the
  // game, nor a menu opened later.
  uint32_t GetPressedButtons() const;
  uint32_t GetFramePressedButtons() const;    // the frame's pressed set as it is, nothing held
  ShellAudio* GetAudio() const;               // never null: a silent client at least
  TaskStack* GetMenuStack() const;            // the root's menu stack; null without a root
  DisplayRect GetDisplayRect() const;         // the root's display rectangle, else the whole viewport
};

const MenuEnvironment& GetMenuEnvironment();
void SetMenuEnvironment(const MenuEnvironment& environment);
void ClearMenuEnvironment();

}  // namespace UI
