/*
 * Keeps the stack of running cutscenes and the override point of each, from which a script can be
 * resumed elsewhere in its code. Beginning and ending a cutscene start the scripts whose numbers
 * are in variables 35 and 36. Each cutscene or override raises the cutsceneCount of the current
 * script slot, and the matching end or resume lowers it again.
 */
#include "classic/engine/cutscenes.h"

#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/variables.h"
#include "classic/graphics/screen_ops.h"

namespace vrask {

namespace {

ScriptState& st() { return scriptState(); }

ScriptSlot* currentSlot() {
  return st().currentSlot == kNoSlot ? nullptr : &st().slots[st().currentSlot];
}

void lowerCount(ScriptSlot* slot) {
  if (slot && slot->cutsceneCount > 0) --slot->cutsceneCount;
}

}  // namespace

void clearCutscenes() {
  for (CutsceneEntry& entry : st().cutscenes) entry = CutsceneEntry{};
  st().cutsceneIndex = 0;
  std::memset(st().cutsceneArgs, 0, sizeof(st().cutsceneArgs));
  st().cutsceneStartingSlot = kNoSlot;
}

void beginCutscene(const int16_t* args, int count) {
  ScriptState& s = st();
  if (ScriptSlot* slot = currentSlot()) ++slot->cutsceneCount;
  std::memset(s.cutsceneArgs, 0, sizeof(s.cutsceneArgs));
  for (int i = 0; i < count && i < kStartArgCount; ++i) s.cutsceneArgs[i] = args[i];
  // The index is raised before use, so entry 0 never holds a cutscene; it serves overrides begun
  // while none is open.
  if (s.cutsceneIndex + 1 >= kCutsceneEntries) fatalError("Cutscene stack overflow");
  ++s.cutsceneIndex;
  s.cutscenes[s.cutsceneIndex] = CutsceneEntry{args[0], 0, 0};
  s.cutsceneStartingSlot = s.currentSlot;
  int16_t startArgs[kStartArgCount];
  // A local copy, since a nested beginCutscene would rewrite the shared arguments.
  std::memcpy(startArgs, s.cutsceneArgs, sizeof(startArgs));
  startScript(readVariable(35), 0, 0, startArgs);
  s.cutsceneStartingSlot = kNoSlot;
}

void endCutscene() {
  ScriptState& s = st();
  ScriptSlot* slot = currentSlot();
  lowerCount(slot);
  if (s.cutsceneIndex <= 0) fatalError("Cutscene stack empty");
  CutsceneEntry& entry = s.cutscenes[s.cutsceneIndex];
  s.cutsceneArgs[0] = entry.firstArgument;
  writeVariable(5, 0);
  // An override still pending holds a second count: begin plus override gives 2, and both are
  // dropped here.
  if (entry.overrideOffset != 0) lowerCount(slot);
  entry.overrideOffset = 0;
  entry.overrideSlot = 0;
  // Popped before the end script starts, so that script sees the enclosing entry.
  --s.cutsceneIndex;
  int16_t endArgs[kStartArgCount];
  std::memcpy(endArgs, s.cutsceneArgs, sizeof(endArgs));
  startScript(readVariable(36), 0, 0, endArgs);
}

void beginOverride() {
  ScriptState& s = st();
  CutsceneEntry& entry = s.cutscenes[s.cutsceneIndex];
  // A repeated call only moves the resume point; the count is raised once.
  if (entry.overrideOffset == 0) {
    if (ScriptSlot* slot = currentSlot()) ++slot->cutsceneCount;
  }
  // Taken before the three jump bytes are skipped, so a resumed script executes that jump, while
  // normal flow passes over it.
  entry.overrideOffset = static_cast<int32_t>(codePosition());
  entry.overrideSlot = s.currentSlot;
  fetchByte();  // the jump over the override code
  fetchWord();
  writeVariable(5, 0);
}

void endOverride() {
  ScriptState& s = st();
  CutsceneEntry& entry = s.cutscenes[s.cutsceneIndex];
  if (entry.overrideOffset != 0) lowerCount(currentSlot());
  entry.overrideOffset = 0;
  writeVariable(5, 0);
}

void resumeOverride() {
  ScriptState& s = st();
  CutsceneEntry& entry = s.cutscenes[s.cutsceneIndex];
  // Offset 0 means no override is set, so a second resume does nothing.
  if (entry.overrideOffset == 0 || entry.overrideSlot >= kScriptSlotCount) return;
  ScriptSlot& slot = s.slots[entry.overrideSlot];
  slot.offset = static_cast<uint32_t>(entry.overrideOffset);
  slot.status = kSlotRunning;
  slot.freezeCount = 0;
  if (slot.cutsceneCount > 0) --slot.cutsceneCount;
  // Variable 5 becomes 1 only here; the other override and end steps set it to 0.
  writeVariable(5, 1);
  entry.overrideOffset = 0;
  entry.overrideSlot = 0;
}

}  // namespace vrask
