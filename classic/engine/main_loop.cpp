#include "classic/engine/main_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/cutscenes.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/input_ops.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/message_box.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/options_screen.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/savegame_ops.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/sentence_queue.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/cursor_ops.h"
#include "classic/graphics/object_images.h"
#include "classic/graphics/palette_ops.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/transition_record.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_localization.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/message_hooks.h"
#include "classic/sound/sound_ops.h"
#include "classic/sound/sound_system.h"
#include "runtime/random.h"

namespace vrask {

// Sections: command line, start-up, charsets, one pass, engineMain.

namespace {

ScriptState& st() { return scriptState(); }

// Thrown by restartGame, caught by engineMain's loop on the same fiber.
struct EngineRestart {};

void runHostCommands() { ClassicCommandRing::Run(); }

// Resource memory asks whether a script block is in use before purging it.
bool scriptHeldBySlot(int number) {
  for (const ScriptSlot& slot : st().slots) {
    if (slot.status != kSlotFree && slot.where == kWhereGlobal && slot.number == number) return true;
  }
  return false;
}

void installEngineQueries() {
  vraskState().queries.scriptInSlot = scriptHeldBySlot;
  vraskState().queries.showMessageBox = showEngineMessage;  // the error screen and warnings
  vraskState().queries.costumeWorn = costumeWornInCurrentRoom;  // costumes in use are not purged
  installSoundQueries();
}

EngineExit& exitRecord() {
  static EngineExit record;
  return record;
}

void printUsage(const char* argument, const char* program) {
  std::printf("\t\t\tInterpreter Version %s\n", kInterpreterVersion);
  std::printf("Unknown flag: '%s'\n\n", argument);
  std::printf("Options:\n");
  std::printf("\t k \t\tKeyboard\n");
  std::printf("\t j \t\tJoystick\n");
  std::printf("\t m \t\tMouse\n");
  std::printf("\nFor example, in order to play with Joystick,\n");
  // The program name without its directory and its last four characters.
  const char* base = std::strrchr(program, '/');
  base = base ? base + 1 : program;
  const char* slash = std::strrchr(base, '\\');
  base = slash ? slash + 1 : base;
  const size_t length = std::strlen(base);
  std::printf("type: %.*s j\n", static_cast<int>(length > 4 ? length - 4 : 0), base);
}

void bootScript() {
  int16_t args[kStartArgCount] = {};
  args[0] = static_cast<int16_t>(st().bootParameter);
  startScript(1, 0, 0, args);
}

// The first start-up step, before the index is read: every variable and bit
// variable goes back to 0.
void clearAllVariables() {
  VraskState& v = vraskState();
  // The snapshot learns that everything starts afresh; no room change is remembered.
  v.host.restartOrLoad = true;
  v.room.changerScript = 0;
  v.room.changerOffset = -1;
  if (v.tables.variables) RMEM_clear(v.tables.variables);
  if (v.tables.bitVariables) RMEM_clear(v.tables.bitVariables);
}

// The later start-up step: script slots, inventory and the named variables.
// It must leave the other variables alone: the index has just put the numbers
// of its arrays into theirs.
void resetEngineDefaults() {
  VraskState& v = vraskState();
  clearScriptSlots();
  if (uint8_t* inventory = v.tables.inventory) RMEM_clear(inventory);
  st().talkDelay = 60;
  writeVariable(37, 4);
  writeVariable(60, st().displayText ? 1 : 0);
  clearCutscenes();
  resetVerbs();
  hostSetMousePos(104, 56);
  writeVariable(59, 3);
  v.currentRoom = 0;
  for (uint32_t& entry : st().localScripts) entry = 0;
  writeVariable(25, 0);
  clearTalkState();
  st().cursorOn = false;
  st().userInputOn = false;
  st().cursorCounter = 0;
  st().inputCounter = 0;
  st().pendingTransition = 129;
  st().fullRedraw = true;
  clearDrawQueue();
  // No charset until the scripts select one (setCharset gives it to every slot).
  for (PrintSlot& slot : st().printSlots) {
    slot = PrintSlot{};
    slot.current.x = 2;
    slot.current.y = 5;
    slot.current.colour = 15;
    slot.current.rightMargin = 319;
    slot.current.charset = 0;
    slot.defaults = slot.current;
    slot.currentX = slot.current.x;
    slot.currentY = slot.current.y;
  }
  st().stackIndex = 0;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv) {
  ScriptState& s = st();
  s.argc = argc < 7 ? argc : 7;
  for (int i = 0; i < s.argc; ++i) s.argv[i] = argv[i];
  const char* program = argc > 0 && argv[0] ? argv[0] : "";
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i] ? argv[i] : "";
    switch (argument[0]) {
      case 'K': case 'k': s.inputDevice = 1; break;
      case 'J': case 'j': s.inputDevice = 2; break;
      case 'M': case 'm': s.inputDevice = 3; break;
      case 'S': case 's': break;
      default:
        if (argument[0] >= '0' && argument[0] <= '9') {
          s.bootParameter = static_cast<int16_t>(std::atoi(argument));
        } else {
          printUsage(argument, program);
          return false;
        }
    }
  }
  return true;
}

