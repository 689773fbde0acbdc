/*
 * Keeps the interface's verbs as packed records in one shared table and draws them as captions or
 * object images. Setters only change a record; a drawVerb call must follow before the change
 * shows. Drawing stores the covered box, which restoreVerbBackground later uses to erase the verb
 * and then marks as spent. A non-zero save id parks a verb: drawVerb treats it like a switched-off
 * one and only erases it. The highlighted slot is kept in the shared engine state, next to the
 * table.
 */
#include "classic/engine/verb_ops.h"

#include <cstring>

#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/draw_primitives.h"
#include "classic/graphics/object_images.h"
#include "classic/host/bridge_ops.h"
#include "classic/host/classic_localization.h"
#include "classic/host/host_hooks.h"
#include "classic/host/message_hooks.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace r = verb_record;

constexpr int kSentenceLineVerb = 100;

static_assert(r::kSize == 30, "the verb record is a stored format");

namespace {

constexpr int kFirstDialogLine = 120;
constexpr int kLastDialogLine = 128;

// Both field accessors ask this, so reads and writes agree on a field's width. A new 16-bit field
// placed after kId must be added here, or it would be cut to a byte.
bool wideField(int offset) { return offset < r::kId || offset == r::kImageObject; }

bool isDialogLine(int id) { return id >= kFirstDialogLine && id <= kLastDialogLine; }

int& highlighted() { return vraskState().verbs.highlightedSlot; }

// Also true for a slot outside the table, whose fields read as 0, so callers check the id or the
// record as well.
bool live(int slot) { return verbField(slot, r::kSaveId) == 0; }

// Relies on the four edges being 16-bit fields stored two bytes apart, which holds for the groups
// starting at kX and kCoveredLeft.
void setRect(int slot, int first, int left, int top, int right, int bottom) {
  setVerbField(slot, first, left);
  setVerbField(slot, first + 2, top);
  setVerbField(slot, first + 4, right);
  setVerbField(slot, first + 6, bottom);
}

// Longer translations of dialog lines push the following line down instead of
// overlapping it: the first other live, on dialog line whose rows hold this
// slot's y moves it to that line's bottom. Never in the first language.
void spaceDialogLine(int slot) {
  if (hostLanguageIndex() <= 0) return;
  const int id = verbField(slot, r::kId);
  const int y = verbField(slot, r::kY);
  for (int other = 1; other < verbSlotCount(); ++other) {
    const int otherId = verbField(other, r::kId);
    if (other == slot || !live(other) || verbField(other, r::kMode) != kVerbOn || otherId == id ||
        !isDialogLine(otherId)) {
      continue;
    }
    // The row range is half open: against a line at rows 50 to 60, y 55 moves to 60, while y 60
    // stays. The search ends at the first hit, so the new y is not tested against the remaining
    // lines.
    if (verbField(other, r::kY) <= y && y < verbField(other, r::kBottom)) {
      setVerbField(slot, r::kY, verbField(other, r::kBottom));
      return;
    }
  }
}

void drawPictureVerb(int slot) {
  const int x = verbField(slot, r::kX);
  const int y = verbField(slot, r::kY);
  int right = 0;
  int bottom = 0;
  // The image's right and bottom edges are known only after drawing. On a negative result the
  // record keeps its old boxes.
  if (drawVerbImage(slot, x, y, &right, &bottom) < 0) return;
  int16_t left16 = static_cast<int16_t>(x), top16 = static_cast<int16_t>(y);
  int16_t right16 = static_cast<int16_t>(right), bottom16 = static_cast<int16_t>(bottom);
  classicVerbLayout(verbField(slot, r::kId), &left16, &top16, &right16, &bottom16);
  setRect(slot, r::kX, left16, top16, right, bottom);
  setRect(slot, r::kCoveredLeft, left16, top16, right, bottom);
}

void drawTextVerb(int slot, bool highlight) {
  const int id = verbField(slot, r::kId);
  if (isDialogLine(id)) spaceDialogLine(slot);
  // Erases the previous drawing while the covered box still describes it. The box is overwritten
  // below, and a shorter or moved caption would otherwise leave old pixels behind.
  restoreVerbBackground(slot);
  int16_t x = static_cast<int16_t>(verbField(slot, r::kX));
  int16_t y = static_cast<int16_t>(verbField(slot, r::kY));
  int16_t right = static_cast<int16_t>(verbField(slot, r::kRight));
  int16_t bottom = static_cast<int16_t>(verbField(slot, r::kBottom));
  classicVerbLayout(id, &x, &y, &right, &bottom);
  setRect(slot, r::kX, x, y, right, bottom);

  int colour = verbField(slot, r::kColour);
  if (highlight && verbField(slot, r::kHighlightColour) != 0) colour = verbField(slot, r::kHighlightColour);
  // Tested last so that dimming beats the highlight: with colours 200, highlight 90 and dim 8, a
  // dimmed verb is drawn in 8 either way.
  if (verbField(slot, r::kMode) == kVerbDimmed) colour = verbField(slot, r::kDimColour);

  PrintedText where;
  where.x = x;
  where.y = y;
  where.charset = verbField(slot, r::kCharset);
  where.colour = colour;
  where.rightMargin = 319;
  where.centred = verbField(slot, r::kCentred) != 0;
  const uint8_t* label = getGlob(kResVerb, slot);
  PrintedArea drawn = label ? printCaption(where, label, getGlobSize(kResVerb, slot)) : PrintedArea{};
  // With no label or nothing printed, an empty box at the pen position replaces the old bounds, so
  // an uncentred verb can't be hit where its former text stood.
  if (!drawn.drawn) drawn = {false, x, y, x, y};

  // kX and kY stay the print position, since the next draw starts from them, while the covered box
  // holds the pixels really touched. A glyph with offsets (+1, -1) printed at (10, 40) gives a
  // covered left of 11 and top of 39.
  setVerbField(slot, r::kRight, drawn.right);
  setVerbField(slot, r::kBottom, drawn.bottom);
  setRect(slot, r::kCoveredLeft, drawn.left, drawn.top, drawn.right, drawn.bottom);
  // The presentation shows the sentence line itself: it reads what was drawn.
  if (id == kSentenceLineVerb) captureSentenceText(slot);
  postVerbEvent(id, colour);
}

}  // namespace

