#pragma once
// Object images over the room background, the draw-object queue the scripts
// fill, the hit tests that find an object or an actor at a point, and verb
// images.
//
// An object's picture is the "IM0s" block of its "OBIM" chunk for its current
// state s; the "OBIM" lies in the room at the offset its room-table entry
// gives, or behind the code block of its flobject. Position and size come from
// the room-object entry: x and width in strips, y and height in 8-row units.
// Every block is checked against the resource that holds it: damaged data
// draws nothing or ends in a fatal error, never a read outside the resource.

#include <cstdint>

namespace vrask {

// The draw-object queue (room-object indices).
void queueDrawObject(int index);                // fatal "Draw object que overflow" past 80 entries
void clearDrawObjectQueue();
void drawQueuedObjectImages();                  // draws each queued index, then empties the queue

// mode 0: all visible strips; 1: only the first visible strip; 2: only the last.
void drawObject(int index, int mode);
// The room's objects from the last entry to the first: those with a non-zero
// state whose parent chain holds the states they require.
void drawRoomObjectImages(int mode);
void markObjectStrips(int object);              // its strips are redrawn by the next background step
void refreshObjectStates();                     // room-table state bytes from the global table, once a pass

// Room coordinates in pixels. Objects of class 32 and objects whose parent
// chain does not hold are never found.
int findObjectAt(int x, int y);                 // object number or 0
int findActorAt(int x, int y);                  // actor 1-12 drawn there this pass, or 0

// Draws verb image resource verb at screen position (x, y) straight into the
// pixel buffer of the screen holding y, without z-planes. -1 when y is on no
// screen. right and bottom receive x + (width/8) x 8 and y + (height/8) x 8.
int drawVerbImage(int verb, int x, int y, int* right, int* bottom);

}  // namespace vrask
