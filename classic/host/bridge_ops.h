#pragma once
// Operations the presentation layer asks of the engine through the command
// ring. They run on the engine job inside hostWaitTick. Until the parts they
// drive (savegames, verbs, input, the sentence record) are built, each does
// the least that keeps the engine consistent; the comment says what.

namespace vrask {

void saveGame(int slot);                 // savegames not built: nothing is saved
void loadGame(int slot);                 // savegames not built: nothing is loaded
void clickVerb11();                      // verbs not built: nothing
void clickVerbSlot(int slot);            // verbs not built: nothing
void selectDialogChoice(int value);      // verbs not built: nothing
void clickObject(int object);            // variable 140 = object
void moveMouseToInventoryItem(int value);  // inventory verbs not built: nothing
void clickInventoryItem(int value);      // inventory verbs not built: nothing
void setSubtitles(bool on);              // variable 60 and the display-text flag
void redrawVerbs();                      // the refresh request of the next pass
void clearSentence();                    // sentence record not built: nothing
void moveMouseToArrow(int arrow);        // inventory arrows not built: nothing
void clickArrow(int arrow);              // inventory arrows not built: nothing

}  // namespace vrask
