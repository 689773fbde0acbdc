#include "classic/host/classic_command_ring.h"

#include <memory>

#include "classic/engine/vrask_state.h"
#include "classic/host/bridge_ops.h"

namespace vrask {

namespace {

std::unique_ptr<ClassicCommandRing::Ring>& ring() {
  static std::unique_ptr<ClassicCommandRing::Ring> holder;
  return holder;
}

}  // namespace

void ClassicCommandRing::Create() {
  if (!ring()) ring() = std::make_unique<Ring>();
}

void ClassicCommandRing::Destroy() { ring().reset(); }

bool ClassicCommandRing::Exists() { return ring() != nullptr; }

ClassicCommandRing::Ring* ClassicCommandRing::Instance() { return ring().get(); }

bool ClassicCommandRing::Post(int code, int value, ClassicCommandCallback callback) {
  if (!ring()) return false;
  return ring()->Push(ClassicCommand{code, value, callback});
}

void ClassicCommandRing::Run() {
  ClassicCommand command;
  bool& passWait = vraskState().host.passWait;
  const bool betweenPasses = passWait;
  while (ring() && ring()->Peek(&command)) {
    // A save or a load runs only between passes; inside a nested wait (a
    // message box, a transition, the options screen, a room change) it and
    // everything behind it wait for the pass's own wait.
    if (!betweenPasses && (command.code == kCmdSaveGame || command.code == kCmdLoadGame)) return;
    ring()->Pop(&command);
    if (command.code == kCmdLoadGame) ring()->Clear();
    // Waits inside a command (a warning box, the load's sync) are nested waits.
    passWait = false;
    runClassicCommand(command.code, command.value);
    passWait = betweenPasses;
    if (command.callback) command.callback(command.code, command.value);
  }
}

void runClassicCommand(int code, int value) {
  switch (code) {
    case kCmdSaveGame: saveGame(value); break;
    case kCmdLoadGame: loadGame(value); break;
    case kCmdClickVerb11: clickVerb11(); break;
    case kCmdClickVerbSlot: clickVerbSlot(value); break;
    case kCmdSelectDialogChoice: selectDialogChoice(value); break;
    case kCmdClickObject: clickObject(value); break;
    case kCmdMoveMouseToInventoryItem: moveMouseToInventoryItem(value); break;
    case kCmdClickInventoryItem: clickInventoryItem(value); break;
    case kCmdSetSubtitles: setSubtitles(value != 0); break;
    case kCmdRedrawVerbs: redrawVerbs(); break;
    case kCmdClearSentence: clearSentence(); break;
    case kCmdMoveMouseToArrow: moveMouseToArrow(value); break;
    case kCmdClickArrow: clickArrow(value); break;
    default: break;
  }
}

}  // namespace vrask
