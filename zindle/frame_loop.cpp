// One frame of the interpreter (ZindleFrame): save and load requests, tick
// pacing against variable 25, the timing steps, input, the script slots, the
// sentences, then with a room the actors, the camera, the room view, the text
// and the cursor composed onto the screen, and the queued sounds.
#include "runtime/job.h"
#include "zindle/actors.h"
#include "zindle/camera.h"
#include "zindle/costumes.h"
#include "zindle/data_files.h"
#include "zindle/fatal_error.h"
#include "zindle/host_interface.h"
#include "zindle/input.h"
#include "zindle/interface_control.h"
#include "zindle/message_printer.h"
#include "zindle/objects.h"
#include "zindle/room_view.h"
#include "zindle/saved_games.h"
#include "zindle/scripts.h"
#include "zindle/sentences.h"
#include "zindle/sound_queue.h"
#include "zindle/sound_sequencer.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr int kMostTimingSteps = 15;

// Waits for enough ticks for one frame of d x 4 ticks; returns the frames' worth
// of ticks that came. Outside the job nothing can bring ticks: it takes what
// there is at once.
uint16_t paceTicks() {
  ZindleState& s = zs();
  const bool inJob = qon::Job::GetCurrent().GetState() != 0;
  while (true) {
    const uint16_t t = static_cast<uint16_t>(s.host.ticks / 4);
    if (t >= s.scripts.vars[25] || !inJob) return t;
    ZindleYield();
  }
}

void publishVariables() {
  ZindleState& s = zs();
  uint16_t* v = s.scripts.vars;
  v[2] = s.view.centre;
  v[3] = s.text.state;
  v[30] = static_cast<uint16_t>(s.view.first + s.input.cursorColumn);
  v[31] = static_cast<uint16_t>(s.input.cursorRow - 8);
  v[17] = s.sequencer.channels[0].fields[kFieldUser5 / 2];  // a value the sound data sets for the scripts
}

// Each frame the first actor slot past a sound-cue frame whose actor has a
// talk sound starts it; then every cue mark is cleared.
void playTalkSounds() {
  ZindleState& s = zs();
  for (ActorSlot& slot : s.actorSlots) {
    if (slot.actor == kNoSlot || slot.cue == 0 || s.actors[slot.actor].talkSound == 0) continue;
    const uint8_t sound = s.actors[slot.actor].talkSound;
    s.scripts.vars[37] = sound;
    ZindleLoadSound(sound);
    ZindleQueueSound(sound);
    for (ActorSlot& other : s.actorSlots) other.cue = 0;
    return;
  }
}

void finishSaveAndLoad() {
  HostState& h = zs().host;
  if (h.saveDone) {
    if (h.saveResult == kGameSaved) ++h.savesWritten;
    // Only a save that was written asks the host to keep slot 0.
    if (h.saveLoadSlot == 0 && h.saveResult == kGameSaved) ZindleRaiseSaveRequest();
    h.saveRequested = 0;
    h.saveDone = 0;
  }
  if (h.loadDone) {
    h.loadRequested = 0;
    h.loadDone = 0;
  }
}

void frameBody() {
  ZindleState& s = zs();
  HostState& h = s.host;
  // 1. A save or load the host asked for runs through the game's own scripts.
  if ((h.saveRequested && !h.inCutscene) || h.loadRequested) {
    ZindleStartScript(163);
    ZindleStopScript(133);
    ZindleStartScript(164);
    ZindleStopScript(163);
    ZindleEndCutscene();
  }
  // 2.
  s.room.objectFlags[500] |= 0x20;
  s.room.objectFlags[540] |= 0x20;
  // 3-4. Pacing and the timing steps.
  const uint16_t t = paceTicks();
  h.ticks = 0;
  const int steps = t < kMostTimingSteps ? t : kMostTimingSteps;
  for (int i = 0; i < steps; ++i) {
    ZindleAdvanceDelays();
    if (s.text.timer != 0) --s.text.timer;
  }
  // 5.
  s.input.clickHandled = 0;
  ZindleMessageStep();
  ZindleReadInput(false);
  // 6.
  publishVariables();
  // 7-10.
  ZindleRunAllSlots();
  ZindleStartInputScript();
  while (s.busy.counter > 0) ZindleBusyEnd();
  ZindleRunNextSentence();
  // 11.
  if (s.room.loaded == 0) {
    ZindleDrawTextLines();
    return;
  }
  // 12.
  ZindleActorsStep();
  ZindleMoveCamera();
  ZindleRefreshObjectFlags();
  s.view.objectRedrawMode = kForceRedraw;
  if (s.view.centre != s.view.previousCentre || s.room.fullRedraw) ZindleRedrawColumns();
  ZindleDrawQueuedObjects();
  ZindleMarkActorColumns();
  ZindleRestoreUnderActors();
  const uint16_t display = s.scripts.vars[12];
  if (!(display & 2) && (display & 4)) {
    ZindleDrawLightCircle();
    ZindleMarkActorColumns();
  }
  ZindleDrawActors();
  if (s.room.newRoom) {
    ZindleArmViewClear();
    s.room.newRoom = false;
  }
  ZindleUpdateHover();
  if (s.input.pending != 1) s.input.pending = s.input.clickHandled;
  ZindleComposeScreen();
  playTalkSounds();
  ZindleStartQueuedSounds();
  s.view.previousCentre = s.view.centre;
  finishSaveAndLoad();
}

}  // namespace

bool ZindleFrame() {
  if (!detail::g_state || zs().host.quit) return false;  // nothing runs after a shutdown
  ZindleRunGuarded(frameBody);
  ++zs().host.frames;
  return zs().host.quit == 0;
}

}  // namespace zindle
