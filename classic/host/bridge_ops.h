#pragma once
// The bridge: what the presentation layer asks of the engine without touching
// its scripts. Read operations serve the frame snapshot's fill; the commands
// run on the engine job from the command ring (hostWaitTick) and click through
// the same input-script path as a real click, so the game's scripts decide
// what happens. A simulated click runs only while the input counter is above
// 0, the input script is not running and the clicked slot is live (not parked
// by the save-verbs command), unless a line says otherwise.

#include <cstdint>

#include "classic/host/bridge_state.h"

namespace vrask {

BridgeState& bridgeState();

// ---- Read operations -----------------------------------------------------
void copyActorPalettes(uint8_t* dst);                  // 13 x 32 bytes
void copyPalette(uint8_t* dst);                        // 768 bytes, 6-bit components
// Per channel: the sum over entries first..last of the current palette divided
// by the same sum in the current room's own palette (0 when that sum is 0);
// allMax: every current component of the range is 63. False without a room palette.
bool paletteRatio(int first, int last, float* r, float* g, float* b, bool* allMax);
void captureSentenceText(int slot);                    // the sentence line (verb 100) was drawn in slot
void clearSentence();                                  // record and text (command 10)
void copySentence(ClassicSentence* dst);
void copySentenceText(char* dst, int n);               // at most n - 1 bytes, terminated
bool isSentenceHighlighted();
// 0 for object 0, an object whose code runs in a slot, or one found nowhere;
// else the answer (variable 186) of its verb-91 code, run at once.
int objectDefaultVerb(int object);
int listObjectVerbs(int object, uint32_t* out, int max);  // the VERB entries' verb bytes in order
bool isInputScriptRunning();                           // the script of variable 32 runs in a slot
bool classMatches(uint32_t bits, int cls);             // cls & 0x80: has the class; else lacks it
int cursorCounter();

// ---- Commands (codes of the command ring) --------------------------------
void saveGame(int slot);                 // 0: saves now with "SaveSlot%d" as its name; variable 71 = 201/202
void saveGameNamed(int slot, const char* description);  // the same with a name (39 characters fit)
void loadGame(int slot);                 // 1: loads now; variable 71 = 203/204 (no warning box)
void clickVerb11();                      // 2: only while the cursor counter is above 0
void clickVerbSlot(int slot);            // 3: variables 44, 45 = the slot's centre; input (1, id, 1)
void selectDialogChoice(int code);       // 4: code = page x 1000 + the choice's y
void clickObject(int object);            // 5: variable 140 = object; input (2, 0, 1)
void moveMouseToInventoryItem(int code); // 6: object in the high 16 bits
void clickInventoryItem(int code);       // 7
void setSubtitles(bool on);              // 8: variable 60 and the display-text flag
void redrawVerbs();                      // 9: every verb redrawn, then a full refresh
// 10 is clearSentence above.
void moveMouseToArrow(int type);         // 11: 1 up, 2 down
void clickArrow(int type);               // 12

// Helpers of the commands, public for the snapshot and for tests.
int findInventoryVerbSlot(int code);     // scrolls the inventory until a picture verb shows the object; -1 none
int findArrowVerb(int type);             // live, on verb 103-105 at y 152 (1) or 176 (2); 0 none
bool verbSlotLive(int slot);             // not parked by the save-verbs command
bool verbSlotOn(int slot);
uint32_t verbTableSignature();           // changes whenever a verb record or a live label changes

}  // namespace vrask
