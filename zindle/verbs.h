#pragma once
// The verb and inventory area and the sentence line in the six text lines
// (text rows 18 to 23): the 28 verb slots, what the pointer is over and what a
// click on a slot does, the inventory list with its scroll arrows, and the
// words of the sentence line.

#include <cstdint>

namespace zindle {

inline constexpr int kFirstTextRow = 18;  // text row of the sentence line
inline constexpr int kDefinedVerbs = 20;  // slots 0-19 are the scripts' verbs
inline constexpr int kVerbNameEntry = 31; // string entry of slot 0's name

void ZindleResetVerbSlots();  // slots 0-19 empty verbs, 20-27 the fixed areas
void ZindleRedrawVerbs();     // clears the 240 text cells and draws every slot
void ZindleDrawSentence();    // the 40 sentence cells from variables 26-29
void ZindleRedrawInventory(); // keeps the scroll in range, draws items and arrows

int ZindleHitTest();          // the slot under the pointer, 28 when none
void ZindleClickVerbSlot(int slot);
void ZindlePaintSlot(int slot, uint8_t colour);
uint8_t ZindleSlotColour(int slot, bool highlighted);

int ZindleCountInventory();   // inventory copies of objects the ego owns
// The n-th of them after the scroll (0-based): its slot and object; false when fewer.
bool ZindleFindInventoryItem(int n, int* slot, int* object);

// Opcode 0x7A's three forms.
void ZindleDeleteVerb(int slot);
void ZindleShowVerbs(int id, bool hide);
void ZindleDefineVerb(int id, int x, int y, int slot, int key, const uint8_t* name, int length);

}  // namespace zindle
