/*
 * Runs the interpreter for its host: it sets the state up, drives the game's frames as a job on a
 * private fiber manager, and hands out copies of the finished picture. ZindleStart runs script 1
 * on the caller's stack and only then creates the job, which moves on only when a pass of the
 * manager is run. Requests travel as plain flags in the shared host state, set here and read by
 * the next frame. ZindleStop drives the job to its end before it frees what the job uses.
 */
#include "zindle/host_interface.h"

#include <cstdio>
#include <cstring>

#include "runtime/fiber_manager.h"
#include "runtime/job.h"
#include "zindle/actors.h"
#include "zindle/data_files.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/message_printer.h"
#include "zindle/room_view.h"
#include "zindle/rooms.h"
#include "zindle/scripts.h"
#include "zindle/sound_queue.h"
#include "zindle/text_lines.h"
#include "zindle/tone_generator.h"
#include "zindle/verbs.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// The fiber manager and the job live beside the state record: they are not
// plain data and outlive a reset of it.
struct Fiber {
  qon::FiberManager manager;
  qon::JobHandle job;
};

Fiber& fiber() {
  static Fiber f;
  return f;
}

// A stop is noticed only between frames, so a frame in progress, even one waiting for ticks, is
// finished first.
int32_t fiberMain(void*) {
  if (!ZindleFrame()) return 0;
  while (true) {
    ZindleYield();
    if (zs().host.stopRequested) break;
    if (!ZindleFrame()) break;
  }
  return 0;
}

}  // namespace

void ZindleStart() {
  ZindleState& s = ZindleCreateState();
  // ZindleInit leaves these flags alone, so a restart must clear them. It happens before script 1
  // runs, so that whatever the script raises is kept.
  s.host.gameOver = 0;
  s.host.saveRequest = 0;
  s.host.frames = 0;  // counted from this start (a save or load the host asked for before it stays)
  // A fatal error in script 1 is caught inside ZindleInit and comes back here with quit set. The
  // job is still created, but its first ZindleFrame returns false and ends it.
  ZindleInit();
  Fiber& f = fiber();
  if (!f.manager.IsInitialized()) f.manager.Initialize();
  f.job = f.manager.CreateJob("ZindleFiber", fiberMain, nullptr);
  s.host.running = true;
  // ZindleStop leaves this flag set; left so, the new job would end after one frame.
  s.host.stopRequested = false;
}

void ZindleStop() {
  ZindleState& s = zs();
  s.host.stopRequested = true;
  Fiber& f = fiber();
  while (f.job && !f.job.IsDone()) {
    // The job may be waiting inside a frame for ticks, and this loop holds the main thread, so it
    // supplies them itself. With variable 25 at 200 the count must reach 800 before that frame can
    // go on.
    if (s.host.tickCallback) s.host.tickCallback();
    f.manager.RunOnce();
  }
  f.job = qon::JobHandle();
  f.manager.RunOnce();
  f.manager.Shutdown();
  // Separate guards, so that a fatal error in the shutdown does not skip the release.
  ZindleRunGuarded([] { ZindleShutdown(); });
  ZindleRunGuarded([] { ZindleRelease(); });
  s.host.running = false;
  // A save or load asked of this game and not run ends with it: the next
  // start must not run it into a game of its own.
  s.host.saveRequested = s.host.loadRequested = 0;
  s.host.saveDone = s.host.loadDone = 0;
  // A frame holds saves back while this is set, so a game stopped in a cut-scene would otherwise
  // block the next game's saves.
  s.host.inCutscene = 0;
}

bool ZindleIsRunning() { return detail::g_state && zs().host.running; }

bool ZindleIsGameOver() { return detail::g_state && zs().host.gameOver != 0; }

void ZindleSetGameOver() { zs().host.gameOver = 1; }

bool ZindleHasSaveRequest() { return detail::g_state && zs().host.saveRequest != 0; }

void ZindleClearSaveRequest() { zs().host.saveRequest = 0; }

void ZindleRaiseSaveRequest() { zs().host.saveRequest = 1; }

const char* ZindleSaveStreamName(int slot) {
  char* name = ZindleCreateState().host.saveStreamName;
  std::snprintf(name, sizeof(zs().host.saveStreamName), "SAVE_ZL:%d", slot);
  return name;
}

void ZindleCopyFrame(int32_t* words, uint8_t* cursorVisible, uint8_t* screen, uint32_t* palette) {
  const ZindleState& s = zs();
  words[0] = 0;
  words[1] = 0;
  *cursorVisible = s.host.cursorVisible ? 1 : 0;
  std::memcpy(screen, s.host.screen, kScreenBytes);
  std::memcpy(palette, s.host.palette, sizeof(s.host.palette));
}

bool ZindleStepAndCopyFrame(int32_t* words, uint8_t* cursorVisible, uint8_t* screen, uint32_t* palette) {
  // A pass need not complete a frame: while the job waits for ticks, the previous picture is
  // copied again.
  const bool unfinished = fiber().manager.RunOnce();
  ZindleCopyFrame(words, cursorVisible, screen, palette);
  return unfinished;
}

bool ZindleStepAndCopyFrame(ZindleFrameRecord* record) {
  return ZindleStepAndCopyFrame(record->words, &record->cursorVisible, record->screen, record->palette);
}

