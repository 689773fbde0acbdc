/*
 * Keeps the fixed table of actors and turns an actor's room, position and costume into something
 * drawn on the screen. PutActor stores a placement and then shows, hides or re-adjusts the actor,
 * depending on whether its room is the current one. adjustActorPos moves the position into a walk
 * box, and the box in turn supplies the z-plane mask and the scale. On each pass drawActors sorts
 * the shown actors by y, draws them and then advances their limbs. The walking code works on the
 * same records through actorRecord, and the moving bits tell both sides what an actor is doing.
 */
#include "classic/graphics/actor_ops.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/costume_drawing.h"
#include "classic/graphics/object_images.h"
#include "classic/graphics/scale_tables.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/graphics/walk_boxes.h"

namespace vrask {

// Sections: the table, placing and showing, scale, drawing order and animation.

namespace {

ActorRecord g_actors[kActorTableSize];
// Per pass, each actor's current limb commands as drawn (kLimbOff when not drawn).
uint16_t g_limbFrames[kActorTableSize][kLimbCount];

constexpr int kTalkingActorVariable = 25;
constexpr int kCurrentActorVariable = 1;

bool inCurrentRoom(const ActorRecord& a) { return a.room == vraskState().currentRoom; }

bool roomHasBox(int box) { return box >= 0 && box < getBoxCount(); }

}  // namespace

// These arrays need non-zero defaults: a limb value of 0 is a valid command index, so a zeroed
// record would have all its limbs switched on.
ActorRecord::ActorRecord() {
  std::fill(std::begin(actorPalette), std::end(actorPalette), 255);
  std::fill(std::begin(limbCurrent), std::end(limbCurrent), kLimbOff);
  std::fill(std::begin(limbStart), std::end(limbStart), kLimbOff);
  std::fill(std::begin(limbEnd), std::end(limbEnd), kLimbOff);
  std::fill(std::begin(limbAnim), std::end(limbAnim), kLimbOff);
}

// --- the table ---------------------------------------------------------------

ActorRecord& actorRecord(int actor) {
  if (actor < 0 || actor >= kActorTableSize) fatalError("Actor %d out of range", actor);
  return g_actors[actor];
}

void resetActorTable() {
  for (ActorRecord& actor : g_actors) actor = ActorRecord{};
}

int actorRoom(int actor) { return actorRecord(actor).room; }

bool actorShown(int actor) { return actorRecord(actor).shown; }

// Hidden actors count too: the room and costume fields are compared, not the shown flag. Slot 0 is
// skipped.
bool costumeWornInCurrentRoom(int costume) {
  for (int actor = 1; actor < kActorTableSize; ++actor) {
    if (g_actors[actor].costume == costume && inCurrentRoom(g_actors[actor])) return true;
  }
  return false;
}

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
  // Cleared before the speed is set, because setActorWalkSpeed restarts a leg that is under way
  // and would move the actor in the middle of its reset.
  a.moving = 0;
  setActorWalkSpeed(actor, 8, 2);
  a.walkBox = 0;
  a.walk = ActorWalk{};
  a.animCounter = 0;
  a.initFrame = 1;
  a.walkFrame = 2;
  a.standFrame = 3;
  a.talkStartFrame = 4;
  a.talkStopFrame = 5;
  clearClasses(actor);  // the actor's class word is the object entry with its number
}

void setActorName(int actor, const uint8_t* text, uint32_t length) {
  actorRecord(actor);  // the range check: the name table has one entry per actor slot
  // The text comes with a length and no terminator, so a name of 5 bytes takes 6.
  uint8_t* copy = allocGlob(kResActorName, actor, static_cast<int32_t>(length + 1));
  std::memcpy(copy, text, length);
  copy[length] = 0;
}

void markAllActorsForRedraw() {
  for (ActorRecord& actor : g_actors) actor.needRedraw = true;
}

int actorAtPoint(int x, int y) { return findActorAt(x, y); }

int actorBoxFlags(int box) { return roomHasBox(box) ? getBoxFlags(box) : 0; }
int actorBoxMask(int box) { return roomHasBox(box) ? getBoxMask(box) : 0; }
int actorBoxScale(int box) { return roomHasBox(box) ? getBoxScale(box) : 255; }

