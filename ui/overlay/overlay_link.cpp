#include "ui/overlay/vrask_overlay.h"

// The overlay's link to the classic engine. Sections: the cursor, the flick,
// screen and classic coordinates, the engine's mouse, the classic tick and
// messages, verb commands, the held item and the style.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "runtime/byte_order.h"
#include "scene/scene.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/small_widgets.h"

namespace UI {

namespace {

constexpr int kPrimary = 1;  // the engine's mouse buttons
constexpr int kSecondary = 2;
constexpr double kFlickSpacingSeconds = 0.5;
constexpr float kFlickCone = 0.5f;  // cosine of 60 degrees
constexpr float kCandidateFractions[3] = {0.4f, 0.15f, 0.85f};

float Clamp(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// A room object's rectangle as the engine's unsigned 16-bit bounds.
struct Bounds {
  float x, y, width, height;
};
Bounds BoundsOf(const vrask::ClassicRoomObject& entry) {
  return {static_cast<float>(static_cast<uint16_t>(entry.x)), static_cast<float>(static_cast<uint16_t>(entry.y)),
          static_cast<float>(static_cast<uint16_t>(entry.width)), static_cast<float>(static_cast<uint16_t>(entry.height))};
}

bool IsPointInRoomObject(float x, float y, const vrask::ClassicRoomObject* entry) {
  if (entry == nullptr) return false;
  const Bounds b = BoundsOf(*entry);
  return x >= b.x && y >= b.y && x <= b.x + b.width && y <= b.y + b.height;
}

}  // namespace

// --- The cursor ---

void VraskOverlay::ClampToPlayArea(float* x, float* y) {
  *x = Clamp(*x, freeArea_.minX, freeArea_.maxX);
  const Area& rows = IsDialogShowing() ? dialogArea_ : freeArea_;
  *y = Clamp(*y, rows.minY, rows.maxY);
}

void VraskOverlay::SetCursor(float x, float y) {
  ClampToPlayArea(&x, &y);
  cursor_ = lastCursor_ = qon::Vector2(x, y);
}

void VraskOverlay::SetCursorIfChanged(float x, float y) {
  if (x == cursor_.x && y == cursor_.y) return;
  SetCursor(x, y);
}

bool VraskOverlay::MoveCursorToMouse(float x, float y, bool force) {
  if (x == cursor_.x && y == cursor_.y && !force) return false;
  SetCursor(x, y);
  lastMousePosition_ = lastCursor_ = cursor_;
  return true;
}

bool VraskOverlay::MoveCursorByStick(float x, float y, float seconds) {
  if (wheelOpen_ || inventoryOpen_) return false;
  // A vector longer than 1 is divided by its squared length.
  const float s = 1.0f / std::max(1.0f, x * x + y * y);
  const float speed = (dialogArea_.maxX - dialogArea_.minX) * (IsZindleActive() ? 0.4f : 0.7f) * seconds;
  cursor_.x = Clamp(cursor_.x + x * s * speed, freeArea_.minX, freeArea_.maxX);
  cursor_.y = Clamp(cursor_.y + y * s * speed, freeArea_.minY, freeArea_.maxY);
  lastCursor_ = cursor_;
  return true;
}

// --- The flick ---

bool VraskOverlay::SnapCursorToHotspot(float dx, float dy, float) {
  if (wheelOpen_ || inventoryOpen_) return false;
  if (flickStopwatch_.GetElapsedSeconds() < kFlickSpacingSeconds) return false;
  flickStopwatch_.Restart();
  // A flick of no length has no direction.
  const qon::Vector2 flick(dx, dy);
  if (flick.Dot(flick) == 0.0f) return false;
  const qon::Vector2 from = cursor_.Add(flick);
  const qon::Vector2 direction = flick.Normalised();
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr || snapshot->RoomObjectCount() == 0) return false;
  const int32_t hoveredObject = snapshot->objectUnderMouse;
  const vrask::ClassicRoomObject* hovered = hoveredObject != 0 ? snapshot->FindRoomObject(hoveredObject) : nullptr;

