#pragma once
// Commands from the host to the engine. The overlay, the game shell and the
// save manager post them from the host side; the engine runs them at its next
// wait (hostWaitTick), one at a time, then calls each one's callback.

#include "classic/host/bounded_ring.h"

namespace vrask {

inline constexpr int kCommandRingEntries = 100;

enum ClassicCommandCode : int {
  kCmdSaveGame = 0,
  kCmdLoadGame = 1,
  kCmdClickVerb11 = 2,
  kCmdClickVerbSlot = 3,
  kCmdSelectDialogChoice = 4,
  kCmdClickObject = 5,
  kCmdMoveMouseToInventoryItem = 6,
  kCmdClickInventoryItem = 7,
  kCmdSetSubtitles = 8,
  kCmdRedrawVerbs = 9,
  kCmdClearSentence = 10,
  kCmdMoveMouseToArrow = 11,
  kCmdClickArrow = 12,
};

using ClassicCommandCallback = void (*)(int code, int value);

struct ClassicCommand {
  int code = 0;
  int value = 0;
  ClassicCommandCallback callback = nullptr;
};

class ClassicCommandRing {
 public:
  using Ring = BoundedRing<ClassicCommand, kCommandRingEntries>;

  static void Create();
  static void Destroy();
  static bool Exists();
  // Any host thread. False when the ring does not exist or is full (the
  // command is refused and counted, never lost silently).
  static bool Post(int code, int value, ClassicCommandCallback callback);
  // Engine side: runs every pending command in order, then its callback.
  // Command 1 first drops every command queued behind it. Commands 0 and 1
  // run only at a pass's own wait; elsewhere they and the commands behind
  // them stay queued.
  static void Run();

  static Ring* Instance();   // null when the ring does not exist
};

// Executes one command (the bridge operations); unknown codes do nothing.
void runClassicCommand(int code, int value);

}  // namespace vrask
