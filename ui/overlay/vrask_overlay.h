#pragma once
// UI::VraskOverlay: the remastered interface laid over the classic game. It
// keeps its own cursor in screen pixels and is the only road by which the
// player's pointer reaches the classic engine: the engine's mouse position
// and latched buttons are written from it every frame, and everything else
// (verbs, objects, inventory items, arrows) goes as simulated clicks on the
// classic command ring. Over that it shows the radial verb wheel, the
// inventory panel with its tab, the classic verb bar of the remastered look,
// the cancel hint, the pause button, the art-unlock notice, the cursor and
// the sentence label.
//
// The control-mode word every part consults: low five bits 1 free cursor,
// 2 inventory open, 4 wheel open, 8 classic verb bar, 16 interaction blocked;
// 32 an item held; 0x40 classic art, 0x80 remastered art.
//
// Files: vrask_overlay.cpp (life cycle, control mode, requests, closing,
// the frame), overlay_start.cpp (start-up, configuration, fonts),
// overlay_link.cpp (cursor, flick, coordinate mapping, the engine's mouse,
// the classic tick and messages, verb commands), verb_wheel.cpp,
// inventory_model.cpp, overlay_drawing.cpp. Main thread only; the classic
// engine runs on its fiber between frames and is read only through its
// latest frame snapshot.

#include <cstdint>
#include <memory>

#include "game/tasks/ui_task_interfaces.h"
#include "runtime/array.h"
#include "runtime/countdown_timer.h"
#include "runtime/resource_handle.h"
#include "runtime/sorted_map.h"
#include "runtime/stopwatch.h"
#include "runtime/vector2.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_sprites.h"

class GameInputController;
class InputControllerHost;

namespace vrask {
class ClassicFrameSnapshot;
}

namespace TwoDee {
class SpriteBuffer;
namespace Text {
class SpriteFont;
}
}  // namespace TwoDee

namespace UI {

class ArtUnlockUIWidget;
class CancelUIWidget;
class ClassicUIWidget;
class InventoryUIWidget;
class PauseBtnUIWidget;

// One entry of the overlay's copy of the current character's inventory.
struct InventoryItem {
  int32_t object = 0;   // the classic object carried
  int32_t itemKey = 0;  // the object standing for it: icons, table row, the classic slot's picture; 0 none
};

class VraskOverlay : public GameplayOverlay {
 public:
  // --- Control-mode bits ---
  static constexpr uint32_t kFreeCursor = 0x01;
  static constexpr uint32_t kInventoryOpenMode = 0x02;
  static constexpr uint32_t kWheelOpenMode = 0x04;
  static constexpr uint32_t kVerbBarMode = 0x08;
  static constexpr uint32_t kInteractionBlocked = 0x10;
  static constexpr uint32_t kItemHeld = 0x20;
  static constexpr uint32_t kClassicArt = 0x40;
  static constexpr uint32_t kRemasteredArt = 0x80;
  static constexpr uint32_t kInteractionMask = 0x1F;

  // --- Request bits (cleared at the end of every frame) ---
  static constexpr uint32_t kRequestPrimary = 0x1;
  static constexpr uint32_t kRequestSecondary = 0x2;
  static constexpr uint32_t kRequestHeldItemClick = 0x8;
  static constexpr uint32_t kRequestCancel = 0x10;
  static constexpr uint32_t kRequestWheelDefault = 0x20;
  static constexpr uint32_t kRequestWheelNone = 0x40;
  static constexpr uint32_t kRequestWheelBack = 0x80;
  static constexpr uint32_t kRequestWheelForward = 0x100;
  static constexpr uint32_t kRequestOpenWheel = 0x800;
  static constexpr uint32_t kRequestExecute = 0x1000;
  static constexpr uint32_t kRequestCloseWheel = 0x2000;
  static constexpr uint32_t kRequestOpenInventory = 0x4000;
  static constexpr uint32_t kRequestInventoryClick = 0x8000;
  static constexpr uint32_t kRequestCloseInventory = 0x10000;
  static constexpr uint32_t kRequestPreviousItem = 0x20000;
  static constexpr uint32_t kRequestNextItem = 0x40000;

