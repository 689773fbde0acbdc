#pragma once
// Script slots: starting, stopping, freezing and running scripts. A start runs
// the new script at once, nested inside the caller, up to 15 deep; the run
// loop gives every running slot one turn per engine pass.

#include <cstdint>

namespace vrask {

int findFreeSlot();                                  // 1..24; fatal when none is free
// args: 16 start arguments for locals 0-15, or null for zeros.
void startScript(int number, int freezeResistant, int recursive, const int16_t* args);
void startObjectScript(int object, int verb, int freezeResistant, int recursive, const int16_t* args);
void stopScript(int number);
void stopObjectScript(int object);
void freezeScripts(int level);
void unfreezeScripts();
void runAllScripts();
void runNested(int slot);
void advanceScriptDelays(int units);
void runNotifyScript(int value);                     // starts the refresh script (variable 34) with value
bool isScriptRunning(int number);                    // a global or local slot 0-24 runs it
void endCurrentScript();                             // frees the current slot; fatal with an open cutscene
void clearScriptSlots();                             // start-up: every slot free, nesting empty

}  // namespace vrask
