#pragma once
// Actors: the 13-entry actor table (slots 1-12 are used; slot 0 is accepted
// by PutActor but never shown, walked, animated or drawn), placing and
// showing actors, the walk along the walk-box graph one step per pass,
// facing and turning, the drawing order and the per-pass animation step.
// Costume decoding lives in costume_animation.h, the walk itself in
// actor_walking.cpp.
//
// Choices where the data leaves the behaviour open:
// - A box the current room does not have (a room without boxes, or a box
//   number left from another room) reads as flags 0, mask 0 and scale 255.
// - Facings are kept to 0-3 (the low two bits of what a script passes), so
//   the turn table and the animation entries are never indexed past.

#include <cstdint>

namespace vrask {

inline constexpr int kActorTableSize = 13;
inline constexpr int kLimbCount = 16;
inline constexpr uint16_t kLimbOff = 0xFFFF;
inline constexpr int kNoFacing = 255;          // StartWalk: keep the facing the walk ends with

// Bits of ActorRecord::moving.
enum ActorMoving : int {
  kMovingNewLeg = 1,     // plan the next leg at the next pass
  kMovingInLeg = 2,      // a leg is under way
  kMovingTurning = 4,    // turning towards targetFacing
  kMovingLastLeg = 8,    // the leg under way ends at the destination
};

// The walk under way: its destination and the current leg.
struct ActorWalk {
  int destX = 0;
  int destY = 0;
  int destBox = 0;
  int destFacing = kNoFacing;
  int legBox = 0;          // the box the current leg leads into
  int startX = 0;          // leg start
  int startY = 0;
  int targetX = 0;         // leg target
  int targetY = 0;
  int32_t stepX = 0;       // 16.16 pixels per pass at full scale
  int32_t stepY = 0;
  uint16_t fracX = 0;
  uint16_t fracY = 0;
};

struct ActorRecord {
  int room = 0;
  int x = 0;
  int y = 0;
  int facing = 2;             // 0 left, 1 right, 2 towards the viewer, 3 away
  int targetFacing = 2;
  int costume = 0;            // 0 none
  int elevation = 0;          // subtracted from y for drawing
  int width = 24;
  int scaleX = 255;
  int scaleY = 255;
  int moving = 0;             // ActorMoving bits
  int walkBox = 0;
  int boxMask = 0;            // z-plane of the walk box
  int animCounter = 0;        // passes since the limbs last stepped
  int animSpeed = 0;          // passes between limb steps
  uint16_t markCounter = 0;   // '|' animation commands passed since the last StartAnim
  bool shown = false;
  bool needsInitAnim = false; // start initFrame when next shown
  bool needRedraw = false;
  bool needBgReset = false;   // the background under the actor is restored before it is drawn again
  int top = 255;              // first row drawn on the main screen, 255 when nothing was drawn
  int bottom = 0;             // row after the last row drawn
  int talkColor = 15;
  int talkX = 0;
  int talkY = -80;
  int speedX = 8;             // pixels per pass at full scale
  int speedY = 2;
  uint8_t sounds[8] = {};     // played by animation commands 113-120
  int initFrame = 1;
  int walkFrame = 2;
  int standFrame = 3;
  int talkStartFrame = 4;
  int talkStopFrame = 5;
  int currentAnim = 0;        // the last frame started
  int shadowMode = 0;
  int forcedZPlane = 0;       // 0 none
  bool ignoreBoxes = false;
  bool ignoreTurns = false;
  uint8_t actorPalette[32];   // 255: the costume's own colour
  ActorWalk walk;
  // Limbs: bit i of hiddenLimbs hides limb i. limbCurrent holds a command
  // index with bit 15 for play-once, kLimbOff when the limb is off;
  // limbAnim is the animation entry that set the limb.
  uint16_t hiddenLimbs = 0;
  uint16_t limbCurrent[kLimbCount];
  uint16_t limbStart[kLimbCount];
  uint16_t limbEnd[kLimbCount];
  uint16_t limbAnim[kLimbCount];

  ActorRecord();
};

ActorRecord& actorRecord(int actor);            // fatal "Actor %d out of range" outside 0..12
void resetActorTable();
int actorRoom(int actor);
bool actorShown(int actor);
bool costumeWornInCurrentRoom(int costume);     // an actor of the current room wears it
void resetActor(int actor, int mode);           // 1 full (start-up), 2 facing only, 0 neither
void setActorName(int actor, const uint8_t* text, uint32_t length);
void markAllActorsForRedraw();
int actorAtPoint(int x, int y);                 // 0 when none

// Placing and showing.
void PutActor(int actor, int x, int y, int room);   // room 0 keeps the actor's room
void setActorCostume(int actor, int costume);
void showActor(int actor);
void hideActor(int actor);
void adjustActorPos(int actor);                 // into the nearest box; stops any walk
void setupActorScale(int actor);                // from the walk box (and its scale table)

// Walking (actor_walking.cpp).
void StartWalk(int actor, int x, int y, int facing);   // facing kNoFacing: keep
void walkActors();                              // one pass for every actor of the current room
void turnToDirection(int actor, int facing);
void setActorWalkSpeed(int actor, int speedX, int speedY);

// Drawing order and animation. markActorsForRedraw and
// restoreActorBackgrounds live with the virtual screens, whose usage words
// they read.
void drawActors();
int actorDrawOrder(int* order);                 // the visible actors in drawing order; returns the count
void animateActor(int actor);
void markActorsForRedraw();
void restoreActorBackgrounds();

// Box properties as the actor code reads them (see the choice above).
int actorBoxFlags(int box);
int actorBoxMask(int box);
int actorBoxScale(int box);

}  // namespace vrask
