#include "zindle/verbs.h"

#include <cstring>

#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/objects.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr int kTextLines = 6;
constexpr int kColumns = 40;
constexpr uint8_t kSentenceColour = 13;
constexpr uint8_t kHidden = 0x80;
constexpr uint8_t kTextEnd = 64;  // a character that ends (or is skipped in) names

enum VerbKind : uint8_t { kRoomArea = 0, kVerb = 1, kInventoryItem = 2, kArrow = 3, kSentenceLine = 4 };

bool verbsActive() { return zs().input.interfaceFlags & 0x80; }
bool inventoryActive() { return zs().input.interfaceFlags & 0x40; }

// The slot's first row as a text line 0-5, -1 when it is hidden or not a text line.
int textLineOf(const VerbSlot& v) {
  if (v.row & kHidden) return -1;
  const int line = v.row - kFirstTextRow;
  return line >= 0 && line < kTextLines ? line : -1;
}

// Fills the slot's columns on its first row from text (0 or character 64
// ends it; the rest blank), clearing the drawn bits.
void writeSlotText(const VerbSlot& v, const uint8_t* text, uint8_t colour) {
  const int line = textLineOf(v);
  if (line < 0) return;
  TextState& t = zs().text;
  bool ended = text == nullptr;
  for (int c = v.column; c < v.endColumn && c < kColumns; ++c) {
    uint8_t ch = ' ';
    if (!ended) {
      if (*text == 0 || *text == kTextEnd) {
        ended = true;
      } else {
        ch = *text++;
      }
    }
    t.cells[kColumns * line + c] = ch;
    t.colours[kColumns * line + c] = colour;
  }
  t.textDirty = true;
}

const uint8_t* verbName(int slot) {
  const uint32_t block = zs().tables.strings[kVerbNameEntry + slot];
  return block ? ZindleBlock(block) + fmt::kRecordHeader : nullptr;
}

void freeVerbName(int slot) {
  uint32_t& entry = zs().tables.strings[kVerbNameEntry + slot];
  if (entry != 0) ZindleFree(entry);
  entry = 0;
}

bool ownedByEgo(int inventorySlot) {
  const ZindleState& s = zs();
  const uint16_t object = s.tables.inventoryObject[inventorySlot];
  return s.tables.inventory[inventorySlot] != 0 && object < fmt::kMaxObjects &&
         (s.room.objectFlags[object] & 0x0F) == s.scripts.vars[0];
}

void drawItem(int slot) {
  const VerbSlot& v = zs().verbs[slot];
  int inventorySlot = 0, object = 0;
  if (inventoryActive() && ZindleFindInventoryItem(v.id - 1, &inventorySlot, &object)) {
    uint8_t name[kColumns + 1];
    ZindleObjectName(object, name, sizeof(name));
    writeSlotText(v, name, ZindleSlotColour(slot, false));
  } else {
    writeSlotText(v, nullptr, ZindleSlotColour(slot, false));
  }
}

void drawArrow(int slot) {
  const ZindleState& s = zs();
  const VerbSlot& v = s.verbs[slot];
  static const uint8_t kUp[] = {' ', 1, 2, 0};
  static const uint8_t kDown[] = {' ', 3, 4, 0};
  const int count = ZindleCountInventory();
  const uint8_t* text = nullptr;
  if (inventoryActive()) {
    if (v.id == 1 && s.inventoryScroll != 0) text = kUp;
    if (v.id == 2 && count - s.inventoryScroll - 5 >= 0) text = kDown;
  }
  writeSlotText(v, text, ZindleSlotColour(slot, false));
}

// Appends a word and a blank to the sentence line, skipping character 64, up to 40 characters.
void appendWord(const uint8_t* word, int* at) {
  TextState& t = zs().text;
  for (; *word != 0 && *at < kColumns; ++word) {
    if (*word == kTextEnd) continue;
    t.cells[(*at)++] = *word;
  }
  if (*at < kColumns) t.cells[(*at)++] = ' ';
}

}  // namespace