  float best = std::numeric_limits<float>::max();
  bool found = false;
  qon::Vector2 target;
  for (int i = 0; i < snapshot->RoomObjectCount(); ++i) {
    const vrask::ClassicRoomObject& entry = snapshot->RoomObject(i);
    if (entry.object == hoveredObject || entry.selectable == 0) continue;
    if (hovered != nullptr && strcasecmp(entry.name, hovered->name) == 0) continue;
    const Bounds b = BoundsOf(entry);
    const float y = b.y + b.height * 0.4f;
    float x = b.x + b.width * kCandidateFractions[0];
    // An object that comes later in the engine's table under the hovered one
    // may not be reached through it.
    if (hovered != nullptr && static_cast<uint16_t>(hovered->entry) < static_cast<uint16_t>(entry.entry) &&
        IsPointInRoomObject(x, y, hovered)) {
      continue;
    }
    bool inView = false;
    for (float fraction : kCandidateFractions) {
      x = b.x + b.width * fraction;
      if (IsClassicPointInView(x, y)) {
        inView = true;
        break;
      }
    }
    if (!inView) continue;
    const qon::Vector2 point = ClassicToScreen(x, y);
    const qon::Vector2 toPoint = point.Subtract(from);
    // A hotspot right at the flick's end point has no direction from it.
    if (toPoint.Dot(toPoint) == 0.0f) continue;
    if (direction.Dot(toPoint.Normalised()) <= kFlickCone) continue;
    const float distance = point.DistanceSquared(cursor_);
    if (distance < best) {
      best = distance;
      target = point;
      found = true;
    }
  }
  if (!found) return false;
  target.x = Clamp(target.x, freeArea_.minX, freeArea_.maxX);
  target.y = Clamp(target.y, freeArea_.minY, freeArea_.maxY);
  cursor_ = lastCursor_ = target;
  tickFlags_ |= kBusyThisTick;
  return true;
}

// --- Screen and classic coordinates ---

// The room's left edge as the shown picture has it: the room renderer's eased
// camera in the remastered look, the engine's own camera otherwise (the
// classic picture and the earlier game show that one).
float VraskOverlay::SceneCamera(const vrask::ClassicFrameSnapshot* snapshot) {
  const float engine = snapshot != nullptr ? SceneCameraTarget(*snapshot) : 0.0f;
  InputControllerHost* host = GetInputHost();
  if (host == nullptr || host->IsClassicShown() || host->IsZindleGameActive()) return engine;
  return engine - host->GetClassicCameraLead();
}

namespace {

struct Mapping {
  float screen[4] = {0, 0, 1, 1};
  float view[4] = {0, 0, 1, 1};
};

Mapping ReadMapping(InputControllerHost* host) {
  Mapping m;
  if (host != nullptr) host->GetClassicViewMapping(m.screen, m.view);
  return m;
}

}  // namespace

qon::Vector2 VraskOverlay::ClassicToScreen(float x, float y) {
  const Mapping m = ReadMapping(GetInputHost());
  if (m.view[2] <= 0.0f || m.view[3] <= 0.0f) return {m.screen[0], m.screen[1]};
  const float cam = SceneCamera(Snapshot());
  return {m.screen[0] + (x - cam - m.view[0]) * m.screen[2] / m.view[2],
          m.screen[1] + (y - m.view[1]) * m.screen[3] / m.view[3]};
}

qon::Vector2 VraskOverlay::ScreenToClassic(float x, float y) {
  InputControllerHost* host = GetInputHost();
  const Mapping m = ReadMapping(host);
  if (m.screen[2] <= 0.0f || m.screen[3] <= 0.0f) return {0.0f, 0.0f};
  // While the remastered picture's eased camera catches up with the engine's,
  // a point of the picture lies that much further back in the engine's view.
  float lead = 0.0f;
  if (host != nullptr && !host->IsClassicShown() && !host->IsZindleGameActive()) lead = host->GetClassicCameraLead();
  return {Clamp(m.view[0] + (x - m.screen[0]) * m.view[2] / m.screen[2] - lead, 0.0f, m.view[2] - 1.0f),
          Clamp(m.view[1] + (y - m.screen[1]) * m.view[3] / m.screen[3], 0.0f, m.view[3] - 1.0f)};
}

bool VraskOverlay::IsClassicPointInView(float x, float y) {
  const Mapping m = ReadMapping(GetInputHost());
  const float rx = x - SceneCamera(Snapshot());
  return m.view[0] <= rx && rx <= m.view[0] + m.view[2] && m.view[1] <= y && y <= m.view[1] + m.view[3];
}

// --- The engine's mouse ---

namespace {

// The wheel's room clicks, counted as posted and as the engine runs them (it
// calls back on its fiber after each).
uint32_t g_roomClicksPosted = 0;
uint32_t g_roomClicksRun = 0;

void CountRoomClickRun(int, int) { ++g_roomClicksRun; }

}  // namespace

void VraskOverlay::PostRoomClick(int32_t object) {
  if (!vrask::ClassicCommandRing::Post(vrask::kCmdClickObject, object, &CountRoomClickRun)) return;
  roomClickAwaited_ = ++g_roomClicksPosted;
  roomClickWaiting_ = true;
}

bool VraskOverlay::IsRoomClickWaiting() {
  if (!roomClickWaiting_) return false;
  vrask::ClassicCommandRing::Ring* ring = vrask::ClassicCommandRing::Instance();
  if (ring == nullptr || ring->Pending() == 0) {
    // Run, or dropped with everything queued (a load empties the ring):
    // no room click waits any more.
    g_roomClicksRun = g_roomClicksPosted;
    roomClickWaiting_ = false;
  } else if (static_cast<int32_t>(g_roomClicksRun - roomClickAwaited_) >= 0) {
    roomClickWaiting_ = false;
  }
  return roomClickWaiting_;
}

void VraskOverlay::EngineMousePoint(int* x, int* y) {
  qon::Vector2 p = ScreenToClassic(cursor_.x, cursor_.y);
  if (IsZindleActive()) {
    if (p.x >= 2.0f) p.x -= 2.0f;
    if (p.y >= 7.0f) p.y -= 7.0f;
  }
  *x = static_cast<int>(p.x);
  *y = static_cast<int>(p.y);
}

void VraskOverlay::WriteMousePosition() {
  // The engine's mouse stays where it was while the wheel or the inventory is up.
  if (wheelOpen_ || inventoryOpen_) return;
  // The game's input script finds a room click's object under the engine's
  // mouse, read at the start of each pass; the engine runs the wheel's click
  // at its next wait, which may come after a pass. The mouse stays on the
  // wheel's object until the click has run.
  if (IsRoomClickWaiting()) return;
  int x = 0, y = 0;
  EngineMousePoint(&x, &y);
  vrask::hostSetMousePos(x, y);
}

void VraskOverlay::WriteMouseButtons(uint32_t requests) {
  vrask::HostState& engine = vrask::vraskState().host;
  engine.heldButtons &= ~(kPrimary | kSecondary);
  if (IsDialogShowing()) {
    engine.latchedButtons &= ~(kPrimary | kSecondary);
    return;
  }
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  const bool itemHeld = snapshot != nullptr && snapshot->sentence.preposition != 0;
  if ((GetControlMode() & kVerbBarMode) != 0) {
    if ((requests & kRequestPrimary) != 0) engine.latchedButtons |= kPrimary;
    if ((requests & kRequestSecondary) != 0) engine.latchedButtons |= kSecondary;
  } else if (wheelOpen_) {
    if ((requests & kRequestCancel) != 0) ResetSelection();
    engine.latchedButtons &= ~(kPrimary | kSecondary);
  } else if (inventoryOpen_ || itemHeld) {
    if ((requests & kRequestHeldItemClick) != 0) engine.latchedButtons |= kPrimary;
    if ((requests & kRequestCancel) != 0) ResetSelection();
  } else {
    if ((requests & kRequestPrimary) != 0) engine.latchedButtons |= kPrimary;
    if ((requests & kRequestSecondary) != 0) engine.latchedButtons |= kSecondary;
  }
  engine.heldButtons &= ~(kPrimary | kSecondary);
}

// --- The classic tick and messages ---

void VraskOverlay::UpdateGraceTimer(const vrask::ClassicFrameSnapshot& snapshot) {
  if (graceTimer_.IsActive()) return;
  switch (snapshot.engineRoom) {
    case 11:
      if (snapshot.IsScriptRunning(44) && snapshot.upArrow.id == 103) {
        graceTimer_.Start(3500);
      } else if (snapshot.IsScriptRunning(19) && snapshot.downArrow.id == 104) {
        graceTimer_.Start(2500);
      }
      break;
    case 56:
      if (snapshot.IsScriptRunning(25)) graceTimer_.Start(10000);
      break;
    default:
      break;
  }
}

void VraskOverlay::RefreshVerbBar(const vrask::ClassicFrameSnapshot& snapshot) {
  if (verbBarWidget_ == nullptr) return;
  verbBarWidget_->Recolour(snapshot.Variable(1));
  verbBarWidget_->FollowLanguage(host_ != nullptr ? host_->GetLanguage() : 0);
}

void VraskOverlay::OnClassicTick() {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return;
  interactionAllowed_ = snapshot->Flag(vrask::kFlagUserInput);
  UpdateGraceTimer(*snapshot);
  RefreshVerbBar(*snapshot);
  if (snapshot->sentence.preposition == 0 && inventoryWidget_ != nullptr) inventoryWidget_->ClearSelection();
  tickFlags_ &= ~kBusyThisTick;
  if ((tickFlags_ & kResetPending) != 0 && interactionAllowed_) {
    tickFlags_ &= ~kResetPending;
    ResetSelection();
    tickFlags_ |= kBusyThisTick;
  }
  if ((tickFlags_ & kHoverItemPending) != 0) {
    tickFlags_ &= ~kHoverItemPending;
    if (const InventoryItem* item = GetInventoryEntry(hoveredInventoryIndex_)) {
      vrask::ClassicCommandRing::Post(vrask::kCmdMoveMouseToInventoryItem, (item->itemKey << 16) | item->object,
                                      nullptr);
    }
    tickFlags_ |= kBusyThisTick;
  }
  if ((tickFlags_ & kHoverArrowPending) != 0) {
    tickFlags_ &= ~kHoverArrowPending;
    if (inventoryArrow_ != 0) {
      vrask::ClassicCommandRing::Post(vrask::kCmdMoveMouseToArrow, inventoryArrow_, nullptr);
      tickFlags_ |= kBusyThisTick;
    }
  }
  constexpr uint32_t kEarlierWork = kBusyThisTick | kResetPending | kHoverItemPending | kHoverArrowPending;
  if ((tickFlags_ & kClickArrowPending) != 0 && (tickFlags_ & kEarlierWork) == 0) {
    tickFlags_ &= ~kClickArrowPending;
    if (inventoryArrow_ != 0) vrask::ClassicCommandRing::Post(vrask::kCmdClickArrow, inventoryArrow_, nullptr);
  }
  if ((tickFlags_ & kHeldItemClickPending) != 0) {
    tickFlags_ &= ~kHeldItemClickPending;
    if (inventoryWidget_ != nullptr && inventoryWidget_->GetHeldObject() != 0) {
      requests_ |= kRequestHeldItemClick;
      WriteMouseButtons(requests_);
    }
  }
}

void VraskOverlay::OnClassicEventMessage(const uint8_t* payload) {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (payload == nullptr || snapshot == nullptr) return;
  const int32_t script = qon::LoadLE16(payload);
  const int32_t firstArgument = static_cast<int16_t>(qon::LoadLE16(payload + 2));
  if (script == snapshot->Variable(33)) {
    // The sentence script started for verb 18: the selection is dropped.
    if (firstArgument == 18) tickFlags_ |= kResetPending;
  } else if (script == 136) {
    if (host_ != nullptr) host_->StopSpeechIfPlaying();
  }
}

void VraskOverlay::OnVerbHighlight(int32_t verb, int32_t state) {
  if (verbBarWidget_ != nullptr) verbBarWidget_->Highlight(verb, state);
}

void VraskOverlay::OnMouseWheel(int32_t delta) {
  if (!CanPlayerAct()) return;
  switch (GetControlMode() & kInteractionMask) {
    case kInventoryOpenMode:
      if (inventoryWidget_ != nullptr) inventoryWidget_->Scroll(delta > 0 ? -1 : 1);
      break;
    case kWheelOpenMode:
      break;
    default:
      CycleVerb(delta);
      break;
  }
}

// --- Verb commands ---

bool VraskOverlay::SelectVerb(int32_t verbId) {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return false;
  int count = 0;
  const vrask::ClassicVerbEntry* verbs = snapshot->Verbs(&count);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int32_t>(verbs[i].id) != verbId) continue;
    vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, static_cast<int>(verbs[i].slot), nullptr);
    return true;
  }
  return false;
}

