/*
 * Moves the interface into and out of the cut-scene state. The start of a cut-scene stores
 * variable 21, the requested room, the camera mode and the interface flags in the script state,
 * and the end puts them back, the flags by way of ZindleInterfaceControl. There is one set of
 * these fields, so it holds one cut-scene at a time.
 */
#include "zindle/interface_control.h"

#include "zindle/camera.h"
#include "zindle/rooms.h"
#include "zindle/scripts.h"
#include "zindle/sentences.h"
#include "zindle/text_lines.h"
#include "zindle/verbs.h"
#include "zindle/zindle_state.h"

namespace zindle {

void ZindleInterfaceControl(uint8_t c) {
  ZindleState& s = zs();
  uint8_t& flags = s.input.interfaceFlags;
  // The three bits are replaced as a group: flags 0xF1 with c = 0x44 give 0x51.
  if (c & 4) flags = static_cast<uint8_t>((flags & ~0xE0) | (c & 0xE0));
  if (c & 1) {
    if (c & 8) {
      s.host.inCutscene = 1;
      ZindleFreezeOthers();
    } else {
      ZindleUnfreezeAll();
      s.host.inCutscene = 0;
    }
  }
  if (c & 2) flags = static_cast<uint8_t>((flags & ~0x10) | (c & 0x10));
  ZindleClearTextCells();
  ZindleRedrawVerbs();
  ZindleDrawSentence();
}

void ZindleBeginCutscene() {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  sc.cutsceneVar21 = static_cast<uint8_t>(sc.vars[21]);
  sc.cutsceneRoom = s.room.requested;
  sc.cutsceneCameraMode = s.view.mode;
  sc.cutsceneFlags = s.input.interfaceFlags;
  sc.vars[21] = 200;
  s.host.inCutscene = 1;
  ZindleFreezeOthers();
  s.input.interfaceFlags &= 0x0F;
  ZindleClearTextCells();
  ZindleRedrawVerbs();
  ZindleEmptySentences();
  ZindleResetSentenceLine();
  sc.cutsceneSlot = sc.current;
  s.input.pending = 0;
  sc.overridePosition = 0;
  sc.overrideSlot = kNoSlot;
}

void ZindleEndCutscene() {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  sc.vars[5] = 0;
  sc.cutsceneSlot = kNoSlot;
  sc.overridePosition = 0;
  sc.overrideSlot = kNoSlot;
  sc.vars[21] = sc.cutsceneVar21;
  // Adding 7 selects all three groups at once. Saved flags of 0xF0 are passed as 0xF7, which
  // unfreezes the other slots and brings 0xF0 back.
  ZindleInterfaceControl(static_cast<uint8_t>(sc.cutsceneFlags | 7));
  ZindleFollowActor(sc.vars[0]);
  // Written after the follow call above so that the saved mode has the last word. In a mode other
  // than 2 the old room is entered again only if the requested room has changed.
  s.view.mode = sc.cutsceneCameraMode;
  if (s.view.mode == 2) {
    ZindleFollowActor(sc.vars[0]);
  } else if (s.room.requested != sc.cutsceneRoom) {
    ZindleEnterRoom(sc.cutsceneRoom);
  }
}

}  // namespace zindle
