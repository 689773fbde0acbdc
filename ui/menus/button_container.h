#pragma once
// UI::ButtonContainer: a caption and an icon (or a row of texts) behind one
// focusable background, so that the group lights up as one. The items and
// decorations are children of the background button; an item's position is
// relative to the content origin (the margin is added at layout), and a
// decoration's rectangle as created is read as four insets (left = x,
// top = y, right = width, bottom = height) from the container's edges. The
// items stay disabled until the background first gains focus.
//
// Embedded by value in its menu: built in the menu's Start (Init, the makers,
// AddItem, AddDecoration, Layout handed to MenuTask::AddLayouts) and destroyed
// in its Stop. Main thread only.

#include <cstdint>

#include "runtime/array.h"
#include "runtime/colour.h"
#include "twodee/ui/event.h"
#include "twodee/ui/event_args.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
class Control;
}  // namespace TwoDee::UI

namespace UI {

// The colours of the containers and their makers.
namespace MenuColours {
extern const qon::Colour kMenuBlue;       // (0, 120, 240, 255)
extern const qon::Colour kMenuDarkBlue;   // (0, 29, 58, 255)
extern const qon::Colour kSlotGreen;      // (2, 255, 14, 255)
extern const qon::Colour kHalfSlotGreen;  // the same at alpha 128/255
extern const qon::Colour kSlotGrey;       // (0.16, 0.16, 0.16, 1)
extern const qon::Colour kTransparent;
}  // namespace MenuColours

class ButtonContainer {
 public:
  enum Anchor : int32_t {
    kTopLeft = 0,
    kTopRight = 1,     // x is the right edge
    kBottomLeft = 2,   // y is the bottom edge
    kBottomRight = 3,
    kBottomCentre = 4,
  };

  struct Item {
    TwoDee::UI::Button* control = nullptr;
    bool caption = false;  // shows a caption: its record is a caption record
  };

  ButtonContainer() = default;
  ~ButtonContainer() = default;  // the tree belongs to the menu's root; Destroy takes it down
  ButtonContainer(const ButtonContainer&) = delete;
  ButtonContainer& operator=(const ButtonContainer&) = delete;

  // A live container is destroyed first. The background is not focusable:
  // menus switch it themselves.
  void Init(TwoDee::UI::Control* parent, const qon::Colour& focusedBackground, const qon::Colour& caption,
            const qon::Colour& focusedCaption, int32_t margin);
  void AddItem(const Item& item);
  void AddDecoration(TwoDee::UI::Button* decoration);
  // Sizes and places the container; the records go to MenuTask::AddLayouts.
  // Anchors other than 0-4 place it as 0.
  qon::Array<MenuTask::LayoutRecord> Layout(float x, float y, int32_t anchor);
  void SetDecorationsVisible(bool visible);
  void Destroy();  // when live: the background's tree goes, with the items and decorations

  bool IsLive() const { return focusHook_ != nullptr; }
  TwoDee::UI::Button* GetBackground() const { return background_; }
  uint32_t GetItemCount() const { return items_.Count(); }
  const Item& GetItem(uint32_t i) const { return items_[i]; }
  uint32_t GetDecorationCount() const { return decorations_.Count(); }
  TwoDee::UI::Button* GetDecoration(uint32_t i) const { return decorations_[i]; }

 private:
  void OnFocusChanged(const TwoDee::UI::ControlEventArgs& args);

  TwoDee::UI::Button* background_ = nullptr;
  qon::Array<Item> items_;
  qon::Array<TwoDee::UI::Button*> decorations_;
  TwoDee::UI::ControlEvent<const TwoDee::UI::ControlEventArgs&>::Handler* focusHook_ = nullptr;
  qon::Colour captionColour_;
  qon::Colour focusedCaptionColour_;
  int32_t margin_ = 0;
};

// The focus-changed handler of the save and load menus' slot rows: a row that
// gains focus plays "UI_Highlight_LoadGameText". Attach subscribes it.
void PlaySlotHighlightSound(const TwoDee::UI::ControlEventArgs& args);
void AttachSlotHighlightSound(TwoDee::UI::Control* control);

}  // namespace UI
