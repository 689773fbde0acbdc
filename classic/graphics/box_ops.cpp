/*
 * Tests an actor's recorded position against a walk box, leaving the geometry to
 * checkXYInBoxBounds.
 */
#include "classic/graphics/box_ops.h"

#include "classic/graphics/actor_ops.h"
#include "classic/graphics/walk_boxes.h"

namespace vrask {

bool actorInBox(int actor, int box) {
  const ActorRecord& a = actorRecord(actor);
  return checkXYInBoxBounds(box, a.x, a.y);
}

}  // namespace vrask