  // --- Tick flags (work for the next classic tick) ---
  static constexpr uint32_t kBusyThisTick = 0x02;  // something reached the engine this tick
  static constexpr uint32_t kResetPending = 0x04;
  static constexpr uint32_t kHoverItemPending = 0x08;
  static constexpr uint32_t kHoverArrowPending = 0x10;
  static constexpr uint32_t kClickArrowPending = 0x20;
  static constexpr uint32_t kHeldItemClickPending = 0x40;

  // --- The wheel ---
  static constexpr int kWheelSlots = 9;          // slot k is classic verb 2 + k
  static constexpr float kWheelClosed = -0.3f;   // the clock of a closed, faded wheel
  static const char* const kVerbKeys[kWheelSlots];  // "VERB_OPEN" ... "VERB_TALK_TO"
  static int32_t SlotVerb(int slot) { return 2 + slot; }

  // host: what the overlay asks of the Game besides the input controller's
  // host; either may be null (tests), and then the quiet answers hold.
  VraskOverlay(GameInputController* input, OverlayHost* host);
  ~VraskOverlay() override;

  // --- Task ---
  int32_t Start() override;               // sprites, tables, context and widgets; 1 without a bundle it needs
  const char* GetMissingBundle() override { return missingBundle_; }
  int32_t Update(uint32_t ms) override;   // the widgets; the wheel's keep rule
  void Stop() override;

  // --- The frame (GameplayOverlay) ---
  void UpdateInteraction(uint32_t ms) override;
  void Draw() override;                   // AddFrameSprites, then the overlay's buffer drawn
  void AddFrameSprites();                 // the frame's widgets, wheel, compass and cursor into the buffer
  // The classic picture draws its own cursor and the overlay none: in the
  // verb bar with the classic art, and while the classic picture covers at
  // least half of a cross-fade into or out of that look.
  bool IsClassicCursorShown(uint32_t mode);
  static constexpr float kClassicCursorPictureWeight = 0.5f;
  void ClearSpriteBuffer() override;
  void SetPlayArea(float left, float top, float right, float bottom, float playLeft, float playTop, float playRight,
                   float playBottom) override;
  TwoDee::UI::Context* GetUiContext() override { return uiContext_; }

  // --- Queries ---
  uint32_t GetControlMode() override;
  bool IsWheelOpen() override { return wheelOpen_; }
  bool IsInventoryOpen() override { return inventoryOpen_; }
  bool IsInteractionEnabled() override;
  bool IsCancelShown() override;
  bool HasCursorItem() override;
  void GetCursorPosition(float* x, float* y) override { *x = cursor_.x, *y = cursor_.y; }
  int32_t GetHoveredObject() override;
  bool IsHoverCurrent() override;  // the latest pass's engine mouse is the cursor's point
  uint32_t GetRequests() override { return requests_; }

  // --- Requests and closing ---
  void PostRequest(uint32_t bits) override;  // 4 alone: a held-item click at the next classic tick
  void AddRefreshBits(uint32_t bits) override { tickFlags_ |= bits; }
  void SetWheelOpen(bool open, bool deferred) override;
  void SetInventoryOpen(bool open, bool deferred) override;
  void CloseWheelAndInventory(bool deferred) override;
  void CloseAllAndHoldInput() override;
  void CloseAllAndStopGraceTimer() override;
  void CloseAllAndClearSentence() override;

  // --- Cursor (screen pixels) ---
  void ClampToPlayArea(float* x, float* y) override;
  void SetCursor(float x, float y) override;
  void SetCursorIfChanged(float x, float y) override;
  bool MoveCursorToMouse(float x, float y, bool force) override;
  bool MoveCursorByStick(float x, float y, float seconds) override;
  // The stick's flick: the cursor jumps to the nearest hotspot in a 60-degree
  // cone; at most one jump per half second. The third argument is not used.
  bool SnapCursorToHotspot(float dx, float dy, float unused) override;