uint8_t* verbRecord(int slot) {
  uint8_t* table = vraskState().tables.verbs;
  // This check protects the field accessors: for a slot outside the table they read 0 and drop
  // writes.
  if (!table || slot < 0 || slot >= verbSlotCount()) return nullptr;
  return table + static_cast<size_t>(slot) * r::kSize;
}

int verbField(int slot, int offset) {
  const uint8_t* v = verbRecord(slot);
  if (!v) return 0;
  return wideField(offset) ? static_cast<int16_t>(qon::LoadLE16(v + offset)) : v[offset];
}

void setVerbField(int slot, int offset, int value) {
  uint8_t* v = verbRecord(slot);
  if (!v) return;
  if (wideField(offset)) {
    qon::StoreLE16(v + offset, static_cast<uint16_t>(value));
  } else {
    v[offset] = static_cast<uint8_t>(value);
  }
}

int verbSlotCount() {
  const uint8_t* table = vraskState().tables.verbs;
  // The count follows from the allocation's size: 240 bytes make 8 slots. Without a table it is 0,
  // so loops over the slots do nothing.
  return table ? RMEM_sizeof(table) / r::kSize : 0;
}

int verbSlotId(int slot) { return verbField(slot, r::kId); }
int verbSlotSaveId(int slot) { return verbField(slot, r::kSaveId); }
void setVerbSlotId(int slot, int id) { setVerbField(slot, r::kId, id); }
int highlightedVerbSlot() { return highlighted(); }

// The save id is part of the match because a live verb and parked ones can share an id.
int findVerbSlot(int id, int saveId) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    if (verbField(slot, r::kId) == id && verbField(slot, r::kSaveId) == saveId) return slot;
  }
  return 0;
}

// Parked verbs keep their id, so they are not taken for free slots. Position, background colour,
// label and covered box are left as they were; a reused live slot that is still on screen can thus
// be erased by its next draw.
int newVerbSlot(int id) {
  int slot = findVerbSlot(id, 0);
  for (int i = 1; i < verbSlotCount() && slot == 0; ++i) {
    if (verbField(i, r::kId) == 0) slot = i;
  }
  if (slot == 0) fatalError("Too many verbs");
  setVerbField(slot, r::kId, id);
  setVerbField(slot, r::kColour, 2);
  setVerbField(slot, r::kHighlightColour, 0);
  setVerbField(slot, r::kDimColour, 8);
  setVerbField(slot, r::kKind, kVerbText);
  setVerbField(slot, r::kCharset, scriptState().printSlots[0].defaults.charset);
  setVerbField(slot, r::kMode, kVerbOff);
  setVerbField(slot, r::kSaveId, 0);
  setVerbField(slot, r::kKey, 0);
  setVerbField(slot, r::kCentred, 0);
  setVerbField(slot, r::kImageObject, 0);
  return slot;
}

