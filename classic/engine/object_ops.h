#pragma once
// Objects as the script commands reach them: the global class, owner and state
// tables, the inventory, and the entry points of the room-object table (code,
// positions, drawing, flobjects, names). The room-object table is filled by
// the object parts; until then room objects are found nowhere and have no
// code, which every caller already handles.

#include <cstdint>

namespace vrask {

int getClass(int object, int cls);              // 0/1; fatal range checks
void putClass(int object, int cls, bool set);
void clearClasses(int object);
int getOwner(int object);
void putOwner(int object, int owner);
int getState(int object);
void putState(int object, int state);
int objectLocation(int object);                 // -1 nowhere, 0 inventory, 1 room, 4 flobject
int inventoryIndexOf(int object);               // inventory slot, or -1
int flobjectNumberOf(int object);               // flobject resource number, or 0
uint32_t objectCodeOffset(int object);          // code offset inside its block
uint32_t objectVerbEntry(int object, int verb); // 0 when the verb has no code
void clearOwnership(int object);
void takeIntoInventory(int object, int room);
int inventoryObject(int owner, int n);          // n-th (from 1) object owned, else 0
int inventoryCount(int owner);
int objectAtPoint(int x, int y);                // 0 when none
void queueObjectDraw(int object, int state);
void setObjectDrawPosition(int object, int x, int y);
void markObjectForRedraw(int object);
void clearDrawQueue();
bool objectPosition(int object, int* x, int* y, int* direction);  // false when it is found nowhere
int objectOrActorDistance(int a, int b);
int pointDistance(int x1, int y1, int x2, int y2);  // in pixels, scale 255
void loadFlobject(int object, int room);
bool objectHasCode(int object);
void setObjectNewName(int object, const uint8_t* text, uint32_t length);  // fatal when the table is full

}  // namespace vrask
