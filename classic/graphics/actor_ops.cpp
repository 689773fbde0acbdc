#include "classic/graphics/actor_ops.h"

#include "classic/engine/fatal_error.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"

namespace vrask {

namespace {
ActorRecord g_actors[kActorTableSize];
}  // namespace

ActorRecord& actorRecord(int actor) {
  if (actor < 0 || actor >= kActorTableSize) fatalError("Actor %d out of range", actor);
  return g_actors[actor];
}

void resetActorTable() {
  for (ActorRecord& actor : g_actors) actor = ActorRecord{};
}

int actorRoom(int actor) { return actorRecord(actor).room; }

bool actorShown(int actor) { return actorRecord(actor).shown; }

void resetActor(int actor, int mode) {
  ActorRecord& a = actorRecord(actor);
  if (mode == 1) {
    a.costume = 0;
    a.room = 0;
    a.x = 0;
    a.y = 0;
    a.facing = 2;
  } else if (mode == 2) {
    a.facing = 2;
  }
  a.shadowMode = 0;
  a.elevation = 0;
  a.width = 24;
  a.talkX = 0;
  a.talkY = -80;
  a.talkColor = 15;
  for (uint8_t& sound : a.sounds) sound = 0;
  a.scaleX = a.scaleY = 255;
  a.moving = 0;
  setActorWalkSpeed(actor, 8, 2);
  a.walkBox = 0;
  a.initFrame = 1;
  a.walkFrame = 2;
  a.standFrame = 3;
  a.talkStartFrame = 4;
  a.talkStopFrame = 5;
}

void putActor(int actor, int x, int y, int room) {
  ActorRecord& a = actorRecord(actor);
  a.x = x;
  a.y = y;
  if (room != 0) a.room = room;
  a.needRedraw = true;
  if (actor == readVariable(1)) vraskState().room.egoPlaced = true;
}

void walkActorTo(int actor, int x, int y, int direction) {
  // No walking yet: the actor arrives at once and stands.
  ActorRecord& a = actorRecord(actor);
  a.x = x;
  a.y = y;
  a.moving = 0;
  if (direction != 255) a.facing = direction & 3;
}

void startActorAnimation(int actor, int animation, int direction) {
  ActorRecord& a = actorRecord(actor);
  a.lastAnimation = animation;
  a.facing = direction & 3;
}

void turnActorTowards(int actor, int direction) { actorRecord(actor).facing = direction & 3; }

void setActorCostume(int actor, int costume) {
  ActorRecord& a = actorRecord(actor);
  a.costume = costume;
  a.animCounter = 0;
}

void setActorWalkSpeed(int actor, int speedX, int speedY) {
  ActorRecord& a = actorRecord(actor);
  a.walkSpeedX = speedX;
  a.walkSpeedY = speedY;
}

void setActorName(int, const uint8_t*, uint32_t) {}

void placeActorWhereItStands(int actor) { actorRecord(actor).needRedraw = true; }

void markAllActorsForRedraw() {
  for (ActorRecord& actor : g_actors) actor.needRedraw = true;
}

int actorAtPoint(int, int) { return 0; }

void walkActors() {}
void drawActors() {}

}  // namespace vrask