void resetVerbs() {
  for (int slot = 0; slot < verbSlotCount(); ++slot) {
    std::memset(verbRecord(slot), 0, r::kSize);
    // A zeroed left edge would count as a covered area, and the first draw would then restore a
    // box that was never drawn.
    setVerbField(slot, r::kCoveredLeft, -1);
  }
  highlighted() = 0;
}

void killVerb(int slot) {
  if (slot == 0 || !verbRecord(slot)) return;
  setVerbField(slot, r::kId, 0);
  setVerbField(slot, r::kMode, kVerbOff);
  freeGlob(kResVerb, slot);
  // The order matters. With the id already 0, drawVerb takes its erasing branch and the event
  // carries id 0. The save id is cleared only afterwards, because a parked verb must not erase
  // what now stands in its old place.
  if (live(slot)) {
    drawVerb(slot, 0);
    highlighted() = 0;
  }
  setVerbField(slot, r::kSaveId, 0);
}

void drawVerb(int slot, int highlight) {
  if (!verbRecord(slot)) return;
  // Hiding a verb is done by changing its record and calling this: the branch erases whatever the
  // slot last drew.
  if (!live(slot) || verbField(slot, r::kMode) == kVerbOff || verbField(slot, r::kId) == 0) {
    restoreVerbBackground(slot);
    return;
  }
  if (verbField(slot, r::kKind) == kVerbPicture) {
    drawPictureVerb(slot);
  } else {
    drawTextVerb(slot, highlight != 0);
  }
}

void restoreVerbBackground(int slot) {
  if (!verbRecord(slot) || verbField(slot, r::kCoveredLeft) == -1) return;
  if (verbField(slot, r::kId) == kSentenceLineVerb) clearSentence();
  const int background = verbField(slot, r::kBackgroundColour);
  postVerbEvent(verbField(slot, r::kId), background);
  restoreBackgroundRect(verbField(slot, r::kCoveredLeft), verbField(slot, r::kCoveredTop),
                        verbField(slot, r::kCoveredRight), verbField(slot, r::kCoveredBottom), 0, background);
  // Marks the box as spent, so a second call neither repaints nor posts another event.
  setVerbField(slot, r::kCoveredLeft, -1);
}

void redrawAllVerbs() {
  for (int slot = 0; slot < verbSlotCount(); ++slot) drawVerb(slot, 0);
  // The loop has drawn the slots without highlight, so a text verb's highlight is dropped to match
  // the screen. A highlighted picture keeps its mark.
  const int h = highlighted();
  if (h != 0 && verbField(h, r::kKind) == kVerbText) {
    drawVerb(h, 0);
    highlighted() = 0;
  }
}

void setHighlightedVerb(int slot) {
  if (slot == highlighted()) return;
  const int current = highlighted();
  // Leaving a text verb redraws it plain and records the new slot whatever its kind. A highlighted
  // picture is not redrawn and stays recorded until a text verb with a highlight colour takes
  // over.
  if (current != 0 && verbField(current, r::kKind) == kVerbText) {
    drawVerb(current, 0);
    highlighted() = slot;
  }
  if (slot != 0 && verbRecord(slot) && verbField(slot, r::kKind) == kVerbText &&
      verbField(slot, r::kHighlightColour) != 0) {
    drawVerb(slot, 1);
    highlighted() = slot;
  }
}

int verbAtPoint(int x, int y) {
  // Runs from the top so that the higher slot wins where two verbs overlap. Dimmed verbs are
  // passed over, as only kVerbOn can be hit.
  for (int slot = verbSlotCount() - 1; slot >= 0; --slot) {
    if (verbField(slot, r::kMode) != kVerbOn || verbField(slot, r::kId) == 0 || !live(slot)) continue;
    const int right = verbField(slot, r::kRight);
    if (y < verbField(slot, r::kY) || y >= verbField(slot, r::kBottom)) continue;
    // A centred verb's kX is its middle, so the left edge mirrors the right one: x 100 and right
    // 130 give 70, and the verb is hit from 70 to 129.
    const int left = verbField(slot, r::kCentred) != 0 ? 2 * verbField(slot, r::kX) - right : verbField(slot, r::kX);
    if (x >= left && x < right) return slot;
  }
  return 0;
}

