#pragma once
// Objects as the script commands reach them: the global class, owner and state
// tables, the inventory with its copied code blocks, the current room's object
// table (24-byte stored entries, numbered from 1) and flobjects, objects copied
// out of another room into a "FLOB" resource and listed in the room table.
// Drawing and hit tests are done by the object-image code (object_images.h).

#include <cstdint>
#include <string>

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
int objectTableIndex(int object);               // room-table entry (owner 15) or inventory slot, else -1
int roomTableIndex(int object);                 // the room-table entry listing it, whoever owns it, else -1
const uint8_t* objectCodeBlock(int object);     // its OBCD chunk, or null; valid until the next allocation

// The room-object table. Entry 0 is never used, so a table of capacity n holds
// n - 1 objects; a room may not list more.
inline constexpr int kRoomObjectEntryBytes = 24;
int roomObjectCapacity();
uint8_t* roomObjectEntry(int index);            // 1..capacity-1
// Fills the entry from an OBCD chunk's CDHD (numbers, box in 8-pixel units,
// parent, parent state, direction); offsets and flobject fields are left alone.
void fillRoomObjectFromCode(uint8_t* entry, const uint8_t* obcd);
uint32_t objectCodeOffset(int object);          // code offset inside its block
uint32_t objectVerbEntry(int object, int verb); // 0 when the verb has no code
void clearOwnership(int object);
int freeInventorySlot();                        // first free slot 1..size-1; fatal when full
void takeIntoInventory(int object, int room);   // copies its OBCD into the next free slot
int inventoryObject(int owner, int n);          // n-th (from 1) object owned, else 0
int inventoryCount(int owner);
int objectAtPoint(int x, int y);                // 0 when none
void queueObjectDraw(int object, int state);
void setObjectDrawPosition(int object, int x, int y);
void markObjectForRedraw(int object);
void clearDrawQueue();
// An actor in the current room, an object's approach point (its state's
// hotspot plus its place), or the owning actor's place for an inventory
// object; false when the thing has no place in the current room.
int objectOrActorPosition(int number, int* x, int* y, int* direction);  // 0, or -1 when it has no place
bool getObjectImagePosition(int object, int* x, int* y, int* direction);  // room objects and flobjects only
// Each side is a thing (actor or object: its position) or a literal point
// (x, y). The larger axis difference, scaled by the two sides' actor scales
// (255 for objects and points); -1 when a thing has no place.
int objectOrActorDistance(bool aIsThing, int aOrX, int ay, bool bIsThing, int bOrX, int by);
void LoadFlobject(int object, int room);
bool objectHasCode(int object);
// The object's whole OBIM chunk from the room becomes verb resource verbSlot.
void copyObjectImageToVerb(int room, int object, int verbSlot);
void setObjectNewName(int object, const uint8_t* text, uint32_t length);  // fatal when the table is full
// Actors (up to variable 8) by their name resource; objects by their new name,
// else their OBNA text; "" when there is none.
std::string objectOrActorName(int number);
std::string actorNameText(int actor);

}  // namespace vrask
