#pragma once
// UI::InventoryUIWidget: the overlay's inventory panel. A strip across the
// bottom of the room picture slides up (150 ms) to show the current
// character's items two rows of five at a time, with buttons to scroll by a
// row, mirrors of the classic inventory's two arrow verbs and an options
// button. The tab above its left end opens and closes it; the tab fades in by
// itself when a new item arrives and fades out two seconds after the panel
// closed. With the classic verb bar and the remastered art the same panel
// is a 3 x 2 grid inside the verb bar that only shows the items (the engine
// takes the clicks there).
//
// The overlay drives it: its inventory step calls AssignItems, UpdateArrows
// and ApplySprites every frame, its widget pass calls Update. Slots keep the
// list index of their entry, never a pointer into the overlay's list (the
// list is rebuilt into the other of two arrays). Main thread only.

#include <cstdint>

#include "runtime/array.h"
#include "runtime/countdown_timer.h"
#include "runtime/vector2.h"
#include "ui/overlay/overlay_sprites.h"
#include "ui/overlay/overlay_widgets.h"

namespace UI {

struct InventoryItem;

// An item slot (and the tab's two pictures).
class InventoryUIItemButton : public OverlayUIButton {
 public:
  static InventoryUIItemButton* Create(VraskOverlay* overlay);

  void SetSelectedImage(const qon::ResourceHandle& image) { selectedImage_ = image; }
  void SetSelected(bool selected) { selected_ = selected; }
  bool IsSelected() const { return selected_; }
  void SetItemIndex(int32_t index) { itemIndex_ = index; }
  int32_t GetItemIndex() const { return itemIndex_; }  // -1: an empty slot

 protected:
  InventoryUIItemButton() { iconScale_ = 0.7f; }
  void OnDraw(TwoDee::SpriteBuffer* buffer) override;

 private:
  bool selected_ = false;
  qon::ResourceHandle selectedImage_;
  int32_t itemIndex_ = -1;
};

class InventoryUIWidget : public OverlayUIWidget {
 public:
  static constexpr int kSlots = 10;
  static constexpr float kPanelHeight = 242.0f;
  static constexpr float kVerbBarHeight = 185.0f;
  enum TabState : int32_t {
    kTabBuilt = 0, kTabOpen = 1, kTabHolding = 2, kTabHover = 3, kTabNewItem = 4, kTabIdle = 5, kTabVerbBar = 6,
    kTabRecording = 7,
  };
  // Row flags: top row, bottom row, an item slot (bit 4 has no reader).
  static constexpr uint32_t kTopRow = 1, kBottomRow = 2, kOtherRowFlag = 4, kItemSlot = 8;

  static InventoryUIWidget* Create() { return new InventoryUIWidget(); }

  bool IsFocusable() const override { return false; }
  void Attach(VraskOverlay* overlay, TwoDee::UI::Control* parent);  // children, handlers, Build
  void Build() override;
  void Update(uint32_t ms) override;

  // --- The tab ---
  void SetTabState(int32_t state);
  int32_t GetTabState() const { return tabState_; }
  void UpdateTab(uint32_t ms);
  void UpdateTabHover();  // the pointer over the tab and over the open panel; once per frame
  // --- Layout ---
  void Layout(float openFraction);
  void LayoutVerbBar();
  void Hide();
  // --- The overlay's inventory step ---
  void AssignItems(const qon::Array<InventoryItem>& entries);
  void UpdateArrows();
  void ApplySprites();
  // --- Queries and small operations ---
  int32_t GetHoveredItemIndex() const;  // the list index of the focused slot's item, -1
  int32_t GetHoveredArrow() const;      // 1 the classic up arrow focused, 2 the down arrow, 0
  bool HasFocusedControl() const;
  bool NoButtonFocused() const;         // none of tab, page buttons (enabled), options focused
  void FocusDefault();
  void Scroll(int32_t rows);
  void SetStyle(int32_t style);         // the classic style value 1-3
  void MoveCursorToFocus();
  void ClearSelection();
  void SetHeldItem(int32_t object, const qon::ResourceHandle& icon);
  int32_t GetHeldObject() const { return heldObject_; }
  const qon::ResourceHandle& GetHeldIcon() const { return heldIcon_; }
  void SetSelectedIndex(int32_t index) { selectedIndex_ = index; }
  int32_t GetSelectedIndex() const { return selectedIndex_; }
  void ClearOpenTimer() { openTimer_.Clear(); }
  void StartOpenTimer(uint32_t ms) { openTimer_.Start(ms); }
  bool IsOpenTimerRunning() const { return openTimer_.IsActive() && !openTimer_.IsExpired(); }
  void SetCloseOnLeaveArmed(bool armed) { closeOnLeaveArmed_ = armed; }
  bool IsCloseOnLeaveArmed() const { return closeOnLeaveArmed_; }
  void SetSavedCursor(qon::Vector2 cursor) { savedCursor_ = cursor; }
  qon::Vector2 GetSavedCursor() const { return savedCursor_; }
  int32_t GetScrollRow() const { return scrollRow_; }
  int32_t GetMaxScrollRow() const { return maxScrollRow_; }
  int32_t GetStyle() const { return style_; }
  // The hover triangle of a tab rectangle (edges included).
  static bool IsInTabTriangle(const TwoDee::Rect& tab, float x, float y);

