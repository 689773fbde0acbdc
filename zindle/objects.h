#pragma once
// Objects: the per-room object table rebuilt at room entry, the object flag
// table (owner in bits 0-3, state in 4-7; 0x80 shows the picture), finding an
// object in the room or the inventory, what the pointer is over, walk-to
// points, names, prepositions and picking up.

#include <cstdint>

namespace zindle {

struct WalkTarget {
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t facing = 0;
};

void ZindleParseRoomObjects();           // fatal error 14 for a record outside the room
// 1 room object (room.foundIndex, foundRecord, foundOffset, foundLimit set),
// 0 inventory copy (foundSlot, foundRecord, foundLimit set), 255 none.
int ZindleFindObject(int number);
int ZindleObjectAt(int column, int row); // object number or 0
bool ZindleParentChainShown(int index);  // every parent's shown bit equals the child's required state
WalkTarget ZindleObjectWalkPos(int index);   // fitted to the walk boxes for the ego
int ZindleObjectPreposition(int number);     // 255 when not found
// The object's or actor's name into out (0-terminated, at most capacity - 1
// characters); a single blank when there is none.
void ZindleObjectName(int number, uint8_t* out, int capacity);
void ZindleMarkObjectColumns(int number);
void ZindleRefreshObjectFlags();
int ZindleRoomObjectIndex(int number);   // 0 when the number is not a room object
bool ZindlePickUpObject(int number);     // copies a room object into an inventory slot
void ZindleDeleteInventoryCopy(int number);
// Overwrites the object's name in place with text, never past its old end.
void ZindleRenameObject(int number, const uint8_t* text);

}  // namespace zindle
