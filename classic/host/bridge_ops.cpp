#include "classic/host/bridge_ops.h"

#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"

namespace vrask {

void saveGame(int) {}
void loadGame(int) {}
void clickVerb11() {}
void clickVerbSlot(int) {}
void selectDialogChoice(int) {}
void clickObject(int object) { writeVariable(140, object); }
void moveMouseToInventoryItem(int) {}
void clickInventoryItem(int) {}

void setSubtitles(bool on) {
  writeVariable(60, on ? 1 : 0);
  scriptState().displayText = on;
}

void redrawVerbs() { scriptState().refreshRequest = true; }
void clearSentence() {}
void moveMouseToArrow(int) {}
void clickArrow(int) {}

}  // namespace vrask
