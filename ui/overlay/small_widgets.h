#pragma once
// The overlay's three small widgets:
//   UI::CancelUIWidget     "MENU_CANCEL" with the cancel input's icon at the
//                          bottom right while an item is held (mouse or pad);
//   UI::ArtUnlockUIWidget  an icon and "MENU_ART_UNLOCKED" centred at the top
//                          while Show's time runs, fading in and out;
//   UI::PauseBtnUIWidget   a 72 x 72 button at the top right for touch play
//                          (or the accessibility switch); a click is the back
//                          action.
// Main thread only.

#include <cstdint>
#include <string>

#include "runtime/countdown_timer.h"
#include "ui/overlay/overlay_sprites.h"
#include "ui/overlay/overlay_widgets.h"

namespace UI {

class CancelUIWidget : public OverlayUIButton {
 public:
  static CancelUIWidget* Create(VraskOverlay* overlay);
  void Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent);
  void Build() override;
  void Update(uint32_t ms) override;
  bool IsShown();
  OverlayUIButton* GetHintIcon() const { return hintIcon_; }
  OverlayUIButton* GetLabel() const { return label_; }

 protected:
  CancelUIWidget() = default;

 private:
  qon::ResourceHandle mouseIcon_;
  qon::ResourceHandle padIcon_;
  OverlayUIButton* label_ = nullptr;
  OverlayUIButton* hintIcon_ = nullptr;
};

class ArtUnlockUIWidget : public OverlayUIButton {
 public:
  static ArtUnlockUIWidget* Create(VraskOverlay* overlay);
  void Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent);
  void Build() override;
  void Update(uint32_t ms) override;
  // Shows the notice for ms milliseconds with text (null or empty: the
  // localized "MENU_ART_UNLOCKED").
  void Show(uint32_t ms, const char* text);
  OverlayUIButton* GetLabel() const { return label_; }

 protected:
  ArtUnlockUIWidget() = default;

 private:
  OverlayUIButton* label_ = nullptr;
  qon::CountdownTimer showTimer_;
  std::string text_;
};

class PauseBtnUIWidget : public OverlayUIButton {
 public:
  static constexpr float kSize = 72.0f;
  static PauseBtnUIWidget* Create(VraskOverlay* overlay);
  void Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent);
  void Build() override;
  void Update(uint32_t ms) override;
  void SetStyle(int32_t style) override;  // 1-3; other values leave it
  int32_t GetStyle() const { return style_; }

 protected:
  PauseBtnUIWidget() = default;

 private:
  void OnClicked(const TwoDee::UI::ControlEventArgs& args);

  int32_t style_ = 0;
  SpritePair slotBackgrounds_[3];
  SpritePair optionsIcons_[3];
  SpritePair highlight_;
  qon::ResourceHandle pauseIcon_;
};

}  // namespace UI
