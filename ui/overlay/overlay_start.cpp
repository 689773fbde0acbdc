/*
 * Brings the in-game overlay up and keeps its fonts and cursor in step with the screen. Start
 * makes the sprite buffer and UI context, resolves the cursor, verb and inventory sprites, creates
 * the widgets and then reports a needed bundle that isn't ready. The sprite getters read the
 * tables filled on that path and answer an index out of range with an empty handle. The interface
 * scale ties the rest together: SetPlayArea takes it from the host, and a change reloads the fonts
 * and marks the verb bar for a rebuild.
 */
#include "ui/overlay/vrask_overlay.h"

// Sections: Start, sprites, fonts, the play area.

#include <cstdio>

#include "game/input/game_input_controller.h"
#include "runtime/resource_manager.h"
#include "scene/font_directory.h"
#include "scene/index.h"
#include "twodee/sprite_buffer.h"
#include "twodee/ui/context.h"
#include "twodee/ui/root_control.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_config.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/small_widgets.h"

namespace UI {

namespace {

constexpr uint32_t kSpriteBufferSize = 320;
constexpr const char* kVerbTableName = "hints/objects.table.csv";
// Radians: about -45 degrees (-pi/4).
constexpr float kCursorAngle = -0.785f;
constexpr uint32_t kIconMapRoom = 87;
constexpr int32_t kFirstIcon = 626, kLastIcon = 708;         // icon and cursor sprites
constexpr int32_t kFirstPlainIcon = 744, kLastPlainIcon = 748;  // icon sprites only

// Loaded now: inside the start-up job the job waits for it.
qon::ResourceHandle LoadedBundle(const char* name) { return Index::Find(name, false); }

// A handle without a manager has nothing to load it, and a ready one needs no work, so both are
// passed over.
void EnsureLoaded(const qon::ResourceHandle& handle) {
  if (qon::ResourceManager* manager = handle.GetManager(); manager != nullptr && !handle.IsReady()) {
    manager->EnsureLoaded(handle);
  }
}

}  // namespace

// --- Start ---

int32_t VraskOverlay::Start() {
  interactionAllowed_ = false;
  // Made before the context, which is given a raw pointer to it below; the overlay keeps
  // ownership.
  spriteBuffer_ =
      std::make_unique<TwoDee::SpriteBuffer>(kSpriteBufferSize, TwoDee::SpriteBuffer::kSortNone, false, true);
  uiContext_ = TwoDee::UI::Context::Create(input_ != nullptr ? input_->GetInputState() : nullptr);
  if (uiContext_ != nullptr) uiContext_->SetSpriteBuffer(spriteBuffer_.get());
  wheelOpen_ = inventoryOpen_ = false;
  if (host_ != nullptr) verbTable_ = host_->GetTable(kVerbTableName);
  // Without a positive scale the fonts are left to SetPlayArea, which loads them once the host's
  // scale differs from the stored one.
  if (uiScale_ > 0.0f) ReloadFonts();
  // The cursor starts in the middle of the dialogue area: minX 100 and maxX 500 give x 300.
  cursor_ = qon::Vector2((dialogArea_.minX + dialogArea_.maxX) * 0.5f, (dialogArea_.minY + dialogArea_.maxY) * 0.5f);
  requests_ = 0;

  cursorBundle_ = LoadedBundle("Cursors");
  compassSprites_.SetPrimary(cursorBundle_, "radial_compass_background", "radial_compass_background_lowres");
  compassSprites_.SetSecondary(cursorBundle_, "radial_compass_pin", "radial_compass_pin_lowres");
  compassSprites_.angle = kCursorAngle;
  // These sprites have no low-resolution name. The null makes SetIfFound return at once, so the
  // low handles stay as they are.
  cursorSprites_.SetPrimary(cursorBundle_, "cursor_crosshair", nullptr);
  cursorSprites_.SetSecondary(cursorBundle_, "cursor_compass_pin", nullptr);
  cursorSprites_.angle = kCursorAngle;
  hoverCursorSprites_.SetPrimary(cursorBundle_, "cursor_crosshair_hilite", nullptr);
  hoverCursorSprites_.SetSecondary(cursorBundle_, "cursor_compass_pin", nullptr);
  LoadSentenceBackgrounds(cursorBundle_);
  wheelClock_ = kWheelClosed;
  wheelRadius_ = 95.0f;
  wheelSectorAngle_ = 0.72f;
  LoadVerbSprites(cursorBundle_, kWheelSlots);
  hoveredInventoryIndex_ = -1;
  inventoryArrow_ = 0;
  inventoryBundle_ = LoadedBundle("Inventory");
  inventoryUncompressedBundle_ = LoadedBundle("InventoryUncompressed");
  LoadInventoryIcons();

  // Without a context there is no root control to attach to, so no widgets are made. Code that
  // uses them has to allow for null, as SetPlayArea does with the verb bar.
  if (uiContext_ != nullptr) {
    TwoDee::UI::Control* root = uiContext_->GetRootControl();
    cancelWidget_ = CancelUIWidget::Create(this);
    cancelWidget_->Setup(this, root);
    verbBarWidget_ = ClassicUIWidget::Create();
    verbBarWidget_->Setup(this, root);
    inventoryWidget_ = InventoryUIWidget::Create();
    inventoryWidget_->Attach(this, root);
    artUnlockWidget_ = ArtUnlockUIWidget::Create(this);
    artUnlockWidget_->Setup(this, root);
    pauseWidget_ = PauseBtnUIWidget::Create(this);
    pauseWidget_->Setup(this, root);
  }
  lastCursor_ = cursor_;
  // Without these the game shows no cursor, verbs or inventory.
  missingBundle_ = "";
  // Only the first bundle that isn't ready is named, in the order Cursors, Icons, Inventory.
  // InventoryUncompressed isn't tested, so its absence doesn't fail the start.
  if (!cursorBundle_.IsReady()) {
    missingBundle_ = "Cursors";
  } else if (!LoadedBundle("Icons").IsReady()) {
    missingBundle_ = "Icons";
  } else if (!inventoryBundle_.IsReady()) {
    missingBundle_ = "Inventory";
  }
  // 1 reports a missing bundle and 0 success. Nothing is undone on failure: the buffer, context
  // and widgets made above stay.
  return missingBundle_[0] != 0 ? 1 : 0;
}

// --- Sprites ---

void VraskOverlay::LoadSentenceBackgrounds(const qon::ResourceHandle& bundle) {
  // Index 1 asks for "sentence_background_1" and "sentence_background_lowres_1".
  for (int i = 0; i < 3; ++i) {
    char name[48], low[48];
    std::snprintf(name, sizeof(name), "sentence_background_%d", i);
    std::snprintf(low, sizeof(low), "sentence_background_lowres_%d", i);
    sentenceBackgrounds_[i].Load(bundle, name, low);
  }
}

// Fills one row of verb sprites and one cancel sprite for each of the three styles. The row length
// set here is also the limit that GetVerbSprite checks slots against.
void VraskOverlay::LoadVerbSprites(const qon::ResourceHandle& bundle, int32_t slots) {
  verbSlotCount_ = slots;
  for (auto& style : verbSprites_) style.Resize(static_cast<uint32_t>(slots));
  const VerbSpriteNames names = LoadVerbSpriteNames();
  for (int s = 0; s < 3; ++s) {
    // Bounded by both numbers: slots is the length of the row just resized, kWheelSlots the limit
    // for reading names.
    for (int k = 0; k < slots && k < kWheelSlots; ++k) {
      SpriteSet4& set = verbSprites_[s][static_cast<uint32_t>(k)];
      // A verb the file lacks keeps empty sprites.
      if (names.names[k].IsEmpty()) continue;
      char name[64], low[64];
      // The style number goes last in both forms: a base name "abc" in style 2 gives "abc_2" and
      // "abc_lowres_2".
      std::snprintf(name, sizeof(name), "%s_%d", names.names[k].CStr(), s);
      std::snprintf(low, sizeof(low), "%s_lowres_%d", names.names[k].CStr(), s);
      set.handles[0] = FindSprite(bundle, name);
      set.handles[1] = FindSprite(bundle, low);
    }
    // The cancel sprite belongs to the style and not to a slot, so it is loaded once per pass of
    // the outer loop.
    char name[32], low[32];
    std::snprintf(name, sizeof(name), "cancel_%d", s);
    std::snprintf(low, sizeof(low), "cancel_lowres_%d", s);
    cancelSprites_[s].handles[0] = FindSprite(bundle, name);
    cancelSprites_[s].handles[1] = FindSprite(bundle, low);
  }
}

void VraskOverlay::LoadInventoryIcons() {
  InventoryIconMap& icons = GetInventoryIconMap();
  if (icons.Capacity() < kIconMapRoom) icons.Reserve(kIconMapRoom);
  char name[32];
  for (int32_t n = kFirstIcon; n <= kLastIcon; ++n) {
    // Fetched anew for each number and not used after the next call, which may insert into the
    // map.
    SpriteSet4& set = FindOrAddIcons(n);
    // The order must match the SpriteSet4 indices, because i picks both the pattern and the
    // handle. For 626 the names are "626", "626_lowres", "626_cursor" and "626_cursor_lowres".
    const char* const patterns[4] = {"%d", "%d_lowres", "%d_cursor", "%d_cursor_lowres"};
    for (int i = 0; i < 4; ++i) {
      std::snprintf(name, sizeof(name), patterns[i], n);
      // Stored without a check: the map outlives this overlay, so a name the bundle lacks empties
      // a handle left by an earlier Start.
      set.handles[i] = FindSprite(inventoryBundle_, name);
    }
  }
  // These five numbers get no cursor lookups; their two cursor handles aren't written here.
  for (int32_t n = kFirstPlainIcon; n <= kLastPlainIcon; ++n) {
    SpriteSet4& set = FindOrAddIcons(n);
    std::snprintf(name, sizeof(name), "%d", n);
    set.handles[SpriteSet4::kIcon] = FindSprite(inventoryBundle_, name);
    std::snprintf(name, sizeof(name), "%d_lowres", n);
    set.handles[SpriteSet4::kIconLowRes] = FindSprite(inventoryBundle_, name);
  }
}

const qon::ResourceHandle& VraskOverlay::GetVerbSprite(int32_t style, int32_t slot, bool lowRes) const {
  // The result is a reference, so the empty answer needs an object that outlives the call.
  static const qon::ResourceHandle kNone;
  // The test for a negative slot comes before the cast, which would turn -1 into a huge unsigned
  // number.
  if (style < 0 || style > 2 || slot < 0 || static_cast<uint32_t>(slot) >= verbSprites_[style].Count()) return kNone;
  return verbSprites_[style][static_cast<uint32_t>(slot)].handles[lowRes ? 1 : 0];
}

const qon::ResourceHandle& VraskOverlay::GetCancelSprite(int32_t style, bool lowRes) const {
  static const qon::ResourceHandle kNone;
  if (style < 0 || style > 2) return kNone;
  return cancelSprites_[style].handles[lowRes ? 1 : 0];
}

// --- Fonts ---

void VraskOverlay::ReloadFonts() {
  FontDirectory* fonts = GetFontDirectory();
  // Without a font directory the fonts already held stay in use.
  if (fonts == nullptr) return;
  fonts->UpdateScale();
  // A ready font is let go before its replacement is looked up; the new one is then loaded if it
  // isn't ready yet.
  if (sentenceFont_.IsReady()) sentenceFont_.Reset();
  sentenceFont_ = fonts->FindBestFont(0, 33, 3, false);
  EnsureLoaded(sentenceFont_);
  if (labelFont_.IsReady()) labelFont_.Reset();
  labelFont_ = fonts->FindBestFont(2, 96, 0, true);
  EnsureLoaded(labelFont_);
}

// --- The play area ---

void VraskOverlay::SetPlayArea(float left, float top, float right, float bottom, float playLeft, float playTop,
                               float playRight, float playBottom) {
  dialogArea_ = {left, top, right, bottom};
  freeArea_ = {playLeft, playTop, playRight, playBottom};
  // Without a host this yields the stored scale, so the comparison below finds no change and the
  // fonts are left alone.
  const float scale = host_ != nullptr ? host_->GetUiScale() : uiScale_;
  if (scale != uiScale_) {
    uiScale_ = scale;
    ReloadFonts();
    if (verbBarWidget_ != nullptr) verbBarWidget_->MarkForRebuild();
  }
  // Done even when the scale is unchanged, since the new area may leave the old cursor position
  // outside.
  ClampToPlayArea(&cursor_.x, &cursor_.y);
}

}  // namespace UI
