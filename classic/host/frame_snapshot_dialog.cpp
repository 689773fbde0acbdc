// The snapshot's dialog scan: the classic game shows a dialog's choices a
// page at a time; the presentation wants them all. While a dialog shows, the
// fill scrolls the engine's list to its top, reads every page by pressing the
// down arrow (each press runs the scripts once, as a real click would) and
// then presses up again until the list stands where the player left it.

#include "classic/engine/resource_memory.h"
#include "classic/engine/scripts.h"
#include "classic/engine/verb_ops.h"
#include "classic/host/bridge_ops.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/engine_text.h"
#include "classic/host/frame_snapshot_state.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"

namespace vrask {

namespace r = verb_record;

namespace {

constexpr int kDialogUp = 109;
constexpr int kDialogDown = 110;
constexpr int kFirstChoice = 120;
constexpr int kLastChoice = 128;
constexpr int kScreenBottom = 200;
constexpr int kRevealedLine = 180;    // a page press reveals the line at this y and below
constexpr int kPageOffset = 1000;
// A list cannot hold more lines than verbs; the scan stops after this many presses.
constexpr int kMostPresses = 256;

int shownSlot(int id) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    if (verbSlotId(slot) == id && verbSlotOn(slot) && verbField(slot, r::kY) < kScreenBottom) return slot;
  }
  return 0;
}

bool isChoice(int id) { return id >= kFirstChoice && id <= kLastChoice; }

// Presses a verb and runs the scripts once; false when nothing changed.
bool press(int slot) {
  const uint32_t before = verbTableSignature();
  clickVerbSlot(slot);
  runAllScripts();
  return verbTableSignature() != before;
}

ClassicDialogChoice choiceOf(int slot, bool expand, int pageOffset) {
  ClassicDialogChoice choice;
  const uint8_t* label = getGlob(kResVerb, slot);
  const uint32_t size = label ? getGlobSize(kResVerb, slot) : 0;
  if (label) {
    if (expand) {
      char expanded[kSnapshotTextBytes];
      const uint32_t n = expandEngineText(label, size, expanded, sizeof(expanded), false);
      convertClassicText(choice.text, kSnapshotTextBytes, reinterpret_cast<const uint8_t*>(expanded), n);
    } else {
      const uint32_t start = skipLeadingEscapes(label, size);
      convertClassicText(choice.text, kSnapshotTextBytes, label + start, size - start);
    }
  }
  choice.slot = slot;
  choice.y = verbField(slot, r::kY) + pageOffset;
  choice.charset = verbField(slot, r::kCharset);
  choice.sortKey = verbField(slot, r::kX) + verbField(slot, r::kY) + pageOffset;
  return choice;
}

}  // namespace

bool dialogShowing() {
  const uint8_t* last = nullptr;
  const int slots = verbSlotCount();
  for (int slot = 1; slot < slots; ++slot) {
    const uint8_t* v = verbRecord(slot);
    if (v[r::kId] == 0 || v[r::kSaveId] != 0 || v[r::kMode] != kVerbOn || v[r::kKind] != kVerbText) continue;
    if (v[r::kCentred] != 0 || static_cast<int16_t>(qon::LoadLE16(v + r::kBottom)) <= 0) continue;
    last = v;
  }
  return last && static_cast<int16_t>(qon::LoadLE16(last + r::kX)) <= 50;
}

void ClassicFrameSnapshot::FillDialogChoices() {
  dialogChoices.Clear();
  if (!dialogShowing()) return;
  dialogUpSlot = dialogDownSlot = 0;
  int presses = 0;
  // 1: to the top. Only presses that moved the list count.
  for (int up = shownSlot(kDialogUp), n = 0; up != 0 && n < kMostPresses; up = shownSlot(kDialogUp), ++n) {
    if (!press(up)) break;
    --presses;
  }
  // 2: the first page, in ascending order of x + y (equal keys after the earlier ones).
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    const int id = verbSlotId(slot);
    if (!verbSlotOn(slot) || verbField(slot, r::kY) >= kScreenBottom) continue;
    if (id == kDialogUp) dialogUpSlot = slot;
    if (id == kDialogDown) dialogDownSlot = slot;
    if (!isChoice(id)) continue;
    const ClassicDialogChoice choice = choiceOf(slot, false, 0);
    uint32_t at = dialogChoices.Count();
    while (at > 0 && dialogChoices[at - 1].sortKey > choice.sortKey) --at;
    dialogChoices.Insert(at, choice);
  }
  // 3: every further page reveals its bottom line.
  int pageOffset = 0;
  for (int down = shownSlot(kDialogDown), n = 0; down != 0 && n < kMostPresses; down = shownSlot(kDialogDown), ++n) {
    if (!press(down)) break;
    ++presses;
    pageOffset += kPageOffset;
    for (int slot = 1; slot < verbSlotCount(); ++slot) {
      if (!isChoice(verbSlotId(slot)) || !verbSlotOn(slot)) continue;
      const int y = verbField(slot, r::kY);
      if (y >= kRevealedLine && y < kScreenBottom) dialogChoices.PushBack(choiceOf(slot, true, pageOffset));
    }
    dialogUpSlot = shownSlot(kDialogUp);
    dialogDownSlot = shownSlot(kDialogDown);
  }
  // 4: back to where the player had it.
  qon::DebugLog("Simulating %d up presses\n", presses);
  for (int i = 0; i < presses; ++i) {
    const int up = shownSlot(kDialogUp);
    if (up == 0 || !press(up)) break;
  }
}

}  // namespace vrask
