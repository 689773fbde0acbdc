#include "classic/engine/verb_ops.h"

#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/vrask_state.h"

namespace vrask {

namespace {

struct VerbSlot {
  int id = 0;
  int saveId = 0;
  bool on = false;          // mode 1; off and dimmed verbs are not on
  int key = 0;              // key code that selects the verb
};

std::vector<VerbSlot>& slots() {
  static std::vector<VerbSlot> table;
  const size_t count = vraskState().data.maxs[format::kMaxsVerbs];
  if (table.size() != count) table.assign(count, VerbSlot{});
  return table;
}

VerbSlot* slotAt(int slot) {
  if (slot < 0 || slot >= static_cast<int>(slots().size())) return nullptr;
  return &slots()[static_cast<size_t>(slot)];
}

}  // namespace

int verbSlotCount() { return static_cast<int>(slots().size()); }
int verbSlotId(int slot) { return slotAt(slot) ? slotAt(slot)->id : 0; }
int verbSlotSaveId(int slot) { return slotAt(slot) ? slotAt(slot)->saveId : 0; }

void setVerbSlotId(int slot, int id) {
  if (VerbSlot* v = slotAt(slot)) v->id = id;
}

int findVerbSlot(int id, int saveId) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    if (slots()[static_cast<size_t>(slot)].id == id && slots()[static_cast<size_t>(slot)].saveId == saveId) return slot;
  }
  return 0;
}

int newVerbSlot(int id) {
  int slot = findVerbSlot(id, 0);
  if (slot == 0) {
    for (int i = 1; i < verbSlotCount() && slot == 0; ++i) {
      if (slots()[static_cast<size_t>(i)].id == 0) slot = i;
    }
    if (slot == 0) fatalError("Too many verbs");
  }
  VerbSlot& v = slots()[static_cast<size_t>(slot)];
  v = VerbSlot{};
  v.id = id;
  return slot;
}

void resetVerbs() {
  for (VerbSlot& v : slots()) v = VerbSlot{};
}

void killVerb(int slot) {
  if (VerbSlot* v = slotAt(slot)) *v = VerbSlot{};
}

void drawVerb(int, int) {}
void setHighlightedVerb(int) {}
int verbAtPoint(int, int) { return 0; }

int verbSlotWithKey(int key) {
  for (int slot = 1; slot < verbSlotCount(); ++slot) {
    const VerbSlot& v = slots()[static_cast<size_t>(slot)];
    if (v.id != 0 && v.saveId == 0 && v.on && v.key == key) return slot;
  }
  return 0;
}

bool setVerbOn(int slot, bool on) {
  VerbSlot* v = slotAt(slot);
  if (!v) return false;
  const bool was = v->on;
  v->on = on;
  return was;
}

void setVerbLabel(int, const uint8_t*, uint32_t) {}
void setVerbProperty(int slot, int property, int a, int) {
  VerbSlot* v = slotAt(slot);
  if (!v) return;
  if (property == 134) v->on = false;  // dimmed
  if (property == 135) v->key = a & 0xFF;  // a byte in the verb record
}
void setVerbImage(int slot, int object, int room) { copyObjectImageToVerb(room, object, slot); }

void saveVerbs(int first, int last, int saveId) {
  for (VerbSlot& v : slots()) {
    if (v.id >= first && v.id <= last && v.saveId == 0 && v.id != 0) v.saveId = saveId;
  }
}

void restoreVerbs(int first, int last, int saveId) {
  for (int i = 1; i < verbSlotCount(); ++i) {
    VerbSlot& v = slots()[static_cast<size_t>(i)];
    if (v.id < first || v.id > last || v.saveId != saveId) continue;
    const int live = findVerbSlot(v.id, 0);
    if (live != 0) killVerb(live);
    v.saveId = 0;
  }
}

void deleteVerbs(int first, int last, int saveId) {
  for (VerbSlot& v : slots()) {
    if (v.id >= first && v.id <= last && v.saveId == saveId) v = VerbSlot{};
  }
}

void redrawAllVerbs() {}

}  // namespace vrask
