#include "classic/engine/input_ops.h"

#include "classic/engine/cutscenes.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/host/host_hooks.h"

namespace vrask {

void keyboardAndMouseBookkeeping() {
  const int key = hostGetKey();
  if (key != 0 && key == readVariable(24)) resumeOverride();
}

void dispatchInput() {}
void queueSentence(int, int, int) {}

void stopSentence() {
  const int script = readVariable(33);
  if (script != 0) stopScript(script);
}

bool sentenceQueuedAndNotFrozen() { return false; }
bool sentenceQueued() { return false; }

}  // namespace vrask
