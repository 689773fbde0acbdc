#pragma once
// Actors: 29 of them at all times, at most four standing in the current room,
// each in an actor slot that keeps its walk, turn and animation state. Walking
// goes leg by leg from box to box along the box matrix, one line step a frame;
// turning goes one facing step a frame through the turn table.
//
// Facings: 0 left, 1 right, 2 toward the viewer, 3 away. x counts columns of
// 8 pixels, y pairs of pixel rows.

#include <cstdint>

namespace zindle {

void ZindlePutActor(int actor, int x, int y, int room);
void ZindleActorEnters(int actor);   // fatal error 1 when all four slots are taken
void ZindleActorLeaves(int actor);
// After a saved game is put in place: the four slots hold exactly the actors
// whose records name a slot, each at its stored position as if it had just
// entered (costume use counts come from the save). Without a loaded room no
// actor keeps a slot.
void ZindleSeatActorsAfterLoad();
void ZindleWalkActor(int actor, int x, int y, int facing);  // facing 255: any
void ZindleActorsStep();             // once a frame
void ZindleWalkStep(int slot);
void ZindleTurnStep(int slot);
void ZindleStartLeg(int slot);
void ZindleLineStep(int slot);
void ZindleStand(int slot);
void ZindleTurnActorToward(int actor, int x, int y);

bool ZindleActorInRoom(int actor);
int ZindleActorColumn(int actor);    // the slot's x in the room, else the stored one
int ZindleActorRow(int actor);
// Position of an actor in the room or a room object's walk-to point; false when it has none.
bool ZindleActorPos(int number, int* x, int* y);
int ZindleActorAt(int x, int y);     // 0 when none
int ZindleDistance(int a, int b);

void ZindleResetActors();

}  // namespace zindle
