#pragma once
// Walk-box entry points of the script commands and room entry. The box code
// itself is classic/graphics/walk_boxes.h; this header stays free of its
// constants so that callers keep their own names.

namespace vrask {

void setBoxFlags(int box, int value);         // fatal "illegal box %d" outside the room's boxes
void buildBoxMatrix();                        // rebuilds the room's box matrix from the current flags
bool actorInBox(int actor, int box);          // the actor's position lies in the box

}  // namespace vrask
