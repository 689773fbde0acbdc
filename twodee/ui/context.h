#pragma once
// TwoDee::UI::Context: one per screen that has controls. It owns the tree of
// controls under an invisible root, knows which control has the focus, feeds
// the frame's pad and pointer input into the tree, runs the time-driven
// components and draws the tree into a sprite buffer. Main thread only.

#include <cstdint>

#include "twodee/ui/component.h"
#include "twodee/ui/context_link.h"

namespace TwoDee {
class SpriteBuffer;
}

namespace TwoDee::UI {

class Control;
class InputSource;
namespace Internal {
class RootControl;
}

class Context {
 public:
  // The input source is read at every Update; null reads no input.
  static Context* Create(InputSource* input);
  // Destroys the tree, the components and the context. Called from one of the
  // context's own handlers, the context stops at once and is freed when the
  // dispatch returns.
  void Destroy();

  void SetSpriteBuffer(SpriteBuffer* buffer) { spriteBuffer_ = buffer; }
  SpriteBuffer* GetSpriteBuffer() const { return spriteBuffer_; }  // where Draw draws; null: nowhere
  void Draw();
  // One frame: input (pad to the focused control, one pointer event, the two
  // touch points), auto-focus, then the components.
  void Update(int32_t milliseconds);

  void AddComponent(Component* component) { components_.Add(component); }
  void RemoveComponent(Component* component, bool alsoPending) { components_.Remove(component, alsoPending); }
  void SetFocusedControl(Control* control);

  Control* GetFocusedControl() const { return focusedControl_; }
  Internal::RootControl* GetRoot() const { return root_; }
  Control* GetRootControl() const;
  ContextLink* GetLink() { return &link_; }
  ComponentList& GetComponents() { return components_; }
  InputSource* GetInput() const { return input_; }
  int32_t GetFrameTime() const { return frameTime_; }
  bool IsAutoFocusing() const { return autoFocusing_; }
  // True during the move that gives a press's control the focus before its
  // click: a control must not act on that move (a held slider would set its
  // value twice).
  bool IsFocusingForPress() const { return focusingForPress_; }
  bool IsInputEnabled() const { return inputEnabled_; }
  void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }
  bool GetAutoFocus() const { return autoFocus_; }
  void SetAutoFocus(bool autoFocus) { autoFocus_ = autoFocus; }

 private:
  explicit Context(InputSource* input);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  void DispatchPointer(float x, float y, int32_t pressed);
  static void TearDown(void* context);

  int32_t frameTime_ = 0;
  Control* focusedControl_ = nullptr;
  bool autoFocusing_ = false;
  bool focusingForPress_ = false;
  bool inputEnabled_ = true;
  bool autoFocus_ = true;
  bool destroyRequested_ = false;
  ContextLink link_;
  Internal::RootControl* root_ = nullptr;
  InputSource* input_;
  ComponentList components_;
  SpriteBuffer* spriteBuffer_ = nullptr;
};

}  // namespace TwoDee::UI
