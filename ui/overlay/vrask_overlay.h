#pragma once
// UI::VraskOverlay, least version: the classic verb-bar interface and nothing
// more. Its frame logic applies the frame's input (the input controller's
// ApplyToOverlay), keeps the cursor inside the play area, puts the classic
// engine's mouse under the cursor in room units and turns the primary and
// secondary click requests into the engine's two mouse buttons. It draws
// nothing: in the verb-bar interface the classic picture carries its own
// cursor. The wheel, the inventory, the widgets, hotspot snapping and the
// mouse wheel's verb cycling come with the full overlay.

#include <cstdint>

#include "game/tasks/ui_task_interfaces.h"

class GameInputController;

namespace UI {

class VraskOverlay : public GameplayOverlay {
 public:
  // Control-mode bits of the look.
  static constexpr uint32_t kVerbBarMode = 0x08;
  static constexpr uint32_t kClassicArt = 0x40;
  static constexpr uint32_t kRemasteredArt = 0x80;

  explicit VraskOverlay(GameInputController* input);

  // Task
  int32_t Start() override;
  int32_t Update(uint32_t ms) override;

  // GameplayOverlay
  void UpdateInteraction(uint32_t ms) override;
  void CloseWheelAndInventory(bool) override {}
  bool IsWheelOpen() override { return false; }
  void Draw() override {}
  void ClearSpriteBuffer() override {}
  void SetPlayArea(float left, float top, float right, float bottom, float playLeft, float playTop, float playRight,
                   float playBottom) override;
  uint32_t GetControlMode() override;
  void ClampToPlayArea(float* x, float* y) override;
  bool MoveCursorToMouse(float x, float y, bool force) override;
  bool MoveCursorByStick(float x, float y, float seconds) override;
  bool SnapCursorToHotspot(float, float, float) override { return false; }
  void SetCursor(float x, float y) override;
  void SetCursorIfChanged(float x, float y) override;
  void GetCursorPosition(float* x, float* y) override { *x = cursorX_, *y = cursorY_; }
  void PostRequest(uint32_t bits) override;
  uint32_t GetRequests() override { return requests_; }
  void AddRefreshBits(uint32_t bits) override { refresh_ |= bits; }
  bool HasCursorItem() override { return false; }
  bool IsCancelShown() override { return false; }
  bool IsInventoryOpen() override { return false; }
  void SetInventoryOpen(bool open, bool deferred) override;
  void SetWheelOpen(bool open, bool deferred) override;
  bool IsInteractionEnabled() override;
  void OnMouseWheel(int32_t) override {}
  int32_t GetHoveredObject() override { return 0; }
  void SetStyle(int32_t style) override { style_ = style; }

  // The engine link.
  void ScreenToClassic(float x, float y, float* classicX, float* classicY);
  void WriteMousePosition();
  void WriteMouseButtons(uint32_t requests);

 private:
  struct Area {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
  };

  GameInputController* input_;
  float cursorX_ = 0.0f, cursorY_ = 0.0f;
  float lastCursorX_ = 0.0f, lastCursorY_ = 0.0f;
  Area dialogArea_;  // the whole screen
  Area freeArea_;    // the room picture
  uint32_t requests_ = 0;
  uint32_t tickFlags_ = 0;
  uint32_t refresh_ = 0;
  int32_t style_ = 0;
};

}  // namespace UI
