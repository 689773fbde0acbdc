#pragma once
// Walk-box entry points of the script commands: the box flags and matrix
// commands (setBoxFlags, buildBoxMatrix, from walk_boxes.h) and the
// actor-in-box query.

#include "classic/graphics/walk_boxes.h"

namespace vrask {

bool actorInBox(int actor, int box);          // the actor's position lies in the box

}  // namespace vrask
