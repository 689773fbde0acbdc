#pragma once
// Verbs as the script commands reach them: each verb slot's id and save id
// (kept here so that selection, creation, parking and restoring behave), and
// the entry points that draw verbs, set their look and find them on screen.
// Until the verb parts are built the look is only recorded.

#include <cstdint>

namespace vrask {

int verbSlotCount();                              // MAXS verbs
int verbSlotId(int slot);
int verbSlotSaveId(int slot);
void setVerbSlotId(int slot, int id);
int findVerbSlot(int id, int saveId);             // slot with that id and save id, or 0
int newVerbSlot(int id);                          // existing live slot or first free 1..count-1; fatal "Too many verbs"
void resetVerbs();
void killVerb(int slot);
void drawVerb(int slot, int mode);
void setHighlightedVerb(int id);
int verbAtPoint(int x, int y);                    // id, 0 when none
int verbSlotWithKey(int key);                     // first live, on slot 1..count-1 selected by key, or 0
bool setVerbOn(int slot, bool on);                // returns whether it was on before
void setVerbLabel(int slot, const uint8_t* text, uint32_t length);
void setVerbProperty(int slot, int property, int a, int b);  // property = the verb sub-command byte
void setVerbImage(int slot, int object, int room);
void saveVerbs(int first, int last, int saveId);
void restoreVerbs(int first, int last, int saveId);
void deleteVerbs(int first, int last, int saveId);
void redrawAllVerbs();

}  // namespace vrask
