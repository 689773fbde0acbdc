#pragma once
// Actors as the script commands reach them: the 13-entry actor table (actors
// 0-12, 1-12 used) and the behaviour entry points of walking, animation and
// placement. The record holds what the commands set and query; the walking,
// costume and drawing code that animates it is filled in by the actor parts,
// until then each entry point does the least that keeps scripts consistent
// (positions are set at once, animations only recorded).

#include <cstdint>

namespace vrask {

struct ActorRecord {
  int room = 0;
  int x = 0;
  int y = 0;
  int facing = 2;
  int costume = 0;
  int elevation = 0;
  int width = 24;
  int scaleX = 255;
  int scaleY = 255;
  int moving = 0;             // movement flags
  int walkBox = 0;
  int animCounter = 0;
  bool shown = false;
  bool needRedraw = false;
  bool needBgReset = false;   // the background under the actor is restored before it is drawn again
  int top = 255;              // first row drawn on the main screen, 255 when nothing was drawn
  int bottom = 0;             // row after the last row drawn
  int talkColor = 15;
  int talkX = 0;
  int talkY = -80;
  int walkSpeedX = 8;
  int walkSpeedY = 2;
  uint8_t sounds[8] = {};
  int initFrame = 1;
  int walkFrame = 2;
  int standFrame = 3;
  int talkStartFrame = 4;
  int talkStopFrame = 5;
  int shadowMode = 0;
  int forcedZPlane = 0;       // 0 none
  bool ignoreBoxes = false;
  bool ignoreTurns = false;
  int animSpeed = 0;
  int animTicks = 0;
  uint8_t paletteMap[32] = {};
  int lastAnimation = 0;
};

inline constexpr int kActorTableSize = 13;

ActorRecord& actorRecord(int actor);            // fatal "Actor %d out of range" outside 0..12
void resetActorTable();
int actorRoom(int actor);
bool actorShown(int actor);
void resetActor(int actor, int mode);           // 1 full (start-up), 2 facing only, 0 neither
void putActor(int actor, int x, int y, int room);
void walkActorTo(int actor, int x, int y, int direction);   // 255: no final direction
void startActorAnimation(int actor, int animation, int direction);
void turnActorTowards(int actor, int direction);
void setActorCostume(int actor, int costume);
void setActorWalkSpeed(int actor, int speedX, int speedY);
void setActorName(int actor, const uint8_t* text, uint32_t length);
void placeActorWhereItStands(int actor);
void markAllActorsForRedraw();
int actorAtPoint(int x, int y);                 // 0 when none
// The pass's actor work (the main loop calls these in its fixed order);
// markActorsForRedraw and restoreActorBackgrounds live with the virtual
// screens (virtual_screens.cpp), whose usage words they read.
void walkActors();
void markActorsForRedraw();
void restoreActorBackgrounds();
void drawActors();

}  // namespace vrask
