#include "classic/engine/sentence_queue.h"

#include <cstdint>

#include "classic/engine/input_polling.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"

namespace vrask {

namespace {

// The top index is a signed byte: 128 and above count as empty.
int queuedCount() {
  const uint8_t top = inputState().sentenceTop;
  return top >= 128 ? 0 : top + 1;
}

// A slot 0..24 runs the sentence script as a global script, active and not frozen.
bool sentenceScriptBusy(int script) {
  for (const ScriptSlot& slot : scriptState().slots) {
    if (slot.number == script && slot.where == kWhereGlobal && slot.status != kSlotFree &&
        (slot.status & kSlotFrozenBit) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool queueSentence(int verb, int objectA, int objectB) {
  InputState& in = inputState();
  const int count = queuedCount();
  // Six entries are all there is; a seventh would be written past them.
  if (count >= kSentenceEntries) return false;
  SentenceEntry& entry = in.sentences[count];
  entry.verb = static_cast<uint8_t>(verb);
  entry.hasObjectB = objectB != 0 ? 1 : 0;
  entry.objectA = static_cast<int16_t>(objectA);
  entry.objectB = static_cast<int16_t>(objectB);
  entry.frozen = 0;
  in.sentenceTop = static_cast<uint8_t>(count);
  return true;
}

void runSentenceQueue() {
  InputState& in = inputState();
  for (int16_t& arg : in.args) arg = 0;
  const int script = readVariable(33);
  if (sentenceScriptBusy(script)) return;
  const int count = queuedCount();
  if (count == 0) return;
  const SentenceEntry entry = in.sentences[count - 1];
  if (entry.frozen != 0) return;
  in.sentenceTop = static_cast<uint8_t>(count - 1 == 0 ? kSentenceQueueEmpty : count - 2);
  // A sentence about one object twice is dropped without running.
  if (entry.objectB == entry.objectA) return;
  in.args[0] = entry.verb;
  in.args[1] = entry.objectA;
  in.args[2] = entry.objectB;
  scriptState().currentSlot = kNoSlot;
  startScript(script, 0, 0, in.args);
}

void stopSentence() {
  inputState().sentenceTop = kSentenceQueueEmpty;
  const int script = readVariable(33);
  if (script != 0) stopScript(script);
  clearInput();
  inputState().pendingInput = 0;
}

int sentenceCount() { return queuedCount(); }
bool sentenceQueued() { return queuedCount() != 0; }

bool sentenceQueuedAndNotFrozen() {
  const int count = queuedCount();
  return count != 0 && inputState().sentences[count - 1].frozen == 0;
}

}  // namespace vrask