  // --- The engine link ---
  void OnClassicTick() override;
  void OnClassicEventMessage(const uint8_t* payload) override;
  void OnVerbHighlight(int32_t verb, int32_t state) override;
  void OnMouseWheel(int32_t delta) override;
  void SetStyle(int32_t style) override;
  qon::Vector2 ClassicToScreen(float x, float y);  // a room point to the screen
  qon::Vector2 ScreenToClassic(float x, float y);  // a screen point to the engine's view, clamped into it
  bool IsClassicPointInView(float x, float y);     // a room point
  void EngineMousePoint(int* x, int* y);  // where the cursor puts the engine's mouse
  void WriteMousePosition();  // not while a room click the wheel posted waits for the engine
  void WriteMouseButtons(uint32_t requests);
  void PostRoomClick(int32_t object);  // command 5, its run awaited with the engine's mouse held
  bool IsRoomClickWaiting();           // posted, not yet run nor dropped
  void CycleVerb(int32_t delta);
  bool SelectVerb(int32_t verbId);  // command 3 with the verb's slot; false when the engine lacks the verb
  void ResetSelection();            // the selection dropped: command 2 and the fail sound
  void UpdateHeldItemCursor();

  // --- The verb wheel (verb_wheel.cpp) ---
  void UpdateVerbWheel(float seconds);
  int32_t VerbWheelHitTest(qon::Vector2 point) const;   // the offered slot under a point, -1 none
  int32_t GetHighlightedVerbPosition(qon::Vector2* out) const;  // ordinal of the highlighted slot, -1
  uint32_t ComputeVerbMask(int32_t object, int32_t kind);  // verb bits 2-10 for the wheel's object
  void BuildWheelLabel(char* out, uint32_t size);

  // --- The inventory (inventory_model.cpp) ---
  void UpdateInventory(float seconds);
  void SyncInventoryFromEngine();
  void SelectInventoryItem(int32_t index);
  void UseHeldItemOn(int32_t index);
  int32_t GetItemOnItemVerb(int32_t heldObject, int32_t targetKey);
  int32_t CycleInventoryIndex(int32_t start, int32_t step) const;
  int32_t FindInventoryIndex(int32_t object) const;
  void ParkClassicMouse();
  const qon::Array<InventoryItem>& GetInventoryEntries() const { return entries_; }
  const InventoryItem* GetInventoryEntry(int32_t index) const;  // null outside the list

  // --- Drawing (overlay_drawing.cpp) ---
  // The classic sentence as the label and the verb bar show it; null when none.
  const char* BuildSentenceLine(bool full);

  // --- What the widgets read ---
  OverlayHost* GetHost() const { return host_; }
  InputControllerHost* GetInputHost() const;
  uint32_t GetInputMode() const;  // 0x02 mouse, 0x20 pad, 0x40 touch, 0x80 a finger down
  float GetUiScale() const { return uiScale_; }
  const qon::ResourceHandle& GetSentenceFont() const { return sentenceFont_; }
  const qon::ResourceHandle& GetLabelFont() const { return labelFont_; }
  const SpritePair& GetSentenceBackground() const { return sentenceBackgrounds_[sentenceStyle_]; }
  bool IsInteractionAllowed() const { return interactionAllowed_; }
  uint32_t GetTickFlags() const { return tickFlags_; }
  bool IsGraceTimerActive() const { return graceTimer_.IsActive(); }
  InventoryUIWidget* GetInventoryWidget() const { return inventoryWidget_; }
  ClassicUIWidget* GetVerbBarWidget() const { return verbBarWidget_; }
  ArtUnlockUIWidget* GetArtUnlockWidget() const { return artUnlockWidget_; }
  PauseBtnUIWidget* GetPauseWidget() const { return pauseWidget_; }
  CancelUIWidget* GetCancelWidget() const { return cancelWidget_; }
  const qon::ResourceHandle& GetInventoryBundle() const { return inventoryBundle_; }
  const qon::ResourceHandle& GetInventoryUncompressedBundle() const { return inventoryUncompressedBundle_; }
  void ReplaceRequests(uint32_t requests) { requests_ = requests; }  // the tab's and the options' clicks
  void AddTickFlags(uint32_t flags) { tickFlags_ |= flags; }
  // The latest classic frame snapshot; null before the engine has filled one.
  static const vrask::ClassicFrameSnapshot* Snapshot();
  // The conditions under which the player may act on the classic game at all:
  // gameplay input allowed, verbs on show, no cutscene (or the grace timer
  // running) and no dialogue choices.
  bool CanPlayerAct();