int verbSlotWithKey(int key) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    if (verbField(slot, r::kId) != 0 && live(slot) && verbField(slot, r::kMode) == kVerbOn &&
        verbField(slot, r::kKey) == key) {
      return slot;
    }
  }
  return 0;
}

// Dimmed counts as not on in the result, and either value of on replaces the dimmed mode.
bool setVerbOn(int slot, bool on) {
  if (!verbRecord(slot)) return false;
  const bool was = verbField(slot, r::kMode) == kVerbOn;
  setVerbField(slot, r::kMode, on ? kVerbOn : kVerbOff);
  return was;
}

void setVerbLabel(int slot, const uint8_t* text, uint32_t length) {
  if (!verbRecord(slot)) return;
  // The old label goes first, so text must not point into this slot's own label. With length 0 the
  // slot is left without one and draws an empty caption.
  freeGlob(kResVerb, slot);
  if (length == 0) return;
  uint8_t* label = allocGlob(kResVerb, slot, static_cast<int32_t>(length));
  std::memcpy(label, text, length);
}

// Nothing is drawn here, and unknown property numbers are ignored. Moving a verb with 128 leaves
// its covered box alone, so the next draw still erases the old place.
void setVerbProperty(int slot, int property, int a, int b) {
  if (!verbRecord(slot)) return;
  switch (property) {
    case 125:  // an inline label makes a text verb
      setVerbField(slot, r::kKind, kVerbText);
      setVerbField(slot, r::kImageObject, 0);
      break;
    case 126: setVerbField(slot, r::kColour, a); break;
    case 127: setVerbField(slot, r::kHighlightColour, a); break;
    case 128:
      setVerbField(slot, r::kX, a);
      setVerbField(slot, r::kY, b);
      break;
    case 133: setVerbField(slot, r::kDimColour, a); break;
    case 134: setVerbField(slot, r::kMode, kVerbDimmed); break;
    case 135: setVerbField(slot, r::kKey, a); break;  // a byte: keys above 255 select no verb
    case 136: setVerbField(slot, r::kCentred, 1); break;
    case 140: setVerbField(slot, r::kBackgroundColour, a); break;
    default: break;
  }
}

void setVerbImage(int slot, int object, int room) {
  if (!verbRecord(slot)) return;
  // Skips the copy when this object's image is already in place. The kind is tested too, because a
  // text label occupies the same resource slot.
  if (verbField(slot, r::kKind) == kVerbPicture && verbField(slot, r::kImageObject) == object &&
      isGlobLoaded(kResVerb, slot)) {
    return;
  }
  copyObjectImageToVerb(room, object, slot);
  setVerbField(slot, r::kKind, kVerbPicture);
  setVerbField(slot, r::kImageObject, object);
}

void saveVerbs(int first, int last, int saveId) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    const int id = verbField(slot, r::kId);
    if (id == 0 || id < first || id > last || !live(slot)) continue;
    // Must come before the draw: the non-zero save id is what makes drawVerb erase the verb. Mode,
    // label and position stay in the record for restoreVerbs.
    setVerbField(slot, r::kSaveId, saveId);
    drawVerb(slot, 0);  // parked: its background returns
  }
  highlighted() = 0;
}

void restoreVerbs(int first, int last, int saveId) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    const int id = verbField(slot, r::kId);
    // Save id 0 is refused because live verbs would match it, and the lookup below could then find
    // and kill the very verb being restored.
    if (id == 0 || id < first || id > last || verbField(slot, r::kSaveId) != saveId || saveId == 0) continue;
    // A live verb with the same id gives way to the restored one. This has to happen while the
    // slot is still parked, or the search could return the slot itself.
    const int liveSlot = findVerbSlot(id, 0);
    if (liveSlot != 0) killVerb(liveSlot);
    setVerbField(slot, r::kSaveId, 0);
    drawVerb(slot, 0);
  }
  highlighted() = 0;
}

// Save id 0 deletes live verbs and erases them from the screen; another value deletes parked ones,
// for which killVerb leaves the screen alone.
void deleteVerbs(int first, int last, int saveId) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    const int id = verbField(slot, r::kId);
    if (id != 0 && id >= first && id <= last && verbField(slot, r::kSaveId) == saveId) killVerb(slot);
  }
}

}  // namespace vrask