void ZindleResetVerbSlots() {
  struct Fixed {
    uint8_t row, endRow, column, endColumn, id, kind;
  };
  // Ends are exclusive: the room area is rows 1-17, the sentence line row 18.
  static constexpr Fixed kFixed[] = {
      {1, 18, 0, 40, 255, kRoomArea},        {18, 19, 0, 40, 255, kSentenceLine}, {22, 23, 0, 18, 1, kInventoryItem},
      {22, 23, 18, 22, 1, kArrow},           {22, 23, 22, 40, 2, kInventoryItem}, {23, 24, 0, 18, 3, kInventoryItem},
      {23, 24, 18, 22, 2, kArrow},           {23, 24, 22, 40, 4, kInventoryItem},
  };
  ZindleState& s = zs();
  for (VerbSlot& slot : s.verbs) slot = VerbSlot{};
  for (int i = 0; i < 8; ++i) {
    const Fixed& f = kFixed[i];
    s.verbs[kDefinedVerbs + i] = VerbSlot{0, f.row, f.endRow, f.column, f.endColumn, f.id, f.kind};
  }
  s.inventoryScroll = 0;
}

uint8_t ZindleSlotColour(int slot, bool highlighted) {
  if (highlighted) return 14;
  switch (zs().verbs[slot].kind) {
    case kVerb: return 2;
    case kArrow: return 1;
    default: return 13;
  }
}

void ZindlePaintSlot(int slot, uint8_t colour) {
  if (slot < 0 || slot >= kVerbSlots) return;
  const VerbSlot& v = zs().verbs[slot];
  if (v.row == 0 || (v.row & kHidden)) return;
  TextState& t = zs().text;
  for (int row = v.row; row < v.endRow; ++row) {
    const int line = row - kFirstTextRow;
    if (line < 0 || line >= kTextLines) continue;
    for (int c = v.column; c < v.endColumn && c < kColumns; ++c) t.colours[kColumns * line + c] = colour;
  }
  t.textDirty = true;
}

int ZindleHitTest() {
  const ZindleState& s = zs();
  const int row = s.input.row / 8 + 1;
  const int column = s.input.column / 4;
  for (int i = 0; i < kVerbSlots; ++i) {
    const VerbSlot& v = s.verbs[i];
    if (v.id == 0) continue;
    if (row >= v.row && row < v.endRow && column >= v.column && column < v.endColumn) return i;
  }
  return kNoVerbSlot;
}

void ZindleClickVerbSlot(int slot) {
  ZindleState& s = zs();
  if (slot < 0 || slot >= kVerbSlots) return;
  const VerbSlot& v = s.verbs[slot];
  uint16_t* vars = s.scripts.vars;
  switch (v.kind) {
    case kRoomArea:
      vars[32] = 2;
      break;
    case kVerb:
      if (!verbsActive()) return;
      vars[33] = v.id;
      vars[32] = 1;
      break;
    case kInventoryItem: {
      int inventorySlot = 0, object = 0;
      if (!inventoryActive() || !ZindleFindInventoryItem(v.id - 1, &inventorySlot, &object)) return;
      vars[35] = static_cast<uint16_t>(object);
      vars[32] = 3;
      break;
    }
    case kArrow:
      if (!inventoryActive()) return;
      if (v.id == 1) {
        s.inventoryScroll = s.inventoryScroll >= 2 ? static_cast<uint8_t>(s.inventoryScroll - 2) : 0;
      } else {
        s.inventoryScroll = static_cast<uint8_t>(s.inventoryScroll + 2);
      }
      ZindleRedrawInventory();
      return;
    case kSentenceLine:
      if (!verbsActive()) return;
      vars[32] = 5;
      break;
    default:
      return;
  }
  s.input.clickHandled = 1;
}

int ZindleCountInventory() {
  int count = 0;
  for (int i = 0; i < kInventorySlots; ++i) count += ownedByEgo(i) ? 1 : 0;
  return count;
}

bool ZindleFindInventoryItem(int n, int* slot, int* object) {
  const ZindleState& s = zs();
  int wanted = s.inventoryScroll + n;
  if (n < 0) return false;
  for (int i = 0; i < kInventorySlots; ++i) {
    if (!ownedByEgo(i)) continue;
    if (wanted-- == 0) {
      *slot = i;
      *object = s.tables.inventoryObject[i];
      return true;
    }
  }
  return false;
}