void VraskOverlay::CycleVerb(int32_t delta) {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return;
  const int32_t current = snapshot->sentence.verb;
  if (current < 2 || current > 11) return;
  // Verbs 2 to 10 and the walk-to state 11 form a ring.
  const int32_t next = current - delta;
  if (next < 2 || next == 11) {
    vrask::ClassicCommandRing::Post(vrask::kCmdClickVerb11, 0, nullptr);
  } else if (next > 11) {
    SelectVerb(2);
  } else {
    SelectVerb(next);
  }
}

void VraskOverlay::ResetSelection() {
  if (inventoryWidget_ != nullptr) inventoryWidget_->ClearSelection();
  vrask::ClassicCommandRing::Post(vrask::kCmdClickVerb11, 0, nullptr);
  if (host_ != nullptr) host_->PlaySfx("UI_Fail_01");
}

// --- The held item and the style ---

void VraskOverlay::UpdateHeldItemCursor() {
  const uint32_t mode = GetControlMode();
  // In the verb bar with the classic art the engine draws its own cursor.
  if ((mode & kVerbBarMode) != 0 && (mode & kClassicArt) != 0) return;
  if (inventoryWidget_ == nullptr) return;
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot != nullptr && snapshot->sentence.preposition != 0) {
    const SpriteSet4& icons = FindOrAddIcons(snapshot->sentence.objectADefaultVerb);
    const bool lowRes = (mode & kClassicArt) != 0;
    inventoryWidget_->SetHeldItem(snapshot->sentence.objectA,
                                  icons.handles[lowRes ? SpriteSet4::kCursorLowRes : SpriteSet4::kCursor]);
  } else {
    inventoryWidget_->SetHeldItem(0, qon::ResourceHandle());
  }
}

void VraskOverlay::SetStyle(int32_t style) {
  if (style >= 1 && style <= 3) sentenceStyle_ = verbStyle_ = style - 1;
  if (inventoryWidget_ != nullptr) inventoryWidget_->SetStyle(style);
  if (pauseWidget_ != nullptr) pauseWidget_->SetStyle(style);
}

bool VraskOverlay::IsEgoWalking() const {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  const vrask::ClassicActorEntry* ego = snapshot != nullptr ? snapshot->FindEgoActor() : nullptr;
  return ego != nullptr && ego->animationBit1 != 0;
}

}  // namespace UI