void engineTimerTick() { ++vraskState().tickCounter; }

void installEngineTimer() { hostInstallTimer(engineTimerTick); }

void removeEngineTimer() { hostRemoveTimer(); }

void setMachineVariables() {
  writeVariable(10, 0);
  writeVariable(51, 1);
  writeVariable(49, 19);   // the video mode value of the 256-colour mode
  writeVariable(67, 3);
  writeVariable(40, vraskState().heap.sizeKb);
  writeVariable(76, 5000);
}

void initEngine() {
  installEngineTimer();
  openDigitalSoundFile();
  initGraphicsMode();
  readMaxsBlock();
  initSound();
  initHeap(st().heapSizeRequest);
  qon::Random::Seed(static_cast<uint32_t>(std::time(nullptr)));
}

void loadCharset(int n) {
  checkRange(n, 1, 10, "CharsetColorArray fixed size  %d");
  checkRange(n, 0, vraskState().resources.types[kResCharset].count - 1, "Loading illegal charset %d");
  ensureLoaded(kResCharset, n);
  const uint8_t* block = classicCharsetBlock(n);
  if (!block) block = getGlob(kResCharset, n);
  if (block && getGlobSize(kResCharset, n) >= format::kCharsetDepthAt) {
    for (int i = 0; i < format::kCharsetColourCount; ++i) {
      st().charsetColours[n][i + 1] = block[format::kCharsetColoursAt + i];
    }
  }
}

void setCharset(int n) {
  checkRange(n, 1, 14, "System needs more charsets want %d");
  if (!isGlobLoaded(kResCharset, n)) loadCharset(n);
  st().currentCharset = n;
  if (n < kCharsetRows) std::memcpy(st().currentColours, st().charsetColours[n], 16);
  // Nothing else gives the print slots a charset: they print in the one selected last.
  for (PrintSlot& slot : st().printSlots) {
    slot.current.charset = n;
    slot.defaults.charset = n;
  }
}

void startupEngine() {
  clearAllVariables();
  readRoomNames();
  readIndex();
  loadCharset(1);
  initVirtualScreens(16, 144);
  setShake(false);
  initCursor();
  resetActorTable();
  for (int actor = 1; actor < kActorTableSize; ++actor) resetActor(actor, 1);
  resetEngineDefaults();
  defineOptionsArray();
  // Temp resource 6: the message stack of the text printer.
  allocGlob(kResTemp, 6, 500);
  setMachineVariables();
  VraskState& v = vraskState();
  v.tickCounter = 0;
  for (int i = 0; i < 10; ++i) initVirtualScreens(0, 200);
  writeVariable(68, static_cast<int>(v.tickCounter));
  v.tickCounter = 0;
  for (int i = 0; i < 1000; ++i) {
    markAllStripsDirty(0, 200);
    updateScreen();
  }
  writeVariable(69, static_cast<int>(v.tickCounter));
  initVirtualScreens(16, 144);
  ensureLoaded(kResRoom, 1);
}

void resetEngineState() {
  // The options screen's colour array is made again: the variables are cleared.
  if (variableNamesArray(110)) undefineArray(110);
  clearAllVariables();
  resetEngineDefaults();
  defineOptionsArray();
}

void restartGame() {
  stopMusic();
  setShake(false);
  st().cursorOn = false;
  runTransition(134);
  releaseUnsavedGlobs();
  throw EngineRestart{};
}

