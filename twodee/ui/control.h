#pragma once
// TwoDee::UI::Control: the base of every control of the toolkit; a plain
// control is a container. Controls form a tree under a context's invisible
// root: each keeps its children in a circular list in insertion order, draws
// itself and then its visible children over it, offers the pointer to its
// children first and takes the focus when it is focusable. Positions are
// relative to the parent's top-left corner.
//
// Controls are created free, attached with SetParent and destroyed with
// DestroyTree (never with delete). A tree destroyed while the toolkit is
// dispatching (from one of its own handlers) is freed when the dispatch
// returns. Main thread only.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "twodee/rect.h"
#include "twodee/ui/event.h"
#include "twodee/ui/event_args.h"

namespace TwoDee {
class SpriteBuffer;
}

namespace TwoDee::UI {

class Context;
class ContextLink;

class Control {
 public:
  static Control* Create();
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // A new control of the same kind and rectangle, appended to the same parent; null when not clonable.
  virtual Control* Clone();
  virtual bool IsFocusable() const { return false; }
  virtual bool IsSelectable() const { return true; }
  // (x, y) in the parent's space. Hovering gives the focus to the deepest
  // focusable control under the point.
  virtual bool OnMouseMove(float x, float y);
  // A click acts only on a control that already has the focus.
  virtual bool OnMouseClick(const MouseEventArgs& args);
  virtual void GetBounds(Rect& out, bool forClick) const;
  virtual void DrawTree(SpriteBuffer* buffer);
  virtual void SetFont(const qon::ResourceHandle& font);
  // Raises `pad`, then passes the input up to the parent unless a handler took it.
  virtual void OnPadInput(PadEventArgs& args);
  virtual bool Focus();

  bool Unfocus();
  bool SetFocus(bool focus);  // false without a context
  void SetVisible(bool visible);
  void SetParent(Control* parent);
  void DestroyTree();

  const Rect& GetRect() const { return rect_; }
  float GetX() const { return rect_.x; }
  float GetY() const { return rect_.y; }
  float GetWidth() const { return rect_.width; }
  float GetHeight() const { return rect_.height; }
  Rect GetAbsoluteRect() const;
  void SetX(float x);
  void SetY(float y);
  void SetWidth(float width);
  void SetHeight(float height);
  void SetPosition(float x, float y);
  void SetSize(float width, float height);
  void SetRect(const Rect& rect);
  void SetRect(float x, float y, float width, float height);

  float GetOpacity() const { return opacity_; }
  float GetInheritedOpacity() const { return inheritedOpacity_; }
  float GetEffectiveOpacity() const { return opacity_ * inheritedOpacity_; }
  void SetOpacity(float opacity);  // clamped to 0..1 and passed down the tree

  Control* GetParent() const { return parent_; }
  Control* GetFirstChild() const { return firstChild_; }
  Control* GetNextSibling() const { return nextSibling_; }
  Context* GetContext() const;
  ContextLink* GetContextLink() const { return link_; }
  bool IsFocused() const { return focused_; }
  bool IsVisible() const { return visible_; }
  bool IsVisibleInTree() const;
  bool IsInputEnabled() const { return inputEnabled_; }
  void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }
  bool IsDestroyed() const { return destroyed_; }

  int32_t GetNavigationInputMask() const { return navigationInputMask_; }
  int32_t GetNavigationBlockMask() const { return navigationBlockMask_; }
  void SetNavigationInputMask(int32_t mask);  // values of 16 and above are ignored
  void SetNavigationBlockMask(int32_t mask);  // values of 32 and above are ignored
  bool GetUnfocusOnLeave() const { return unfocusOnLeave_ != 0; }
  void SetUnfocusOnLeave(bool unfocus) { unfocusOnLeave_ = unfocus ? 1 : 0; }
  int32_t GetUserTag() const { return userTag_; }
  void SetUserTag(int32_t tag) { userTag_ = tag; }

  ControlEvent<const ControlEventArgs&>& GetRectChangedEvent() { return rectChanged_; }
  ControlEvent<const ControlEventArgs&>& GetParentChangedEvent() { return parentChanged_; }
  ControlEvent<const ControlEventArgs&>& GetFocusChangedEvent() { return focusChanged_; }
  ControlEvent<const ControlEventArgs&>& GetVisibilityChangedEvent() { return visibilityChanged_; }
  ControlEvent<const MouseEventArgs&>& GetMouseEvent() { return mouse_; }
  ControlEvent<PadEventArgs&>& GetPadEvent() { return pad_; }
  ControlEvent<const ControlEventArgs&>& GetDestroyingEvent() { return destroying_; }

  // Calls fn(child) for each child in list order until it answers true (the
  // result). A child list changed by fn ends the walk at the change.
  template <typename Fn>
  bool ForEachChild(Fn fn) {
    Control* const first = firstChild_;
    Control* child = first;
    for (uint32_t left = childCount_; child && left > 0; --left) {
      Control* next = child->nextSibling_;
      if (fn(child)) return true;
      if (next == first || next->parent_ != this) break;
      child = next;
    }
    return false;
  }

 protected:
  Control() = default;

  virtual void OnRectChanged(const Rect& oldRect);
  virtual void OnParentChanged(Control* oldParent);
  virtual void OnDraw(SpriteBuffer* buffer);
  virtual void OnFocusChanged();
  virtual void OnVisibilityChanged();
  virtual void OnDestroying();
  virtual void OnActivate();

  // Appends the clone to this control's parent and gives it this rectangle.
  void AdoptAsClone(Control* clone);
  void SetContextLink(ContextLink* link);  // this control and every descendant
  bool IsAncestorOf(const Control* other) const;  // or the same control

 private:
  friend class Context;
  void AttachToParent(Control* parent);
  void Detach();
  void PassOpacityDown();

  Rect rect_;
  ContextLink* link_ = nullptr;
  Control* parent_ = nullptr;
  bool focused_ = false;
  bool visible_ = true;
  bool inputEnabled_ = true;
  bool destroyed_ = false;
  float opacity_ = 1.0f;
  float inheritedOpacity_ = 1.0f;
  ControlEvent<const ControlEventArgs&> rectChanged_;
  ControlEvent<const ControlEventArgs&> parentChanged_;
  ControlEvent<const ControlEventArgs&> focusChanged_;
  ControlEvent<const ControlEventArgs&> visibilityChanged_;
  ControlEvent<const MouseEventArgs&> mouse_;
  ControlEvent<PadEventArgs&> pad_;
  ControlEvent<const ControlEventArgs&> destroying_;
  Control* firstChild_ = nullptr;
  Control* previousSibling_ = this;
  Control* nextSibling_ = this;
  uint32_t childCount_ = 0;
  int32_t navigationBlockMask_ = 1;
  int32_t navigationInputMask_ = 1;
  int32_t unfocusOnLeave_ = 0;
  int32_t userTag_ = -1;
};

}  // namespace TwoDee::UI