// --- placing and showing -----------------------------------------------------

void PutActor(int actor, int x, int y, int room) {
  // Slots 0-12 exist; 13 would lie past the table.
  if (actor < 0 || actor >= kActorTableSize) fatalError("PutActor %d out of range", actor);
  ActorRecord& a = actorRecord(actor);
  if (room == 0) room = a.room;
  // Placements the game's data gets wrong, mended where they happen.
  if (actor == 11 && room == 29 && x == 235 && y == 108) setActorCostume(11, 56);
  if (room == 1 && (actor == 5 || actor == 7 || actor == 8)) x += 40;
  if (actor == 1 && room == 61 && a.costume == 324) x -= 2;
  const int current = vraskState().currentRoom;
  // Speech ends when the talking actor is taken out of the current room. The test needs the shown
  // flag as it was before hideActor clears it.
  if (a.shown && room != current && actor == readVariable(kTalkingActorVariable)) stopTalking();
  a.x = x;
  a.y = y;
  a.room = room;
  a.needRedraw = true;
  a.needBgReset = true;
  if (actor == readVariable(kCurrentActorVariable)) vraskState().room.egoPlaced = true;
  if (actor == 0) return;  // slot 0 is never shown
  if (a.shown) {
    if (room != current) {
      hideActor(actor);
    } else {
      // The standing frame has to start here, since adjustActorPos clears moving and the walk
      // could no longer be noticed afterwards.
      if (a.moving != 0) {
        StartAnim(actor, a.standFrame, a.facing);
        a.moving = 0;
      }
      adjustActorPos(actor);
    }
  } else if (room == current) {
    showActor(actor);
  }
}

void setActorCostume(int actor, int costume) {
  ActorRecord& a = actorRecord(actor);
  if (a.shown) {
    // Hiding comes before the costume changes, so the standing frame that hideActor may start
    // still belongs to the old costume.
    hideActor(actor);
    clearLimbs(actor);
    a.costume = costume;
    showActor(actor);
  } else {
    a.costume = costume;
    clearLimbs(actor);
  }
  a.needsInitAnim = true;
  std::fill(std::begin(a.actorPalette), std::end(a.actorPalette), 255);
}

// Does not compare the actor's room with the current one; PutActor does that before it calls. An
// actor already shown is left untouched, so a repeated call does not restart its animation.
void showActor(int actor) {
  ActorRecord& a = actorRecord(actor);
  if (actor == 0 || a.room == 0 || a.shown) return;
  adjustActorPos(actor);
  if (a.costume != 0) getGlob(kResCostume, a.costume);
  if (a.needsInitAnim) {
    StartAnim(actor, a.initFrame, a.facing);
    a.needsInitAnim = false;
  }
  a.shown = true;
  // Also drops a turn that adjustActorPos may have begun for a box with a facing lock.
  a.moving = 0;
  a.needRedraw = true;
}

void hideActor(int actor) {
  ActorRecord& a = actorRecord(actor);
  if (!a.shown) return;
  if (a.moving != 0) {
    StartAnim(actor, a.standFrame, a.facing);
    a.moving = 0;
  }
  a.shown = false;
  a.needRedraw = false;
  // The two flags differ on purpose: the background is restored once more, but the actor is not
  // drawn over it again.
  a.needBgReset = true;
}

void adjustActorPos(int actor) {
  ActorRecord& a = actorRecord(actor);
  const BoxAdjustment adjusted = adjustXYToBeInBox(actor, a.x, a.y);
  a.x = adjusted.x;
  a.y = adjusted.y;
  if (actor == 6 && a.shown && a.room == 9 && a.costume == 34 && a.y == 118) a.y = 110;
  a.walkBox = adjusted.box;
  a.walk.destBox = adjusted.box;
  a.boxMask = actorBoxMask(adjusted.box);
  // Forgets the old destination. A turn started below leaves moving non-zero, and StartWalk would
  // otherwise take a new walk to the same point for one already under way.
  a.walk.destX = -1;
  setupActorScale(actor);
  a.moving = 0;
  // Must follow the clearing of moving, since the turn is itself recorded there. The box's facing
  // lock is then applied by the next walking pass.
  if (actorBoxFlags(a.walkBox) & 7) turnToDirection(actor, a.facing);
}