  // --- Children (read by the overlay's drawing and tests) ---
  OverlayUIButton* GetTab() const { return tabButton_; }
  OverlayUIButton* GetSeam() const { return tabSeam_; }
  InventoryUIItemButton* GetSlot(int i) const { return slotButtons_[i]; }
  OverlayUIButton* GetPageUp() const { return pageUp_; }
  OverlayUIButton* GetPageDown() const { return pageDown_; }
  OverlayUIButton* GetClassicUpArrow() const { return classicUp_; }
  OverlayUIButton* GetClassicDownArrow() const { return classicDown_; }
  OverlayUIButton* GetOptionsButton() const { return options_; }
  InventoryUIItemButton* GetTabOpenIcon() const { return tabOpenIcon_; }
  InventoryUIItemButton* GetTabCloseIcon() const { return tabCloseIcon_; }

 protected:
  InventoryUIWidget() = default;
  void OnDraw(TwoDee::SpriteBuffer* buffer) override;

 private:
  struct StyleSprites {
    SpritePair tab, background, slotBackground, pageUp, pageDown, openIcon, closeIcon, options;
  };

  void EnterTabState(int32_t state);  // without SetTabState's guards
  bool IsRecording() const;
  bool IsTouch() const;
  bool IsVerbBarMode() const;
  bool IsClassicArt() const;
  void OnTabClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnTabMouse(const TwoDee::UI::MouseEventArgs& args);
  void OnPageButton(const TwoDee::UI::ControlEventArgs& args);
  void OnOptionsClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnPanelPad(TwoDee::UI::PadEventArgs& args);
  void OnNothing(const TwoDee::UI::ControlEventArgs&) {}
  // A child's rectangle inside a group of the panel, in scaled units.
  void PlaceInGroup(TwoDee::UI::Control* child, float groupX, float groupY, float x, float y, float width,
                    float height);

  InventoryUIItemButton* slotButtons_[kSlots] = {};
  InventoryUIItemButton* tabOpenIcon_ = nullptr;
  InventoryUIItemButton* tabCloseIcon_ = nullptr;
  OverlayUIButton* tabButton_ = nullptr;
  OverlayUIButton* tabSeam_ = nullptr;
  OverlayUIButton* pageUp_ = nullptr;
  OverlayUIButton* pageDown_ = nullptr;
  OverlayUIButton* classicUp_ = nullptr;
  OverlayUIButton* classicDown_ = nullptr;
  OverlayUIButton* options_ = nullptr;
  StyleSprites styleSprites_[3];
  qon::ResourceHandle classicSlotBackground_;
  SpritePair slotHighlight_, openHoverIcon_, closeHoverIcon_;
  qon::ResourceHandle slotDisabled_, slotSelected_;
  qon::CountdownTimer openTimer_;
  qon::CountdownTimer tabTimer_;
  qon::Vector2 savedCursor_;
  int32_t selectedIndex_ = -1;
  int32_t heldObject_ = 0;
  qon::ResourceHandle heldIcon_;
  int32_t style_ = 0;
  int32_t tabState_ = kTabBuilt;
  int32_t scrollRow_ = 0;
  int32_t maxScrollRow_ = 0;
  bool closeOnLeaveArmed_ = false;
};

}  // namespace UI