void runEnginePass() {
  VraskState& v = vraskState();
  ScriptState& s = st();
  writeVariable(46, static_cast<int>(v.tickCounter / 4));
  int elapsed = static_cast<int>(v.tickCounter / 4);
  // A pass lasts at least one unit even when variable 19 says less: otherwise
  // the engine would never reach a wait and the host would never run again.
  auto passLength = [] { return readVariable(19) < 1 ? 1 : readVariable(19); };
  // Saves and loads from the host run only at this wait, between passes.
  v.host.passWait = true;
  while (elapsed < passLength() && !v.quit) {
    hostWaitTick();
    elapsed = static_cast<int>(v.tickCounter / 4);
  }
  v.host.passWait = false;
  v.tickCounter = 0;
  for (int variable : {47, 11, 12, 13}) writeVariable(variable, readVariable(variable) + elapsed);
  if (elapsed > 15) elapsed = 15;
  advanceScriptDelays(elapsed);
  s.talkTimer = s.talkTimer > elapsed ? s.talkTimer - elapsed : 0;
  keyboardAndMouseBookkeeping();
  resumeSound();
  writeVariable(2, cameraX());
  writeVariable(3, talkStateByte());
  // 44/45: the polled (clamped) mouse on the screen; 20/21: the same point in
  // the room, y -1 outside the main screen's rows.
  const int mouseX = inputState().mouseX, mouseY = inputState().mouseY;
  const VirtScreen& main = virtualScreens().screens[kMainScreen];
  const bool inMain = mouseY >= main.topline && mouseY < main.topline + main.height;
  writeVariable(20, mouseX + main.xstart);
  writeVariable(21, inMain ? mouseY - main.topline : -1);
  writeVariable(44, mouseX);
  writeVariable(45, mouseY);
  writeVariable(39, s.debugByte);
  if (s.pendingRequest == 1) {
    runSaveRequest(s.pendingSlot);
  } else if (s.pendingRequest == 2) {
    runLoadRequest(s.pendingSlot);
  }
  s.pendingRequest = 0;
  if (s.refreshRequest) {
    s.refreshRequest = false;
    clearTextMask();
    virtualScreens().textMaskActive = false;
    redrawAllVerbs();
    s.fullRedraw = true;
    markAllActorsForRedraw();
  }
  runAllScripts();
  dispatchInput();
  runSentenceQueue();
  if (v.currentRoom == 0) {
    v.host.userInputCopy = false;
    updateTalk();
    updateScreen();
    updateSound();
    s.lastCameraX = cameraX();
    endClassicPass();
    ++s.passCount;
    if (v.quit) return;
    endClassicPass();
    return;
  }
  walkActors();
  updateCamera();
  refreshObjectStates();
  updateTalk();
  if (cameraX() != s.lastCameraX || s.fullRedraw || virtualScreens().stripsFlagged) redrawBackground();
  drawQueuedObjects();
  markActorsForRedraw();
  restoreActorBackgrounds();
  drawActors();
  s.fullRedraw = false;
  cycleColors();
  paletteFadeStep();
  if (v.room.transitionPending) {
    transitionIn(v.room.entryEffect);
    clearInput();
  }
  if (s.cursorOn) setHighlightedVerb(verbAtPoint(mouseX, mouseY));
  v.host.userInputCopy = s.cursorOn;
  // A reveal without an effect shows the new picture before its palette.
  TransitionState& transition = transitionState();
  if (transition.uploadScreenFirst) {
    updateScreen();
    uploadPalette();
    transition.uploadScreenFirst = false;
  } else {
    uploadPalette();
    updateScreen();
  }
  updateSound();
  s.lastCameraX = cameraX();
  endClassicPass();
  ++s.passCount;
}

int engineMain(int argc, const char* const* argv) {
  VraskState& v = vraskState();
  ScriptState& s = st();
  s.inputDevice = 0;
  s.heapSizeRequest = s.heapSizeRequest > 0 ? s.heapSizeRequest : 0;
  if (!parseCommandLine(argc, argv)) return 1;
  ClassicMessageRing::CreateAll();
  ClassicCommandRing::Create();
  v.host.runHostCommands = runHostCommands;
  installEngineQueries();
  exitRecord() = runEngineJob([&] {
    initEngine();
    if (v.quit) return;
    startupEngine();
    for (;;) {
      try {
        writeVariable(121, 2);
        writeVariable(39, s.debugByte);
        if (s.debugByte == 0) s.bootParameter = 0;
        bootScript();
        if (readVariable(73) != 0) s.displayText = true;
        v.tickCounter = 0;
        while (!v.quit) runEnginePass();
        break;
      } catch (const EngineRestart&) {
        resetEngineState();
      }
    }
    resetEngineState();
    bail_out(nullptr);
  });
  v.host.runHostCommands = nullptr;
  return 0;
}

int32_t vraskJobEntry(void*) {
  static const char* const kArgs[] = {""};
  return engineMain(1, kArgs);
}

const EngineExit& lastEngineExit() { return exitRecord(); }

void resetWholeEngine() {
  resetSoundSystem();
  resetVraskState();
  resetScriptState();
  resetActorTable();
  resetCamera();
  resetVerbs();
  installEngineQueries();
}

}  // namespace vrask