void ZindleRedrawInventory() {
  ZindleState& s = zs();
  const int count = ZindleCountInventory();
  const int most = count - 4 > 0 ? count - 4 : 0;
  if (s.inventoryScroll > most) s.inventoryScroll = count < 4 ? 0 : static_cast<uint8_t>((count - 3) & ~1);
  for (int i = 0; i < kVerbSlots; ++i) {
    if (s.verbs[i].kind == kInventoryItem) drawItem(i);
    if (s.verbs[i].kind == kArrow) drawArrow(i);
  }
}

void ZindleRedrawVerbs() {
  ZindleState& s = zs();
  ZindleClearTextCells();
  for (int i = 0; i < kVerbSlots; ++i) {
    const VerbSlot& v = s.verbs[i];
    switch (v.kind) {
      case kVerb:
        if (i < kDefinedVerbs && v.id != 0 && verbsActive()) writeSlotText(v, verbName(i), ZindleSlotColour(i, false));
        break;
      case kSentenceLine: ZindlePaintSlot(i, kSentenceColour); break;
      default: break;
    }
  }
  ZindleRedrawInventory();
}

void ZindleDrawSentence() {
  ZindleState& s = zs();
  TextState& t = s.text;
  std::memset(t.cells, ' ', kColumns);
  for (int i = 0; i < kColumns; ++i) t.colours[i] = kSentenceColour;
  t.textDirty = true;
  if (!(s.input.interfaceFlags & 0x20)) return;
  const uint16_t* vars = s.scripts.vars;
  int at = 0;
  if (vars[26] != 0) {
    for (int i = 0; i < kDefinedVerbs; ++i) {
      if (s.verbs[i].id != vars[26]) continue;
      if (const uint8_t* name = verbName(i)) appendWord(name, &at);
      break;
    }
  }
  uint8_t name[kColumns + 1];
  if (vars[27] != 0) {
    ZindleObjectName(vars[27], name, sizeof(name));
    appendWord(name, &at);
  }
  static const char* const kPrepositions[] = {"", "in", "with", "on", "to"};
  if (vars[29] >= 1 && vars[29] <= 4) appendWord(reinterpret_cast<const uint8_t*>(kPrepositions[vars[29]]), &at);
  if (vars[28] != 0) {
    ZindleObjectName(vars[28], name, sizeof(name));
    appendWord(name, &at);
  }
}

void ZindleDeleteVerb(int slot) {
  if (slot < 0 || slot >= kDefinedVerbs) {
    ZindleDebug("verb slot %d: only slots 0-19 hold verbs; ignored", slot);
    return;
  }
  freeVerbName(slot);
  zs().verbs[slot] = VerbSlot{};
  ZindleRedrawVerbs();
}

void ZindleShowVerbs(int id, bool hide) {
  ZindleState& s = zs();
  for (int i = 0; i < kDefinedVerbs; ++i) {
    VerbSlot& v = s.verbs[i];
    if (v.id != id) continue;
    v.row = hide ? static_cast<uint8_t>(v.row | kHidden) : static_cast<uint8_t>(v.row & ~kHidden);
  }
  ZindleRedrawVerbs();
}

void ZindleDefineVerb(int id, int x, int y, int slot, int key, const uint8_t* name, int length) {
  ZindleState& s = zs();
  if (slot < 0 || slot >= kDefinedVerbs) {
    ZindleDebug("verb slot %d: only slots 0-19 hold verbs; ignored", slot);
    return;
  }
  freeVerbName(slot);
  const uint32_t block = ZindleAllocOrPurge(static_cast<uint32_t>(fmt::kRecordHeader + length + 1));
  uint8_t* b = ZindleBlock(block);
  b[2] = kStringBlock;
  b[3] = static_cast<uint8_t>(kVerbNameEntry + slot);
  std::memcpy(b + fmt::kRecordHeader, name, static_cast<size_t>(length));
  b[fmt::kRecordHeader + length] = 0;
  s.tables.strings[kVerbNameEntry + slot] = block;
  // The name covers columns x to x + length - 1: the slot ends after its last letter.
  const int end = x + length;
  s.verbs[slot] = VerbSlot{static_cast<uint8_t>(key), static_cast<uint8_t>(y), static_cast<uint8_t>(y + 1),
                           static_cast<uint8_t>(x), static_cast<uint8_t>(end > 255 ? 255 : end),
                           static_cast<uint8_t>(id), kVerb};
  ZindleRedrawVerbs();
}

}  // namespace zindle
