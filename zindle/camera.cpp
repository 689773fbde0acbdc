/*
 * Keeps a 40-column view over the room and scrolls it a column a call toward a target. The other
 * functions settle v.centre first and then reach ZindleClampCamera, which derives v.first and
 * v.last from it; a centre changed without that call would leave the edges behind.
 */
#include "zindle/camera.h"

#include "zindle/actors.h"
#include "zindle/room_view.h"
#include "zindle/rooms.h"
#include "zindle/text_lines.h"
#include "zindle/verbs.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

int clampTo(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

void ZindleClampCamera() {
  ZindleState& s = zs();
  ViewState& v = s.view;
  int c = v.centre;
  if (c < 20) c = 20;
  // In a room of 60 columns a centre of 45 becomes 40, so the view covers columns 20 to 59.
  if (s.room.columns > 0 && c + 20 > s.room.columns) c = s.room.columns - 20;
  v.centre = static_cast<uint8_t>(c);
  v.first = static_cast<uint8_t>(c - 20);
  v.last = static_cast<uint8_t>(c + 19);
}

void ZindleMoveCamera() {
  ZindleState& s = zs();
  ViewState& v = s.view;
  const int low = s.scripts.vars[23];
  const int high = s.scripts.vars[24];
  int c = v.centre;
  if (c < low) {
    // Outside the limits the target waits while the centre walks back into range.
    ++c;
  } else if (c > high) {
    --c;
  } else {
    int target = v.target;
    if (v.mode == 2) {
      const int x = ZindleActorColumn(v.followed);
      int inView = x - v.first;
      if (inView < 0) inView = 0;
      // Between the margins the old target stands, so small steps of the actor do not move the
      // view.
      if (inView < v.marginLow || inView > v.marginHigh) target = x;
    }
    target = clampTo(target, low, high);
    v.target = static_cast<uint8_t>(target);
    if (c < target) ++c;
    if (c > target) --c;
  }
  v.centre = static_cast<uint8_t>(c);
  ZindleClampCamera();
}

void ZindleSetCamera(int x) {
  ZindleState& s = zs();
  ViewState& v = s.view;
  int c = v.centre;
  // A jump of more than 20 columns cuts at once; a shorter one is left for ZindleMoveCamera to
  // walk.
  if (x - c > 20 || c - x > 20) c = x;
  v.target = static_cast<uint8_t>(x);
  c = clampTo(c, s.scripts.vars[23], s.scripts.vars[24]);
  v.centre = static_cast<uint8_t>(c);
  ZindleClampCamera();
}

void ZindleFollowActor(int actor) {
  ZindleState& s = zs();
  ViewState& v = s.view;
  if (actor < 0 || actor >= kActors) return;
  v.followed = static_cast<uint8_t>(actor);
  v.mode = 2;
  if (s.actors[actor].room != s.room.requested) {
    ZindleClearViewIfArmed();
    ZindleEnterRoom(s.actors[actor].room);
    v.centre = static_cast<uint8_t>(ZindleActorColumn(actor));
  }
  ZindleSetCamera(ZindleActorColumn(actor));
  for (ActorSlot& slot : s.actorSlots) {
    if (slot.actor != kNoSlot && slot.redraw == 0) slot.redraw = 1;
  }
  ZindleClearTextCells();
  ZindleRedrawVerbs();
  ZindleDrawSentence();
}

}  // namespace zindle