// --- scale -------------------------------------------------------------------

void setupActorScale(int actor) {
  ActorRecord& a = actorRecord(actor);
  if (a.ignoreBoxes) return;
  int scale = actorBoxScale(a.walkBox);
  // Bit 15 marks a scale that varies with y: the low bits plus one give the table number, so
  // 0x8002 reads table 3, with one scale byte for each y. Without the bit the value is the scale
  // itself.
  if (scale & 0x8000) {
    const int table = (scale & 0x7FFF) + 1;
    const uint8_t* rows = getGlob(kResScaleTable, table);
    if (!rows || getGlobSize(kResScaleTable, table) < kScaleTableRows) fatalError("Scale table %d not defined", table);
    // Rows past the table's 400 use its last one rather than reading past it.
    scale = rows[std::clamp(a.y, 0, kScaleTableRows - 1)];
  }
  if (scale < 0 || scale > 255) fatalError("Actor %d at %d, scale %d out of range", actor, a.walkBox, scale);
  a.scaleX = a.scaleY = scale;
}

// --- drawing order and animation -------------------------------------------------

int actorDrawOrder(int* order) {
  int count = 0;
  for (int actor = 1; actor < kActorTableSize; ++actor) {
    if (g_actors[actor].shown && inCurrentRoom(g_actors[actor])) order[count++] = actor;
  }
  // This exchange sort is the drawing order scripts were made against: equal
  // y values do not keep slot order.
  for (int a = 0; a < count; ++a) {
    // Sorts by ascending y, so actors lower on the screen are drawn later and cover those behind.
    // With slots 1, 2 and 3 at y 50, 50 and 60 the result is 2, 1, 3.
    for (int i = 0; i < count; ++i) {
      if (g_actors[order[a]].y < g_actors[order[i]].y) std::swap(order[a], order[i]);
    }
  }
  return count;
}

void drawActors() {
  for (auto& limbs : g_limbFrames) std::fill(std::begin(limbs), std::end(limbs), kLimbOff);
  ActorRecord& five = g_actors[5];
  if (five.shown && five.room == 29 && five.costume == 266) five.elevation = 0;
  int order[kActorTableSize];
  const int count = actorDrawOrder(order);
  for (int n = 0; n < count; ++n) {
    const int actor = order[n];
    ActorRecord& a = g_actors[actor];
    // An actor without a costume is neither drawn nor animated, and its limb frames stay at
    // kLimbOff.
    if (a.costume == 0) continue;
    CostumeDrawSetup setup;
    setup.screenX = a.x - virtualScreens().screens[kMainScreen].xstart;
    setup.screenY = a.y - a.elevation;
    // A forced plane wins; otherwise the box mask is capped at the number of planes the room has,
    // so mask 3 in a room with 2 planes gives 2.
    setup.zPlane = a.forcedZPlane != 0 ? a.forcedZPlane : std::min(roomZPlaneCount(), a.boxMask);
    setupActorScale(actor);
    setupCostumePalette(actor, setup.palette);
    // Copied before animateActor steps the limbs, so the record holds the commands used for this
    // drawing and not those of the next pass.
    std::copy(std::begin(a.limbCurrent), std::end(a.limbCurrent), g_limbFrames[actor]);
    drawActorCostume(actor, setup);
    animateActor(actor);
  }
}

void animateActor(int actor) {
  ActorRecord& a = actorRecord(actor);
  // With animSpeed 3 two passes return here and the third steps the limbs; 0 and 1 both step on
  // every pass.
  if (++a.animCounter < a.animSpeed) return;
  a.animCounter = 0;
  bool changed = false;
  for (int limb = 0; limb < kLimbCount; ++limb) {
    if (a.limbCurrent[limb] != kLimbOff && stepLimb(actor, limb)) changed = true;
  }
  if (changed) a.needRedraw = a.needBgReset = true;
}

}  // namespace vrask