ZindleTimerHooks ZindleGetTimerHooks() {
  ZindleTimerHooks hooks;
  if (!detail::g_state) return hooks;
  hooks.callback = zs().host.tickCallback;
  hooks.rate = zs().host.tickRate;
  hooks.speed = static_cast<int16_t>(zs().scripts.vars[25]);
  return hooks;
}

void ZindleRequestSave(int slot) {
  HostState& h = ZindleCreateState().host;
  h.saveRequested = 1;
  h.saveLoadSlot = static_cast<uint32_t>(slot);
}

void ZindleRequestLoad(int slot) {
  HostState& h = ZindleCreateState().host;
  h.loadRequested = 1;
  // Both requests share saveLoadSlot, so a save still waiting would run with the load's slot.
  h.saveRequested = 0;
  h.saveLoadSlot = static_cast<uint32_t>(slot);
}

void ZindleClearPendingRequests() {
  HostState& h = ZindleCreateState().host;
  h.saveRequested = 0;
  h.loadRequested = 0;
  h.saveLoadSlot = 0;
}

void ZindleCancelSaveRequest() {
  if (detail::g_state) zs().host.saveRequested = 0;
}

bool ZindleIsSaveRequestPending() { return detail::g_state && zs().host.saveRequested != 0; }

// A start does not reset this count, so callers compare it before and after a frame instead of
// reading it as a total for the game.
uint32_t ZindleSavesWritten() { return detail::g_state ? zs().host.savesWritten : 0; }

bool ZindleIsInCutscene() { return detail::g_state && zs().host.inCutscene != 0; }

void ZindleYield() {
  if (qon::Job::GetCurrent().GetState() != 0) qon::Job::Yield();
}

void ZindleInit() {
  ZindleRunGuarded([] {
    ZindleState& s = ZindleCreateState();
    s.host.quit = 0;
    s.host.lastError = 0;
    // Resources and the data heap.
    ZindleCloseAllFiles();
    s.files.key = fmt::kDataKey;
    ZindleHeapInit(0);
    s.tables = ResourceTables{};
    std::memset(s.tables.roomAge, 1, sizeof(s.tables.roomAge));
    s.scripts.random = 38733;
    // Sound: sound 0 is the built-in silent sound; the tick drives the pacing.
    ZindleSetTickCallback(&ZindleTimerTick, 240);
    ZindleStartToneStream();  // a restart keeps the stream already running
    s.sound = SoundQueueState{};
    s.host.ticks = 0;
    s.scripts.vars[6] = 32767;
    ZindleStopAllSounds();
    ZindleResetState();
    // Set again because ZindleResetState has just zeroed it along with the other variables.
    s.scripts.vars[6] = 32767;
    ZindleStartScript(1);
    while (s.busy.counter > 0) ZindleBusyEnd();
    // Ticks that arrived while script 1 ran do not count towards the first frame's delay.
    s.host.ticks = 0;
  });
}

// Runs on a fatal error and again in ZindleStop, so it must bear being repeated. It frees no game
// data; that waits for ZindleRelease.
void ZindleShutdown() {
  ZindleState& s = zs();
  ZindleStopAllSounds();
  ZindleStopToneStream();
  s.host.quit = 1;
}

void ZindleRelease() {
  ZindleState& s = zs();
  // Without a heap there is nothing to release, and the steps below are skipped.
  if (!s.heap.memory) return;
  ScriptState& sc = s.scripts;
  if (sc.current != kNoSlot) {
    ZindleStopScript(sc.slots[sc.current].number);
    sc.current = kNoSlot;
  }
  ZindleClearViewIfArmed();
  ZindleEnterRoom(0);
  ZindleClearTextCells();
  ZindleFreeAll();
  ZindleCloseAllFiles();
  s.tables = ResourceTables{};
  ZindleHeapRelease();
}

void ZindleResetState() {
  ZindleState& s = zs();
  TextState& t = s.text;
  t = TextState{};
  t.speedBase = 60;
  t.speedStep = 6;
  ZindleSetEgaPalette();
  ZindleReadIndex();
  std::memset(t.cells, ' ', sizeof(t.cells));
  std::memset(t.message, ' ', sizeof(t.message));
  for (int i = 0; i < 40; ++i) t.colours[i] = 4;
  for (int j = 0; j < fmt::kViewColumns; ++j) s.view.changedTop[j] = s.view.changedBottom[j] = 0;
  ZindleResetActors();
  ZindleResetVerbSlots();
  for (int i = 0; i < kVariables - 1; ++i) s.scripts.vars[i] = 0;
  // 11 is 8 + 2 + 1: with bit 2 set, the frame does not draw the light circle.
  s.scripts.vars[12] = 11;
  s.input = InputState{};
  s.input.column = 52;
  s.input.row = 56;
  ZindleResetScripts();
  for (SentenceEntry& entry : s.sentences) entry = SentenceEntry{};
  s.sentenceTop = 255;
  ViewState& v = s.view;
  v.mode = 0;
  v.followed = 0;
  v.marginLow = 10;
  v.marginHigh = 30;
  // The frame compares this with the view's centre, and a difference makes it redraw the columns.
  v.previousCentre = kForceRedraw;
  s.room.loaded = 0;
  s.room.requested = 0;
  s.room.exitScript = 0;
  s.room.entryScript = 0;
  s.room.objectCount = 0;
  s.busy.level = 0;
  s.room.drawQueueLength = 0;
  s.input.hovered = kNoVerbSlot;
  s.sequencer = SequencerState{};
}

}  // namespace zindle