  // --- Read by tests ---
  bool IsWheelOpenFlag() const { return wheelOpen_; }
  float GetWheelClock() const { return wheelClock_; }
  int32_t GetWheelObject() const { return wheelObject_; }
  uint32_t GetWheelSlotMask() const { return wheelSlotMask_; }
  int32_t GetWheelHighlight() const { return wheelHighlight_; }
  int32_t GetWheelDefault() const { return wheelDefault_; }
  float GetWheelRadius() const { return wheelRadius_; }
  float GetWheelSectorAngle() const { return wheelSectorAngle_; }
  float GetWheelStartAngle() const { return wheelStartAngle_; }
  qon::Vector2 GetWheelCentre() const { return wheelCentre_; }
  float GetCompassAngle() const { return compassSprites_.angle; }
  int32_t GetHoveredInventoryIndex() const { return hoveredInventoryIndex_; }
  int32_t GetInventoryArrow() const { return inventoryArrow_; }
  qon::Vector2 GetLastCursor() const { return lastCursor_; }
  // The sentence label's bubble (its background) as the last frame drew it,
  // window pixels; width 0 when that frame drew none.
  OverlayRect GetDrawnSentenceLabel() const { return drawnSentenceLabel_; }
  qon::Vector2 GetLastMousePosition() const { return lastMousePosition_; }
  qon::Stopwatch& GetFlickStopwatch() { return flickStopwatch_; }
  const qon::ResourceHandle& GetVerbSprite(int32_t style, int32_t slot, bool lowRes) const;
  const qon::ResourceHandle& GetCancelSprite(int32_t style, bool lowRes) const;
  const qon::ResourceHandle& GetVerbTable() const { return verbTable_; }
  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return spriteBuffer_.get(); }
  int32_t GetVerbStyle() const { return verbStyle_; }
  const CursorSpriteSet& GetCursorSprites() const { return cursorSprites_; }

 private:
  struct Area {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
  };

  // Start (overlay_start.cpp).
  void ReloadFonts();
  void LoadVerbSprites(const qon::ResourceHandle& bundle, int32_t slots);
  void LoadSentenceBackgrounds(const qon::ResourceHandle& bundle);
  void LoadInventoryIcons();

  // Closing (vrask_overlay.cpp).
  void CloseAll();

  // The wheel (verb_wheel.cpp).
  int32_t CurrentWheelObject(int32_t* kind);
  void OpenWheel(int32_t object, int32_t kind);
  void ComputeWheelGeometry();
  void UpdateWheelHighlightByPad(float seconds);

  // Drawing (overlay_drawing.cpp).
  void DrawCursor();
  void DrawCursorSprite(const CursorSpriteSet& set);
  void DrawHeldItemCursor();
  void DrawWheel();
  void DrawCompass();
  bool HasHeldItemCursor();
  void DrawWheelLabel(float x, float y, float width, float height, uint32_t flags, const char* text, float alpha);
  void DrawSentenceLabel(float x, float y, float offset, const char* text, float alpha);
  void DrawBubble(float left, float top, float width, float height, const char* text, float layoutWidth,
                  float alpha, float backgroundAlpha);
  bool MeasureBubble(const char* text, float layoutWidth, float* width, float* height);
  // How far a bubble's text keeps from the screen's edges: 2.5 % of the screen
  // and the quarter of the text's size its background reaches out.
  void BubbleMargins(float textWidth, float textHeight, float* mx, float* my) const;
  // Whether a bubble whose text lies at (left, top), width by height, would
  // cover a talk text drawn over the room (its background included).
  bool CoversTalkText(float left, float top, float width, float height);
  bool IsSentenceLabelShown();

