#pragma once
// What the host sees of the Zindle interpreter: starting and stopping it on a
// fiber manager of its own, stepping its job once a host frame and copying its
// 320 x 200 screen and 256-colour palette out, its 240 Hz tick, its game-over
// and save requests. Everything runs on the host's main thread; the job runs
// only inside the pass that ZindleStepAndCopyFrame (or ZindleStop) starts.
//
// The interpreter's own steps: ZindleInit, ZindleShutdown, ZindleRelease, the
// job's body and ZindleFrame, one frame of the game.

#include <cstdint>

namespace zindle {

struct ZindleFrameRecord {
  int32_t words[2] = {};   // always 0
  uint8_t cursorVisible = 0;
  uint8_t screen[320 * 200] = {};
  uint32_t palette[256] = {};  // 0xFF000000 | red << 16 | green << 8 | blue
};

struct ZindleTimerHooks {
  void (*callback)() = nullptr;  // to be called `rate` times a second; null when none is installed
  int rate = 0;
  int16_t speed = 0;             // variable 25: the frame delay in units of four ticks
};

// --- The host's side ---
void ZindleStart();              // resets, runs script 1, creates the job "ZindleFiber"
void ZindleStop();               // ticks and passes until the job ends, then shuts down and releases
bool ZindleIsRunning();
bool ZindleIsGameOver();
bool ZindleHasSaveRequest();     // an autosave into slot 0 was written
void ZindleClearSaveRequest();
const char* ZindleSaveStreamName(int slot);  // "SAVE_ZL:%d" in a buffer the next call overwrites
// One pass of the job, then the frame copied out; true while the job is unfinished.
bool ZindleStepAndCopyFrame(ZindleFrameRecord* record);
bool ZindleStepAndCopyFrame(int32_t* words, uint8_t* cursorVisible, uint8_t* screen, uint32_t* palette);
void ZindleCopyFrame(int32_t* words, uint8_t* cursorVisible, uint8_t* screen, uint32_t* palette);
ZindleTimerHooks ZindleGetTimerHooks();
void ZindleRequestSave(int slot);   // the save runs in the next frame (or in a ZindleFrame run at once)
void ZindleRequestLoad(int slot);
void ZindleClearPendingRequests();  // the save and load requests and their slot
void ZindleCancelSaveRequest();     // a requested save that has not run yet will not run
bool ZindleIsSaveRequestPending();
uint32_t ZindleSavesWritten();      // saves written whole since the interpreter's state was made
bool ZindleIsInCutscene();

// --- The interpreter's own ---
bool ZindleFrame();              // false once the interpreter has quit
void ZindleInit();
void ZindleShutdown();
void ZindleRelease();
void ZindleYield();              // yields the running job; nothing outside one
void ZindleSetGameOver();
void ZindleRaiseSaveRequest();   // the autosave into slot 0 is written
void ZindleResetState();         // variables, slots, actors, text, palette, the index

}  // namespace zindle