  // The engine link (overlay_link.cpp).
  void UpdateGraceTimer(const vrask::ClassicFrameSnapshot& snapshot);
  void RefreshVerbBar(const vrask::ClassicFrameSnapshot& snapshot);
  float SceneCamera(const vrask::ClassicFrameSnapshot* snapshot);  // the left edge the shown picture uses
  bool IsDialogShowing() const;
  bool IsZindleActive() const;
  bool IsClassicShown() const;
  bool IsEgoWalking() const;

  // --- Fields, in the order of the description above ---
  TwoDee::UI::Context* uiContext_ = nullptr;  // Start to Stop
  GameInputController* input_;
  OverlayHost* host_;
  bool wheelOpen_ = false;
  bool inventoryOpen_ = false;
  bool interactionAllowed_ = false;
  float uiScale_ = -1.0f;  // the first play-area update loads the fonts
  Area dialogArea_;        // the whole screen
  Area freeArea_;          // the room picture
  qon::ResourceHandle verbTable_;  // "hints/objects.table.csv"
  int32_t sentenceStyle_ = 0;
  SpritePair sentenceBackgrounds_[3];
  std::unique_ptr<TwoDee::SpriteBuffer> spriteBuffer_;
  qon::ResourceHandle sentenceFont_;
  qon::ResourceHandle labelFont_;
  qon::Vector2 cursor_;
  qon::Vector2 lastCursor_;
  qon::Vector2 lastMousePosition_;
  OverlayRect drawnSentenceLabel_;
  uint32_t requests_ = 0;
  uint32_t tickFlags_ = 0;
  qon::ResourceHandle cursorBundle_;
  const char* missingBundle_ = "";  // the first bundle Start could not load
  qon::Stopwatch flickStopwatch_{qon::Stopwatch::kRealTime};
  CursorSpriteSet compassSprites_;
  CursorSpriteSet cursorSprites_;
  CursorSpriteSet hoverCursorSprites_;
  CursorSpriteSet heldItemSprites_[2];  // nothing fills them
  // The wheel.
  float wheelClock_ = kWheelClosed;
  int32_t wheelObject_ = 0;
  uint32_t wheelSlotMask_ = 0;
  int32_t wheelHighlight_ = -1;
  int32_t wheelDefault_ = -1;
  int32_t wheelVerbCount_ = 0;
  qon::Vector2 wheelCentre_;
  float wheelStartAngle_ = 0.0f;
  float wheelSectorAngle_ = 0.72f;
  float wheelRadius_ = 95.0f;
  float wheelPadTimer_ = 0.0f;
  bool roomClickWaiting_ = false;  // the wheel's room click has not run yet
  uint32_t roomClickAwaited_ = 0;  // the engine's count of room clicks run once it has
  // Verb and cancel sprites: {high, low, -, -} per style and slot.
  int32_t verbSlotCount_ = 0;
  int32_t verbStyle_ = 0;
  qon::Array<SpriteSet4> verbSprites_[3];
  SpriteSet4 cancelSprites_[3];
  qon::ResourceHandle inventoryBundle_;
  qon::ResourceHandle inventoryUncompressedBundle_;
  InventoryUIWidget* inventoryWidget_ = nullptr;  // owned by the control tree
  // The inventory model: the two lists and key maps swap on every rebuild.
  qon::Array<InventoryItem> entries_;
  qon::Array<InventoryItem> previousEntries_;
  qon::SortedMap<int32_t, int32_t> keyIndex_;
  qon::SortedMap<int32_t, int32_t> previousKeyIndex_;
  int32_t hoveredInventoryIndex_ = -1;
  int32_t inventoryArrow_ = 0;  // 1 up, 2 down
  qon::CountdownTimer graceTimer_;
  ClassicUIWidget* verbBarWidget_ = nullptr;
  ArtUnlockUIWidget* artUnlockWidget_ = nullptr;
  PauseBtnUIWidget* pauseWidget_ = nullptr;
  CancelUIWidget* cancelWidget_ = nullptr;
  char sentenceText_[256] = {};
};

}  // namespace UI
